// The first play-through: the default edition in the game's first language
// on the phone, from a fresh home through the start-up and its notice, the
// title's leaderboard panel and offer screen (a watched video), the select
// menu's daily draw and mode 0's first stage, the pre-battle shop (a drag,
// an upgrade bought, Play) and the battle's first shots. It checks the key
// frames, the game's play trace, the log's faults and the files the run
// leaves; a second run gives the same and a run on the first one's home
// skips the notice. The title and shop also on the GLES2 device.
#include "Game/Tests/Play/PlayRun.h"

#include <gtest/gtest.h>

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
const std::string kModeCScript = kPlayFolder + "/PlayModeC.jsonl";

// 35 s at 60 frames a second: the script's last shot is at 32.5 s.
constexpr int kFirstRunFrames = 2100;

// The script's captures, in its order.
const std::vector<std::string> kFirstKeyFrames = {
    "FirstTitle",     "FirstLeaderboardPanel", "FirstOfferReady", "FirstOfferReward", "FirstOfferPaid",
    "FirstRatePrompt",
    "FirstDailyDraw", "FirstStageGrid",        "FirstShop",       "FirstShopBought",  "FirstBattle"};

// The play trace of the whole run, frame by frame: the scenes in turn, then
// the battle's eight shots, each in the frame after its scripted touch
// (29.0 s, every 0.5 s), at the point the drag and the first shot's kick
// leave the aim on: the ground, then the first enemy until it dies (its
// body stays hit while it plays its death), then the ground again.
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
};

// The fire button's touches of a script, by time.
std::vector<double> FireTouchTimes(const std::string& script = kFirstScript)
{
    std::vector<double> times;
    std::ifstream in(script);
    const std::regex fire(R"re(^\{"t": ([0-9.]+), "type": "touch", "phase": "began", "finger": 2,)re");
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, fire))
            times.push_back(std::stod(match[1]));
    return times;
}

