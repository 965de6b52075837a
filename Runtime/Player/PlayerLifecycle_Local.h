#pragma once
// Player-runtime private: the life-cycle state shared by the start-up, pause
// and shutdown files, and its reset (engine clean-up, tests).

// Forgets the state of one engine run: pause state 0, the focus-message gate
// undecided, graphics not started.
void ResetPlayerRunState();
// Whether the preloaded settings are in (the engine was started): the player
// settings when this build registers them, else the build settings.
bool ArePreloadedSettingsLoaded();
// The graphics start ran (InitializeEngineGraphics); cleared by the engine
// clean-up.
void SetEngineGraphicsInitialized(bool initialized);
// Stores the pause state without anything else (the shutdown's quit request).
void SetPlayerPauseStateQuietly(int state);
