#pragma once
// What the internal calls of KeltoEngine.Application need from the player
// runtime, which sits above the scripting bridge: the player fills this
// table when it starts (InstallApplicationPlayerHooks); an entry left null
// answers as a player without levels would (level -1, name "", no levels,
// no load, target frame rate not passed on).
//
// The log callback: scripts that register a handler get every log entry of
// the main thread; with the threaded flag, entries of other threads too, but
// always on the main thread - they are queued and delivered in order by the
// next main-thread entry or DeliverQueuedLogCallbacks, which the player loop
// runs once a frame. Script code never runs on a thread that logged.

#include <cstdint>
#include <string>

class AsyncOperation;

struct ApplicationPlayerHooks
{
    int32_t (*getLoadedLevel)() = nullptr;
    std::string (*getLoadedLevelName)() = nullptr;
    int32_t (*getLevelCount)() = nullptr;
    // Resolves and queues a level load; null (the resolver logged why) when
    // the level is not in the build, else the queued operation, whose one
    // reference the caller takes over (the script's AsyncOperation holds it).
    AsyncOperation* (*loadLevel)(const std::string& name, int32_t index, bool additive,
                                 bool mustCompleteNextFrame) = nullptr;
    void (*setTargetFrameRate)(int32_t framesPerSecond) = nullptr;
    // Takes the player out of pause (SetPlayerPause(0)).
    void (*resumePlayer)() = nullptr;
};

// Main thread, while no script runs; the previous table is replaced whole.
void SetApplicationPlayerHooks(const ApplicationPlayerHooks& hooks);
const ApplicationPlayerHooks& GetApplicationPlayerHooks();

// The flag set_runInBackground stored (false at start).
bool GetApplicationRunInBackground();

// Hands the entries queued by other threads to the scripts' log callback.
// Main thread; nothing without entries or without a callback.
void DeliverQueuedLogCallbacks();
