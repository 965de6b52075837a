#pragma once
// What the internal calls of KeltoEngine.SocialPlatforms.GameCenter need from
// the platform layer's leaderboard service: the platform layer installs the
// table when it installs its services. Without it (or without an entry) the
// system counts as one without the service: queries answer false, "" and
// null, requests do nothing.
//
// Thread: main thread.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>
#include <string>
#include <vector>

// One load of a GcLeaderboard, as the managed side asked for it.
struct SocialLeaderboardRequest
{
    std::string leaderboardId;
    // Non-empty: the load asks for these players' scores only.
    std::vector<std::string> playerIds;
    int32_t rangeStart = 1;
    int32_t rangeLength = 10;
    int32_t playerScope = 0;
    int32_t timeScope = 2;
};

struct SocialPlatformCalls
{
    void (*authenticate)() = nullptr;
    bool (*authenticated)() = nullptr;
    std::string (*userName)() = nullptr;
    std::string (*userID)() = nullptr;
    bool (*underage)() = nullptr;
    ScriptingObjectPtr (*userImage)() = nullptr;
    void (*loadFriends)() = nullptr;
    void (*loadUsers)(const std::vector<std::string>& userIds) = nullptr;
    void (*loadAchievementDescriptions)() = nullptr;
    void (*loadAchievements)() = nullptr;
    void (*reportProgress)(const std::string& achievementId, double percent) = nullptr;
    void (*resetAllAchievements)() = nullptr;
    void (*showDefaultAchievementBanner)(bool value) = nullptr;
    void (*showAchievementsUI)() = nullptr;
    void (*reportScore)(int64_t score, const std::string& leaderboardId) = nullptr;
    void (*loadScores)(const std::string& leaderboardId) = nullptr;
    // leaderboardId empty: no leaderboard chosen.
    void (*showLeaderboardUI)(const std::string& leaderboardId, int32_t timeScope) = nullptr;
    // The GcLeaderboard whose "m_Ptr" field receives the native record.
    void (*loadLeaderboard)(ScriptingObjectPtr leaderboard, const SocialLeaderboardRequest& request) = nullptr;
    bool (*leaderboardLoading)(ScriptingObjectPtr leaderboard) = nullptr;
    void (*disposeLeaderboard)(ScriptingObjectPtr leaderboard) = nullptr;
};

void SetSocialPlatformCalls(const SocialPlatformCalls& calls);
