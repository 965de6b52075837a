// GameState's item notices: the marks of the shop items of weapon slots 0
// and 1 that the player can afford and does not hold yet, the group
// markers of the menus, and the refill offer of the main weapon.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using System::String;

namespace
{
// Notice states (0 is none yet).
constexpr int32_t kNoticed = 1;
constexpr int32_t kRetired = 2;
constexpr int32_t kNoticeGroups = 2;
constexpr int32_t kMarkerGroups = 4;
// Elements of an item state.
constexpr int32_t kHeld = 1;
constexpr int32_t kStock = 2;
constexpr int32_t kNoMainWeapon = -1;
// A refill is offered below this share (in tenths) of the limit.
constexpr int32_t kRefillTenths = 4;

int32_t ItemNumber(int32_t group, int32_t item, int32_t column)
{
    return System::Int32::Parse(GameData::Statics().itemRecords[group][item][column]);
}

bool IsHeld(int32_t group, int32_t item) { return GameState::Statics().itemStates[group][item][kHeld] != 0; }
} // namespace

void GameState::RefreshItemNotices()
{
    for (int32_t group = 0; group < kNoticeGroups; ++group)
        for (int32_t item = 0; item < Statics().itemNoticeStates[group]->Length(); ++item)
        {
            if (IsHeld(group, item))
                SetItemNotice(group, item, kRetired);
            else
                UpdateItemNotice(group, item);
        }
}

void GameState::UpdateItemNotice(int32_t group, int32_t item)
{
    const StaticFields& s = Statics();
    if (s.itemNoticeStates[group][item] == kRetired || IsHeld(group, item))
        return;
    const int32_t balance = GetCurrency();
    if (balance >= ItemNumber(group, item, GameData::Statics().colPrice))
        SetItemNotice(group, item, kNoticed);
    else if (s.itemNoticeStates[group][item] == kNoticed)
        SetItemNotice(group, item, kRetired);
}

void GameState::SetItemNotice(int32_t group, int32_t item, int32_t state)
{
    Statics().itemNoticeStates[group][item] = state;
}

Ref<Array<bool>> GameState::GetGroupsWithNotice()
{
    Ref<Array<bool>> marked = Array<bool>::New(kMarkerGroups);
    RefreshItemNotices();
    for (int32_t group = 0; group < kNoticeGroups; ++group)
    {
        Ref<Array<int32_t>> states = Statics().itemNoticeStates[group];
        // The group's first item is its starting item: it never marks.
        for (int32_t item = states->Length() - 1; item >= 1 && !marked[group]; --item)
            marked[group] = states[item] == kNoticed;
    }
    return marked;
}

bool GameState::IsRefillAffordable()
{
    const int32_t item = Statics().profile->equippedItems[0];
    if (item == kNoMainWeapon)
        return false;
    const GameData::StaticFields& data = GameData::Statics();
    const int32_t stock = Statics().itemStates[0][item][kStock];
    const int32_t limit = ItemNumber(0, item, data.colMaxAmount);
    if (stock >= limit * kRefillTenths / 10)
        return false;
    return GetCurrency() >= ItemNumber(0, item, data.colPackPrice);
}
} // namespace Game
