#pragma once
// What the leaderboard service's files share (GameCenterService.h): the
// main-thread queue, the calls into GameCenterPlatform by name, pictures, and
// the service's main-thread state.

#include "Runtime/Objects/ScriptingFwd.h"

#include <functional>
#include <string>

namespace Services
{
class GameService;
}

// Without an argument, a deferred call passes none.
inline constexpr int32_t kGameCenterNoArgument = -1000;

// Runs work on the main thread: now when called there, else appended to the
// queue (delivered in order by ProcessGameCenterCallbacks). Any thread.
void PostGameCenterWork(std::function<void()> work);
// Appends a call of the static method that signals an operation's end; at
// most one is delivered per frame. Any thread.
void QueueGameCenterCallback(const char* method, int32_t argument = kGameCenterNoArgument);

// Calls of static methods of GameCenterPlatform by name (main thread); an
// exception is logged by the invocation.
void CallGameCenterPlatform(const char* method);
void CallGameCenterPlatform(const char* method, int32_t argument);
void CallGameCenterPlatform(const char* method, ScriptingObjectPtr object);
void CallGameCenterPlatform(const char* method, void* record, int32_t index);
void CallGameCenterPlatform(const char* method, ScriptingObjectPtr object, int32_t index);

// Hands a call about to be made to the tests' observer, if any.
void NotifyGameCenterCallObserver(const char* method, int32_t argument);

// A new 76 x 76 texture (format 5, no mip maps), its wrapper.
ScriptingObjectPtr CreatePlaceholderUserImage();
// A texture holding the decoded PNG, its wrapper.
ScriptingObjectPtr TextureFromPng(const std::string& png);
// The photo answer: the placeholder for a failed load, else the picture.
ScriptingObjectPtr ImageFromPhotoResult(const std::string& png, const std::string& error);

// The game service, started with the default player on first use; null when
// the system has none. Main thread.
Services::GameService* GameCenterBackend();
// A managed string from UTF-8, null for an empty text (the service gave none).
ScriptingStringPtr GameCenterText(const std::string& text);

// The per-area parts of the internal-call table and of the reset.
struct SocialPlatformCalls;
void FillGameCenterPlayerCalls(SocialPlatformCalls& calls);
void FillGameCenterAchievementCalls(SocialPlatformCalls& calls);
void FillGameCenterLeaderboardCalls(SocialPlatformCalls& calls);
void ResetGameCenterPlayers();
void ResetGameCenterAchievements();
