/*
 * Drives the game service through its public calls and checks the text store behind it. Service
 * tests work in a fresh temporary folder with a fixed clock and a few seeded scores. The helpers
 * turn callbacks into blocking calls: the callback fills a promise on the worker, and the test
 * waits on its future. Ranks and totals therefore follow from the seeds plus what the test
 * reported. The store tests format and parse text directly, or place a file on disk before the
 * service is constructed.
 */
#include "Platform/Services/GameService.h"
#include "Platform/Services/GameServiceStore.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>

#include <stdlib.h>

using namespace Services;

namespace
{
// Owns a unique folder for one test. Declare it before the service: locals are destroyed in
// reverse order, so the folder is then removed only after the service using it is gone.
class GameServiceFolder
{
public:
    GameServiceFolder()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kelto-gameservice-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // On failure mkdtemp returns null, which a std::string cannot be built from.
        m_Path = made ? made : "";
    }
    ~GameServiceFolder()
    {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// A clock that stands still, so stored dates can be compared exactly.
int64_t FixedNow() { return 1700000000; }

GameServiceConfig SmallWorld(const std::string& folder)
{
    GameServiceConfig config;
    config.localPlayer = {"G:1", "Ada", false, false, "png-ada"};
    config.players = {{"G:2", "Bea", false, true, "png-bea"},
                      {"G:3", "Cid", false, true, ""},
                      {"G:4", "Dot", true, false, "png-dot"}};
    config.leaderboardTitles = {{"board", "Board"}};
    // G:4 holds the highest seed, but it is 30 * 86400 = 2592000 seconds old. It leads when all
    // times count and drops out of today's ranking, which lets one set of seeds test both scopes.
    config.seedScores = {{"board", 500, "G:2", FixedNow(), "", 0},
                         {"board", 900, "G:4", FixedNow() - 30 * 86400, "", 0},
                         {"board", 700, "G:3", FixedNow(), "", 0}};
    config.storageFolder = folder;
    config.now = &FixedNow;
    return config;
}

// Waits for one completion of the service (on its worker) and returns what
// it was given.
template<class T>
T Await(std::future<T>& future)
{
    // An EXPECT is used because the ASSERT macros return without a value, which a function
    // returning T does not allow.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the service never answered";
    return future.get();
}

bool Authenticate(GameService& service)
{
    std::promise<bool> done;
    auto answer = done.get_future();
    // The callback borrows the promise on this stack frame, so the frame has to stay until the
    // answer has come; Await sees to that. Do not use these helpers while the service is held,
    // since no completion runs then.
    service.Authenticate([&](bool authenticated) { done.set_value(authenticated); });
    return Await(answer);
}

std::string ReportScore(GameService& service, const std::string& board, int64_t value)
{
    std::promise<std::string> done;
    auto answer = done.get_future();
    // The answer is the error text: empty means the report was accepted.
    service.ReportScore(board, value, [&](const std::string& error) { done.set_value(error); });
    return Await(answer);
}

std::string ReportAchievement(GameService& service, const std::string& id, double percent)
{
    std::promise<std::string> done;
    auto answer = done.get_future();
    service.ReportAchievement(id, percent, [&](const std::string& error) { done.set_value(error); });
    return Await(answer);
}

std::vector<GameAchievement> LoadAchievements(GameService& service)
{
    std::promise<std::vector<GameAchievement>> done;
    auto answer = done.get_future();
    service.LoadAchievements([&](const std::vector<GameAchievement>& achievements, const std::string&) {
        done.set_value(achievements);
    });
    return Await(answer);
}

GameLeaderboardResult LoadScores(GameService& service, const GameLeaderboardQuery& query, std::string* error = nullptr)
{
    std::promise<std::pair<GameLeaderboardResult, std::string>> done;
    auto answer = done.get_future();
    service.LoadScores(query, [&](const GameLeaderboardResult& result, const std::string& failure) {
        // A promise carries a single value, so result and error travel as a pair and are taken
        // apart after the wait.
        done.set_value({result, failure});
    });
    auto [result, failure] = Await(answer);
    if (error)
        *error = failure;
    return result;
}
} // namespace

TEST(GameService, CompletionsRunOnTheWorkerInRequestOrder)
{
    GameServiceFolder folder;
    GameService service(SmallWorld(folder.Path()));
    std::vector<int> order;
    std::vector<bool> onMain;
    // Holding the service lets all three requests queue up before one is answered. Without it the
    // check for an empty order would race with the worker.
    service.SetHeld(true);
    for (int i = 0; i < 3; ++i)
    {
        // The index is captured by value because the loop variable has moved on by the time the
        // callback runs.
        service.Authenticate([&, i](bool) {
            order.push_back(i);
            onMain.push_back(Thread::CurrentThreadIsMainThread());
        });
    }
    EXPECT_TRUE(order.empty());
    service.SetHeld(false);
    // The worker fills both vectors, so they are read only after it has gone idle.
    ASSERT_TRUE(service.WaitUntilIdle(60)) << "the worker never ran the queue";
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{false, false, false}));
}

