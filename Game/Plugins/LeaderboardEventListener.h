#pragma once
// Game.LeaderboardEventListener: the leaderboard plugin's listener
// component. While enabled it hears every event of LeaderboardCallbacks;
// by default each handler logs the event (with the number of entries of a
// list). A subclass overrides the six virtual handlers it needs; the other
// events only log.
//
// Thread: main thread only.

#include "Game/Plugins/LeaderboardCallbacks.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
class LeaderboardEventListener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LeaderboardEventListener, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public_virtual, void, OnPlayerAuthenticated, ());
    KELTO_METHOD(public_virtual, void, OnFriendsLoaded, (Ref<LeaderboardList> friends));
    KELTO_METHOD(public_virtual, void, OnLeaderboardTitlesLoaded, (Ref<LeaderboardList> titles));
    KELTO_METHOD(public_virtual, void, OnScoresLoaded, (Ref<LeaderboardList> scores));
    KELTO_METHOD(public_virtual, void, OnPlayerScoresLoaded, (Ref<LeaderboardList> scores));
    KELTO_METHOD(public_virtual, void, OnAchievementMetadataLoaded, (Ref<LeaderboardList> achievements));
    KELTO_METHOD(public, void, OnPlayerNotAuthenticated, (Ref<System::String> error));
    KELTO_METHOD(public, void, OnScoreReported, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnAchievementReported, (Ref<System::String> text));
    KELTO_METHOD(public, void, OnPhotoLoaded, (Ref<System::String> text));

protected:
    static void LogList(const char* event, const Ref<LeaderboardList>& list);

private:
    void OnEnable();
    void OnDisable();
};
} // namespace Game
