// GameState's facade over the stage tables (the next stage and its label,
// the current stage, the profile, the input helpers, the currency), the
// direct opening and closing of chapters and stages, and the loading
// screens' random tip and picture.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using DataIOTest::Text;
using Game::GameState;
using Game::SaveStore;
using StateTest::Values;

namespace
{
using Ints3 = Array<Array<Array<int32_t>>>;

// Element k of every stage record of a table, flattened.
std::vector<int32_t> Column(const Ref<Ints3>& table, int32_t k)
{
    // Stages follow one another chapter by chapter, so with ten stages per chapter, stage 2 of
    // chapter 3 lands at index 3 * 10 + 2 = 32. The expected vectors below rely on that order.
    std::vector<int32_t> column;
    for (Ref<Array<Array<int32_t>>> chapter : *table)
        for (Ref<Array<int32_t>> record : *chapter)
            column.push_back(record[k]);
    return column;
}
} // namespace

class StageProgressTest : public StateTest::StateStoreTest
{
};

// The defaults: mode 0 has 8 chapters of 10 stages, chapter 0 and the
// first two stages of chapter 1 open, chapter 1 itself closed; modes 1 and
// 2 have 8 and 2 chapters of one stage, all closed.
TEST_F(StageProgressTest, TheNextStageIsTheOpenOneAfterTheCurrent)
{
    // The open callback edits the tables after the position is set; null leaves the defaults. x is
    // the expected chapter and y the expected stage, both zero-based, and (0, 0) is also the
    // answer when there is no next stage, so the null label is what marks that case.
    struct Case
    {
        const char* name;
        int32_t mode, chapter, stage;
        std::function<void(StateTest::State&)> open;
        float x, y;
        const char* label;
    };
    // From chapter 0 stage 3 the answer is stage 4, labelled "1-5" because labels count from one.
    // Stage 9 ends a chapter, so the search moves to the next chapter, which needs a flag of
    // exactly 1 and an open first stage: chapter 2 with its flag set still fails while the record
    // of its stage 0 is closed. Modes 1 and 2 go straight to the next chapter, whatever the stage.
    const Case cases[] = {
        {"the next stage of the chapter", 0, 0, 3, nullptr, 0, 4, "1-5"},
        {"a closed middle stage", 0, 0, 3, [](StateTest::State& s) { s.stageRecordsMode0[0][4][0] = 0; }, 0, 0,
         nullptr},
        {"a closed next chapter", 0, 0, 9, nullptr, 0, 0, nullptr},
        {"the first stage of the next chapter", 0, 0, 9,
         [](StateTest::State& s) { s.chapterUnlocksByMode[0][1] = 1; }, 1, 0, "2-1"},
        {"an open chapter's closed first stage", 0, 1, 9,
         [](StateTest::State& s) { s.chapterUnlocksByMode[0][2] = 1; }, 0, 0, nullptr},
        {"a flag of 2 is no open flag", 0, 0, 9,
         [](StateTest::State& s) { s.chapterUnlocksByMode[0][1] = 2; }, 0, 0, nullptr},
        {"the last chapter", 0, 7, 9, [](StateTest::State& s) { s.stageRecordsMode0[7][9][0] = 1; }, 0, 0, nullptr},
        {"mode 1 ignores the stage", 1, 2, 6, [](StateTest::State& s) { s.chapterUnlocksByMode[1][3] = 1; }, 3, 0,
         "EX 4"},
        {"mode 1, a closed chapter", 1, 2, 0, nullptr, 0, 0, nullptr},
        {"mode 2", 2, 0, 0, [](StateTest::State& s) { s.chapterUnlocksByMode[2][1] = 1; }, 1, 0, "SP 2"},
        {"mode 2, the last chapter", 2, 1, 0, [](StateTest::State& s) { s.chapterUnlocksByMode[2][1] = 1; }, 0, 0,
         nullptr},
    };
    for (const Case& c : cases)
    {
        // The callbacks write into the live tables, so without a reset a chapter opened by one
        // case would stay open for the next.
        ResetState();
        StateTest::State& s = S();
        s.currentMode = c.mode;
        s.chapterByMode[c.mode] = c.chapter;
        s.currentStage = c.stage;
        if (c.open)
            c.open(s);
        const KeltoEngine::Vector2 next = GameState::FindNextStage();
        EXPECT_EQ(next.x, c.x) << c.name;
        EXPECT_EQ(next.y, c.y) << c.name;
        Ref<System::String> label = GameState::GetNextStageLabel();
        EXPECT_EQ(label ? Text(label) : "(null)", c.label ? c.label : "(null)") << c.name;
    }
}

