// PlayerProfile's loadout and resupply: stocks into and out of a battle,
// refills, ammunition packs and the price of a resupply. Slot 1's reserve
// is never drawn down, stored back or priced.
#include "Game/State/PlayerProfile.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/System/Int32.h"

#include <initializer_list>

namespace Game
{
using KeltoEngine::Mathf;

namespace
{
// An ammunition count never goes past this, whatever the item's limit.
constexpr int32_t kPackCap = 999;

// The integer in a column of an item record.
int32_t ItemValue(int32_t category, int32_t item, int32_t column)
{
    // The tables hold text, so the cell is parsed on each call. The item must not be -1, which is
    // why callers test the slot for empty first.
    return System::Int32::Parse(GameData::Statics().itemRecords[category][item][column]);
}

// A weapon's magazine size in rounds.
float Magazine(int32_t slot, int32_t item) { return GameData::Statics().weaponStats[slot][item][0]; }

// The stored stock of an item; a stock below 0 cannot be saved in the
// three-level text of its section, so it stays at 0 or more.
void SetStock(int32_t category, int32_t item, int32_t value)
{
    GameState::Statics().itemStates[category][item][2] = Mathf::Max(value, 0);
}
} // namespace

// Changes the live battle values only; the stored stock stays as it was.
void PlayerProfile::RefillSlot(int32_t slot)
{
    const int32_t item = equippedItems[slot];
    if (item < 0)
        return;
    const int32_t limit = ItemValue(slot, item, GameData::Statics().colMaxAmount);
    if (slot == 2)
    {
        // The third weapon has no separate reserve here: its whole limit counts as loaded.
        loadedRounds[2] = limit;
        return;
    }
    if (slot == 3)
    {
        armor = static_cast<float>(limit);
        return;
    }
    // The limit covers magazine and reserve together: a limit of 120 with a magazine of 30 gives
    // 30 loaded and 90 in reserve.
    loadedRounds[slot] = ToInt32(Magazine(slot, item));
    reserveRounds[slot] = limit - loadedRounds[slot];
}

void PlayerProfile::AddAmmoPack(int32_t slot)
{
    const int32_t item = equippedItems[slot];
    if (item < 0)
        return;
    const int32_t pack = ItemValue(slot, item, GameData::Statics().colPickupAmount);
    // Packs for slot 2 go straight into the loaded count, matching RefillSlot; the other weapons
    // gain reserve.
    Ref<Array<int32_t>> counts = slot == 2 ? loadedRounds : reserveRounds;
    // Index first, so slot 3 fails before anything changes.
    const int32_t current = counts[slot];
    // Only the general cap applies, so a pack can lift the count past the item's own limit: 990
    // plus 30 becomes 999. Resupply trims slot 2 itself for that reason.
    counts[slot] = Mathf::Min(kPackCap, current + pack);
}

void PlayerProfile::LoadLoadout()
{
    // The refills must come before the stocks are read below, so that slots 0 and 2 enter the
    // battle with their full limit.
    RefillPrimaryStock();
    RefillThirdStock();
    Ref<Array<Array<Array<int32_t>>>> stocks = GameState::Statics().itemStates;
    armor = equippedItems[3] >= 0 ? static_cast<float>(stocks[3][equippedItems[3]][2]) : 0.0f;
    // Fresh zeroed arrays, so a slot with no item or no stock ends with 0 rounds instead of those
    // of the previous battle.
    loadedRounds = Array<int32_t>::New(3);
    reserveRounds = Array<int32_t>::New(3);
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        const int32_t item = equippedItems[slot];
        if (item < 0)
            continue;
        reserveRounds[slot] = stocks[slot][item][2];
        if (reserveRounds[slot] == 0)
            continue;
        // The magazine takes what it lacks, or what there is if that is less. A stock of 120 with
        // a magazine of 30 gives 30 loaded and 90 in reserve; a stock of 20 gives 20 and 0.
        const float taken = Mathf::Min(Magazine(slot, item) - float(loadedRounds[slot]), float(reserveRounds[slot]));
        loadedRounds[slot] = ToInt32(float(loadedRounds[slot]) + taken);
        if (slot != 1)
            reserveRounds[slot] = ToInt32(float(reserveRounds[slot]) - taken);
    }
}

// Returns true when the equipped armour has fallen below its colStartAmount value, and false when
// no armour is equipped.
bool PlayerProfile::StoreLoadout()
{
    bool low = false;
    const int32_t armour = equippedItems[3];
    if (armour >= 0)
    {
        SetStock(3, armour, ToInt32(armor));
        // Compares the live float value, not the integer just stored.
        low = armor < static_cast<float>(ItemValue(3, armour, GameData::Statics().colStartAmount));
    }
    // What the battle used of slots 0 and 2 is given back in full.
    RefillPrimaryStock();
    RefillThirdStock();
    return low;
}

