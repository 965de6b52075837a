// GameState's defaults before the start-up, its language accessors, the
// one stage-record table seen through two paths, and the default texts of
// the saved arrays against their fields' shapes.
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Data/Tests/GameDataTesting.h"
#include "Game/State/Tests/GameStateTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Aotrun;
using GameDataTesting::Ints;
using GameDataTesting::RaisedName;
using GameStateTesting::StateGuard;
using Game::GameState;
using Game::SaveStore;
using State = GameState::StaticFields;

namespace
{
// A null string gets a text of its own, so a failed comparison shows it apart from an empty one.
std::string GameStateUtf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "<null>"; }

// Only the outer shape is returned; the values in the rows are left to the caller to check.
std::vector<int32_t> Lengths(const Ref<Array<Array<int32_t>>>& rows)
{
    std::vector<int32_t> lengths;
    for (Ref<Array<int32_t>> row : *rows)
        lengths.push_back(row->Length());
    return lengths;
}

// Every record of a three-level table, flattened, with the table's shape.
struct Flat
{
    // One entry for each block, and below one for each record. Values alone would not show how a
    // table is divided: 24 zeros could be 8 records of 3 or 4 records of 6.
    std::vector<int32_t> rowsPerBlock;
    std::vector<int32_t> recordLengths;
    std::vector<int32_t> values;
};
// Blocks are walked in order and records in order within them, so a record's place in the flat
// list is the number of records in earlier blocks plus its own index. The item test builds its
// expected list on this.
Flat Flatten(const Ref<Array<Array<Array<int32_t>>>>& table)
{
    Flat flat;
    for (Ref<Array<Array<int32_t>>> block : *table)
    {
        flat.rowsPerBlock.push_back(block->Length());
        for (Ref<Array<int32_t>> record : *block)
        {
            flat.recordLengths.push_back(record->Length());
            flat.values.insert(flat.values.end(), record->begin(), record->end());
        }
    }
    return flat;
}
} // namespace

