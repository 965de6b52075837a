/*
 * Stands in for a live shop selection with data made on the spot. Awake puts the balance into the
 * shared game state, and each request for the selected record builds a new array, placing its
 * texts by the game data's column indices, which must lie below 31.
 */
#include "Game/Tests/TiltedPanelProbe.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
void TiltedPanelShop::Awake()
{
    GameState::StaticFields& s = GameState::Statics();
    // An existing profile is kept and just its currency is overwritten.
    if (!s.profile)
        s.profile = New<PlayerProfile>();
    s.profile->currency = 1000;
}

Ref<Array<System::String>> TiltedPanelShop::GetSelectedRecord()
{
    const GameData::StaticFields& data = GameData::Statics();
    Ref<Array<System::String>> cells = Array<System::String>::New(31);
    // Columns not set below still hold a readable "0" instead of a null string.
    for (int32_t column = 0; column < 31; ++column)
        cells[column] = "0"_s;
    cells[data.colDetailImage] = "TiltedIcon"_s;
    cells[data.colName] = "Rifle"_s;
    cells[data.colPrice] = "1200"_s;
    cells[data.colRating1] = "5"_s;
    cells[data.colRating2] = "3"_s;
    cells[data.colRating3] = "7"_s;
    cells[data.colMaxAmount] = "240"_s;
    return cells;
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TiltedPanelShop, "Assembly-CSharp", "Game.Tests", "TiltedPanelShop") {}
