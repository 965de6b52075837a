// The first chapter of the main mode, played by the battle bot
// (kelto-battle-bot, BattleBot.h) from a fresh save through the result
// screens' next-stage buttons: each stage cleared, the chapter notices each
// clear brings, and the save the last result screen wrote. The run stops
// after the ninth stage: in the tenth the bot's shots stop bringing kind E
// down from the seventh wave on, and the player runs out of life.
//
// That save is kept as a home (Game/Tests/Play/Homes/ChapterZeroNineStages,
// the home's own relative paths) for runs that start past the first stages;
// no run uses it yet (mode 1's first chapter opens only with the tenth
// stage). With KELTO_UPDATE_GOLDENS=1 the run's save files are written
// there; otherwise the run's save must equal them record by record, so the
// home always is what play makes of a fresh save.
#include "Game/Battle/Tests/BattleBotRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace BattleBotChapterTests
{
namespace fs = std::filesystem;
using namespace BattleBotRunSupport;

constexpr int kStages = 9;
// Only a stop for a bot that never ends the run: nine stages take about
// 24500 frames.
constexpr int kFrameLimit = 40000;

fs::path Root() { return RunRoot("battle-bot-chapter"); }
fs::path HomeFixture() { return fs::path(KELTO_PLAY_HOMES_FOLDER) / "ChapterZeroNineStages"; }

// The save's text in the layout of the named file (RunSaveFile.h).
std::string SaveBytes(const std::string& text, bool release)
{
    std::vector<GameFrameTest::SavedValue> values;
    for (const std::string& record : SavedRecords(text))
    {
        const size_t first = record.find("\x1F\t");
        const size_t second = record.find("\x1F\t", first + 2);
        values.push_back({record.substr(0, first), record.substr(first + 2, second - first - 2), record.substr(second + 2)});
    }
    for (const auto& [path, bytes] : GameFrameTest::SaveFilesOf(values))
        if ((path == kReleaseSave) == release)
            return bytes;
    return "";
}

class BattleBotChapter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Built = BuildBotData(Root(), s_BuildOutput);
        if (!s_Built)
            return;
        // Each enemy shot once it shows: waiting for its attack costs the
        // later stages' life. The one capture is the last result screen.
        BotOptions options;
        options.stages = kStages;
        options.frames = kFrameLimit;
        options.hashes = false;
        options.extra = "--bot-fire-at-once --bot-capture-names Result" + std::to_string(kStages);
        s_Run = RunBot(Root(), "Chapter", options);
    }
    static void TearDownTestSuite() { fs::remove_all(Root()); }

    void SetUp() override
    {
        ASSERT_TRUE(s_Built) << s_BuildOutput;
        KELTO_SKIP_WITHOUT_GAME_FRAMES(Drawn(!s_Run.log.empty()), s_Run.output);
    }

    static bool s_Built;
    static std::string s_BuildOutput;
    static BotRun s_Run;
};

bool BattleBotChapter::s_Built = false;
std::string BattleBotChapter::s_BuildOutput;
BotRun BattleBotChapter::s_Run;

struct StageEnd
{
    std::string result;                // "battle over, result <r>"
    std::string record;                // "<open>,<rating>,<score>" as the result screen showed it
    std::vector<std::string> notices;  // "mode <m> chapter <c>", in the order shown
    int declines = 0;                  // taps on the link prompt's decline button
};

// Each stage's end, in the order played.
std::vector<StageEnd> StageEnds(const std::vector<std::string>& log)
{
    std::vector<StageEnd> ends;
    const std::regex record("result screen, stage record (\\d+) (\\d+) (\\d+)");
    for (const std::string& line : log)
    {
        const std::string event = EventOf(line);
        std::smatch match;
        if (event.rfind("battle over", 0) == 0)
            ends.push_back({event, "", {}});
        else if (!ends.empty() && std::regex_match(event, match, record))
            ends.back().record = match[1].str() + "," + match[2].str() + "," + match[3].str();
        else if (!ends.empty() && event.rfind("notice mode ", 0) == 0)
            ends.back().notices.push_back(event.substr(7));
        else if (!ends.empty() && event == "prompt decline tapped")
            ++ends.back().declines;
    }
    return ends;
}

