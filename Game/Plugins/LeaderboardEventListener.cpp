/*
 * Connects a component to the static events of LeaderboardCallbacks for as long as it is enabled,
 * and writes one log line for each event it hears. OnEnable and OnDisable are mirror images and
 * must change together when an event is added. List results go through LogList, which logs how
 * many entries came but not what they hold; the other handlers log the text they are given, if
 * there is one.
 */
#include "Game/Plugins/LeaderboardEventListener.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// The handlers are named through this class, yet a call to a virtual one lands in the subclass's
// override, so a subclass does not subscribe again for it.
void LeaderboardEventListener::OnEnable()
{
    LeaderboardCallbacks::StaticFields& events = LeaderboardCallbacks::Statics();
    events.playerAuthenticated.Add<&LeaderboardEventListener::OnPlayerAuthenticated>(this);
    events.friendsLoaded.Add<&LeaderboardEventListener::OnFriendsLoaded>(this);
    events.leaderboardTitlesLoaded.Add<&LeaderboardEventListener::OnLeaderboardTitlesLoaded>(this);
    events.scoresLoaded.Add<&LeaderboardEventListener::OnScoresLoaded>(this);
    events.playerScoresLoaded.Add<&LeaderboardEventListener::OnPlayerScoresLoaded>(this);
    events.achievementMetadataLoaded.Add<&LeaderboardEventListener::OnAchievementMetadataLoaded>(this);
    events.playerNotAuthenticated.Add<&LeaderboardEventListener::OnPlayerNotAuthenticated>(this);
    events.scoreReported.Add<&LeaderboardEventListener::OnScoreReported>(this);
    events.achievementReported.Add<&LeaderboardEventListener::OnAchievementReported>(this);
    events.photoLoaded.Add<&LeaderboardEventListener::OnPhotoLoaded>(this);
}

// Each Remove names the same method and target as its Add in OnEnable. With one left out, the
// disabled component would go on hearing that event, and enabling it again would add the handler a
// second time.
void LeaderboardEventListener::OnDisable()
{
    LeaderboardCallbacks::StaticFields& events = LeaderboardCallbacks::Statics();
    events.playerAuthenticated.Remove<&LeaderboardEventListener::OnPlayerAuthenticated>(this);
    events.friendsLoaded.Remove<&LeaderboardEventListener::OnFriendsLoaded>(this);
    events.leaderboardTitlesLoaded.Remove<&LeaderboardEventListener::OnLeaderboardTitlesLoaded>(this);
    events.scoresLoaded.Remove<&LeaderboardEventListener::OnScoresLoaded>(this);
    events.playerScoresLoaded.Remove<&LeaderboardEventListener::OnPlayerScoresLoaded>(this);
    events.achievementMetadataLoaded.Remove<&LeaderboardEventListener::OnAchievementMetadataLoaded>(this);
    events.playerNotAuthenticated.Remove<&LeaderboardEventListener::OnPlayerNotAuthenticated>(this);
    events.scoreReported.Remove<&LeaderboardEventListener::OnScoreReported>(this);
    events.achievementReported.Remove<&LeaderboardEventListener::OnAchievementReported>(this);
    events.photoLoaded.Remove<&LeaderboardEventListener::OnPhotoLoaded>(this);
}

// A null list counts as 0 entries. One loaded friend gives "Leaderboard: friends loaded, 1
// entries"; the wording stays plural for 1, and the kit's tests compare that exact text.
void LeaderboardEventListener::LogList(const char* event, const Ref<LeaderboardList>& list)
{
    // The parentheses around the choice are needed, because + binds more tightly than ?: and would
    // otherwise take the joined text as the condition.
    KeltoEngine::Debug::Log("Leaderboard: "_s + System::String::New(event) + ", "_s + (list ? list->get_Count() : 0) +
                            " entries"_s);
}

void LeaderboardEventListener::OnPlayerAuthenticated() { KeltoEngine::Debug::Log("Leaderboard: player authenticated"_s); }
void LeaderboardEventListener::OnFriendsLoaded(Ref<LeaderboardList> friends) { LogList("friends loaded", friends); }

void LeaderboardEventListener::OnLeaderboardTitlesLoaded(Ref<LeaderboardList> titles)
{
    LogList("leaderboard titles loaded", titles);
}

void LeaderboardEventListener::OnScoresLoaded(Ref<LeaderboardList> scores) { LogList("scores loaded", scores); }

void LeaderboardEventListener::OnPlayerScoresLoaded(Ref<LeaderboardList> scores)
{
    LogList("player scores loaded", scores);
}

void LeaderboardEventListener::OnAchievementMetadataLoaded(Ref<LeaderboardList> achievements)
{
    LogList("achievement metadata loaded", achievements);
}

// Not virtual, like the three text handlers below: a subclass that wants to act on the error has
// to subscribe to the event itself.
void LeaderboardEventListener::OnPlayerNotAuthenticated(Ref<System::String> error)
{
    KeltoEngine::Debug::Log("Leaderboard: player not authenticated: "_s + error);
}

void LeaderboardEventListener::OnScoreReported(Ref<System::String> text)
{
    KeltoEngine::Debug::Log("Leaderboard: score reported "_s + text);
}

void LeaderboardEventListener::OnAchievementReported(Ref<System::String> text)
{
    KeltoEngine::Debug::Log("Leaderboard: achievement reported "_s + text);
}

void LeaderboardEventListener::OnPhotoLoaded(Ref<System::String> text)
{
    KeltoEngine::Debug::Log("Leaderboard: photo loaded "_s + text);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LeaderboardEventListener, "Assembly-CSharp-firstpass", "Game", "LeaderboardEventListener") {}
