#pragma once
// Game.LeaderboardBinding: the leaderboard plugin's managed binding over
// the platform's leaderboard and achievement service. Results arrive later,
// on the main thread, as LeaderboardCallbacks' events. Every operation acts
// only on the device platform; elsewhere the answers are: not
// authenticated, an empty player identifier.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class LeaderboardBinding : public System::Object
{
    KELTO_MANAGED_CLASS(LeaderboardBinding, System::Object)

    KELTO_METHOD(public_static, void, Authenticate, ());
    KELTO_METHOD(public_static, bool, IsPlayerAuthenticated, ());
    KELTO_METHOD(public_static, Ref<System::String>, GetLocalPlayerId, ());
    KELTO_METHOD(public_static, void, ReportScore, (int64_t score, int32_t context, Ref<System::String> leaderboardId));
    KELTO_METHOD(public_static, void, ReportAchievement, (Ref<System::String> achievementId, double percent));
    // timeScope: 0 today, 1 this week, 2 all time.
    KELTO_METHOD(public_static, void, ShowLeaderboard, (int32_t timeScope));
    KELTO_METHOD(public_static, void, ShowAchievements, ());
    KELTO_METHOD(public_static, void, ShowCompletionBanner, ());
    // One player's scores (playerId not empty) or the leaderboard's.
    KELTO_METHOD(public_static, void, RetrieveScores, (Ref<System::String> playerId, Ref<System::String> leaderboardId));
    KELTO_METHOD(public_static, void, RetrieveFriends, (bool profileImages, bool largeImages));
    KELTO_METHOD(public_static, void, LoadProfilePhoto, ());
    KELTO_METHOD(public_static, void, LoadLeaderboardTitles, ());
    KELTO_METHOD(public_static, void, LoadAchievementMetadata, ());
};
} // namespace Game
