/*
 * Passes the game's leaderboard and achievement requests to the platform binding and keeps the
 * lists that come back. The first manager to start becomes the shared instance and asks for
 * sign-in at once. Requests return nothing themselves: results arrive later through the On...
 * events, which store a list and a flag saying whether it has entries.
 */
#include "Game/Effects/Services/GameCenterManager.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Plugins/LeaderboardBinding.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Type.h"

namespace Game
{
namespace
{
constexpr int32_t kAllTime = 2;

// The list's entry count above 0.
bool HasEntries(const Ref<LeaderboardList>& list) { return list && list->get_Count() > 0; }
} // namespace

// Enabled from construction, since Start already reads the flag through Initialise and
// Authenticate.
void GameCenterManager::ctor() { serviceEnabled = true; }

void GameCenterManager::Start()
{
    StaticFields& s = Statics();
    // A second manager returns before Initialise, so it neither replaces the instance nor asks for
    // sign-in again.
    if (s.instance)
    {
        KeltoEngine::Object::Destroy(get_gameObject());
        return;
    }
    s.instance = this;
    get_gameObject()->set_name(GetType()->get_Name());
    KeltoEngine::Object::DontDestroyOnLoad(this);
    Initialise();
    LogInDevelopment("GameCenterManager: set up"_s);
}

bool GameCenterManager::Initialise()
{
    Authenticate();
    // Tells whether the service is enabled, not whether the sign-in worked; that is known only
    // later, through IsPlayerAuthenticated.
    return serviceEnabled;
}

bool GameCenterManager::IsEnabled() { return serviceEnabled; }

bool GameCenterManager::IsPlayerAuthenticated() { return LeaderboardBinding::IsPlayerAuthenticated(); }

void GameCenterManager::Authenticate()
{
    if (serviceEnabled)
        LeaderboardBinding::Authenticate();
}

void GameCenterManager::ShowLeaderboards() { LeaderboardBinding::ShowLeaderboard(kAllTime); }

void GameCenterManager::ShowAchievements() { LeaderboardBinding::ShowAchievements(); }

void GameCenterManager::ReportScore(int32_t score, Ref<System::String> leaderboardId)
{
    // Asked once, so that the log line and the decision below agree.
    const bool authenticated = IsPlayerAuthenticated();
    LogInDevelopment(System::String::Concat("GameCenterManager: score "_s, BoxValue(score), " to "_s) + leaderboardId +
                     (authenticated ? ", signed in"_s : ", not signed in"_s));
    // Depends on the sign-in alone, not on serviceEnabled. The score is widened to the 64 bits the
    // binding is given.
    if (authenticated)
        LeaderboardBinding::ReportScore(int64_t(score), 0, leaderboardId);
}

void GameCenterManager::ReportAchievement(Ref<System::String> achievementId)
{
    const bool authenticated = IsPlayerAuthenticated();
    LogInDevelopment("GameCenterManager: achievement "_s + achievementId +
                     (authenticated ? ", signed in"_s : ", not signed in"_s));
    if (authenticated)
        LeaderboardBinding::ReportAchievement(achievementId, 100.0);
}

void GameCenterManager::RetrieveScores(Ref<System::String> leaderboardId)
{
    if (serviceEnabled)
        LeaderboardBinding::RetrieveScores(LeaderboardBinding::GetLocalPlayerId(), leaderboardId);
}

void GameCenterManager::ShowCompletionBanners()
{
    if (bannersShown)
        return;
    LeaderboardBinding::ShowCompletionBanner();
    bannersShown = true;
}

void GameCenterManager::RetrieveFriends(Ref<System::Object>)
{
    // Logs the size of the list from an earlier load, and nothing before the first one. The list
    // requested below arrives in OnFriendsLoaded.
    if (friends)
        LogInDevelopment(System::String::Concat("GameCenterManager: friends "_s, BoxValue(friends->get_Count())));
    LeaderboardBinding::RetrieveFriends(true, true);
}

void GameCenterManager::OnPlayerScoresLoaded(Ref<LeaderboardList> scores)
{
    LogInDevelopment("GameCenterManager: scores loaded"_s);
    firstResults = scores;
    // A null or empty list is stored as well but leaves the flag false, so readers should test the
    // flag before using the list.
    hasFirstResults = HasEntries(scores);
}

void GameCenterManager::OnAchievementMetadataLoaded(Ref<LeaderboardList> achievements)
{
    LogInDevelopment("GameCenterManager: achievements loaded"_s);
    secondResults = achievements;
    // Follows the latest list: an empty one arriving after a filled one turns the flag back to
    // false.
    hasSecondResults = HasEntries(achievements);
}

void GameCenterManager::OnPlayerAuthenticated()
{
    LogInDevelopment("GameCenterManager: player authenticated"_s);
    if (playerDataRequested)
        return;
    // Set before the requests and not reset here, so a repeated sign-in event loads nothing again.
    playerDataRequested = true;
    LeaderboardBinding::LoadProfilePhoto();
    RetrieveFriends(nullptr);
}

void GameCenterManager::OnFriendsLoaded(Ref<LeaderboardList> list)
{
    LogInDevelopment("GameCenterManager: friends loaded"_s);
    friends = list;
    hasFriends = HasEntries(list);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameCenterManager, "Assembly-CSharp", "Game", "GameCenterManager") {}
