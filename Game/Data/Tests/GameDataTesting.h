#pragma once
// What the game data tests share: the record look-up by combined code as
// readers index the table, and the name of a raised managed exception.

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

namespace GameDataTesting
{
using DataIOTest::RaisedName;
using Game::GameData;

// enemyRecords[code / 100][code % 100] with C#'s integer division.
inline Aotrun::Ref<Aotrun::Array<int32_t>> RecordOf(int32_t code)
{
    return GameData::Statics().enemyRecords[Aotrun::Div(code, 100)][Aotrun::Rem(code, 100)];
}
} // namespace GameDataTesting
