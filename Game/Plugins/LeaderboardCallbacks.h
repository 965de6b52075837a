#pragma once
// Game.LeaderboardCallbacks: the leaderboard plugin's callback manager. The
// native side sends the service's results to the object named
// KELTO_LEADERBOARD_CALLBACKS; the manager raises each as one of the events
// below, on the main thread, in the order the service answered. List
// results carry one text per entry, tab-separated fields
// (ServicePlugins.h); an empty answer is an empty list. Each raising is
// safe (SafeEvents.h).
//
// Thread: main thread only.

#include "Game/Plugins/KitCallbackManager.h"

#include "Platform/Aotrun/System/Action.h"

namespace Game
{
using LeaderboardList = System::Collections::Generic::List<System::String>;

class LeaderboardCallbacks : public KitCallbackManager
{
    KELTO_MANAGED_CLASS(LeaderboardCallbacks, KitCallbackManager)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Event<System::Action<>>, playerAuthenticated);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, playerNotAuthenticated);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, scoreReported);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, achievementReported);
        KELTO_FIELD(public, Event<System::Action<Ref<LeaderboardList>>>, scoresLoaded);
        KELTO_FIELD(public, Event<System::Action<Ref<LeaderboardList>>>, playerScoresLoaded);
        KELTO_FIELD(public, Event<System::Action<Ref<LeaderboardList>>>, friendsLoaded);
        KELTO_FIELD(public, Event<System::Action<Ref<LeaderboardList>>>, leaderboardTitlesLoaded);
        KELTO_FIELD(public, Event<System::Action<Ref<LeaderboardList>>>, achievementMetadataLoaded);
        KELTO_FIELD(public, Event<System::Action<Ref<System::String>>>, photoLoaded);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_static, Ref<LeaderboardCallbacks>, EnsureManager, ());
    // The lines of text, without the empty last one.
    KELTO_METHOD(public_static, Ref<LeaderboardList>, SplitLines, (Ref<System::String> text));

    KELTO_METHOD(public, void, OnPlayerAuthenticated, (Ref<System::String> playerId));
    KELTO_METHOD(public, void, OnPlayerNotAuthenticated, (Ref<System::String> error));
    KELTO_METHOD(public, void, OnScoreReported, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnAchievementReported, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnScoresLoaded, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnPlayerScoresLoaded, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnFriendsLoaded, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnLeaderboardTitlesLoaded, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnAchievementMetadataLoaded, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnPhotoLoaded, (Ref<System::String> text));
};
} // namespace Game