TEST_F(StageProgressTest, PositionsOutsideTheTablesRaise)
{
    // Each setup puts one position out of range. Stage -3 is far enough below zero that the stage
    // after it, -2, is outside too, while -1 would lead to the valid stage 0.
    const std::function<void(StateTest::State&)> setups[] = {
        [](StateTest::State& s) { s.currentMode = 3; },
        [](StateTest::State& s) { s.chapterByMode[0] = 8; },
        [](StateTest::State& s) { s.currentStage = -3; },
        [](StateTest::State& s) {
            s.currentMode = 1;
            s.chapterByMode[1] = 9;
        },
    };
    for (const auto& setup : setups)
    {
        ResetState();
        setup(S());
        EXPECT_EQ(RaisedName([] { GameState::FindNextStage(); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedName([] { GameState::GetNextStageLabel(); }), "System.IndexOutOfRangeException");
    }
    S().currentMode = 3;
    // The chapter is stored first, and indexing chapterByMode with 3 raises before the stage is
    // written, so the stage stays 0 instead of becoming 1.
    EXPECT_EQ(RaisedName([] { GameState::SetCurrentStage(1, 1); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(S().currentStage, 0);
}

TEST_F(StageProgressTest, SetCurrentStageTruncatesIntoTheCurrentMode)
{
    GameState::SetCurrentStage(2.0f, 7.0f);
    EXPECT_EQ(Values(S().chapterByMode), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_EQ(S().currentStage, 7);
    S().currentMode = 2;
    // Truncation goes towards zero: 1.9 becomes 1, and -0.5 becomes 0 where rounding down would
    // give -1. Only the current mode's chapter changes, so mode 0 keeps the 2 set above.
    GameState::SetCurrentStage(1.9f, -0.5f);
    EXPECT_EQ(Values(S().chapterByMode), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(S().currentStage, 0);
}

TEST_F(StageProgressTest, TheFacadeAnswersTheInputHelpersOnlyWhileEnabled)
{
    Ref<Game::KeyInputController> keys = New<Game::KeyInputController>();
    Ref<Game::GridNavigator> navigator = New<Game::GridNavigator>();
    S().keyInput = keys;
    S().navigator = navigator;
    EXPECT_EQ(GameState::GetKeyInput().Get(), nullptr);
    EXPECT_EQ(GameState::GetNavigator().Get(), nullptr);
    S().keyInputEnabled = true;
    S().navigatorEnabled = true;
    EXPECT_EQ(GameState::GetKeyInput().Get(), keys.Get());
    EXPECT_EQ(GameState::GetNavigator().Get(), navigator.Get());

    S().profile->currency = 420;
    EXPECT_EQ(GameState::GetPlayerProfile().Get(), S().profile.Get());
    EXPECT_EQ(GameState::GetCurrency(), 420);
    S().profile = nullptr;
    EXPECT_EQ(GameState::GetPlayerProfile().Get(), nullptr);
    EXPECT_EQ(RaisedName([] { GameState::GetCurrency(); }), "System.NullReferenceException");
}

TEST_F(StageProgressTest, AllStagesOpenOrCloseAtOnceAndAreWritten)
{
    for (bool unlocked : {false, true})
    {
        ResetState();
        StateTest::State& s = S();
        // Mode 1's chapters get a second, closed stage, which only a clear
        // opens.
        for (int32_t chapter = 0; chapter < 8; ++chapter)
            s.stageRecordsMode1[chapter] = SaveStore::SplitInts2("0,2,300|0,1,100"_s);
        // Column copies the values, so these vectors keep the ratings and scores from before the
        // call and show that only the open flags change.
        const std::vector<int32_t> ratings = Column(s.stageRecordsMode0, 1), scores = Column(s.stageRecordsMode0, 2);
        const std::vector<int32_t> ratings1 = Column(s.stageRecordsMode1, 1);

        GameState::SetAllStagesUnlocked(unlocked);
        const int32_t v = unlocked ? 1 : 0;
        // Eighteen chapter flags in mode order and 8 * 10 mode-0 stages. Chapter 0 of mode 0 and
        // its first stage are expected open in both passes, so closing everything still leaves a
        // place to start.
        std::vector<int32_t> chapters(8 + 8 + 2, v), stages0(80, v);
        chapters[0] = 1;
        stages0[0] = 1;
        std::vector<int32_t> allChapters;
        for (int32_t mode = 0; mode < 3; ++mode)
        {
            const std::vector<int32_t> flags = Values(s.chapterUnlocksByMode[mode]);
            allChapters.insert(allChapters.end(), flags.begin(), flags.end());
        }
        EXPECT_EQ(allChapters, chapters);
        EXPECT_EQ(Column(s.stageRecordsMode0, 0), stages0);
        std::vector<int32_t> stages1;
        // Each mode-1 chapter has two records here; the first follows the call and the second
        // stays 0 even when unlocking.
        for (int32_t chapter = 0; chapter < 8; ++chapter)
            stages1.insert(stages1.end(), {v, 0});
        EXPECT_EQ(Column(s.stageRecordsMode1, 0), stages1);
        EXPECT_EQ(Column(s.stageRecordsMode2, 0), (std::vector<int32_t>{v, v}));
        EXPECT_EQ(Column(s.stageRecordsMode0, 1), ratings);
        EXPECT_EQ(Column(s.stageRecordsMode0, 2), scores);
        EXPECT_EQ(Column(s.stageRecordsMode1, 1), ratings1);

        const std::string unlocks = Text(SaveStore::JoinInts2(s.chapterUnlocksByMode));
        const std::string mode1 = Text(SaveStore::JoinInts3(s.stageRecordsMode1));
        // The text must be in the store and in the file alike, which sets this call apart from
        // UnlockChapter.
        EXPECT_EQ(Stored("chapterUnlocksByMode"), unlocks);
        EXPECT_EQ(FileValue("chapterUnlocksByMode"), unlocks);
        EXPECT_EQ(FileValue("stageRecordsMode1"), mode1);
        // The file is deleted so that the second pass reads only what its own call wrote.
        std::remove(InHome(CurrentFile(true)).c_str());
    }
}

TEST_F(StageProgressTest, UnlockChapterOpensOneChapterWithoutWriting)
{
    GameState::UnlockChapter(0, 3);
    EXPECT_EQ(S().chapterUnlocksByMode[0][3], 1);
    std::vector<int32_t> stages0(80, 0);
    // Indices 0 to 11 are the defaults, chapter 0's ten stages and the first two of chapter 1; 30
    // to 39 are all ten stages of chapter 3, opened together.
    for (int32_t stage = 0; stage < 12; ++stage)
        stages0[stage] = 1;
    for (int32_t stage = 30; stage < 40; ++stage)
        stages0[stage] = 1;
    EXPECT_EQ(Column(S().stageRecordsMode0, 0), stages0);

    GameState::UnlockChapter(2, 1);
    EXPECT_EQ(Values(S().chapterUnlocksByMode[2]), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Column(S().stageRecordsMode2, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Stored("chapterUnlocksByMode"), Text(SaveStore::JoinInts2(S().chapterUnlocksByMode)));
    EXPECT_EQ(Stored("stageRecordsMode2"), Text(SaveStore::JoinInts3(S().stageRecordsMode2)));
    EXPECT_FALSE(FileExists());

    // Outside the tables: the flags set before stay, nothing is stored.
    SaveStore::Clear();
    EXPECT_EQ(RaisedName([] { GameState::UnlockChapter(1, 8); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([] { GameState::UnlockChapter(3, 0); }), "System.IndexOutOfRangeException");
    // With no stage in chapter 4, the flag is set first and the lookup of the first stage then
    // raises before anything is stored.
    S().stageRecordsMode1[4] = Array<Array<int32_t>>::New(0);
    EXPECT_EQ(RaisedName([] { GameState::UnlockChapter(1, 4); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(S().chapterUnlocksByMode[1][4], 1);
    EXPECT_FALSE(InStore("chapterUnlocksByMode"));
}

TEST_F(StageProgressTest, EveryTipIsDrawnAndNothingElse)
{
    Ref<Array<System::String>> tips = Game::GameData::Statics().loadingScreenTexts;
    ASSERT_EQ(tips->Length(), 18);
    std::set<std::string> all, drawn;
    for (Ref<System::String> tip : *tips)
        all.insert(Text(tip));
    // Forty draws per tip on average: if the draws are even, the chance of missing a given tip is
    // (17/18)^720, about 1e-18, so the set comparison is stable without a fixed seed.
    for (int32_t draw = 0; draw < 18 * 40; ++draw)
        drawn.insert(Text(GameState::GetRandomLoadingTip()));
    EXPECT_EQ(drawn, all);
}

TEST_F(StageProgressTest, AMissingLoadingPictureIsNull)
{
    std::set<std::string> asked;
    for (int32_t draw = 0; draw < 9 * 40; ++draw)
        EXPECT_EQ(GameState::LoadRandomLoadingImage().Get(), nullptr);
    for (const std::string& path : LoadedPaths())
        asked.insert(path);
    std::set<std::string> all;
    for (Ref<System::String> name : *S().loadingImageNames)
        all.insert(Text(S().loadingImagePath) + Text(name));
    EXPECT_EQ(asked, all);

    // With no names the draw still indexes the table, so the call raises instead of answering
    // null.
    S().loadingImageNames = Array<System::String>::New(0);
    EXPECT_EQ(RaisedName([] { GameState::LoadRandomLoadingImage(); }), "System.IndexOutOfRangeException");
}