TEST_F(BattleBotChapter, TheBotClearsEachStageAndTheClearsOpenChaptersByRating)
{
    EXPECT_EQ(s_Run.output.find("Exception"), std::string::npos) << s_Run.output;
    EXPECT_EQ(s_Run.output.find("(frame limit)"), std::string::npos) << "the bot did not end the run:\n"
                                                                       << Quoted(s_Run.log);
    for (const std::string& line : s_Run.log)
        EXPECT_EQ(EventOf(line).rfind("fault", 0), std::string::npos) << line;

    // The save's default records rate all ten stages already (a total of
    // 27 with the second chapter's two), so the clears open chapters by
    // rating: 28 (the first stage now at 3) opens mode 0's second chapter
    // (20) and mode 2's first (16), 32 (the sixth at 3) mode 2's second. The
    // tenth clear completes the chapter: mode 1's first chapter opens; mode
    // 0's second is open already and so is not announced again.
    const std::map<int, std::vector<std::string>> notices = {
        {1, {"mode 0 chapter 1", "mode 2 chapter 0"}}, {6, {"mode 2 chapter 1"}}, {10, {"mode 1 chapter 0"}}};
    static_assert(kStages <= 10);
    const std::vector<StageEnd> ends = StageEnds(s_Run.log);
    ASSERT_EQ(ends.size(), size_t(kStages)) << Quoted(s_Run.log);
    for (int stage = 1; stage <= kStages; ++stage)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const StageEnd& end = ends[size_t(stage - 1)];
        EXPECT_EQ(end.result, "battle over, result 1");
        EXPECT_TRUE(std::regex_match(end.record, std::regex("1,[1-3],[1-9]\\d*"))) << end.record;
        const auto expected = notices.find(stage);
        EXPECT_EQ(end.notices, expected == notices.end() ? std::vector<std::string>() : expected->second);
        // The link prompt comes once its countdown of eight cleared battles
        // has run out; one tap declines it for good.
        EXPECT_EQ(end.declines, stage == 8 ? 1 : 0);
    }
    // The stages were played one after the other through the next-stage
    // button: nine taps, one per screen before the last.
    int taps = 0;
    for (const std::string& line : s_Run.log)
        taps += EventOf(line) == "next stage tapped" ? 1 : 0;
    EXPECT_EQ(taps, kStages - 1);

    // The save the last result screen wrote: the first chapter's records
    // as the screens showed them (the rest as the defaults have them), the
    // second chapter as the defaults have it (its first stage opened),
    // mode 1's first chapter and its stage open once the tenth is cleared,
    // both chapters of mode 2 open.
    ASSERT_FALSE(s_Run.save.empty()) << "no save file with stage records was written";
    std::string chapter;
    for (const StageEnd& end : ends)
        chapter += (chapter.empty() ? "" : "|") + end.record;
    const std::string mode0 = SavedValue(s_Run.save, "stageRecordsMode0");
    const char* const defaults[10] = {"1,2,1000", "1,3,1000", "1,1,1000", "1,3,1000", "1,2,1000",
                                      "1,2,1000", "1,2,1000", "1,3,1000", "1,1,1000", "1,3,1000"};
    for (int stage = kStages; stage < 10; ++stage)
        chapter += std::string("|") + defaults[stage];
    EXPECT_EQ(mode0.substr(0, mode0.find('-')), chapter);
    EXPECT_EQ(mode0.substr(mode0.find('-') + 1, 18), "1,2,1000|1,3,1000|");
    const bool chapterDone = kStages == 10;
    EXPECT_EQ(SavedValue(s_Run.save, "chapterUnlocksByMode"),
              chapterDone ? "1,1,0,0,0,0,0,0|1,0,0,0,0,0,0,0|1,1" : "1,1,0,0,0,0,0,0|0,0,0,0,0,0,0,0|1,1");
    EXPECT_EQ(SavedValue(s_Run.save, "stageRecordsMode1").substr(0, 6), chapterDone ? "1,0,0-" : "0,0,0-");
    EXPECT_EQ(SavedValue(s_Run.save, "stageRecordsMode2"), "1,0,0-1,0,0");
    EXPECT_EQ(SavedValue(s_Run.save, "linkOfferUsed"), "1"); // the declined prompt, for good
}

// The last result screen, before its notices open.
TEST_F(BattleBotChapter, TheLastResultScreenMatchesItsGolden)
{
    ShellKit::FrameImage frame;
    std::string error;
    const std::string name = "Result" + std::to_string(kStages);
    ASSERT_TRUE(ShellKit::ReadPngFile((s_Run.captures / (name + ".png")).string(), frame, error)) << error;
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(
        frame, std::string(KELTO_BATTLE_TESTS_FOLDER) + "/Golden/BattleBotChapter" + name + ".png", 2));
}

// The home fixture is the run's save, in both layouts the player reads.
TEST_F(BattleBotChapter, TheHomeFixtureIsTheSaveThisRunWrote)
{
    ASSERT_FALSE(s_Run.save.empty()) << "no save file with stage records was written";
    for (const bool release : {true, false})
    {
        const fs::path path = HomeFixture() / (release ? kReleaseSave : kDevelopmentSave);
        SCOPED_TRACE(path.string());
        const std::string bytes = SaveBytes(s_Run.save, release);
        ASSERT_FALSE(bytes.empty());
        if (ShellKit::UpdatingGoldenFrames())
        {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
            continue;
        }
        // Record by record, so a difference names its key.
        const std::string fixture = SaveText(ReadFile(path), release);
        ASSERT_FALSE(fixture.empty()) << "no fixture (KELTO_UPDATE_GOLDENS=1 makes it)";
        EXPECT_EQ(SavedRecords(fixture), SavedRecords(s_Run.save)) << "KELTO_UPDATE_GOLDENS=1 rewrites the fixture";
    }
}
} // namespace BattleBotChapterTests
