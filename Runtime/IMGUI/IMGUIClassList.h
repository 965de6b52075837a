#pragma once
// Registers the immediate-mode GUI's engine classes (start-up list).

void RegisterIMGUIClasses();
