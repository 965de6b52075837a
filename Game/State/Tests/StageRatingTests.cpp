// GameState's stage ratings and what a stage clear opens: the rating of a
// run, the best rating and score kept, the labels and totals, and the
// stages and chapters opened after a clear with the report the result
// screens read.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using DataIOTest::Text;
using Game::GameData;
using Game::GameState;
using Game::SaveStore;
using StateTest::Values;

namespace
{
using Ints = Array<int32_t>;
using Ints2 = Array<Array<int32_t>>;
using Ints3 = Array<Array<Array<int32_t>>>;
using Arrange = std::function<void(StateTest::State&)>;

// The records of all three modes and the chapter flags, as saved.
std::string RecordsText(const StateTest::State& s)
{
    std::string text;
    for (int32_t mode = 0; mode < 3; ++mode)
        text += Text(SaveStore::JoinInts3(s.stageRecords[mode])) + "/";
    return text;
}

std::string FlagsText(const StateTest::State& s) { return Text(SaveStore::JoinInts2(s.chapterUnlocksByMode)); }
} // namespace

class StageRatingTest : public StateTest::StateStoreTest
{
protected:
    static void PlayAt(int32_t mode, int32_t chapter, int32_t stage)
    {
        // The mode indexes chapterByMode, so it must be 0, 1 or 2; a test of another mode sets
        // currentMode directly.
        S().currentMode = mode;
        S().chapterByMode[mode] = chapter;
        S().currentStage = stage;
    }
    // The game data's thresholds of one stage, for this test.
    void SetThresholds(int32_t mode, int32_t chapter, int32_t stage, std::initializer_list<int32_t> entry)
    {
        // The chapter and stage arrays are built anew, so the one entry is replaced without
        // editing the table in place before; the other entries are shared with it by reference.
        // The copy starts from whatever table is current, and chapter and stage must exist in it.
        Ref<Ints3> chapters = Ints3::New(GameData::Statics().stageRatingThresholds[mode]->Length());
        for (int32_t c = 0; c < chapters->Length(); ++c)
        {
            Ref<Ints2> stages = GameData::Statics().stageRatingThresholds[mode][c];
            chapters[c] = Ints2::New(stages->Length());
            for (int32_t k = 0; k < stages->Length(); ++k)
                chapters[c][k] = stages[k];
        }
        chapters[chapter][stage] = Ints::New(entry);
        Ref<Array<Ints3>> table = Array<Ints3>::New(3);
        for (int32_t m = 0; m < 3; ++m)
            table[m] = m == mode ? chapters : GameData::Statics().stageRatingThresholds[m];
        Replace(GameData::Statics().stageRatingThresholds, table);
    }
    static bool StageRecordsSaved() { return InStore("stageRecordsMode0"); }
};

TEST_F(StageRatingTest, ARunRatesByTheHighestThresholdItExceedsAndRaisesTheBest)
{
    // Mode 0 chapter 3 stage 2 starts unrated; chapter 0 stage 0 holds a 2
    // and the game data's thresholds 0, 12000, 15000.
    struct Case
    {
        int32_t chapter;
        std::vector<int32_t> thresholds; // empty: the game data's
        int32_t bestBefore, score, rating, bestAfter;
    };
    // The first three entries are the thresholds and the fourth is the reward per rating point,
    // which plays no part here. A threshold must be exceeded, not met: against 100, 200, 300 a
    // score of 300 rates 2 and 301 rates 3. With 300, 100, 200 a score of 150 passes only the
    // second entry, which is enough for a 2, and 250 passes the third as well and rates 3.
    const Case cases[] = {
        {3, {100, 200, 300, 50}, 0, 100, 0, 0},
        {3, {100, 200, 300, 50}, 0, 101, 1, 1},
        {3, {100, 200, 300, 50}, 0, 300, 2, 2},
        {3, {100, 200, 300, 50}, 0, 301, 3, 3},
        {3, {0, 12000, 15000, 50}, 0, 0, 0, 0},
        {3, {0, 12000, 15000, 50}, 0, 1, 1, 1},
        {3, {0, 12000, 15000, 50}, 0, 12000, 1, 1},
        {3, {0, 12000, 15000, 50}, 0, 15001, 3, 3},
        {3, {0, 12000, 15000, 50}, 0, -7, 0, 0},
        // Thresholds that do not rise: the highest rating exceeded wins.
        {3, {300, 100, 200, 50}, 0, 150, 2, 2},
        {3, {300, 100, 200, 50}, 0, 250, 3, 3},
        // A stored best above the run stays.
        {3, {100, 200, 300, 50}, 3, 101, 1, 3},
        {0, {}, 2, 15001, 3, 3},
        {0, {}, 2, 15000, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + ", score " + std::to_string(c.score));
        ResetState();
        SaveStore::Clear();
        if (!c.thresholds.empty())
            SetThresholds(0, c.chapter, 2, {c.thresholds[0], c.thresholds[1], c.thresholds[2], c.thresholds[3]});
        const int32_t stage = c.thresholds.empty() ? 0 : 2;
        PlayAt(0, c.chapter, stage);
        // A stage record holds its open flag at 0, its rating at 1 and its best score at 2.
        S().stageRecords[0][c.chapter][stage][1] = c.bestBefore;
        const std::string before = RecordsText(S());

        // The call answers the rating of this run, not the best kept: a score of 101 over a stored
        // 3 gives 1, and the record keeps its 3.
        EXPECT_EQ(GameState::RateStageResult(c.score), c.rating);
        EXPECT_EQ(S().stageRecords[0][c.chapter][stage][1], c.bestAfter);
        const bool raised = c.bestAfter != c.bestBefore;
        EXPECT_EQ(StageRecordsSaved(), raised);
        const std::string expected = raised ? Text(SaveStore::JoinInts3(S().stageRecords[0])) : "(none)";
        EXPECT_EQ(Stored("stageRecordsMode0"), expected);
        if (!raised)
        {
            EXPECT_EQ(RecordsText(S()), before);
        }
    }
    EXPECT_FALSE(FileExists());
}

