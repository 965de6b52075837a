// The plugin kit over the native entries and their fakes: results posted
// from the leaderboard service's worker reach the main thread in order in
// one delivery, the listener's default handlers log each event, analytics
// lines, the services' configuration file, safe raising, and nothing
// reaching the services off the device platform.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/Plugins/AdBannerBinding.h"
#include "Game/Plugins/AdBannerCallbacks.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/Plugins/LeaderboardBinding.h"
#include "Game/Plugins/LeaderboardEventListener.h"
#include "Game/Plugins/VideoAdsBinding.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "Classes/Plugins/PluginServices.h"

#include "Platform/Services/AnalyticsService.h"
#include "Platform/Services/GameService.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace AdsTest
{
namespace
{
using Game::LeaderboardBinding;
using Game::LeaderboardCallbacks;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// What the test's handlers heard, in the order they ran. It outlives a single test, so SetUp
// empties it.
std::vector<std::string> s_Heard;
std::thread::id s_MainThread;

// Adds a mark to the text when the caller runs on another thread, so one comparison of s_Heard
// checks the content, the order and the thread together. "authenticated" heard on a worker would
// be stored as "authenticated (off the main thread)" and fail to match.
void Hear(const std::string& what)
{
    s_Heard.push_back(what + (std::this_thread::get_id() == s_MainThread ? "" : " (off the main thread)"));
}

// Gives each test a leaderboard service with a known local player and no subscriptions left over
// from the test before.
class PluginKitTest : public AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        s_Heard.clear();
        s_MainThread = std::this_thread::get_id();
        LeaderboardCallbacks::StaticFields& events = LeaderboardCallbacks::Statics();
        // The events are static and keep their handlers between tests. Fresh fields drop them all;
        // otherwise lambdas of an earlier test would still add to s_Heard.
        events = LeaderboardCallbacks::StaticFields();
        // One friend, one leaderboard title and one achievement description, so that each of these
        // lists comes back with exactly one entry. The listener test counts on that.
        Plugins::PluginConfig config;
        config.leaderboard.localPlayer.id = "G:1";
        config.leaderboard.localPlayer.alias = "Me";
        Services::GamePlayer buddy;
        buddy.id = "G:2";
        buddy.alias = "Buddy";
        buddy.isFriend = true;
        config.leaderboard.players.push_back(buddy);
        config.leaderboard.leaderboardTitles = {{"board", "Best"}};
        Services::GameAchievementDescription medal;
        medal.id = "medal";
        medal.title = "Medal";
        config.leaderboard.descriptions.push_back(medal);
        // Configure comes last, once the whole configuration has been filled in.
        Configure(config);
    }

    // Every completion of the service has posted its message.
    static void WaitForTheService()
    {
        // A failed ASSERT returns only from this helper, so the calling test goes on after it.
        // Waiting runs no handlers either; the posted messages stay queued until Deliver.
        ASSERT_TRUE(Plugins::GetLeaderboardService().WaitUntilIdle(30.0)) << "the service did not finish in 30 s";
    }
};

// Follows three requests from the binding through the worker and the message queue to the handlers
// on the main thread.
TEST_F(PluginKitTest, WorkerResultsReachTheMainThreadInOrderInOneDelivery)
{
    LeaderboardCallbacks::StaticFields& events = LeaderboardCallbacks::Statics();
    events.playerAuthenticated += System::Action<>::FromLambda([] { Hear("authenticated"); });
    events.scoreReported +=
        System::Action<Ref<System::String>>::FromLambda([](Ref<System::String> id) { Hear("reported " + id->ToUtf8()); });
    events.scoresLoaded += System::Action<Ref<Game::LeaderboardList>>::FromLambda(
        [](Ref<Game::LeaderboardList> scores) { Hear("scores " + scores->get_Item(0)->ToUtf8()); });

    // Held, the three completions queue on the worker; released, they post
    // from it while the main thread waits.
    Plugins::GetLeaderboardService().SetHeld(true);
    // The order matters: the score has to be reported before the board is read, or the 1234
    // expected below would not be in the answer.
    LeaderboardBinding::Authenticate();
    LeaderboardBinding::ReportScore(1234, 0, "board"_s);
    LeaderboardBinding::RetrieveScores(""_s, "board"_s);
    Plugins::GetLeaderboardService().SetHeld(false);
    WaitForTheService();
    // The service is idle, yet nothing has been heard: its completions have only posted messages,
    // and no handler ran on the worker.
    EXPECT_TRUE(s_Heard.empty());

    // One message for each of the three requests, all handed over by a single Deliver.
    EXPECT_EQ(Deliver(), 3);
    // The empty player identifier asked for the board's scores, and the one entry starts with the
    // local player "G:1" and the reported 1234, separated by tabs.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"authenticated", "reported board", "scores G:1\t1234\t1"}));
    EXPECT_TRUE(LeaderboardBinding::IsPlayerAuthenticated());
    EXPECT_EQ(LeaderboardBinding::GetLocalPlayerId()->ToUtf8(), "G:1");
}

