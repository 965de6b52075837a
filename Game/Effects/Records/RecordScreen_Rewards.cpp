// RecordScreen: granting the fetched rewards (currency and shop items).
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Menus/EquipmentPanel.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
namespace
{
constexpr int32_t kCurrencyReward = 0, kFirstItemReward = 1, kLastBaseReward = 2, kLastItemReward = 4;
// The item kind that only refills: its ownership is left alone.
constexpr int32_t kRefillReward = 3;
// The item kind that equips slot 3 when it is empty.
constexpr int32_t kSlotReward = 4, kRewardSlot = 3;
constexpr int32_t kOwnState = 1, kValue = 2, kEntryLength = 3;
constexpr int32_t kNotOwned = 0, kOwned = 1, kEquipped = 2;

// The record's column as a number; false when the record, the column or
// the number is missing.
bool ReadColumn(const Ref<Array<System::String>>& record, int32_t column, int32_t& value)
{
    return record && column >= 0 && column < record->Length() && record[column] &&
           System::Int32::TryParse(record[column], value);
}

void GrantItem(int32_t kind, int32_t item)
{
    const int32_t category = kind - kFirstItemReward;
    Ref<Array<Array<int32_t>>> items = GameState::Statics().itemStates[category];
    if (item < 0 || item >= items->Length())
        return;
    Ref<Array<int32_t>> entry = items[item];
    const GameData::StaticFields& data = GameData::Statics();
    Ref<Array<Array<System::String>>> records = data.itemRecords[category];
    // Kinds 1 and 2 start at the base value, 3 and 4 fill to the maximum.
    const int32_t column = kind <= kLastBaseReward ? data.colStartAmount : data.colMaxAmount;
    int32_t value = 0;
    // Checked before anything changes, so a bad reward is skipped whole.
    if (!entry || entry->Length() < kEntryLength || item >= records->Length() ||
        !ReadColumn(records[item], column, value))
    {
        LogInDevelopment("RecordScreen: reward of kind "_s + kind + " for item "_s + item + " skipped"_s);
        return;
    }
    if (kind != kRefillReward && entry[kOwnState] == kNotOwned)
        entry[kOwnState] = kOwned;
    entry[kValue] = value;
    if (kind == kSlotReward && PlayerController::GetEquippedWeapon(kRewardSlot) == -1)
    {
        EquipmentPanel::SetEquippedItem(kRewardSlot, item);
        entry[kOwnState] = kEquipped;
    }
}
} // namespace

void RecordScreen::GrantRewards()
{
    GameState::StaticFields& game = GameState::Statics();
    Ref<Array<RewardEntry>> rewards = game.recordHelpers;
    for (int32_t i = 0; rewards && i < rewards->Length(); ++i)
    {
        Ref<RewardEntry> reward = rewards[i];
        if (!reward)
            continue;
        if (reward->rewardKind == kCurrencyReward)
        {
            if (reward->amount > 0)
                ShopItemButton::ChangeCurrency(reward->amount);
        }
        else if (reward->rewardKind >= kFirstItemReward && reward->rewardKind <= kLastItemReward)
            GrantItem(reward->rewardKind, reward->amount);
        TracePlay("records: reward "_s + reward->label + ": kind "_s + reward->rewardKind + ", amount "_s +
                     reward->amount);
    }
    game.recordIntB = 0;
}
} // namespace Game
