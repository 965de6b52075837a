// The first play-through: the default edition in the game's first language
// on the phone, from a fresh home through the start-up and its notice, the
// title's leaderboard panel and offer screen (a watched video), the select
// menu's daily draw and mode 0's first stage, the pre-battle shop (a drag,
// an upgrade bought, Play), the battle's shots and kill, its pause panel
// (resume, then give up), the result screen and back to the title; then
// mode C from the select menu's tab: a shot that misses and one that
// bursts a flying target, the result screen, its next-stage panel and back
// to the title, to the run's frame limit. It checks the key frames, the
// game's play trace, the log's faults and the files the run leaves (the
// save, the analytics log); a second run gives the same and a run on the
// first one's home skips the notice. The title and shop also on the GLES2
// device.
#include "Game/Tests/Play/PlayRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using PlayRun::Result;

namespace
{
const std::string kPlayFolder = KELTO_PLAY_FOLDER;
const std::string kFirstScript = kPlayFolder + "/PlayFirst.jsonl";

// 72 s at 60 frames a second: the title is back from 71.2 s.
constexpr int kFirstRunFrames = 4320;

// The script's captures, in its order.
const std::vector<std::string> kFirstKeyFrames = {
    "FirstTitle",     "FirstLeaderboardPanel", "FirstOfferReady", "FirstOfferReward", "FirstOfferPaid",
    "FirstRatePrompt",
    "FirstDailyDraw", "FirstStageGrid",        "FirstShop",       "FirstShopBought",  "FirstBattle",
    "FirstPause",     "FirstResult",           "ModeCBattle",     "ModeCResult",      "ModeCNextStage"};

// The play trace of the whole run, frame by frame: the scenes in turn, then
// the battle's eight shots, each in the frame after its scripted touch
// (29.0 s, every 0.5 s), at the point the drag and the first shot's kick
// leave the aim on: the ground, then the first enemy until it dies (its
// body stays hit while it plays its death), then the ground again. Then
// the pause panel, resume, the panel again and give up: the battle ends
// lost after its short wait with its results (damage, hits, kills, bonus,
// shots, score, money, pickups), the result screen follows by the result
// delay, its quit button leads to the select menu and that one's back
// button to the title. Mode C's chapter from the select menu: the miss (no
// target launched yet); the hit, which bursts the nearer of the first pair
// in the shot's frame; the tenth landing's result (one burst of two shots,
// two rounds, no star, so no next stage), its screen by the result delay;
// the select menu and the title.
const std::vector<std::string> kFirstTrace = {
    "Play: 309: scene Title",
    "Play: 549: scene Offer",
    "Play: 789: scene Title",
    "Play: 999: scene ChapterSelect",
    "Play: 1209: scene PreBattle",
    "Play: 1539: scene Chapter1",
    "Play: 1742: shot at 416, 220 hit Battle Ground/Battle Ground",
    "Play: 1772: shot at 526, 330 hit Battle Ground/Battle Ground",
    "Play: 1802: shot at 526, 330 hit Battle Ground/Battle Ground",
    "Play: 1832: kill Template Enemy01(Clone)",
    "Play: 1832: shot at 526, 330 hit Template Enemy01(Clone)/Template Enemy01(Clone), Template Enemy01(Clone)/Body, "
    "Battle Ground/Battle Ground",
    "Play: 1862: shot at 526, 330 hit Template Enemy01(Clone)/Template Enemy01(Clone), Template Enemy01(Clone)/Body",
    "Play: 1892: shot at 526, 330 hit Template Enemy01(Clone)/Template Enemy01(Clone), Template Enemy01(Clone)/Body",
    "Play: 1922: shot at 526, 330 hit Template Enemy01(Clone)/Template Enemy01(Clone), Template Enemy01(Clone)/Body",
    "Play: 1952: shot at 526, 330 hit Battle Ground/Battle Ground",
    "Play: 2018: pause panel shown",
    "Play: 2078: pause panel hidden",
    "Play: 2138: pause panel shown",
    "Play: 2198: gave up",
    "Play: 2198: pause panel hidden",
    "Play: 2228: battle lost, results 0 4 1 0 8 100 30 0",
    "Play: 2348: result screen shown",
    "Play: 2529: scene ChapterSelect",
    "Play: 2649: scene Title",
    "Play: 2739: scene ChapterSelect",
    "Play: 2889: scene ChapterB1",
    "Play: 3182: shot at 341, 270 hit nothing",
    "Play: 3272: target hit Flying(Clone)",
    "Play: 3272: shot at 441, 370 hit Flying(Clone)/Flying(Clone)",
    "Play: 3643: result kills 1, accuracy 50%, rounds 2, total 1000, stars 0, next stage none",
    "Play: 3824: result screen shown",
    "Play: 4119: scene ChapterSelect",
    "Play: 4269: scene Title",
};

// The fire touches of mode C's battle: after the main battle's eight.
constexpr size_t kModeCFirstFire = 8;

// Lines of the player's log that are not faults of this run: the content's
// sound players without a clip (their scenes leave the clips to the audio
// issue).
const std::vector<std::string> kAllowedFaults = {
    "^Only custom filters can be played\\. Please add a custom filter or an audioclip to the audiosource \\(Sound[0-9]\\)\\.$"};

// The leaderboard fake's stored scores, "<board> <player> <value>" sorted,
// the board without the game's common prefix; the dates are the wall
// clock's and left out.
std::vector<std::string> ReportedScores(const Result& run)
{
    const std::string prefix = "org.kelto.shooter.leaderboard.";
    std::istringstream lines(run.HomeFile("Documents/LeaderboardPlugin/GameService.txt"));
    std::vector<std::string> scores;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string kind, board, player, value;
        if (!std::getline(fields, kind, '\t') || kind != "S" || !std::getline(fields, board, '\t') ||
            !std::getline(fields, player, '\t') || !std::getline(fields, value, '\t'))
            continue;
        if (board.rfind(prefix, 0) == 0)
            board = board.substr(prefix.size());
        scores.push_back(board + " " + player + " " + value);
    }
    std::sort(scores.begin(), scores.end());
    return scores;
}

