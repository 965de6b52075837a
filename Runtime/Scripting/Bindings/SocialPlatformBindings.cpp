// Internal calls of KeltoEngine.SocialPlatforms.GameCenter: arguments become
// UTF-8 texts and lists, then go to the platform layer's leaderboard service
// (SocialPlatformCalls). None of them raises.
#include "Runtime/Scripting/Bindings/SocialPlatformBindings.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

namespace
{
// Each entry starts as null, so every call below tests its entry before using it.
// SetSocialPlatformCalls is the one place that changes the table.
SocialPlatformCalls s_SocialCalls;

// Copies a managed string array into UTF-8 texts. Order, length and duplicates are kept, so entry
// i of the list belongs to element i of the array.
std::vector<std::string> SocialIdList(ScriptingArrayPtr ids)
{
    std::vector<std::string> list;
    // A null array counts as an empty one, so its length is not asked for and the loop does not
    // run.
    const int32_t count = ids ? GetScriptingArrayLength(ids) : 0;
    for (int32_t i = 0; i < count; ++i)
        list.push_back(ICallStringArg(*GetScriptingArrayElementPtr<ScriptingStringPtr>(ids, i)).ToUTF8());
    return list;
}

void GameCenter_Authenticate()
{
    if (s_SocialCalls.authenticate)
        s_SocialCalls.authenticate();
}

// The && tests the entry before it is called, so a missing entry reads as false. The other
// yes-or-no queries here have the same form.
bool GameCenter_Authenticated() { return s_SocialCalls.authenticated && s_SocialCalls.authenticated(); }

ScriptingStringPtr GameCenter_UserName()
{
    // Without an entry the script gets an empty string and not null, so it can use the result
    // without a check. Both branches are std::string, as the conditional needs one common type.
    return CreateScriptingString(s_SocialCalls.userName ? s_SocialCalls.userName() : std::string());
}

ScriptingStringPtr GameCenter_UserID()
{
    return CreateScriptingString(s_SocialCalls.userID ? s_SocialCalls.userID() : std::string());
}

bool GameCenter_Underage() { return s_SocialCalls.underage && s_SocialCalls.underage(); }

// The service supplies a finished managed object, so nothing is converted here. This is the query
// that answers null when its entry is missing.
ScriptingObjectPtr GameCenter_UserImage() { return s_SocialCalls.userImage ? s_SocialCalls.userImage() : nullptr; }

void GameCenter_LoadFriends()
{
    if (s_SocialCalls.loadFriends)
        s_SocialCalls.loadFriends();
}

void GameCenter_LoadUsers(ScriptingArrayPtr userIds)
{
    // The list is built as the argument of the call, so the array is not walked at all when no
    // entry is there to take it.
    if (s_SocialCalls.loadUsers)
        s_SocialCalls.loadUsers(SocialIdList(userIds));
}

void GameCenter_LoadAchievementDescriptions()
{
    if (s_SocialCalls.loadAchievementDescriptions)
        s_SocialCalls.loadAchievementDescriptions();
}

void GameCenter_LoadAchievements()
{
    if (s_SocialCalls.loadAchievements)
        s_SocialCalls.loadAchievements();
}

// The percentage is passed on as given, without a range check or scaling, so limits are left to
// the service.
void GameCenter_ReportProgress(ScriptingStringPtr achievementId, double percent)
{
    if (s_SocialCalls.reportProgress)
        s_SocialCalls.reportProgress(ICallStringArg(achievementId).ToUTF8(), percent);
}

void GameCenter_ResetAllAchievements()
{
    if (s_SocialCalls.resetAllAchievements)
        s_SocialCalls.resetAllAchievements();
}

void GameCenter_ShowDefaultAchievementBanner(bool value)
{
    if (s_SocialCalls.showDefaultAchievementBanner)
        s_SocialCalls.showDefaultAchievementBanner(value);
}

void GameCenter_ShowAchievementsUI()
{
    if (s_SocialCalls.showAchievementsUI)
        s_SocialCalls.showAchievementsUI();
}

void GameCenter_ReportScore(int64_t score, ScriptingStringPtr leaderboardId)
{
    if (s_SocialCalls.reportScore)
        s_SocialCalls.reportScore(score, ICallStringArg(leaderboardId).ToUTF8());
}

void GameCenter_LoadScores(ScriptingStringPtr leaderboardId)
{
    if (s_SocialCalls.loadScores)
        s_SocialCalls.loadScores(ICallStringArg(leaderboardId).ToUTF8());
}

void GameCenter_ShowLeaderboardUI()
{
    // Shares its entry with the call for a specific leaderboard: the empty id stands for none
    // chosen. The 2 is the same time scope that SocialLeaderboardRequest has as its default, so
    // change both together.
    if (s_SocialCalls.showLeaderboardUI)
        s_SocialCalls.showLeaderboardUI(std::string(), 2);
}

void GameCenter_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardId, int32_t timeScope)
{
    if (s_SocialCalls.showLeaderboardUI)
        s_SocialCalls.showLeaderboardUI(ICallStringArg(leaderboardId).ToUTF8(), timeScope);
}

