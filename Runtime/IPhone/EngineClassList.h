#pragma once
// The player's start-up list of classes: every engine area's class list,
// lowest layer first. The engine start (EngineInitNoGraphics) hands it to
// the player runtime; a new area adds its list in the .cpp.

void RegisterAllClassCallbacks();
