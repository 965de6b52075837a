#pragma once
// What the game data tests share: the record look-up by combined code as
// readers index the table, the name of a raised managed exception, the
// check of the members' declaration order, and an int array's values.

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/RtTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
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

// The named members are registered as GameData's fields in this order (a
// member missing from the class counts as after every field).
inline void ExpectDeclaredInOrder(std::initializer_list<const char*> order)
{
    std::vector<std::string> names;
    for (const RtField* field : GameData::GetClass()->fields)
        names.push_back(field->name);
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    for (const char* const* name = order.begin(); name != order.end(); ++name)
    {
        EXPECT_LT(at(*name), std::ptrdiff_t(names.size())) << *name << " is no field";
        if (name != order.begin())
        {
            EXPECT_LT(at(name[-1]), at(*name)) << name[-1] << " before " << *name;
        }
    }
}

inline std::vector<int32_t> Ints(const Aotrun::Ref<Aotrun::Array<int32_t>>& array)
{
    return {array->begin(), array->end()};
}
} // namespace GameDataTesting