// Sends each kind of request once and expects one log line for each answer, from the component's
// own handlers with no subclass involved.
TEST_F(PluginKitTest, ListenerLogsEveryEventByDefault)
{
    Ref<GameObject> object = NewObject("Listener", Vector3(0, 0, 0), {});
    object->AddComponent<Game::LeaderboardEventListener>();
    // Authentication is finished before the other requests go out, so they are made for a
    // signed-in player.
    LeaderboardBinding::Authenticate();
    WaitForTheService();
    LeaderboardBinding::RetrieveFriends(true, true);
    LeaderboardBinding::LoadLeaderboardTitles();
    // A negative score has to travel like any other: the lines expected below include its report
    // and one entry in each of the two score lists.
    LeaderboardBinding::ReportScore(-1, 0, "board"_s);
    LeaderboardBinding::ReportAchievement("medal"_s, 100.0);
    // The same board is asked for twice. The empty player raises scoresLoaded and "G:1" raises
    // playerScoresLoaded, so the two answers give different lines.
    LeaderboardBinding::RetrieveScores(""_s, "board"_s);
    LeaderboardBinding::RetrieveScores("G:1"_s, "board"_s);
    LeaderboardBinding::LoadAchievementMetadata();
    LeaderboardBinding::LoadProfilePhoto();
    WaitForTheService();
    Deliver();
    // A count of exactly 1 also catches a handler that was subscribed twice. The event for a
    // failed authentication does not occur in this run and so has no line here.
    for (const char* line : {"Leaderboard: player authenticated", "Leaderboard: friends loaded, 1 entries",
                             "Leaderboard: leaderboard titles loaded, 1 entries", "Leaderboard: score reported board",
                             "Leaderboard: achievement reported medal", "Leaderboard: scores loaded, 1 entries",
                             "Leaderboard: player scores loaded, 1 entries",
                             "Leaderboard: achievement metadata loaded, 1 entries", "Leaderboard: photo loaded 0"})
        EXPECT_EQ(Log().Count(line), 1) << line;

    // Disabled, it hears nothing more.
    object->GetComponent<Game::LeaderboardEventListener>()->set_enabled(false);
    LeaderboardBinding::LoadLeaderboardTitles();
    Deliver();
    EXPECT_EQ(Log().Count("Leaderboard: leaderboard titles loaded"), 1);
}

// Checks the exact JSON line written for each analytics call, both in the service's memory and in
// its log file.
TEST_F(PluginKitTest, AnalyticsLinesNameTheEventItsParametersAndTheTimedFlag)
{
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("kelto-analytics-" + std::to_string(getpid()) + ".jsonl");
    // A file left behind by an earlier process with the same id must not take part in the
    // comparison.
    std::filesystem::remove(log);
    Plugins::PluginConfig config;
    config.analyticsLogPath = log.string();
    Configure(config);
    Ref<Game::AnalyticsParameters> parameters = New<Game::AnalyticsParameters>();
    // The quotes inside the value test the escaping: iPhone "5" has to appear in the line as
    // iPhone \"5\".
    parameters->Add("device"_s, "iPhone \"5\""_s);
    parameters->Add("stage"_s, "3"_s);
    Game::AnalyticsBinding::StartSession("key"_s, false);
    Game::AnalyticsBinding::LogEvent("Start"_s, parameters, false);
    // Null parameters are allowed and are written as an empty object, as the third expected line
    // shows.
    Game::AnalyticsBinding::LogEvent("Battle"_s, nullptr, true);
    Game::AnalyticsBinding::SetSessionReportOnClose(true);
    Game::AnalyticsBinding::SetSessionReportOnPause(true);
    const std::vector<std::string> kLines = {
        R"({"call":"startSession","key":"key","crashReporting":false})",
        R"({"call":"logEvent","event":"Start","parameters":{"device":"iPhone \"5\"","stage":"3"},"timed":false})",
        R"({"call":"logEvent","event":"Battle","parameters":{},"timed":true})",
        R"({"call":"sessionReportsOnClose","value":true})", R"({"call":"sessionReportsOnPause","value":true})"};
    EXPECT_EQ(Plugins::GetAnalyticsService().GetLines(), kLines);
    std::ifstream file(log);
    std::vector<std::string> written;
    for (std::string line; std::getline(file, line);)
        written.push_back(line);
    // The file has to hold the same lines in the same order as the service's memory, one call to a
    // line.
    EXPECT_EQ(written, kLines);
    std::filesystem::remove(log);
}

