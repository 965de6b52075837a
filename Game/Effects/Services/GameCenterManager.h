#pragma once
// Game.GameCenterManager: the game's one access point to the platform's
// leaderboard and achievement service, kept for the whole run (a later
// manager removes its own object). Reports go out only while the local
// player is signed in; the first signed-in event loads the player's photo
// and friends once. The service's results arrive through the listener
// base: a player's scores as the first results, the achievement
// descriptions as the second. Main thread only.

#include "Game/Plugins/LeaderboardEventListener.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GameCenterManager : public LeaderboardEventListener
{
    KELTO_MANAGED_CLASS(GameCenterManager, LeaderboardEventListener)

public:
    KELTO_FIELD(public, Ref<LeaderboardList>, firstResults);
    KELTO_FIELD(public, Ref<LeaderboardList>, secondResults);
    KELTO_FIELD(public, Ref<LeaderboardList>, friends);
    KELTO_FIELD(public, bool, hasFriends);
    KELTO_FIELD(public, bool, hasFirstResults);
    KELTO_FIELD(public, bool, hasSecondResults);
    KELTO_FIELD(public, bool, serviceEnabled);
    KELTO_FIELD(public, bool, playerDataRequested);
    KELTO_FIELD(public, bool, bannersShown);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<GameCenterManager>, instance);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_virtual, void, Start, ());
    // Authenticate, then serviceEnabled.
    KELTO_METHOD(public_virtual, bool, Initialise, ());
    KELTO_METHOD(public_virtual, bool, IsEnabled, ());
    KELTO_METHOD(public_virtual, bool, IsPlayerAuthenticated, ());
    KELTO_METHOD(public_virtual, void, Authenticate, ());
    // All-time scope.
    KELTO_METHOD(public_virtual, void, ShowLeaderboards, ());
    KELTO_METHOD(public_virtual, void, ShowAchievements, ());
    // Reports a score (or an achievement, as 100 percent complete) while
    // the local player is signed in; drops it otherwise.
    KELTO_METHOD(public_virtual, void, ReportScore, (int32_t score, Ref<System::String> leaderboardId));
    KELTO_METHOD(public_virtual, void, ReportAchievement, (Ref<System::String> achievementId));
    // The local player's scores on that leaderboard, as the first results.
    KELTO_METHOD(public_virtual, void, RetrieveScores, (Ref<System::String> leaderboardId));
    // Once per manager: the platform shows a banner for each achievement
    // completed from then on.
    KELTO_METHOD(public_virtual, void, ShowCompletionBanners, ());
    KELTO_METHOD(public, void, RetrieveFriends, (Ref<System::Object> ignored));

    KELTO_METHOD(public_override, void, OnPlayerScoresLoaded, (Ref<LeaderboardList> scores));
    KELTO_METHOD(public_override, void, OnAchievementMetadataLoaded, (Ref<LeaderboardList> achievements));
    KELTO_METHOD(public_override, void, OnPlayerAuthenticated, ());
    KELTO_METHOD(public_override, void, OnFriendsLoaded, (Ref<LeaderboardList> list));
    void ctor();
};
} // namespace Game
