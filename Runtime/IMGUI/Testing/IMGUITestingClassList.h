#pragma once
// The immediate-mode GUI's classes that only test programs carry (the native
// button probe); a test program's class list (SetTestingClassList).

void RegisterIMGUITestingClasses();
