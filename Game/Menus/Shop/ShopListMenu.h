#pragma once
// Game.ShopListMenu: the shop's item list screen. Its static purchase rules
// are here, computed from the game data's item table and the game state's
// item table at each call: an item's record, level, next upgrade price and
// state, and the upgrade itself. The list screen's own work lands with its
// own Part. Main thread only.
//
// Every rule takes (category, row); an index outside the tables raises
// IndexOutOfRangeException, a number cell that is no integer FormatException.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ShopListMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopListMenu, KeltoEngine::ScriptBehaviour)

public:
    // State codes of GetItemState and GetItemStateSimple.
    KELTO_CONSTANT(public, int32_t, Upgradable, 0);
    KELTO_CONSTANT(public, int32_t, AtMaximum, 1);
    KELTO_CONSTANT(public, int32_t, Unaffordable, 2);

    // The item's record of the game data (its text cells).
    KELTO_METHOD(public_static, Ref<Array<System::String>>, GetItemRecord, (int32_t category, int32_t row));
    // The item's level: element 2 of its entry in the game state's table.
    KELTO_METHOD(public_static, int32_t, GetOwnedItemValue, (int32_t category, int32_t row));
    // The next upgrade's price: the upgrade price, in category 3 in
    // proportion to the room below the maximum ((max - level) x price / max,
    // truncated; 0 for a maximum of 0).
    KELTO_METHOD(public_static, int32_t, GetItemPrice, (int32_t category, int32_t row));
    // AtMaximum when the level is the maximum, else Unaffordable when the
    // balance is below the price (an equal balance passes), else Upgradable.
    KELTO_METHOD(public_static, int32_t, GetItemStateSimple, (int32_t category, int32_t row));
    // The same code; Upgradable after raising the level by the step, at
    // most to the maximum. Never touches the balance.
    KELTO_METHOD(public_static, int32_t, GetItemState, (int32_t category, int32_t row));
    // The purchase price of the item itself.
    KELTO_METHOD(public_static, int32_t, GetItemStat, (int32_t category, int32_t row));
};
} // namespace Game
