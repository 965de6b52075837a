#pragma once
// What the game data tests share: the record look-up by combined code as
// readers index the table, the name of a raised managed exception, and an
// int array's values.

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <vector>

namespace GameDataTesting
{
using DataIOTest::RaisedName;
using Game::GameData;

// enemyRecords[code / 100][code % 100] with C#'s integer division.
inline Aotrun::Ref<Aotrun::Array<int32_t>> RecordOf(int32_t code)
{
    return GameData::Statics().enemyRecords[Aotrun::Div(code, 100)][Aotrun::Rem(code, 100)];
}

inline std::vector<int32_t> Ints(const Aotrun::Ref<Aotrun::Array<int32_t>>& array)
{
    return {array->begin(), array->end()};
}
} // namespace GameDataTesting
