// GameState's currency and loadout changes that reach the save store at
// once, and the effect prefabs (with their position offsets) of the items
// equipped in the equipment slots.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Resources.h"

#include "Platform/Aotrun/System/Single.h"

#include <limits>

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using System::String;

namespace
{
constexpr int32_t kUnequipped = -1;
constexpr int32_t kProfileSection = 4;
constexpr int32_t kItemStatesSection = 5;

// The record of the item equipped in a slot; null for an empty slot.
Ref<Array<String>> EquippedRecord(int32_t slot)
{
    const int32_t item = GameState::Statics().profile->equippedItems[slot];
    if (item == kUnequipped)
        return nullptr;
    return GameData::Statics().itemRecords[slot][item];
}

Ref<GameObject> LoadEffect(int32_t slot, int32_t column)
{
    Ref<Array<String>> record = EquippedRecord(slot);
    if (!record)
        return nullptr;
    Ref<String> path = String::New(GameData::kEffectPrefabFolder) + record[column];
    return As<GameObject>(KeltoEngine::Resources::Load(path, TypeObjectOf<GameObject>()));
}

Vector3 EffectOffset(int32_t slot, int32_t xColumn, int32_t yColumn, int32_t zColumn)
{
    Ref<Array<String>> record = EquippedRecord(slot);
    if (!record)
        return Vector3::get_zero();
    const float x = System::Single::Parse(record[xColumn]);
    const float y = System::Single::Parse(record[yColumn]);
    return Vector3(x, y, System::Single::Parse(record[zColumn]));
}
} // namespace

void GameState::AddCurrency(int32_t amount)
{
    Statics().profile->AddCurrency(amount);
    SyncSection(kProfileSection, true);
}

void GameState::AddCurrencyAndFlush(int32_t amount)
{
    if (amount <= 0)
        return;
    // Straight onto the balance, unlogged; a wrapped sum would turn a large
    // balance negative, so it stops at the limit as the profile's does.
    Ref<PlayerProfile> profile = Statics().profile;
    const int64_t sum = int64_t(profile->currency) + amount;
    const int64_t high = std::numeric_limits<int32_t>::max();
    profile->currency = static_cast<int32_t>(sum > high ? high : sum);
    SyncSection(kProfileSection, true);
    FlushSaveStore();
}

bool GameState::StoreLoadout()
{
    const bool armourLow = Statics().profile->StoreLoadout();
    SyncSection(kItemStatesSection, true);
    return armourLow;
}

Ref<GameObject> GameState::LoadEquippedEffectA(int32_t slot)
{
    return LoadEffect(slot, GameData::Statics().colEffect1Prefab);
}

Vector3 GameState::GetEquippedEffectAOffset(int32_t slot)
{
    const GameData::StaticFields& data = GameData::Statics();
    return EffectOffset(slot, data.colEffect1OffsetX, data.colEffect1OffsetY, data.colEffect1OffsetZ);
}

Ref<GameObject> GameState::LoadEquippedEffectB(int32_t slot)
{
    return LoadEffect(slot, GameData::Statics().colEffect2Prefab);
}

Vector3 GameState::GetEquippedEffectBOffset(int32_t slot)
{
    const GameData::StaticFields& data = GameData::Statics();
    return EffectOffset(slot, data.colEffect2OffsetX, data.colEffect2OffsetY, data.colEffect2OffsetZ);
}
} // namespace Game
