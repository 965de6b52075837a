// GameState's look-ups of the resources that belong to the equipped items.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/Resources.h"

namespace Game
{
namespace
{
constexpr int32_t kEmptySlot = -1;
}

Ref<KeltoEngine::AudioClip> GameState::LoadEquippedSound(int32_t slot, bool second)
{
    const int32_t item = Statics().profile->equippedItems[slot];
    // Tested before the table look-up, where -1 would otherwise serve as an item index; the caller
    // gets an empty reference for an empty slot.
    if (item == kEmptySlot)
        return Ref<KeltoEngine::AudioClip>();
    const GameData::StaticFields& data = GameData::Statics();
    // The slot picks the table, the item its row and the flag one of two columns; the name found
    // is relative to the sound folder.
    Ref<System::String> name = data.itemRecords[slot][item][second ? data.colSound2 : data.colSound1];
    Ref<KeltoEngine::Object> loaded = KeltoEngine::Resources::Load(System::String::New(GameData::kSoundFolder) + name,
                                                                   TypeObjectOf<KeltoEngine::AudioClip>());
    return As<KeltoEngine::AudioClip>(loaded);
}
} // namespace Game