PlayRun::Options FirstRun(const std::string& name)
{
    PlayRun::Options options;
    options.name = name;
    options.script = kFirstScript;
    options.frames = kFirstRunFrames;
    return options;
}
} // namespace

class PlayFirst : public PlayRun::PlayTest
{
};

TEST_F(PlayFirst, PlaysFromAFreshHomeThroughTheShopABattleGivenUpAndModeCToTheTitleTheSameEachTime)
{
    const Result run = PlayKept(FirstRun("First"));
    KELTO_PLAY_REQUIRE_FRAMES(run);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Kelto player finished after " + std::to_string(kFirstRunFrames) + " frames (frame limit)"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(PlayRun::FaultLines(run.log, kAllowedFaults), std::vector<std::string>());
    EXPECT_EQ(run.log.find("NotImplementedException"), std::string::npos);

    // The scenes and shots, frame by frame: a script that drifts names its
    // first line off, and each fire touch is matched to its shot.
    const std::vector<std::string> trace = PlayRun::LinesWith(run.log, {"Play: "});
    EXPECT_TRUE(PlayRun::SameLines(trace, kFirstTrace));
    const std::vector<double> fires = PlayRun::FireTouchTimes(kFirstScript);
    ASSERT_EQ(fires.size(), kModeCFirstFire + 2);
    for (size_t i = 0; i < fires.size(); ++i)
    {
        // The touch's frame (the start-up's at 0 s, then 60 a second), and
        // the shot in the frame after.
        const std::string frame = std::to_string(PlayRun::FrameAfterTouch(fires[i]));
        EXPECT_EQ(PlayRun::Occurrences(run.log, "Play: " + frame + ": shot at "), 1)
            << "the fire touch at " << fires[i] << " s fired no shot in frame " << frame;
        if (i < kModeCFirstFire)
            continue;
        // Mode C's first shot misses, its second bursts a flying target.
        const size_t at = run.log.find("Play: " + frame + ": shot at ");
        const bool missed = at != std::string::npos && run.log.find("hit nothing", at) == run.log.find(" hit ", at) + 1;
        const bool burst = PlayRun::Occurrences(run.log, "Play: " + frame + ": target hit Flying(Clone)") == 1;
        if (i == kModeCFirstFire)
            EXPECT_TRUE(missed && !burst) << "the fire touch at " << fires[i] << " s should miss";
        else
            EXPECT_TRUE(!missed && burst) << "the fire touch at " << fires[i] << " s should burst a flying target";
    }

    for (const std::string& name : kFirstKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kPlayFolder + "/Golden/" + name + ".png"));

    // One analytics session.
    const std::string analytics = run.HomeFile("Documents/analytics.jsonl");
    EXPECT_EQ(PlayRun::Occurrences(analytics, "\"startSession\""), 1) << analytics;
    EXPECT_EQ(PlayRun::Occurrences(analytics, "\"GameStart\""), 1) << analytics;

    // The save: the notice accepted; 0 coins to start, 5 for the video,
    // 500 from the daily draw, 100 for the weapon's upgrade (saved as the
    // shop is left), 30 for the main battle's kill, 5 from mode C's result;
    // the carbine (item 0 of the main weapons) owned and equipped at its top
    // step (300 rounds). The lost battle leaves the first chapter's stage
    // records as they were (all ten open, rated) and opens no chapter but
    // what the stars give (mode 0's second, mode 2's first); mode C's
    // chapter keeps its score without a star. The result screen gives the
    // daily draw's uses back. The battles' values are kept for the
    // leaderboards: seconds played, kills, shots, hits, the chapters' scores
    // and their total.
    // (The offer's views left live in memory only: its paid frame shows 0.)
    const std::map<std::string, std::string> save = PlayRun::SavedValues(run);
    EXPECT_EQ(PlayRun::SavedValue(save, "firstNoticeSeen"), "True");
    EXPECT_EQ(PlayRun::SavedValue(save, "currency"), std::to_string(0 + 5 + 500 - 100 + 30 + 5));
    EXPECT_EQ(PlayRun::SavedValue(save, "equippedItems"), "0,0,0,-1");
    EXPECT_EQ(PlayRun::SavedValue(save, "itemStates").substr(0, 8), "0,2,300|");
    EXPECT_EQ(PlayRun::SavedValue(save, "dailyUsesLeft"), "3");
    const std::string firstChapters =
        "1,2,1000|1,3,1000|1,1,1000|1,3,1000|1,2,1000|1,2,1000|1,2,1000|1,3,1000|1,1,1000|1,3,1000-"
        "1,2,1000|1,3,1000|0,0,0|0,0,0|0,0,0|0,0,0|0,0,0|0,0,0|0,0,0|0,0,0-";
    EXPECT_EQ(PlayRun::SavedValue(save, "stageRecordsMode0").substr(0, firstChapters.size()), firstChapters);
    EXPECT_EQ(PlayRun::SavedValue(save, "chapterUnlocksByMode"), "1,1,0,0,0,0,0,0|0,0,0,0,0,0,0,0|1,0");
    EXPECT_EQ(PlayRun::SavedValue(save, "stageRecordsMode2"), "1,0,1000-0,0,0");
    EXPECT_EQ(PlayRun::SavedValue(save, "leaderboardValues"), "21,1,8,4,11000,10000,0,0,0,0,0,0,0,0,0,0,0,0,0,1000,0,0,0");

    // The leaderboard fake holds what the battles reported, under the
    // language's suffix: the totals as saved, the hits as the accuracy (0
    // below 1000 shots) on both of its boards, the first chapter's score
    // total and the sum of the chapters (zero values are never reported).
    EXPECT_EQ(ReportedScores(run), std::vector<std::string>({
                                       "accuracy.all_de G:1 0",
                                       "accuracy_de G:1 0",
                                       "bonus.chapter1_de G:1 1000",
                                       "defeats_de G:1 1",
                                       "playtime_de G:1 21",
                                       "shots_de G:1 8",
                                       "story.chapter1_de G:1 10000",
                                       "total_de G:1 11000",
                                   }));



    // A second run on a fresh home gives the same trace and files.
    const Result& first = run;
    const Result second = PlayKept(FirstRun("FirstAgain"));
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_TRUE(PlayRun::SameLines(PlayRun::LinesWith(second.log, {"Play: "}),
                                   PlayRun::LinesWith(first.log, {"Play: "})));
    // The save's values but the daily draw's time, which is the wall
    // clock's; the analytics log as it is.
    std::map<std::string, std::string> firstSave = PlayRun::SavedValues(first), secondSave = PlayRun::SavedValues(second);
    ASSERT_EQ(firstSave.count("dailyUseTime"), 1u);
    firstSave.erase("dailyUseTime");
    secondSave.erase("dailyUseTime");
    EXPECT_EQ(secondSave, firstSave);
    EXPECT_EQ(second.HomeFile("Documents/analytics.jsonl"), first.HomeFile("Documents/analytics.jsonl"));

    // On the first run's home, no touch: the start-up reaches the title
    // without the notice (its accept point is never tapped), and opens a
    // second session.
    PlayRun::Options again;
    again.name = "First";
    again.keepHome = true;
    again.frames = 400;
    const Result skipped = PlayKept(again);
    ASSERT_EQ(skipped.status, 0) << skipped.log;
    EXPECT_TRUE(PlayRun::SameLines(PlayRun::LinesWith(skipped.log, {"Play: "}), {"Play: 257: scene Title"}));
    EXPECT_EQ(PlayRun::Occurrences(skipped.HomeFile("Documents/analytics.jsonl"), "\"startSession\""), 2);
}