// Loads by range. playerIds stays empty, so the load is not limited to certain players. With from
// 11 and count 10 the request carries rangeStart 11 and rangeLength 10; neither figure is checked
// here.
void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr leaderboardId, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope)
{
    SocialLeaderboardRequest request;
    request.leaderboardId = ICallStringArg(leaderboardId).ToUTF8();
    request.rangeStart = from;
    request.rangeLength = count;
    request.playerScope = playerScope;
    request.timeScope = timeScope;
    // The managed leaderboard goes along with the request, because the service stores its native
    // record in that object.
    if (s_SocialCalls.loadLeaderboard)
        s_SocialCalls.loadLeaderboard(self, request);
}

// Loads by player. The range and the player scope keep the request's defaults: start 1, length 10,
// scope 0. A null or empty userIds leaves playerIds empty, which makes this a load without a
// player limit over that default range.
void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr leaderboardId,
                                                int32_t timeScope, ScriptingArrayPtr userIds)
{
    SocialLeaderboardRequest request;
    request.leaderboardId = ICallStringArg(leaderboardId).ToUTF8();
    request.playerIds = SocialIdList(userIds);
    request.timeScope = timeScope;
    // The request is a local passed by reference and ends with this call, so a service that
    // finishes the load later has to copy what it needs.
    if (s_SocialCalls.loadLeaderboard)
        s_SocialCalls.loadLeaderboard(self, request);
}

// Asks the service about this one leaderboard; no loading state is kept on this side. Scripts can
// poll it after either of the two loads above.
bool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    return s_SocialCalls.leaderboardLoading && s_SocialCalls.leaderboardLoading(self);
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    // The record belongs to the service, so the release goes there, and the managed object's field
    // is not touched here.
    if (s_SocialCalls.disposeLeaderboard)
        s_SocialCalls.disposeLeaderboard(self);
}
} // namespace

// Copies the whole table, so the caller's own may be a temporary. Nothing is merged: an entry left
// null in the new table switches that call off, even if the old table had one.
void SetSocialPlatformCalls(const SocialPlatformCalls& calls) { s_SocialCalls = calls; }

// Builds both the function name and the registered text from the same two arguments. GcLeaderboard
// with Loading defines Register_KeltoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading,
// which registers "KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading".
#define KELTO_REGISTER_SOCIAL_ICALL(Class, method, function)                                              \
    void Register_KeltoEngine_SocialPlatforms_GameCenter_##Class##_##method()                              \
    {                                                                                                      \
        RegisterInternalCall("KeltoEngine.SocialPlatforms.GameCenter." #Class "::" #method, &function);    \
    }

// These lines only define functions; a call becomes known to scripts when its function runs. They
// stand outside the unnamed namespace so that other source files can link to them, while the
// handlers stay private to this one.
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_Authenticate, GameCenter_Authenticate)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_Authenticated, GameCenter_Authenticated)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_UserName, GameCenter_UserName)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_UserID, GameCenter_UserID)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_Underage, GameCenter_Underage)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_UserImage, GameCenter_UserImage)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_LoadFriends, GameCenter_LoadFriends)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_LoadAchievementDescriptions,
                            GameCenter_LoadAchievementDescriptions)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_LoadAchievements, GameCenter_LoadAchievements)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ReportProgress, GameCenter_ReportProgress)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ReportScore, GameCenter_ReportScore)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_LoadScores, GameCenter_LoadScores)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ShowAchievementsUI, GameCenter_ShowAchievementsUI)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ShowLeaderboardUI, GameCenter_ShowLeaderboardUI)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_LoadUsers, GameCenter_LoadUsers)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ResetAllAchievements, GameCenter_ResetAllAchievements)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ShowDefaultAchievementBanner,
                            GameCenter_ShowDefaultAchievementBanner)
KELTO_REGISTER_SOCIAL_ICALL(GameCenterPlatform, Internal_ShowSpecificLeaderboardUI,
                            GameCenter_ShowSpecificLeaderboardUI)
KELTO_REGISTER_SOCIAL_ICALL(GcLeaderboard, Internal_LoadScores, GcLeaderboard_Internal_LoadScores)
KELTO_REGISTER_SOCIAL_ICALL(GcLeaderboard, Internal_LoadScoresWithUsers, GcLeaderboard_Internal_LoadScoresWithUsers)
KELTO_REGISTER_SOCIAL_ICALL(GcLeaderboard, Loading, GcLeaderboard_Loading)
KELTO_REGISTER_SOCIAL_ICALL(GcLeaderboard, Dispose, GcLeaderboard_Dispose)