TEST(GameService, AuthenticationFollowsTheConfiguration)
{
    GameServiceFolder folder;
    const struct
    {
        bool supported;
        bool accept;
        uint32_t failures;
        bool authenticated;
    } kCases[] = {
        {true, true, kFailNone, true},
        {false, true, kFailNone, false},
        {true, false, kFailNone, false},
        {true, true, kFailAuthenticate, false},
    };
    for (const auto& c : kCases)
    {
        GameServiceConfig config = SmallWorld(folder.Path());
        config.supported = c.supported;
        config.acceptAuthentication = c.accept;
        config.failures = c.failures;
        // The settings are passed at construction, so each case needs a service of its own.
        GameService service(config);
        EXPECT_EQ(Authenticate(service), c.authenticated);
        EXPECT_EQ(service.IsAuthenticated(), c.authenticated);
        EXPECT_EQ(service.GetLocalPlayer().alias, c.authenticated ? "Ada" : "");
    }
}

TEST(GameService, ScoresRankWithinScopesAndRange)
{
    GameServiceFolder folder;
    GameService service(SmallWorld(folder.Path()));
    std::string error;
    LoadScores(service, {"board", {}}, &error);
    EXPECT_EQ(error, "The local player is not authenticated.");
    ASSERT_TRUE(Authenticate(service));
    EXPECT_EQ(ReportScore(service, "board", 600), "");
    // After 600 and then 100 the local player still stands at 600, between G:3 with 700 and G:2
    // with 500.
    EXPECT_EQ(ReportScore(service, "board", 100), ""); // the best one is kept

    // A localRank of 0 means no local score is expected, as when the player list leaves out G:1.
    // Range starts count from 1: start 2 with length 2 cuts the ranking 900, 700, 600, 500 to 700
    // and 600, while maxRange stays 4 and the local rank stays 3.
    const struct
    {
        GameLeaderboardQuery query;
        std::vector<std::string> players;
        uint32_t maxRange;
        int32_t localRank;
    } kCases[] = {
        {{"board", {}, 2, 0, 1, 10}, {"G:4", "G:3", "G:1", "G:2"}, 4, 3},
        {{"board", {}, 0, 0, 1, 10}, {"G:3", "G:1", "G:2"}, 3, 2}, // today: G:4's score is old
        {{"board", {}, 2, 1, 1, 10}, {"G:3", "G:1", "G:2"}, 3, 2}, // friends and the local player
        {{"board", {}, 2, 0, 2, 2}, {"G:3", "G:1"}, 4, 3},
        {{"board", {"G:2", "G:4"}, 2, 0, 1, 10}, {"G:4", "G:2"}, 2, 0},
        {{"other", {}, 2, 0, 1, 10}, {}, 0, 0},
    };
    for (const auto& c : kCases)
    {
        const GameLeaderboardResult result = LoadScores(service, c.query);
        std::vector<std::string> players;
        for (const GameScore& score : result.scores)
            players.push_back(score.playerId);
        EXPECT_EQ(players, c.players) << c.query.timeScope << " " << c.query.rangeStart;
        EXPECT_EQ(result.maxRange, c.maxRange);
        EXPECT_EQ(result.hasLocalPlayerScore, c.localRank != 0);
        if (c.localRank)
        {
            EXPECT_EQ(result.localPlayerScore.rank, c.localRank);
            EXPECT_EQ(result.localPlayerScore.value, 600);
        }
        EXPECT_EQ(result.title, c.query.leaderboardId == "board" ? "Board" : "");
    }
}

TEST(GameService, AchievementsAndScoresSurviveARestart)
{
    GameServiceFolder folder;
    {
        // The inner scope destroys the first service before a second one opens the same folder.
        GameService service(SmallWorld(folder.Path()));
        ASSERT_TRUE(Authenticate(service));
        EXPECT_EQ(ReportAchievement(service, "first.win", 50.0), "");
        EXPECT_EQ(ReportAchievement(service, "first.win", 20.0), ""); // never lowered
        EXPECT_EQ(ReportAchievement(service, "all.stars", 100.0), "");
        // The value does not fit in 32 bits, so a narrowing anywhere on the way to disk and back
        // would show.
        EXPECT_EQ(ReportScore(service, "board", 5000000000), "");
    }
    GameService restarted(SmallWorld(folder.Path()));
    ASSERT_TRUE(Authenticate(restarted));
    const std::vector<GameAchievement> achievements = LoadAchievements(restarted);
    ASSERT_EQ(achievements.size(), 2u);
    // The achievements come back in the order of their first report; sorted by ID, "all.stars"
    // would be first.
    EXPECT_EQ(achievements[0].id, "first.win");
    EXPECT_EQ(achievements[0].percentComplete, 50.0);
    EXPECT_FALSE(achievements[0].completed);
    EXPECT_EQ(achievements[0].lastReportedDate, FixedNow());
    EXPECT_TRUE(achievements[1].completed);
    const GameLeaderboardResult result = LoadScores(restarted, {"board", {}, 2, 0, 1, 1});
    ASSERT_EQ(result.scores.size(), 1u);
    EXPECT_EQ(result.scores[0].value, 5000000000);
    EXPECT_EQ(result.scores[0].playerId, "G:1");

    std::promise<std::string> reset;
    auto resetAnswer = reset.get_future();
    restarted.ResetAchievements([&](const std::string& error) { reset.set_value(error); });
    EXPECT_EQ(Await(resetAnswer), "");
    EXPECT_TRUE(LoadAchievements(restarted).empty());
}