// The title and the shop on the GLES2 device (the older OS) match the same
// goldens: the first run's script up to the shop's purchase. That OS hands
// touches over in the portrait window's points, so each landscape point
// (x, y) is given as (320 - y, x).
TEST_F(PlayFirst, TheTitleAndTheShopLookTheSameOnTheGles2Device)
{
    const PlayRun::fs::path script = PlayRun::PlayRoot() / "FirstGles2" / "FirstToTheShop.jsonl";
    {
        PlayRun::fs::create_directories(script.parent_path());
        std::ifstream in(kFirstScript);
        std::ofstream out(script);
        const std::regex time(R"re("t": ([0-9.]+))re"), capture(R"re("type": "capture", "name": "([A-Za-z]+)")re"),
            point(R"re("x": ([0-9.]+), "y": ([0-9.]+))re");
        std::smatch match;
        for (std::string line; std::getline(in, line);)
        {
            if (std::regex_search(line, match, time) && std::stod(match[1]) > 24.9)
                break;
            if (std::regex_search(line, match, capture) && match[1] != "FirstTitle" && match[1] != "FirstShopBought")
                continue;
            if (std::regex_search(line, match, point))
            {
                std::ostringstream turned;
                turned << "\"x\": " << 320 - std::stod(match[2]) << ", \"y\": " << match[1];
                line = match.prefix().str() + turned.str() + match.suffix().str();
            }
            out << line << "\n";
        }
    }
    PlayRun::Options options;
    options.name = "FirstGles2";
    options.script = script.string();
    options.frames = 1500;
    options.arguments = PlayRun::kGles2Device;
    const Result run = PlayKept(options);
    KELTO_PLAY_REQUIRE_FRAMES(run);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("Creating OpenGLES2.0 graphics device"), std::string::npos) << run.log;
    EXPECT_TRUE(PlayRun::SameLines(PlayRun::LinesWith(run.log, {"Play: "}),
                                   std::vector<std::string>(kFirstTrace.begin(), kFirstTrace.begin() + 5)));
    for (const char* name : {"FirstTitle", "FirstShopBought"})
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kPlayFolder + "/Golden/" + name + ".png"));
}

// The play-through stands for the finished game: no operation in the game's
// sources may still be a placeholder that raises "not implemented".
TEST(PlayGameSources, NoOperationRaisesNotImplemented)
{
    namespace fs = std::filesystem;
    const fs::path game = fs::path(kPlayFolder).parent_path().parent_path();
    const std::regex placeholder(R"(NotBuilt\s*\(|Raise<System::NotImplemented[E]xception>)");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);)
            if (++number, std::regex_search(line, placeholder))
                found.push_back(entry.path().string() + ":" + std::to_string(number));
    }
    EXPECT_TRUE(found.empty()) << "placeholders left, the first: " << found.front();
}
