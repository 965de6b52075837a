#pragma once
// Puts the immediate-mode GUI into the player's service table: manager
// creation and destruction, the per-frame event delivery and repaint, the
// input event queue, the scripts' current event and the default font.
// Called once at start-up on the main thread, before the player starts.

void InstallIMGUIServices();
