// The shop's purchase rules over the item tables, and the upgrade of the
// selected item.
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
// Works out prices and states afresh from the tables at each call, so an answer reflects the
// current level and balance. GetItemPrice feeds GetItemStateSimple, whose answer decides whether
// GetItemState raises the level. BuySelectedItem joins these steps with the payment and the sound,
// and depends on their order.
constexpr int32_t kUpgradeSoundLight = 2, kUpgradeSoundOther = 4, kUpgradeSoundRefill = 5;

int32_t ItemCell(int32_t category, int32_t row, int32_t column)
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
    // Outside category 3 the price is flat, whatever the level.
    if (category != 3)
        return ItemCell(category, row, data.colPackPrice);
    const int32_t maximum = ItemCell(category, row, data.colMaxAmount);
    // Leaves before the division below, which a maximum of 0 would break.
    if (maximum == 0)
        return 0;
    const int32_t price = ItemCell(category, row, data.colPackPrice);
    // The script's 32-bit product (wrapping), its quotient through a float.
    const int32_t product = int32_t(uint32_t(maximum - GetOwnedItemValue(category, row)) * uint32_t(price));
    // The integer division has already cut the fraction, so nearbyint does not round it up:
    // maximum 30, level 10 and price 100 give 2000 / 30 = 66.
    return int32_t(std::nearbyint(float(product / maximum)));
}

int32_t ShopListMenu::GetItemStateSimple(int32_t category, int32_t row)
{
    // Tested before the balance, so a full item reports AtMaximum even when the player could not
    // pay.
    if (GetOwnedItemValue(category, row) == ItemCell(category, row, GameData::Statics().colMaxAmount))
        return AtMaximum;
    if (GameState::GetCurrency() < GetItemPrice(category, row))
        return Unaffordable;
    return Upgradable;
}

int32_t ShopListMenu::GetItemState(int32_t category, int32_t row)
{
    // Anything but Upgradable returns before the write below, so a refused step leaves the level
    // alone.
    const int32_t state = GetItemStateSimple(category, row);
    if (state != Upgradable)
        return state;
    const GameData::StaticFields& data = GameData::Statics();
    const int32_t maximum = ItemCell(category, row, data.colMaxAmount);
    // The script's 32-bit sum wraps.
    const int32_t raised =
        int32_t(uint32_t(GetOwnedItemValue(category, row)) + uint32_t(ItemCell(category, row, data.colPackAmount)));
    // The last step may be a partial one: level 25 plus 10 with a maximum of 30 is stored as 30.
    GameState::Statics().itemStates[category][row][2] = raised < maximum ? raised : maximum;
    return Upgradable;
}

int32_t ShopListMenu::GetItemStat(int32_t category, int32_t row)
{
    return ItemCell(category, row, GameData::Statics().colPrice);
}

int32_t ShopListMenu::GetSelectedItemPrice() { return GetItemPrice(category, selectedRows[category]); }

int32_t ShopListMenu::GetSelectedItemState() { return GetItemStateSimple(category, selectedRows[category]); }

int32_t ShopListMenu::GetSelectedItemStat() { return GetItemStat(category, selectedRows[category]); }

int32_t ShopListMenu::BuySelectedItem()
{
    // Read before the upgrade: a refill is charged for the stock missing
    // before it.
    const int32_t price = GetSelectedItemPrice();
    // This call also raises the level, so asking for the price after it could give a smaller
    // refill price.
    const int32_t state = GetItemState(category, selectedRows[category]);
    if (state != Upgradable)
        return state;
    // The state check has already compared the balance with this same price, so the payment is
    // covered.
    ChangeCurrency(-price);
    PlaySound(category == 0 || category == 1 ? kUpgradeSoundLight : category == 3 ? kUpgradeSoundRefill
                                                                                  : kUpgradeSoundOther);
    return Upgradable;
}
} // namespace Game