// Reads a home folder's services.json in several states and compares a one-line summary of the
// configuration that results.
TEST_F(PluginKitTest, ServicesFileInTheHomeConfiguresTheFakes)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kelto-plugin-home-" + std::to_string(getpid()));
    // Each case gives the file's content and the summary expected from it. The list of results is
    // summed up by its length, so [1, 2] reads as "results 2". In the third case a number stands
    // where a boolean belongs and a text where a number belongs, and both keys keep their
    // defaults.
    const struct
    {
        const char* name;
        const char* file; // null: no file
        std::string read;
    } kCases[] = {
        {"no file: the defaults", nullptr, "supported 1, ready after 0, shows 0, results 0, error '', banner '', G:1"},
        {"every key",
         R"({"adBanner": {"bannerError": "no fill"}, "videoAds": {"supported": false, "readyAfterFrames": 30,
             "showFrames": 4, "results": [1, 2], "showError": "busy"}, "leaderboard": {"playerId": "G:7"}})",
         "supported 0, ready after 30, shows 4, results 2, error 'busy', banner 'no fill', G:7"},
        {"values of the wrong kind keep their defaults", R"({"videoAds": {"supported": 1, "readyAfterFrames": "30"}})",
         "supported 1, ready after 0, shows 0, results 0, error '', banner '', G:1"},
        {"not an object: logged, the defaults", "[1, 2",
         "supported 1, ready after 0, shows 0, results 0, error '', banner '', G:1"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so a file written by the case before cannot be
        // read again.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before ReadPluginConfig opens it.
        if (c.file)
            std::ofstream(home / "services.json") << c.file;
        // Cleared for each case, so the count of messages below belongs to this case alone.
        Log().Clear();
        const Plugins::PluginConfig config = Plugins::ReadPluginConfig(home.string());
        const Services::VideoAdConfig& video = config.videoAds;
        // Builds the summary in the form of the table's texts; to_string turns the boolean into 1
        // or 0.
        EXPECT_EQ("supported " + std::to_string(video.supported) + ", ready after " +
                      std::to_string(video.readyAfterFrames) + ", shows " + std::to_string(video.showFrames) +
                      ", results " + std::to_string(video.results.size()) + ", error '" + video.showError +
                      "', banner '" + config.bannerError + "', " + config.leaderboard.localPlayer.id,
                  c.read);
        // Only the "[1, 2" case starts with a bracket and expects the message. The null test comes
        // first, because the case without a file has no character to look at.
        EXPECT_EQ(Log().Count("is not a JSON object"), c.file && *c.file == '[' ? 1 : 0);
        // The path of the analytics log follows from the home folder in every case, even when the
        // file is absent or unusable.
        EXPECT_EQ(config.analyticsLogPath, (home / "analytics.jsonl").string());
    }
    std::filesystem::remove_all(home);
}

