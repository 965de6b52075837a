// A part of the first chapter of the main mode, played by the battle bot
// (kelto-battle-bot, BattleBot.h) through the result screens' next-stage
// buttons: the part KELTO_CHAPTER_PART (1 to 5, in the environment; each part
// is a test of its own) names a row of kParts, its stages first to last, the
// first from a fresh save, a later one from the home the part before it
// keeps (as the select menu would start it). It checks each stage cleared, the chapter
// notices each clear brings, and the save the last result screen wrote.
// The chapter is split so that its parts run side by side: one run of all
// ten stages takes minutes.
//
// The part's save is kept as a home (Game/Tests/Play/Homes/
// <the part's home>, the home's own relative paths): the next part starts
// from it, and the last part's home (the chapter cleared, mode 1's first
// chapter open) is where the second mode's play run starts. With
// KELTO_UPDATE_GOLDENS=1 the run's save files are written there; otherwise
// the run's save must equal them record by record, so each home always is
// what play makes of the one before it, back to a fresh save. (Rewrite the
// parts in order: each starts from the home the one before it keeps.)
#include "Game/Battle/Tests/BattleBotRun.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace BattleBotChapterTests
{
namespace fs = std::filesystem;
using namespace BattleBotRunSupport;

struct ChapterPart
{
    int first, last;  // stages
    const char* from; // the home it starts from; empty: a fresh save
    const char* home; // the home it keeps
};
constexpr ChapterPart kParts[] = {
    {1, 4, "", "ChapterZeroFourStages"},
    {5, 6, "ChapterZeroFourStages", "ChapterZeroSixStages"},
    {7, 8, "ChapterZeroSixStages", "ChapterZeroEightStages"},
    {9, 9, "ChapterZeroEightStages", "ChapterZeroNineStages"},
    {10, 10, "ChapterZeroNineStages", "ChapterZeroCleared"},
};
constexpr int kPartCount = int(std::size(kParts));

// The part KELTO_CHAPTER_PART names; -1 when it names none.
int PartIndex()
{
    const char* text = std::getenv("KELTO_CHAPTER_PART");
    const int part = text ? std::atoi(text) : 0;
    return part >= 1 && part <= kPartCount ? part - 1 : -1;
}
const ChapterPart& Part() { return kParts[std::max(PartIndex(), 0)]; }

const int kFirst = Part().first;
const int kLast = Part().last;
const int kStages = kLast - kFirst + 1;
// Only a stop for a bot that never ends the run: a stage takes 1000 to
// 5500 frames.
const int kFrameLimit = kStages * 8000;

fs::path Root() { return RunRoot("battle-bot-chapter-" + std::to_string(kFirst)); }
fs::path HomeFixture() { return fs::path(KELTO_PLAY_HOMES_FOLDER) / Part().home; }
// The home the part starts from: none for the first stage.
fs::path StartHome()
{
    const std::string name = Part().from;
    return name.empty() ? fs::path() : fs::path(KELTO_PLAY_HOMES_FOLDER) / name;
}

// The save's text in the layout of the named file (RunSaveFile.h).
std::string SaveBytes(const std::string& text, bool release)
{
    for (const auto& [path, bytes] : GameFrameTest::SaveFilesOf(GameFrameTest::SavedValuesOfText(text)))
        if ((path == kReleaseSave) == release)
            return bytes;
    return "";
}

class BattleBotChapter : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (PartIndex() < 0)
        {
            s_BuildOutput = "KELTO_CHAPTER_PART must name a part, 1 to " + std::to_string(kPartCount) +
                            " (ctest sets it: kelto_game_battle_bot_chapter_part<N>_tests)";
            return;
        }
        if (!StartHome().empty() && !fs::exists(StartHome() / kReleaseSave))
        {
            s_BuildOutput = "no home " + StartHome().string() + " (the part before keeps it)";
            return;
        }
        s_Built = BuildBotData(Root(), s_BuildOutput);
        if (!s_Built)
            return;
        // Each enemy shot once it shows: waiting for its attack costs the
        // later stages' life. The one capture is the last result screen.
        BotOptions options;
        options.stages = kStages;
        options.firstStage = kFirst;
        options.frames = kFrameLimit;
        options.hashes = false;
        options.homeFrom = StartHome();
        options.extra = "--bot-fire-at-once --bot-capture-names Result" + std::to_string(kLast);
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
    const std::vector<StageEnd> ends = StageEnds(s_Run.log);
    ASSERT_EQ(ends.size(), size_t(kStages)) << Quoted(s_Run.log);
    for (int stage = kFirst; stage <= kLast; ++stage)
    {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const StageEnd& end = ends[size_t(stage - kFirst)];
        EXPECT_EQ(end.result, "battle over, result 1");
        EXPECT_TRUE(std::regex_match(end.record, std::regex("1,[1-3],[1-9]\\d*"))) << end.record;
        const auto expected = notices.find(stage);
        EXPECT_EQ(end.notices, expected == notices.end() ? std::vector<std::string>() : expected->second);
        // The link prompt comes once its countdown of eight cleared battles
        // has run out (the count is saved, so it runs on across the parts);
        // one tap declines it for good.
        EXPECT_EQ(end.declines, stage == 8 ? 1 : 0);
    }
    // The stages were played one after the other through the next-stage
    // button: one tap per screen before the last.
    int taps = 0;
    for (const std::string& line : s_Run.log)
        taps += EventOf(line) == "next stage tapped" ? 1 : 0;
    EXPECT_EQ(taps, kStages - 1);

    // The save the last result screen wrote: the first chapter's records
    // as the starting home had them, then as the screens showed them, the
    // rest as the defaults have them; the second chapter as the defaults
    // have it (its first stage opened); mode 1's first chapter and its
    // stage open once the tenth is cleared; both chapters of mode 2 open.
    ASSERT_FALSE(s_Run.save.empty()) << "no save file with stage records was written";
    const char* const defaults[10] = {"1,2,1000", "1,3,1000", "1,1,1000", "1,3,1000", "1,2,1000",
                                      "1,2,1000", "1,2,1000", "1,3,1000", "1,1,1000", "1,3,1000"};
    std::vector<std::string> records(defaults, defaults + 10);
    if (!StartHome().empty())
    {
        const std::string start = SavedValue(SaveText(ReadFile(StartHome() / kReleaseSave), true), "stageRecordsMode0");
        ASSERT_FALSE(start.empty()) << "the starting home has no stage records";
        std::istringstream earlier(start.substr(0, start.find('-')));
        for (int stage = 1; stage < kFirst && std::getline(earlier, records[size_t(stage - 1)], '|'); ++stage)
        {
        }
    }
    for (int stage = kFirst; stage <= kLast; ++stage)
        records[size_t(stage - 1)] = ends[size_t(stage - kFirst)].record;
    std::string chapter;
    for (const std::string& record : records)
        chapter += (chapter.empty() ? "" : "|") + record;
    const std::string mode0 = SavedValue(s_Run.save, "stageRecordsMode0");
    EXPECT_EQ(mode0.substr(0, mode0.find('-')), chapter);
    EXPECT_EQ(mode0.substr(mode0.find('-') + 1, 18), "1,2,1000|1,3,1000|");
    const bool chapterDone = kLast == 10;
    const bool sixthRated = kLast >= 6;
    EXPECT_EQ(SavedValue(s_Run.save, "chapterUnlocksByMode"), std::string("1,1,0,0,0,0,0,0|") +
                                                                  (chapterDone ? "1" : "0") + ",0,0,0,0,0,0,0|1," +
                                                                  (sixthRated ? "1" : "0"));
    EXPECT_EQ(SavedValue(s_Run.save, "stageRecordsMode1").substr(0, 6), chapterDone ? "1,0,0-" : "0,0,0-");
    EXPECT_EQ(SavedValue(s_Run.save, "stageRecordsMode2"), sixthRated ? "1,0,0-1,0,0" : "1,0,0-0,0,0");
    // The declined prompt, for good.
    EXPECT_EQ(SavedValue(s_Run.save, "linkOfferUsed"), kLast >= 8 ? "1" : "0");
}

// The last result screen, before its notices open.
TEST_F(BattleBotChapter, TheLastResultScreenMatchesItsGolden)
{
    ShellKit::FrameImage frame;
    std::string error;
    const std::string name = "Result" + std::to_string(kLast);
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
