#pragma once
// The player runtime's life cycle: the one-time static start and end of the
// runtime, the engine start without graphics (settings, class registry,
// managers), the graphics start, the pause and focus states the shell drives,
// the quit request (which a script may cancel unless it is forced) and the
// orderly shutdown. The frame itself is PlayerLoop.h.
//
// The order a shell follows: RuntimeStaticInitialize; SetPlayerClassList;
// the scripting runtime; PlayerInitEngineNoGraphics; the graphics device;
// PlayerInitEngineGraphics; the first level; SetPlayerFocus(true); frames
// (PlayerLoop while the pause state is 0, a shutdown once the input manager's
// quit flag is seen after a frame); PlayerShutdown(true, true);
// RuntimeStaticCleanup.
//
// Neighbours that are not built are reached through PlayerServices; an absent
// one is skipped. Thread: main thread only (RuntimeStaticCleanup may also run
// from the process-exit handlers).

#include <string>

// --- Runtime start and end.

// Once (later calls do nothing until RuntimeStaticCleanup): records the main
// thread, initialises the memory manager for it, registers the modules'
// initialise and clean-up callbacks and runs the initialise callbacks in
// their order; the first call in the process also registers
// RuntimeStaticCleanup to run at exit.
void RuntimeStaticInitialize();
// Only after RuntimeStaticInitialize: runs the clean-up callbacks in reverse
// order, clears the data folder, and tears the memory manager down (after its
// final frame maintenance).
void RuntimeStaticCleanup();

// --- Engine start.

// The program's list of every area's class list (its start-up list); called
// by the engine start before the classes are registered. Without one the
// engine start fails.
using PlayerClassListFunction = void (*)();
void SetPlayerClassList(PlayerClassListFunction registerAllClassCallbacks);

// The engine start without graphics. False, printed:
//   "No mainData file was found, quitting player!" when dataFolder has no
//   "mainData" (nothing is created then);
//   "PlayerInitEngineNoGraphics: InitializeEngine failed" when the engine
//   cannot start (no class list);
//   "PlayerInitEngineNoGraphics settings: <error>" when the managers needed
//   before graphics are not in "mainData".
// Otherwise: the persistent manager on dataFolder, the default resource files,
// the class registry and its derivation table, the message identifiers, the
// manager context, the neighbours' managers, the preload manager, the
// delayed-call service of WaitForWWW, the class initialise hooks (which create
// the module managers and fill PlayerLoopCallbacks), and those managers.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
// The graphics start: once per engine start, prints "Initialize engine
// version: 3.8.2p3 (7d41c0e95a2f)", creates the job scheduler, runs the class
// post-initialise hooks and completes the message tables (then the graphics
// neighbours' steps); then asks whether the GPU is supported and loads every
// global manager from "mainData". False with "PlayerInitEngineGraphics: GPU
// not supported; <why>" or "PlayerInitEngineGraphics: <error>".
bool PlayerInitEngineGraphics();
// The resource file names of the built-in resources: "library/kelto default
// resources" is dataFolder's "kelto default resources", and
// "resources/kelto_builtin_extra" its "Resources/kelto_builtin_extra".
void RegisterDefaultResourceFiles(const std::string& dataFolder);

// --- Pause and focus.

// Pause states: 0 running, 1 paused without suspension, 2 paused.
enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerPausedNoSuspend = 1,
    kPlayerPaused = 2,
};
// Changes the pause state: nothing when it is the current one, for 1 while in
// state 2, for values other than 0..2, and before the build settings are
// loaded. Otherwise the audio pauses (any state but 0) or resumes, the time
// manager restarts its frame timing, and: to 2 the cursor is released and
// "OnApplicationPause"(true) is broadcast; to 0 "OnApplicationPause"(false).
void SetPlayerPause(int state);
int GetPlayerPause();
// Before the build settings are loaded: nothing. Otherwise broadcasts
// "OnApplicationFocus"(focus) when the content was built with an engine newer
// than "2.6.1f3" (decided at the first call).
void SetPlayerFocus(bool focus);
// Tells the screen manager whether the input manager's mouse position lies
// inside the screen (both bounds inclusive). Run by the frame loop.
void UpdateCursorInsideWindow();

// --- Quit and shutdown.

// Asks to quit: sets the input manager's quit flag and broadcasts
// "OnApplicationQuit". False when not forced and a receiver cleared the flag
// (a script cancelled). Otherwise video textures stop, networking quits, the
// cursor is reset, the preload thread stops; true. True at once when nothing
// was started (no preloaded settings).
bool PlayerCleanupRequest(bool forced);
// Pause state 2 for the quit request; a cancelled request restores 0 and
// answers false. Otherwise the preload manager goes, the preferences are
// written, touch input ends, the engine is cleaned up (fullCleanup), the
// persistent manager goes and the statistics request is released; true.
bool PlayerShutdown(bool fullCleanup, bool forced);
// Everything the engine start created, in reverse: rendering finished, caches
// freed, every object destroyed (CleanupAllObjects), the message tables and
// the class clean-up hooks, the neighbours' managers, the job scheduler.
void CleanupEngine();
// Destroys every object in fixed passes over snapshots: game objects that are
// neither persistent nor kept (checked destruction, with their hierarchy),
// then the remaining non-persistent ones; caches and unused render textures;
// every object that is not a global manager and not kept, then every one that
// is not a global manager; the global managers from the highest manager slot
// down to slot 1; whatever remains (slot 0 among them).
void CleanupAllObjects();
