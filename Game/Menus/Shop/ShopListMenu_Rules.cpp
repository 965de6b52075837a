// The shop's purchase rules over the item tables.
#include "Game/Menus/Shop/ShopListMenu.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

#include <cmath>

namespace Game
{
namespace
{
int32_t Cell(int32_t category, int32_t row, int32_t column)
{
    return System::Int32::Parse(GameData::Statics().itemRecords[category][row][column]);
}
} // namespace

Ref<Array<System::String>> ShopListMenu::GetItemRecord(int32_t category, int32_t row)
{
    return GameData::Statics().itemRecords[category][row];
}

int32_t ShopListMenu::GetOwnedItemValue(int32_t category, int32_t row)
{
    return GameState::Statics().itemStates[category][row][2];
}

int32_t ShopListMenu::GetItemPrice(int32_t category, int32_t row)
{
    const GameData::StaticFields& data = GameData::Statics();
    if (category != 3)
        return Cell(category, row, data.colPackPrice);
    const int32_t maximum = Cell(category, row, data.colMaxAmount);
    if (maximum == 0)
        return 0;
    const int32_t price = Cell(category, row, data.colPackPrice);
    // The script's 32-bit product (wrapping), its quotient through a float.
    const int32_t product = int32_t(uint32_t(maximum - GetOwnedItemValue(category, row)) * uint32_t(price));
    return int32_t(std::nearbyint(float(product / maximum)));
}

int32_t ShopListMenu::GetItemStateSimple(int32_t category, int32_t row)
{
    if (GetOwnedItemValue(category, row) == Cell(category, row, GameData::Statics().colMaxAmount))
        return AtMaximum;
    if (GameState::GetCurrency() < GetItemPrice(category, row))
        return Unaffordable;
    return Upgradable;
}

int32_t ShopListMenu::GetItemState(int32_t category, int32_t row)
{
    const int32_t state = GetItemStateSimple(category, row);
    if (state != Upgradable)
        return state;
    const GameData::StaticFields& data = GameData::Statics();
    const int32_t maximum = Cell(category, row, data.colMaxAmount);
    const int32_t raised = GetOwnedItemValue(category, row) + Cell(category, row, data.colPackAmount);
    GameState::Statics().itemStates[category][row][2] = raised < maximum ? raised : maximum;
    return Upgradable;
}

int32_t ShopListMenu::GetItemStat(int32_t category, int32_t row)
{
    return Cell(category, row, GameData::Statics().colPrice);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopListMenu, "Assembly-CSharp", "Game", "ShopListMenu") {}