// Shows that RaiseSafely contains a handler's exception: it is logged, and the next handler still
// hears the event.
TEST_F(PluginKitTest, RaisingGoesOnPastAHandlerThatRaises)
{
    Game::AdBannerCallbacks::StaticFields& events = Game::AdBannerCallbacks::Statics();
    // The failing handler is added first on purpose; placed after the other, it could not show
    // that raising goes on past it.
    events.bannerFailed += System::Action<Ref<System::String>>::FromLambda(
        [](Ref<System::String>) { Raise<System::InvalidOperationException>("handler broke"); });
    events.bannerFailed += System::Action<Ref<System::String>>::FromLambda(
        [](Ref<System::String> error) { Hear("failed " + error->ToUtf8()); });
    Game::BannerAdController::Statics().adsEnabled = true;
    Plugins::PluginConfig config;
    // With this error configured, creating the banner below ends in bannerFailed, which reaches
    // both handlers during Deliver.
    config.bannerError = "no fill";
    Configure(config);
    Game::AdBannerBinding::CreateBanner("unit"_s, 0, 5);
    Deliver();
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"failed no fill"}));
    // The exception is not lost on the way: it appears in the log exactly once.
    EXPECT_EQ(Log().Count("handler broke"), 1);
}

// Runs the bindings' operations on other platforms and checks that the count of native plugin
// calls stays at zero.
TEST_F(PluginKitTest, NothingReachesTheServicesOffTheDevicePlatform)
{
    // Queries check their own answer inside the lambda: false, or an empty identifier. All of
    // LeaderboardBinding's operations are listed, so a new one needs a line here to be covered.
    const std::function<void()> kCalls[] = {
        [] { Game::AdBannerBinding::CreateBanner("unit"_s, 0, 5); },
        [] { Game::AdBannerBinding::DestroyBanner(); },
        [] { Game::AdBannerBinding::SetTestDevices(Array<System::String>::New(1)); },
        [] { Game::AdBannerBinding::RequestInterstitial("unit"_s); },
        [] { EXPECT_FALSE(Game::AdBannerBinding::IsInterstitialReady()); },
        [] { Game::AdBannerBinding::ShowInterstitial(); },
        [] { Game::VideoAdsBinding::Initialize("game"_s, false); },
        [] { EXPECT_FALSE(Game::VideoAdsBinding::IsShowing()); },
        [] { EXPECT_FALSE(Game::VideoAdsBinding::IsReady("video"_s)); },
        [] { Game::VideoAdsBinding::Show("video"_s, New<Game::VideoShowOptions>()); },
        [] { Game::AnalyticsBinding::StartSession("key"_s, false); },
        [] { Game::AnalyticsBinding::LogEvent("event"_s, nullptr, false); },
        [] { Game::AnalyticsBinding::SetSessionReportOnClose(true); },
        [] { Game::AnalyticsBinding::SetSessionReportOnPause(true); },
        [] { LeaderboardBinding::Authenticate(); },
        [] { EXPECT_FALSE(LeaderboardBinding::IsPlayerAuthenticated()); },
        [] { EXPECT_EQ(LeaderboardBinding::GetLocalPlayerId()->ToUtf8(), ""); },
        [] { LeaderboardBinding::ReportScore(1, 0, "board"_s); },
        [] { LeaderboardBinding::ReportAchievement("medal"_s, 100.0); },
        [] { LeaderboardBinding::ShowLeaderboard(2); },
        [] { LeaderboardBinding::ShowAchievements(); },
        [] { LeaderboardBinding::ShowCompletionBanner(); },
        [] { LeaderboardBinding::RetrieveScores(""_s, "board"_s); },
        [] { LeaderboardBinding::RetrieveFriends(true, true); },
        [] { LeaderboardBinding::LoadProfilePhoto(); },
        [] { LeaderboardBinding::LoadLeaderboardTitles(); },
        [] { LeaderboardBinding::LoadAchievementMetadata(); },
    };
    // None of these is kPluginDevicePlatform, which is 8.
    for (const int32_t platform : {0, 7, 11})
    {
        SCOPED_TRACE(platform);
        SetPlatform(platform);
        for (const auto& call : kCalls)
            call();
        // The count is not reset between platforms, so each round also covers the IsSupported call
        // that ended the round before.
        EXPECT_EQ(Plugins::GetPluginCallCount(), 0);
        // The editor and Android count as supported, without starting anything.
        EXPECT_TRUE(Game::VideoAdsBinding::IsSupported());
    }
    // The counterpart on the device platform: one call that was silent above now counts as 1. This
    // shows that the counter works, and that the zeros did not come from a count that never moves.
    SetPlatform(8);
    Game::AdBannerBinding::DestroyBanner();
    EXPECT_EQ(Plugins::GetPluginCallCount(), 1);
}
} // namespace
} // namespace AdsTest