TEST(GameStateDefaultsTest, StartUpFieldsHoldTheirDefaults)
{
    // Reads the shared static fields directly, so it passes only while earlier tests in the same
    // process put back what they change.
    const State& s = GameState::Statics();
    EXPECT_EQ(s.languageIndex, 2);
    EXPECT_EQ(s.currentMode, 0);
    EXPECT_EQ(Ints(s.chapterByMode), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(s.currentStage, 0);
    EXPECT_EQ(s.osMajorVersion, 999);
    EXPECT_EQ(GameStateUtf8(s.previousSceneName), Game::kBaseSceneName);
    EXPECT_EQ(s.promptRepeatsDefault, 3);
    EXPECT_EQ(s.promptsLeft, 3);
    EXPECT_EQ(s.promptSkipVisits, 1);
    EXPECT_EQ(s.linkOfferCountdown, 8);
    EXPECT_EQ(s.lastStageNumber, 10);
    EXPECT_TRUE(s.adsEnabled && s.linkRewardBlocked && s.analyticsEnabled && s.videoOffersEnabled);
    // Neither object exists before the start-up.
    EXPECT_FALSE(s.profile);
    EXPECT_FALSE(s.instance);
    EXPECT_EQ(Ints(s.dateGateA), (std::vector<int32_t>{2013, 11, 1}));
    EXPECT_EQ(Ints(s.dateGateC), (std::vector<int32_t>{2014, 10, 8}));
    EXPECT_EQ(Ints(s.itemRefA), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(s.recordBooks->Length(), 10);
    EXPECT_EQ(s.recordHelpers->Length(), 1);
    // The array has ten places, but the last one is empty, so its length is not the number of
    // books to use.
    EXPECT_FALSE(s.recordBooks[9]);
    EXPECT_EQ(s.loadingImageNames->Length(), 9);
    EXPECT_EQ(s.panelTable->Length(), 4);
    // One row per mode, with as many entries as that mode has chapters; the scene names checked
    // further down have the same 8, 8 and 2.
    EXPECT_EQ(Lengths(s.chapterUnlocksByMode), (std::vector<int32_t>{8, 8, 2}));
    EXPECT_EQ(Ints(s.chapterUnlocksByMode[0]), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Lengths(s.itemNoticeStates), (std::vector<int32_t>{20, 6, 3, 4}));
    EXPECT_EQ(s.itemNoticeStates[0][0], 2);
    EXPECT_EQ(s.itemNoticeStates[0][1], 0);
    EXPECT_EQ(s.itemNoticeStates[1][0], 2);
    EXPECT_EQ(s.achievementStates->Length(), 154);
    EXPECT_EQ(s.leaderboardValues->Length(), 23);
    EXPECT_EQ(s.settings->Length(), 8);
    EXPECT_EQ(s.dailyUseTime->Length(), 6);
}

TEST(GameStateDefaultsTest, LanguageAccessorsReadTheCurrentLanguage)
{
    // Puts the language index back at the end of the test, also when a check fails.
    StateGuard guard;
    State& s = GameState::Statics();
    s.languageIndex = 0;
    EXPECT_EQ(GameStateUtf8(GameState::GetLanguageCode()), "");
    EXPECT_NE(GameStateUtf8(GameState::GetLanguageName()), "");
    s.languageIndex = 4;
    EXPECT_EQ(GameStateUtf8(GameState::GetLanguageName()), "");
    EXPECT_NE(GameStateUtf8(GameState::GetLanguageCode()), "");
    // Index 4 was still readable, so 5 is the first one past the end for both accessors.
    s.languageIndex = 5;
    EXPECT_EQ(RaisedName([] { GameState::GetLanguageCode(); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([] { GameState::GetLanguageName(); }), "System.IndexOutOfRangeException");
    // The index is neither clamped nor reset when a read fails; whoever stored the bad value has
    // to correct it.
    EXPECT_EQ(s.languageIndex, 5);
}

TEST(GameStateDefaultsTest, StageRecordsHoldTheModeTablesThemselves)
{
    State& s = GameState::Statics();
    // These compare the array objects, not their contents. The saved per-mode tables and the
    // combined table must be the same arrays, or a write through one path would be lost to readers
    // of the other.
    EXPECT_EQ(s.stageRecords[0].Get(), s.stageRecordsMode0.Get());
    EXPECT_EQ(s.stageRecords[1].Get(), s.stageRecordsMode1.Get());
    EXPECT_EQ(s.stageRecords[2].Get(), s.stageRecordsMode2.Get());
    // Held from before the writes, so the last check can tell that they changed this record in
    // place and did not put a new one there.
    Ref<Array<int32_t>> record = s.stageRecordsMode0[1][2];
    // Writes through the combined table and reads through the mode's own, then the other way
    // round. The third stage of chapter 1 starts at 0, so the second write also restores the
    // default.
    s.stageRecords[0][1][2][0] = 1;
    EXPECT_EQ(s.stageRecordsMode0[1][2][0], 1);
    s.stageRecordsMode0[1][2][0] = 0;
    EXPECT_EQ(s.stageRecords[0][1][2][0], 0);
    // Each record an array of its own.
    EXPECT_NE(s.stageRecordsMode0[1][2].Get(), s.stageRecordsMode0[1][3].Get());
    EXPECT_EQ(record.Get(), s.stageRecordsMode0[1][2].Get());
}

TEST(GameStateDefaultsTest, ModeZeroAndOneSceneNamesAreEqualButSeparate)
{
    State& s = GameState::Statics();
    // These stop the test on a wrong length, because the loop and the lookups below index the rows
    // directly.
    ASSERT_EQ(s.sceneNamesByMode[0]->Length(), 8);
    ASSERT_EQ(s.sceneNamesByMode[1]->Length(), 8);
    ASSERT_EQ(s.sceneNamesByMode[2]->Length(), 2);
    for (int32_t chapter = 0; chapter < 8; ++chapter)
        EXPECT_EQ(GameStateUtf8(s.sceneNamesByMode[0][chapter]), GameStateUtf8(s.sceneNamesByMode[1][chapter]));
    EXPECT_NE(GameStateUtf8(s.sceneNamesByMode[2][0]), GameStateUtf8(s.sceneNamesByMode[0][0]));
    // The object itself is kept, not just its text. If both modes shared one row, the assignment
    // to mode 0 would also replace this entry and the identity check would fail.
    Ref<System::String> kept = s.sceneNamesByMode[1][3];
    s.sceneNamesByMode[0][3] = "Elsewhere"_s;
    EXPECT_EQ(s.sceneNamesByMode[1][3].Get(), kept.Get());
    // The loop above showed both modes hold equal text here, so mode 1's string can serve to
    // restore mode 0.
    s.sceneNamesByMode[0][3] = kept;
}

TEST(GameStateDefaultsTest, StageAndItemRecordsStartAsGiven)
{
    const State& s = GameState::Statics();
    std::vector<int32_t> firstChapter;
    // The ten stages of chapter 0 start open, each with its own rating and 1000 as the third
    // number.
    for (int32_t rating : {2, 3, 1, 3, 2, 2, 2, 3, 1, 3})
        firstChapter.insert(firstChapter.end(), {1, rating, 1000});
    std::vector<int32_t> mode0 = firstChapter;
    // The first two stages of chapter 1 start open as well.
    mode0.insert(mode0.end(), {1, 2, 1000, 1, 3, 1000});
    // Pads with zeros to the full 240 numbers. The twelve records given above fill the first 36,
    // so the other 204 belong to stages not yet opened.
    mode0.resize(8 * 10 * 3, 0);
    const Flat stages = Flatten(s.stageRecordsMode0);
    EXPECT_EQ(stages.rowsPerBlock, std::vector<int32_t>(8, 10));
    EXPECT_EQ(stages.recordLengths, std::vector<int32_t>(80, 3));
    EXPECT_EQ(stages.values, mode0);
    // Mode 1 has one stage in each of its 8 chapters, so 24 zeros; mode 2 has two chapters of one
    // stage each.
    EXPECT_EQ(Flatten(s.stageRecordsMode1).values, std::vector<int32_t>(8 * 3, 0));
    EXPECT_EQ(Flatten(s.stageRecordsMode2).rowsPerBlock, (std::vector<int32_t>{1, 1}));

    const Flat items = Flatten(s.itemStates);
    EXPECT_EQ(items.rowsPerBlock, (std::vector<int32_t>{20, 6, 3, 4}));
    std::vector<int32_t> expected;
    const int32_t counts[4] = {20, 6, 3, 4};
    // An ordinary record is its own index followed by two zeros, and the index starts again at 0
    // in each category. That makes 33 records, or 99 numbers.
    for (int32_t category = 0; category < 4; ++category)
        for (int32_t item = 0; item < counts[category]; ++item)
            expected.insert(expected.end(), {item, 0, 0});
    // The offset counts records over all categories, and each record takes three numbers. Category
    // 1 starts at 20 and category 2 at 20 + 6 = 26, so the calls below change the first item of
    // categories 0 and 1 and all three items of category 2. Category 3, from 29 on, keeps its
    // ordinary records.
    const auto set = [&](int32_t offset, std::vector<int32_t> record) {
        std::copy(record.begin(), record.end(), expected.begin() + offset * 3);
    };
    set(0, {0, 2, 450});
    set(20, {0, 2, 999});
    set(26, {0, 2, 5});
    set(27, {1, 1, 0});
    set(28, {2, 1, 0});
    EXPECT_EQ(items.values, expected);
}

// Each default text decodes to an array of its field's shape and values.
TEST(GameStateDefaultsTest, DefaultTextsDecodeToTheirFieldsShapes)
{
    const State& s = GameState::Statics();
    // The three split functions differ in the depth of the array they return: one level here, two
    // for the unlock and notice rows, three for the stage and item records.
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.dailyUseTimeDefaultText)), Ints(s.dailyUseTime));
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.recordValuesDefaultText)), std::vector<int32_t>(7, 0));
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.progressValuesDefaultText)), std::vector<int32_t>(20, 0));
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.achievementStatesDefaultText)), std::vector<int32_t>(154, 0));
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.leaderboardValuesDefaultText)), std::vector<int32_t>(23, 0));
    EXPECT_EQ(Ints(SaveStore::SplitInts(s.defaultSettingsText)), Ints(s.settings));
    // All three row lengths are checked, but values only for mode 0.
    Ref<Array<Array<int32_t>>> unlocks = SaveStore::SplitInts2(s.chapterUnlocksDefaultText);
    EXPECT_EQ(Lengths(unlocks), (std::vector<int32_t>{8, 8, 2}));
    EXPECT_EQ(Ints(unlocks[0]), Ints(s.chapterUnlocksByMode[0]));
    Ref<Array<Array<int32_t>>> notices = SaveStore::SplitInts2(s.itemNoticeStatesDefaultText);
    EXPECT_EQ(Lengths(notices), (std::vector<int32_t>{20, 6, 3, 4}));
    EXPECT_EQ(notices[1][0], 2);
    // The shape has to match too, as the tables of modes 1 and 2 could otherwise pass with their
    // numbers divided differently.
    const auto same = [](const Flat& a, const Flat& b) {
        return a.rowsPerBlock == b.rowsPerBlock && a.recordLengths == b.recordLengths && a.values == b.values;
    };
    EXPECT_TRUE(same(Flatten(SaveStore::SplitInts3(s.stageRecordsMode0DefaultText)), Flatten(s.stageRecordsMode0)));
    EXPECT_TRUE(same(Flatten(SaveStore::SplitInts3(s.stageRecordsMode1DefaultText)), Flatten(s.stageRecordsMode1)));
    EXPECT_TRUE(same(Flatten(SaveStore::SplitInts3(s.stageRecordsMode2DefaultText)), Flatten(s.stageRecordsMode2)));
    // StateGuard decodes this same text to give each test its own item states, so a difference
    // here would also give those tests a wrong start.
    EXPECT_TRUE(same(Flatten(SaveStore::SplitInts3(s.itemStatesDefaultText)), Flatten(s.itemStates)));
}
