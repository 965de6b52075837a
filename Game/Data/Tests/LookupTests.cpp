// GameData's look-ups: records by combined code, the stage lists of the
// current chapter and the texts of the current language, with their index
// checks.
#include "Game/Data/Tests/GameDataTesting.h"
#include "Game/State/Tests/GameStateTesting.h"

#include "Platform/Aotrun/System/Convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using GameStateTesting::StateGuard;
using Game::GameState;

namespace
{
constexpr const char* kOutOfRange = "System.IndexOutOfRangeException";

// The values of a stage list as the table holds them, each converted.
std::vector<int32_t> TableValues(int32_t chapter, int32_t stage)
{
    std::vector<int32_t> values;
    for (Ref<System::Object> value : *GameData::Statics().stageLists[chapter][stage])
        values.push_back(System::Convert::ToInt32(value.Get()));
    return values;
}
} // namespace

TEST(GameDataLookupTest, RecordByCodeIsTheTablesOwnRecordOrAnIndexError)
{
    EXPECT_EQ(GameData::GetRecordByCode(0).Get(), GameData::Statics().enemyRecords[0][0].Get());
    EXPECT_EQ(GameData::GetRecordByCode(203).Get(), GameData::Statics().enemyRecords[2][3].Get());
    EXPECT_EQ(GameData::GetRecordByCode(1509).Get(), GameData::Statics().enemyRecords[15][9].Get());
    EXPECT_EQ(GameData::GetRecordByCode(2004).Get(), GameData::Statics().enemyRecords[20][4].Get());
    // Record 5 of group 2 and record 9 of group 10, both groups of 4; record
    // -5 of group 0 (the remainder keeps the code's sign); group 21 of 21.
    for (int32_t code : {205, 1009, -5, 2100})
        EXPECT_EQ(RaisedName([&] { GameData::GetRecordByCode(code); }), kOutOfRange) << code;
}

TEST(GameDataLookupTest, StageListIsANewIntArrayOfTheCurrentChaptersSlot)
{
    StateGuard guard;
    GameState::StaticFields& state = GameState::Statics();
    state.currentMode = 1;
    state.chapterByMode[1] = 6;
    for (int32_t stage : {0, 10})
    {
        Ref<Array<int32_t>> first = GameData::GetStageList(stage);
        Ref<Array<int32_t>> second = GameData::GetStageList(stage);
        // Enemy codes (boxed enumeration values) come back as plain ints in
        // place; two calls give two arrays.
        EXPECT_EQ(Ints(first), TableValues(6, stage)) << stage;
        EXPECT_EQ(Ints(second), Ints(first));
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(Ints(first)[5], Unbox<int32_t>(GameData::Statics().stageLists[6][stage][5].Get()));
    }
    state.currentStage = 3;
    EXPECT_EQ(Ints(GameData::GetCurrentStageList()), TableValues(6, 3));

    EXPECT_EQ(RaisedName([] { GameData::GetStageList(11); }), kOutOfRange);
    state.currentMode = 3;
    EXPECT_EQ(RaisedName([] { GameData::GetStageList(0); }), kOutOfRange);
    state.currentMode = 0;
    state.chapterByMode[0] = 8;
    EXPECT_EQ(RaisedName([] { GameData::GetCurrentStageList(); }), kOutOfRange);
}

TEST(GameDataLookupTest, TextIsTheCurrentLanguagesOwnText)
{
    StateGuard guard;
    GameState::Statics().languageIndex = 4;
    EXPECT_EQ(GameData::GetText(2).Get(), GameData::Statics().localizedTexts[4][2].Get());
    EXPECT_EQ(RaisedName([] { GameData::GetText(3); }), kOutOfRange);
    EXPECT_EQ(RaisedName([] { GameData::GetText(-1); }), kOutOfRange);
}