// Refills the live values without charging for it or touching the stocks. GetResupplyCost works
// from the same live values, so its price has to be taken before this runs.
void PlayerProfile::Resupply()
{
    const GameData::StaticFields& data = GameData::Statics();
    armor = equippedItems[3] >= 0 ? static_cast<float>(ItemValue(3, equippedItems[3], data.colMaxAmount)) : 0.0f;
    if (equippedItems[2] >= 0)
    {
        const int32_t limit = ItemValue(2, equippedItems[2], data.colMaxAmount);
        if (loadedRounds[2] < limit)
        {
            // One pack per resupply, then cut to the limit: 8 loaded, a pack of 5 and a limit of
            // 10 give 13, then 10.
            AddAmmoPack(2);
            if (loadedRounds[2] > limit)
                loadedRounds[2] = limit;
        }
    }
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        const int32_t item = equippedItems[slot];
        if (item < 0)
            continue;
        const int32_t limit = ItemValue(slot, item, data.colMaxAmount);
        const float magazine = Magazine(slot, item);
        // Below the limit, slot 0 is brought up to it exactly: 10 loaded and 60 in reserve become
        // 30 and 90 for a limit of 120 and a magazine of 30. Slot 1 just gets a full magazine.
        if (reserveRounds[slot] + loadedRounds[slot] < limit)
        {
            loadedRounds[slot] = ToInt32(magazine);
            if (slot == 0)
                reserveRounds[0] = limit - loadedRounds[0];
            continue;
        }
        // At or above the limit nothing is added; rounds only move into the magazine. With 5
        // loaded, 130 in reserve and a magazine of 30, slot 0 ends at 30 and 105, still 135 in
        // total.
        const float taken = Mathf::Min(magazine - float(loadedRounds[slot]), float(reserveRounds[slot]));
        loadedRounds[slot] = ToInt32(float(loadedRounds[slot]) + taken);
        if (slot == 0)
            reserveRounds[0] = ToInt32(float(reserveRounds[0]) - taken);
    }
}

int32_t PlayerProfile::GetResupplyCost()
{
    const KeltoEngine::Vector2 stage = GameState::GetCurrentStage();
    // The base price grows with the stage even if nothing needs refilling. In mode 0 a stage of x
    // 2, y 4 costs (30 + 0) * 200 = 6000, and each step of y adds 200; in other modes x 2 costs 30
    // * 400 = 12000 whatever y is.
    int32_t cost = GameState::Statics().currentMode == 0
                       ? ToInt32(((stage.x + 1.0f) * 10.0f + (stage.y + 1.0f - 5.0f)) * 200.0f)
                       : ToInt32((stage.x + 1.0f) * 10.0f * 400.0f);
    const GameData::StaticFields& data = GameData::Statics();
    for (int32_t slot : {0, 2, 3})
    {
        const int32_t item = equippedItems[slot];
        if (item < 0)
            continue;
        const int32_t limit = ItemValue(slot, item, data.colMaxAmount);
        const int32_t price = ItemValue(slot, item, data.colPackPrice);
        const int32_t size = ItemValue(slot, item, data.colPackAmount);
        // A batch of size 0 makes the slot free rather than dividing by zero.
        const int32_t unit = size == 0 ? 0 : Div(price, size);
        int32_t target = limit;
        if (slot == 2)
        {
            const int32_t pack = ItemValue(2, item, data.colPickupAmount);
            // Bills no more than the one pack Resupply adds: with 3 loaded, a pack of 5 and a
            // limit of 10, the target is 8 and 5 rounds are charged.
            if (loadedRounds[2] + pack < target)
                target = loadedRounds[2] + pack;
        }
        if (slot == 3)
        {
            cost += ToInt32((float(target) - armor) * float(unit));
            continue;
        }
        // With 70 rounds held, a target of 120 and a unit price of 5, the slot adds 250.
        const int32_t held = reserveRounds[slot] + loadedRounds[slot];
        if (held < target)
            cost += unit * (target - held);
    }
    return cost;
}

Ref<Array<bool>> PlayerProfile::GetRestockNeeds()
{
    // Indexed by need, not by slot: 0 is health, 1 the primary weapon, 2 the third weapon. An
    // empty slot keeps the array's initial false.
    Ref<Array<bool>> needs = Array<bool>::New(3);
    needs[0] = health < Statics().maxHealth;
    for (int32_t slot : {0, 2})
    {
        const int32_t item = equippedItems[slot];
        if (item >= 0)
            needs[slot == 0 ? 1 : 2] =
                reserveRounds[slot] + loadedRounds[slot] < ItemValue(slot, item, GameData::Statics().colMaxAmount);
    }
    return needs;
}

Ref<Array<bool>> PlayerProfile::GetEmptyWeapons()
{
    Ref<Array<bool>> empty = Array<bool>::New(3);
    // A slot with no item reports false: only an equipped weapon can be out of rounds.
    for (int32_t slot = 0; slot < 3; ++slot)
        empty[slot] = equippedItems[slot] >= 0 && loadedRounds[slot] + reserveRounds[slot] == 0;
    return empty;
}

void PlayerProfile::RefillPrimaryStock()
{
    if (equippedItems[0] >= 0)
        RefillPrimaryStockOf(equippedItems[0]);
}

// Sets the stock to the limit whatever it held; rounds already in a battle change only when
// LoadLoadout next reads it.
void PlayerProfile::RefillPrimaryStockOf(int32_t item)
{
    SetStock(0, item, ItemValue(0, item, GameData::Statics().colMaxAmount));
}

void PlayerProfile::RefillThirdStock()
{
    if (equippedItems[2] >= 0)
        RefillThirdStockOf(equippedItems[2]);
}

void PlayerProfile::RefillThirdStockOf(int32_t item)
{
    SetStock(2, item, ItemValue(2, item, GameData::Statics().colMaxAmount));
}

void PlayerProfile::AddThirdStock(int32_t amount)
{
    const int32_t limit = ItemValue(2, 0, GameData::Statics().colMaxAmount);
    const int32_t stock = GameState::Statics().itemStates[2][0][2];
    // The upper cap is applied here and the floor in SetStock, so a stock of 3 with an amount of
    // -5 ends at 0.
    SetStock(2, 0, Mathf::Min(stock + amount, limit));
}
} // namespace Game
