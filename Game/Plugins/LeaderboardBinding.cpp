/*
 * Forwards each managed leaderboard call to its native KeltoLeaderboard entry, but only on the
 * device platform. Operations whose result comes back later as an event go through Ready, which
 * also makes sure the callback manager is there to receive it. The two queries and the three views
 * test the platform alone. Texts pass through PluginText, so a null identifier reaches the native
 * side as an empty string.
 */
#include "Game/Plugins/LeaderboardBinding.h"

#include "Game/Plugins/LeaderboardCallbacks.h"
#include "Game/Plugins/PluginPlatform.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// On the device: the callback manager exists before a call that answers.
bool Ready()
{
    // The platform is tested first, so that elsewhere no manager object is created either.
    if (!IsPluginPlatform())
        return false;
    LeaderboardCallbacks::EnsureManager();
    return true;
}
} // namespace

void LeaderboardBinding::Authenticate()
{
    if (Ready())
        KeltoLeaderboardAuthenticate();
}

bool LeaderboardBinding::IsPlayerAuthenticated() { return IsPluginPlatform() && KeltoLeaderboardIsAuthenticated() != 0; }

Ref<System::String> LeaderboardBinding::GetLocalPlayerId()
{
    if (!IsPluginPlatform())
        return System::String::New("");
    // The identifier is read back as a null-terminated text, so at most 255 bytes of it fit beside
    // the terminator.
    char id[256];
    KeltoLeaderboardLocalPlayerId(id, sizeof id);
    return System::String::New(id);
}

void LeaderboardBinding::ReportScore(int64_t score, int32_t context, Ref<System::String> leaderboardId)
{
    // The UTF-8 copy is a temporary that lives until the end of the call's full expression; the
    // pointer must not be kept beyond it.
    if (Ready())
        KeltoLeaderboardReportScore(PluginText(leaderboardId).c_str(), score, context);
}

void LeaderboardBinding::ReportAchievement(Ref<System::String> achievementId, double percent)
{
    if (Ready())
        KeltoLeaderboardReportAchievement(PluginText(achievementId).c_str(), percent);
}

void LeaderboardBinding::ShowLeaderboard(int32_t timeScope)
{
    // The first argument picks the view: 1 here, 2 for the achievements, 3 for the completion
    // banner. The other two pass 0 as the time scope.
    if (IsPluginPlatform())
        KeltoLeaderboardShowView(1, timeScope);
}

void LeaderboardBinding::ShowAchievements()
{
    if (IsPluginPlatform())
        KeltoLeaderboardShowView(2, 0);
}

void LeaderboardBinding::ShowCompletionBanner()
{
    if (IsPluginPlatform())
        KeltoLeaderboardShowView(3, 0);
}

void LeaderboardBinding::RetrieveScores(Ref<System::String> playerId, Ref<System::String> leaderboardId)
{
    if (Ready())
        KeltoLeaderboardRetrieveScores(PluginText(playerId).c_str(), PluginText(leaderboardId).c_str());
}

void LeaderboardBinding::RetrieveFriends(bool profileImages, bool largeImages)
{
    if (Ready())
        KeltoLeaderboardRetrieveFriends(profileImages ? 1 : 0, largeImages ? 1 : 0);
}

void LeaderboardBinding::LoadProfilePhoto()
{
    if (Ready())
        KeltoLeaderboardLoadPhoto();
}

void LeaderboardBinding::LoadLeaderboardTitles()
{
    if (Ready())
        KeltoLeaderboardLoadTitles();
}

void LeaderboardBinding::LoadAchievementMetadata()
{
    if (Ready())
        KeltoLeaderboardLoadAchievementMetadata();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LeaderboardBinding, "Assembly-CSharp-firstpass", "Game", "LeaderboardBinding") {}
