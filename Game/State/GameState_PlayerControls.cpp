// GameState's helpers that only the player controller uses: the pictures of
// the equipped weapons and the control settings' mode and sensitivity.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture2D.h"

namespace Game
{
using KeltoEngine::Texture2D;
using System::String;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerControls
{
// Marks an empty slot in equippedItems. It has to be tested before the item number is used as an
// index into the item records.
constexpr int32_t kUnequipped = -1;
// This and the two constants below are positions in the settings array, in the order in which
// BuildDefaultSettingsText joins its pieces.
constexpr int32_t kControlModeSetting = 0;
constexpr int32_t kPadSensitivitySetting = 1;
constexpr int32_t kDragSensitivitySetting = 6;

// Shared by the weapon and scope loaders, which differ in the record column that names the picture
// and in whether the mirror rule applies. An empty slot gives null without touching the item
// records.
Ref<Texture2D> LoadEquippedPicture(int32_t slot, int32_t column, bool mirrorRule)
{
    const int32_t item = GameState::Statics().profile->equippedItems[slot];
    if (item == kUnequipped)
        return nullptr;
    Ref<String> name = GameData::Statics().itemRecords[slot][item][column];
    Ref<String> path = String::New(GameData::kHudPictureFolder) + name;
    // Only slot 1 has a mirrored picture, and only for this one picture name; the suffix extends
    // the path, so another resource is loaded.
    if (mirrorRule && slot == 1 && name == String::New(GameState::kMirroredSidePicture))
        path = path + String::New(GameState::kMirroredSuffix);
    return As<Texture2D>(KeltoEngine::Resources::Load(path, TypeObjectOf<Texture2D>()));
}
} // namespace PlayerControls

Ref<Texture2D> GameState::LoadWeaponTexture(int32_t slot)
{
    return PlayerControls::LoadEquippedPicture(slot, GameData::Statics().colHudImage, true);
}

Ref<Texture2D> GameState::LoadScopeTexture(int32_t slot)
{
    return PlayerControls::LoadEquippedPicture(slot, GameData::Statics().colHudImageAlt, false);
}

// Any nonzero control mode counts as pad aiming, not just 1.
bool GameState::IsPadAimMode() { return Statics().settings[PlayerControls::kControlModeSetting] != 0; }

// Each control mode keeps its own sensitivity, so the mode decides which element is read. A stored
// percentage of 50 becomes 50 / 10 = level 5.
int32_t GameState::GetSensitivityLevel()
{
    const int32_t setting =
        IsPadAimMode() ? PlayerControls::kPadSensitivitySetting : PlayerControls::kDragSensitivitySetting;
    const int32_t percent = Statics().settings[setting];
    return ToInt32(static_cast<float>(percent) / 10.0f);
}
} // namespace Game
