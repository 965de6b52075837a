#pragma once
// The platform layer's leaderboard and achievement service: the local player
// and player lists, achievements and leaderboards of the scripting API's
// social platform, over the system's game service (Platform/Services).
//
// Results reach scripts only on the main thread. The service's completions
// run on its worker thread and hand their data over in a first-in first-out
// queue; ProcessGameCenterCallbacks, run by the player loop at the end of
// each frame, delivers the queued data calls in order and, of the calls that
// signal an operation's end, at most one per frame. A call made on the main
// thread while an internal call runs goes to the managed side at once.
//
// Thread: main thread, unless noted.

#include <cstdint>
#include <memory>

namespace Services
{
class GameService;
}

// Installs the social platform's internal-call table (with the player
// services).
void InstallGameCenterService();
// The game service the platform layer talks to; the previous one is stopped
// (its pending completions still run and reach the queue). Null: a system
// without the service. Before any is set, the first request starts one with
// the default player, kept under the persistent data folder.
void SetGameCenterBackend(std::unique_ptr<Services::GameService> service);
Services::GameService* GetGameCenterBackend();

// The per-frame update: the queued data calls in order, up to and including
// the first end-of-operation call.
void ProcessGameCenterCallbacks();
// The number of calls waiting in the queue. Any thread.
int GetPendingGameCenterCallCount();

// Tests: observes each call into GameCenterPlatform before it is made: the
// method, its integer argument or index (-1000 for none), and whether it runs
// on the main thread.
using GameCenterCallObserver = void (*)(const char* method, int32_t argument, bool onMainThread);
void SetGameCenterCallObserver(GameCenterCallObserver observer);

// Tests: stops the service, drops the queued calls, the achievement cache,
// the banner flag and the user image, as a new process would start.
void ResetGameCenterService();