TEST(GameService, FailuresAnswerWithAnErrorAndChangeNothing)
{
    GameServiceFolder folder;
    GameService service(SmallWorld(folder.Path()));
    ASSERT_TRUE(Authenticate(service));
    service.SetFailures(kFailReportScore | kFailReportAchievement | kFailLoadScores);
    EXPECT_NE(ReportScore(service, "board", 10000), "");
    EXPECT_NE(ReportAchievement(service, "first.win", 10.0), "");
    std::string error;
    LoadScores(service, {"board", {}}, &error);
    EXPECT_NE(error, "");
    // The failures are switched off so that the loads below show the real state: nothing from the
    // refused reports was kept.
    service.SetFailures(kFailNone);
    EXPECT_TRUE(LoadAchievements(service).empty());
    EXPECT_FALSE(LoadScores(service, {"board", {}}).hasLocalPlayerScore);
    // IDs that the store could not hold are refused.
    EXPECT_NE(ReportScore(service, "bad\tboard", 1), "");
    // An empty ID is refused like one with a tab. Tabs separate the fields of a stored line, and
    // the parser rejects an empty field.
    EXPECT_NE(ReportAchievement(service, "", 1.0), "");
}

TEST(GameServiceStore, RoundTripsAndRejectsMalformedFiles)
{
    GameStoreContents contents;
    contents.achievements = {{"a b", 12.5, false, true, 42}, {"z", 100.0, true, false, -7}};
    contents.scores = {{"board", -5000000000, "G:1", 1, "", 0}};
    const std::string text = FormatGameStore(contents);
    GameStoreContents parsed;
    std::string error;
    ASSERT_TRUE(ParseGameStore(text, parsed, error)) << error;
    // Comparing the formatted text covers all that the format writes, without comparing the
    // structs field by field.
    EXPECT_EQ(FormatGameStore(parsed), text);
    EXPECT_TRUE(parsed.achievements[1].completed);

    // Every cut short of the whole text, but the cuts at a line end, is refused.
    for (size_t length = 0; length < text.size(); ++length)
    {
        const std::string cut = text.substr(0, length);
        GameStoreContents ignored;
        // A cut after a line end leaves a shorter but well-formed file, which is accepted. Length
        // 0 has no header line and is refused; testing it first also keeps the index from going
        // below zero.
        const bool atLineEnd = length > 0 && text[length - 1] == '\n';
        EXPECT_EQ(ParseGameStore(cut, ignored, error), atLineEnd) << length;
    }
    // Among the breaks are another header number, a negative percentage, one that is not a number,
    // a number beyond 64 bits, an empty board ID and an unknown record letter.
    const char* const kBad[] = {
        "kelto-game-service 2\n",
        "kelto-game-service 1\nA\tid\t-1\t0\t0\n",
        "kelto-game-service 1\nA\tid\tnan\t0\t0\n",
        "kelto-game-service 1\nA\tid\t5\t2\t0\n",
        "kelto-game-service 1\nS\tboard\tG:1\t99999999999999999999\t0\n",
        "kelto-game-service 1\nS\t\tG:1\t1\t0\n",
        "kelto-game-service 1\nX\t1\n",
    };
    for (const char* bad : kBad)
    {
        GameStoreContents ignored;
        EXPECT_FALSE(ParseGameStore(bad, ignored, error)) << bad;
    }
}

TEST(GameServiceStore, CorruptFileIsSetAsideAndTheServiceStartsEmpty)
{
    GameServiceFolder folder;
    const std::string path = folder.Path() + "/GameService.txt";
    // The temporary stream closes at the end of this statement, so the broken file is complete on
    // disk before the service reads it.
    std::ofstream(path) << "kelto-game-service 1\nS\tboard\n";
    // The capture must exist before the service, which prints its message while it is constructed.
    ConsoleCapture console;
    GameService service(SmallWorld(folder.Path()));
    EXPECT_TRUE(console.Contains("was set aside: line 2 is malformed"));
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    ASSERT_TRUE(Authenticate(service));
    EXPECT_EQ(LoadScores(service, {"board", {}}).maxRange, 3u); // the seeds only
}