// Lines of the player's log that are not faults of this run: the content's
// sound players without a clip (their scenes leave the clips to the audio
// issue).
const std::vector<std::string> kAllowedFaults = {
    "^Only custom filters can be played\\. Please add a custom filter or an audioclip to the audiosource \\(Sound[0-9]\\)\\.$"};

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string Value(const std::map<std::string, std::string>& save, const std::string& key)
{
    const auto found = save.find(key);
    return found == save.end() ? "(missing)" : found->second;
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

TEST_F(PlayFirst, PlaysFromAFreshHomeThroughTheMenusTheShopAndIntoTheBattleTheSameEachTime)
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
    const std::vector<double> fires = FireTouchTimes();
    ASSERT_EQ(fires.size(), 8u);
    for (const double t : fires)
    {
        // The touch's frame (the start-up's at 0 s, then 60 a second), and
        // the shot in the frame after.
        const std::string frame = std::to_string(int(t * 60 + 0.5) + 2);
        EXPECT_EQ(Count(run.log, "Play: " + frame + ": shot at "), 1)
            << "the fire touch at " << t << " s fired no shot in frame " << frame;
    }

    for (const std::string& name : kFirstKeyFrames)
        EXPECT_TRUE(PlayRun::MatchesKeyFrame(run, name, kPlayFolder + "/Golden/" + name + ".png"));

    // One analytics session.
    const std::string analytics = run.HomeFile("Documents/analytics.jsonl");
    EXPECT_EQ(Count(analytics, "\"startSession\""), 1) << analytics;
    EXPECT_EQ(Count(analytics, "\"GameStart\""), 1) << analytics;

    // The save: the notice accepted; 0 coins to start, 5 for the video,
    // 500 from the daily draw, 100 for the weapon's upgrade (saved as the
    // shop is left); the carbine (item 0 of the main weapons) owned and
    // equipped at its top step (300 rounds); the draw's use taken. (The
    // offer's views left live in memory only: its paid frame shows 0.)
    const std::map<std::string, std::string> save = PlayRun::SavedValues(run);
    EXPECT_EQ(Value(save, "firstNoticeSeen"), "True");
    EXPECT_EQ(Value(save, "currency"), std::to_string(0 + 5 + 500 - 100));
    EXPECT_EQ(Value(save, "equippedItems"), "0,0,0,-1");
    EXPECT_EQ(Value(save, "itemStates").substr(0, 8), "0,2,300|");
    EXPECT_EQ(Value(save, "dailyUsesLeft"), "2");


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
    EXPECT_EQ(Count(skipped.HomeFile("Documents/analytics.jsonl"), "\"startSession\""), 2);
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

// Mode C from the select menu: the first run's script up to its daily draw
// closed (its captures left out), then mode 2's tab, the chapter's battle,
// a shot that misses and one that hits and bursts a flying target, the
// result screen, its next-stage panel and back, the screen's back to the
// select menu and that menu's back to the title.
TEST_F(PlayFirst, ModeCsBattleTakesAMissAndAHitOnAFlyingTargetThenItsResultAndNextStagePanel)
{
    const PlayRun::fs::path script = PlayRun::PlayRoot() / "ModeC" / "ModeC.jsonl";
    {
        PlayRun::fs::create_directories(script.parent_path());
        std::ifstream first(kFirstScript);
        std::ofstream out(script);
        const std::regex time(R"re("t": ([0-9.]+))re");
        std::smatch match;
        for (std::string line; std::getline(first, line);)
        {
            if (std::regex_search(line, match, time) && std::stod(match[1]) > 18.9)
                break;
            if (line.find("\"capture\"") == std::string::npos)
                out << line << "\n";
        }
        out << PlayRun::ReadText(kModeCScript);
    }
    PlayRun::Options options;
    options.name = "ModeC";
    options.script = script.string();
    // 45 s: the title is back at 43.7 s.
    options.frames = 2700;
    const Result run = PlayKept(options);
    KELTO_PLAY_REQUIRE_FRAMES(run);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(PlayRun::FaultLines(run.log, kAllowedFaults), std::vector<std::string>());
    EXPECT_EQ(run.log.find("Exception"), std::string::npos);

    // The scenes; the miss (no target launched yet); the hit, which bursts
    // the nearer of the first pair in the shot's frame; the tenth landing's
    // result (one burst of two shots, two rounds, no star, so no next
    // stage); the select menu and the title.
    EXPECT_TRUE(PlayRun::SameLines(PlayRun::LinesWith(run.log, {"Play: "}),
                                   {"Play: 309: scene Title", "Play: 549: scene Offer", "Play: 789: scene Title",
                                    "Play: 999: scene ChapterSelect", "Play: 1239: scene ChapterB1",
                                    "Play: 1532: shot at 341, 270 hit nothing", "Play: 1622: target hit Flying(Clone)",
                                    "Play: 1622: shot at 441, 370 hit Flying(Clone)/Flying(Clone)",
                                    "Play: 1994: result kills 1, accuracy 50%, rounds 2, total 1000, stars 0, "
                                    "next stage none",
                                    "Play: 2469: scene ChapterSelect", "Play: 2619: scene Title"}));
    const std::vector<double> fires = FireTouchTimes(kModeCScript);
    ASSERT_EQ(fires.size(), 2u);
    for (size_t i = 0; i < fires.size(); ++i)
    {
        const std::string frame = std::to_string(int(fires[i] * 60 + 0.5) + 2);
        EXPECT_EQ(Count(run.log, "Play: " + frame + ": shot at "), 1)
            << "the fire touch at " << fires[i] << " s fired no shot in frame " << frame;
        const size_t at = run.log.find("Play: " + frame + ": shot at ");
        const bool missed = at != std::string::npos && run.log.find("hit nothing", at) == run.log.find(" hit ", at) + 1;
        const bool burst = Count(run.log, "Play: " + frame + ": target hit Flying(Clone)") == 1;
        if (i == 0)
            EXPECT_TRUE(missed && !burst) << "the fire touch at " << fires[i] << " s should miss";
        else
            EXPECT_TRUE(!missed && burst) << "the fire touch at " << fires[i] << " s should burst a flying target";
    }

    for (const char* name : {"ModeCBattle", "ModeCResult", "ModeCNextStage"})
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
