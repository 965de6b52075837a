#pragma once
// The engine's pause state while something of the platform covers the game
// (a full-screen movie, the web view, an ad banner): an overlay that pauses
// sets pause state 2 while it is up, and when the last pausing overlay goes
// the engine gets back the state it had before - not "running" regardless,
// so an engine the shell paused stays paused. Pause changes the shell makes
// meanwhile (EngineSetPaused) are what the overlays give back; while a
// pausing overlay is up they do not reach the engine.
//
// The engine's pause state is reached through hooks the platform layer
// installs (InstallPlatformServices); without them nothing changes.
//
// Thread: main thread only.

struct OverlayPauseHooks
{
    int (*getPause)() = nullptr;
    void (*setPause)(int state) = nullptr;
};
void SetOverlayPauseHooks(const OverlayPauseHooks& hooks);

// An overlay appears; pausing: the engine pauses (state 2) while it is up.
void BeginOverlayPause(bool pausing);
// The overlay opened with the same pausing flag goes. An end without a
// begin does nothing.
void EndOverlayPause(bool pausing);
// The shell's own pause request (0 or 2): applied now unless a pausing
// overlay is up; remembered as the state to give back when overlays are up.
void ApplyShellPause(int state);

// Overlays up; drops them all without touching the engine (tests, shutdown).
int GetOpenOverlayCount();
void ResetOverlayPause();
