/*
 * Turns the text messages of the native leaderboard service into managed events. Each On method
 * receives one message and raises the matching static event through RaiseSafely, with the text as
 * it came or, for list results, cut into entries by SplitLines. The events are static, so a
 * listener can subscribe without holding the manager object.
 */
#include "Game/Plugins/LeaderboardCallbacks.h"

#include "Game/Plugins/SafeEvents.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
Ref<LeaderboardCallbacks> LeaderboardCallbacks::EnsureManager()
{
    return Ensure<LeaderboardCallbacks>(KELTO_LEADERBOARD_CALLBACKS);
}

Ref<LeaderboardList> LeaderboardCallbacks::SplitLines(Ref<System::String> text)
{
    Ref<LeaderboardList> lines = New<LeaderboardList>();
    // A null text gives an empty list rather than null, so handlers can count the result without a
    // test.
    if (!text)
        return lines;
    Ref<Array<System::String>> parts = text->Split(u'\n');
    for (int32_t i = 0; i < parts->Length(); ++i)
    {
        // Only an empty last part is dropped: "a\nb\n" splits into "a", "b" and "" and gives two
        // lines, while "a\n\nb" keeps its empty middle line and gives three. An empty text is a
        // single empty part and gives none.
        if (i + 1 < parts->Length() || parts[i]->get_Length() > 0)
            lines->Add(parts[i]);
    }
    return lines;
}

// The event has no argument, so the message's text is dropped; a handler that needs the player can
// ask LeaderboardBinding::GetLocalPlayerId.
void LeaderboardCallbacks::OnPlayerAuthenticated(Ref<System::String>)
{
    RaiseSafely(Statics().playerAuthenticated, "playerAuthenticated");
}

void LeaderboardCallbacks::OnPlayerNotAuthenticated(Ref<System::String> error)
{
    RaiseSafely(Statics().playerNotAuthenticated, "playerNotAuthenticated", error);
}

void LeaderboardCallbacks::OnScoreReported(Ref<System::String> text)
{
    RaiseSafely(Statics().scoreReported, "scoreReported", text);
}

void LeaderboardCallbacks::OnAchievementReported(Ref<System::String> text)
{
    RaiseSafely(Statics().achievementReported, "achievementReported", text);
}

void LeaderboardCallbacks::OnScoresLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().scoresLoaded, "scoresLoaded", SplitLines(text));
}

void LeaderboardCallbacks::OnPlayerScoresLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().playerScoresLoaded, "playerScoresLoaded", SplitLines(text));
}

void LeaderboardCallbacks::OnFriendsLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().friendsLoaded, "friendsLoaded", SplitLines(text));
}

void LeaderboardCallbacks::OnLeaderboardTitlesLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().leaderboardTitlesLoaded, "leaderboardTitlesLoaded", SplitLines(text));
}

void LeaderboardCallbacks::OnAchievementMetadataLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().achievementMetadataLoaded, "achievementMetadataLoaded", SplitLines(text));
}

void LeaderboardCallbacks::OnPhotoLoaded(Ref<System::String> text)
{
    RaiseSafely(Statics().photoLoaded, "photoLoaded", text);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LeaderboardCallbacks, "Assembly-CSharp-firstpass", "Game", "LeaderboardCallbacks") {}