TEST_F(StageRatingTest, OnlyAHigherScoreIsKeptAndSaved)
{
    PlayAt(1, 4, 0);
    S().stageRecords[1][4][0][2] = 1000;
    // The answer is the best score after the call, so a tie or a lower score gives back the stored
    // 1000 and writes nothing; -5 is treated like any other lower score.
    EXPECT_EQ(GameState::RecordBestScore(1000), 1000);
    EXPECT_EQ(GameState::RecordBestScore(-5), 1000);
    EXPECT_FALSE(StageRecordsSaved());
    EXPECT_EQ(GameState::RecordBestScore(1001), 1001);
    EXPECT_EQ(S().stageRecords[1][4][0][2], 1001);
    EXPECT_EQ(Stored("stageRecordsMode1"), Text(SaveStore::JoinInts3(S().stageRecords[1])));
    EXPECT_FALSE(FileExists());
}

TEST_F(StageRatingTest, TheCurrentStageLabelAndRewardFollowTheMode)
{
    struct Case
    {
        int32_t mode, chapter, stage;
        const char* label;
    };
    // Numbers in labels count from one: mode 0 names chapter and stage, modes 1 and 2 only the
    // chapter, and a mode outside the three gives null instead of raising.
    const Case cases[] = {
        {0, 0, 9, "1-10"}, {0, 7, 0, "8-1"}, {1, 3, 0, "EX 4"}, {2, 1, 0, "SP 2"}, {3, 0, 0, nullptr},
        {-1, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        ResetState();
        S().currentMode = c.mode;
        if (c.mode >= 0 && c.mode < 3)
            PlayAt(c.mode, c.chapter, c.stage);
        Ref<System::String> label = GameState::GetCurrentStageLabel();
        EXPECT_EQ(label ? Text(label) : "(null)", c.label ? c.label : "(null)") << c.mode;
    }
    // The label reads no table: a stage beyond its chapter is still named.
    PlayAt(0, 1, 12);
    EXPECT_EQ(Text(GameState::GetCurrentStageLabel()), "2-13");

    PlayAt(0, 0, 0);
    EXPECT_EQ(GameState::GetRewardPerRatingPoint(), 200);
    SetThresholds(2, 1, 0, {5, 6, 7, 8});
    PlayAt(2, 1, 0);
    EXPECT_EQ(GameState::GetRewardPerRatingPoint(), 8);
}

TEST_F(StageRatingTest, TheTotalCountsEveryModeAndTheTwoTestLooksAtModeZeroOnly)
{
    // The defaults rate mode 0 chapter 0 at 22 and two stages of chapter 1
    // at 5.
    EXPECT_EQ(GameState::GetTotalRating(), 27);
    S().stageRecords[1][6][0][1] = 3; // closed chapters count too
    S().stageRecords[2][1][0][1] = 2;
    EXPECT_EQ(GameState::GetTotalRating(), 32);

    EXPECT_TRUE(GameState::HasMode0RatingOfTwo());
    // Mode 0 drops to 1 throughout while modes 1 and 2 are given a 3, so a true answer could only
    // come from looking beyond mode 0.
    for (int32_t chapter = 0; chapter < 8; ++chapter)
        for (Ref<Ints> record : *S().stageRecords[0][chapter])
            record[1] = 1;
    S().stageRecords[1][0][0][1] = 3;
    S().stageRecords[2][0][0][1] = 3;
    EXPECT_FALSE(GameState::HasMode0RatingOfTwo());
    S().stageRecords[0][7][9][1] = 2;
    EXPECT_TRUE(GameState::HasMode0RatingOfTwo());
}

TEST_F(StageRatingTest, ALookupOutsideTheTablesChangesAndSavesNothing)
{
    struct Case
    {
        const char* name;
        Arrange setup;
        // The best score is only asked where its record is wrong.
        bool rateRaises, rewardRaises, scoreRaises;
    };
    // A record of {1} has no rating to compare with, but the reward reads only the thresholds and
    // still answers. A record of {1, 3} can be rated: 99999 rates 3, which does not beat the
    // stored 3, so nothing is written or saved. Thresholds of {0, 12000} lack both the third
    // threshold and the reward.
    const Case cases[] = {
        {"mode 3", [](StateTest::State& s) { s.currentMode = 3; }, true, true, true},
        {"chapter 8", [](StateTest::State& s) { s.chapterByMode[0] = 8; }, true, true, true},
        {"stage 10", [](StateTest::State& s) { s.currentStage = 10; }, true, true, true},
        {"a record without its rating", [](StateTest::State& s) { s.stageRecords[0][0][0] = Ints::New({1}); },
         true, false, true},
        {"a record without its best score",
         [](StateTest::State& s) { s.stageRecords[0][0][0] = Ints::New({1, 3}); }, false, false, true},
        {"thresholds without the third", [this](StateTest::State&) { SetThresholds(0, 0, 0, {0, 12000}); },
         true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetState();
        c.setup(S());
        const std::string before = RecordsText(S());
        const std::string raised = "System.IndexOutOfRangeException";
        EXPECT_EQ(RaisedName([] { GameState::RateStageResult(99999); }), c.rateRaises ? raised : "");
        EXPECT_EQ(RaisedName([] { GameState::GetRewardPerRatingPoint(); }), c.rewardRaises ? raised : "");
        // With short thresholds the record itself is whole, so this call would not raise and could
        // change the score that the comparison below expects untouched.
        if (c.scoreRaises)
        {
            EXPECT_EQ(RaisedName([] { GameState::RecordBestScore(99999); }), raised);
        }
        EXPECT_EQ(RecordsText(S()), before);
        EXPECT_FALSE(StageRecordsSaved());
    }
}

// ---- what a clear opens ----

class StageClearTest : public StageRatingTest
{
protected:
    void SetUp() override
    {
        StageRatingTest::SetUp();
        // No requirement is met unless a case says so.
        Replace(GameData::Statics().mode0UnlockRatings, Ints::New({999, 999, 999, 999, 999, 999, 999, 999}));
        // The 80 + 8 + 2 stages rated at most 3 total 270, so a requirement of 999 is out of
        // reach.
        Replace(GameData::Statics().mode2UnlockRatings, Ints::New({999, 999}));
    }
};

TEST_F(StageClearTest, AClearOpensWhatItEarnsAndReportsIt)
{
    struct Open
    {
        int32_t mode, chapter, stage; // stage -1: the chapter with its first stage
    };
    struct Case
    {
        const char* name;
        int32_t mode, chapter, stage;
        Arrange setup;
        // Four numbers: the mode-0, mode-1 and mode-2 chapter opened by this clear, -1 for none,
        // and then 1 when the cleared stage ends a mode-0 chapter that has another after it.
        // Opening the next stage of the same chapter has no place in it, as in the first case,
        // which reports {-1, -1, -1, 0}.
        std::vector<int32_t> report;
        std::vector<Open> opened;
    };
    const auto ratings0 = [](std::initializer_list<int32_t> values) {
        GameData::Statics().mode0UnlockRatings = Ints::New(values);
    };
    // The defaults total 27. With requirements of 0, 20 and 27, chapter 0 is already open and
    // chapter 1 is the first closed one that is met, so it alone opens though 27 also meets
    // chapter 2. In the last case the rating opens chapter 5 first, and the chapter's end then
    // opens chapter 3 and writes it into the same slot of the report.
    const Case cases[] = {
        {"the next stage of the chapter", 0, 2, 4, nullptr, {-1, -1, -1, 0}, {{0, 2, 5}}},
        {"the end of a chapter opens the next and its mode-1 twin", 0, 2, 9, nullptr, {3, 2, -1, 1},
         {{0, 3, -1}, {1, 2, -1}}},
        {"the same end once all is open", 0, 2, 9,
         [](StateTest::State& s) {
             // With both flags at 1 already, nothing is touched: chapter 3's first stage stays
             // closed in its record, and the last number of the report is still 1.
             s.chapterUnlocksByMode[0][3] = 1;
             s.chapterUnlocksByMode[1][2] = 1;
         },
         {-1, -1, -1, 1}, {}},
        {"the last chapter's end", 0, 7, 9, nullptr, {-1, 7, -1, 0}, {{1, 7, -1}}},
        {"mode 1 opens nothing by its clear", 1, 2, 0, nullptr, {-1, -1, -1, 0}, {}},
        {"mode 2 opens nothing by its clear", 2, 1, 0, nullptr, {-1, -1, -1, 0}, {}},
        {"a mode-1 clear opens by rating", 1, 2, 0,
         [](StateTest::State&) { GameData::Statics().mode2UnlockRatings = Ints::New({27, 999}); },
         {-1, -1, 0, 0}, {{2, 0, -1}}},
        // The defaults total 27: chapters 1 and 2 both qualify.
        {"of two chapters the total meets the lower opens", 2, 0, 0,
         [&](StateTest::State&) { ratings0({0, 20, 27, 999, 999, 999, 999, 999}); }, {1, -1, -1, 0},
         {{0, 1, -1}}},
        {"a flag of 2 is passed over by the rating search", 1, 0, 0,
         [&](StateTest::State& s) {
             // The total of 27 meets chapter 3's requirement of 0, but the rating search takes
             // only chapters whose flag is 0.
             s.chapterUnlocksByMode[0][3] = 2;
             ratings0({0, 999, 999, 0, 999, 999, 999, 999});
         },
         {-1, -1, -1, 0}, {}},
        {"a flag of 2 is opened again at a chapter's end", 0, 2, 9,
         [](StateTest::State& s) {
             // At a chapter's end the test is for a flag other than 1, so 2 is replaced by 1 and
             // the chapter is reported as opened.
             s.chapterUnlocksByMode[0][3] = 2;
             s.chapterUnlocksByMode[1][2] = 2;
         },
         {3, 2, -1, 1}, {{0, 3, -1}, {1, 2, -1}}},
        // Both open; the report keeps the chapter that follows.
        {"a chapter's end replaces the rating's mode-0 chapter", 0, 2, 9,
         [&](StateTest::State&) { ratings0({0, 999, 999, 999, 999, 0, 999, 999}); }, {3, 2, -1, 1},
         {{0, 5, -1}, {0, 3, -1}, {1, 2, -1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetState();
        SaveStore::Clear();
        // A setup of an earlier case may have lowered these, so they go back to 999 before the
        // next setup runs.
        GameData::Statics().mode0UnlockRatings = Ints::New({999, 999, 999, 999, 999, 999, 999, 999});
        GameData::Statics().mode2UnlockRatings = Ints::New({999, 999});
        PlayAt(c.mode, c.chapter, c.stage);
        if (c.setup)
            c.setup(S());
        // What the case expects, made on a copy of the tables before.
        Ref<Ints2> flags = SaveStore::SplitInts2(SaveStore::JoinInts2(S().chapterUnlocksByMode));
        // Joining to text and splitting again gives arrays of their own, so the clear below cannot
        // change the expected tables along with the live ones.
        Ref<Array<Ints3>> records = Array<Ints3>::New(3);
        for (int32_t mode = 0; mode < 3; ++mode)
            records[mode] = SaveStore::SplitInts3(SaveStore::JoinInts3(S().stageRecords[mode]));
        for (const Open& open : c.opened)
        {
            if (open.stage < 0)
                flags[open.mode][open.chapter] = 1;
            records[open.mode][open.chapter][open.stage < 0 ? 0 : open.stage][0] = 1;
        }

        EXPECT_EQ(Values(GameState::ApplyStageClear()), c.report);
        EXPECT_EQ(FlagsText(S()), Text(SaveStore::JoinInts2(flags)));
        for (int32_t mode = 0; mode < 3; ++mode)
            EXPECT_EQ(Text(SaveStore::JoinInts3(S().stageRecords[mode])), Text(SaveStore::JoinInts3(records[mode])))
                << "mode " << mode;
        // Both sections reach the store, whatever opened; not the file.
        EXPECT_EQ(Stored("chapterUnlocksByMode"), FlagsText(S()));
        EXPECT_EQ(Stored("stageRecordsMode0"), Text(SaveStore::JoinInts3(S().stageRecords[0])));
        EXPECT_EQ(Stored("stageRecordsMode2"), Text(SaveStore::JoinInts3(S().stageRecords[2])));
    }
    EXPECT_FALSE(FileExists());
}

TEST_F(StageClearTest, RatingOpensOneChapterOfAModePerClear)
{
    // The game data's requirements of mode 2 (16 and 32) at a total of 32.
    GameData::Statics().mode2UnlockRatings = Ints::New({16, 32});
    // 27 from the defaults plus 3 and 2 is 32, which just meets the second requirement; a
    // requirement is met when the total equals it.
    S().stageRecords[0][2][0][1] = 3;
    S().stageRecords[0][2][1][1] = 2;
    ASSERT_EQ(GameState::GetTotalRating(), 32);
    PlayAt(2, 0, 0);
    // The search only names the chapter and the clear opens it, so the answer stays 0 until
    // ApplyStageClear has run. Each clear takes one chapter, giving 0, then 1, then -1, though 32
    // meets both requirements from the start.
    EXPECT_EQ(GameState::FindMode2ChapterToOpen(), 0);
    EXPECT_EQ(GameState::ApplyStageClear()[2], 0);
    EXPECT_EQ(GameState::FindMode2ChapterToOpen(), 1);
    EXPECT_EQ(GameState::ApplyStageClear()[2], 1);
    EXPECT_EQ(GameState::ApplyStageClear()[2], -1);
    EXPECT_EQ(Values(S().chapterUnlocksByMode[2]), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(S().stageRecords[2][1][0][0], 1);
    EXPECT_EQ(GameState::FindMode0ChapterToOpen(), -1);
}

TEST_F(StageClearTest, ALookupOutsideTheTablesKeepsWhatOpenedUnsaved)
{
    // The rating search opens mode-2 chapter 0 before chapter 8 is looked up.
    GameData::Statics().mode2UnlockRatings = Ints::New({0, 999});
    PlayAt(0, 8, 0);
    // Saving comes last, so the raise leaves chapter 0 open in memory while the store has neither
    // section.
    EXPECT_EQ(RaisedName([] { GameState::ApplyStageClear(); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(S().chapterUnlocksByMode[2][0], 1);
    EXPECT_FALSE(InStore("chapterUnlocksByMode"));
    EXPECT_FALSE(StageRecordsSaved());

    // A requirement table shorter than the chapters it is scanned with.
    ResetState();
    GameData::Statics().mode0UnlockRatings = Ints::New({999, 999});
    // Chapter 1 is closed and 999 is not met, so the scan goes on to chapter 2, for which the
    // table of two entries has nothing.
    EXPECT_EQ(RaisedName([] { GameState::FindMode0ChapterToOpen(); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([] { GameState::ApplyStageClear(); }), "System.IndexOutOfRangeException");
    EXPECT_FALSE(InStore("chapterUnlocksByMode"));
}

TEST_F(StageClearTest, AModeTwoChapterIsFoundByItsLink)
{
    // The game data links mode-2 chapters 0 and 1 to mode-0 chapters 2 and 4.
    struct Case
    {
        int32_t chapter, linked;
    };
    for (const Case& c : {Case{2, 0}, Case{4, 1}, Case{3, -1}, Case{0, -1}, Case{-1, -1}})
    {
        // The chapter is compared with the links, not used as an index, so -1 gives no match
        // instead of raising.
        EXPECT_EQ(GameState::FindMode2ChapterFor(c.chapter), c.linked) << c.chapter;
        S().chapterByMode[0] = c.chapter;
        EXPECT_EQ(GameState::GetLinkedMode2Chapter(), c.linked) << c.chapter;
    }
    Replace(GameData::Statics().mode2PairedChapters, Ints::New({4, 4}));
    // Both entries match and the first one wins.
    EXPECT_EQ(GameState::FindMode2ChapterFor(4), 0);

    // Against the requirements of the first two mode-0 chapters (0 and 20
    // in the game data).
    Replace(GameData::Statics().mode0UnlockRatings, Ints::New({0, 20, 45}));
    EXPECT_TRUE(GameState::HasMode2ChapterEntry(0));
    EXPECT_TRUE(GameState::HasMode2ChapterEntry(20));
    // 45 is in the table as well, but as its third entry, past the two that count.
    EXPECT_FALSE(GameState::HasMode2ChapterEntry(45));
}
