#pragma once
// The audio module: the one IAudio object (Runtime/Objects/IAudio.h) through
// which the player loop, pause, quit, level loading and script behaviours
// reach audio, the script filters and the video textures.
//
// Thread: main thread, at start-up after the scripting runtime.

// Creates the module object (once), sets it as the audio module, installs
// the audio manager's script-filter hooks and the player's audio services.
void InstallAudioModule();
// Undoes InstallAudioModule (tests and a restarted engine).
void UninstallAudioModule();
