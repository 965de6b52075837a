// PlayerController's weapon loadout: the per-slot weapon arrays from the
// weapon table, the weapon and scope pictures, the charge weapon's frames,
// and the HUD entries and shot parameters of the current weapon.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/AimRecoil.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Texture2D;
using KeltoEngine::Vector2;
using System::String;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerLoadout
{
// Marks an empty slot in equippedItems; such a slot has no weapon table row to read.
constexpr int32_t kUnequipped = -1;
// The look-up name of the hit processing on the player object.
constexpr const char* kImpactEffectsClassName = "ImpactEffects";
// Every weapon's shot reaches this far.
constexpr float kShotRange = 60;
// Push force from penetration power: 200 at none, 500 from kFullPushPower on.
constexpr float kBasePush = 200;
constexpr float kExtraPush = 300;
constexpr float kFullPushPower = 700;
constexpr float kSpecialPush = 100;
// The charge weapon's picture placement.
constexpr float kChargeInsetX = 346;
constexpr float kChargeInsetY = 30;
constexpr float kChargeInsetWidth = 268;
constexpr float kChargeInsetHeight = 352;
constexpr float kChargePivotX = 134;
constexpr float kChargePivotY = 328;

// Kinds drawn as a scope view; LoadWeaponPictures loads a scope texture for them instead of a
// weapon picture.
bool IsScopeCode(int32_t code) { return code == 2 || code == 4; }

int32_t TruncateStat(float value) { return ToInt32(value); }

Ref<Texture2D> LoadTexture(Ref<String> path)
{
    return As<Texture2D>(KeltoEngine::Resources::Load(path, TypeObjectOf<Texture2D>()));
}
} // namespace PlayerLoadout

// Copies the weapon table's columns into arrays indexed by slot. It has to run before
// LoadWeaponPictures and ApplySelectedWeapon, which read these arrays. Empty slots keep the values
// they already had.
void PlayerController::SetupWeapons()
{
    impactEffects = Cast<ImpactEffects>(GetComponent(String::New(PlayerLoadout::kImpactEffectsClassName)));
    // One slot for each HUD button from weapon A onward: with weapon A at index 2 and five
    // buttons, these are slots 0 to 2.
    for (int32_t s = 0; s < hudButtons->Length() - Statics().WEAPON_A_BUTTON; ++s)
    {
        const int32_t item = profile->equippedItems[s];
        if (item == PlayerLoadout::kUnequipped)
            continue;
        // The last argument selects the column. Counts and codes become whole numbers, while times
        // and strengths stay fractional.
        magazineSize[s] = PlayerLoadout::TruncateStat(impactEffects->GetWeaponStat(s, item, 0));
        weaponKind[s] = PlayerLoadout::TruncateStat(impactEffects->GetWeaponStat(s, item, 1));
        fireInterval[s] = impactEffects->GetWeaponStat(s, item, 2);
        spread[s] = PlayerLoadout::TruncateStat(impactEffects->GetWeaponStat(s, item, 3));
        weaponCol4[s] = PlayerLoadout::TruncateStat(impactEffects->GetWeaponStat(s, item, 4));
        weaponCol5[s] = impactEffects->GetWeaponStat(s, item, 5);
        weaponCol6[s] = impactEffects->GetWeaponStat(s, item, 6);
        weaponCol7[s] = impactEffects->GetWeaponStat(s, item, 7);
        weaponCol8[s] = impactEffects->GetWeaponStat(s, item, 8);
        weaponCol9[s] = impactEffects->GetWeaponStat(s, item, 9);
        weaponCol10[s] = PlayerLoadout::TruncateStat(impactEffects->GetWeaponStat(s, item, 10));
        // Turns a scope weapon into a plain one where kind 2 is not allowed. The number of rays
        // stays the same, since RayCount gives 1 for both codes.
        if (!allowKind2 && weaponKind[s] == 2)
            weaponKind[s] = 0;
    }
}

// Gives a negative slot while no weapon is selected (button 0), so callers that index arrays with
// it need a current weapon.
int32_t PlayerController::GetWeaponSlot() { return selectedWeaponButton - Statics().WEAPON_A_BUTTON; }

void PlayerController::LoadWeaponPictures()
{
    if (!allowKind2)
    {
        // Only the current weapon's picture; before any weapon is current
        // there is none to load.
        const int32_t k = selectedWeaponButton - 2;
        // With no weapon selected k is -2, and the check keeps it from being used as an index.
        if (k >= 0)
            weaponImages[k]->set_texture(GameState::LoadWeaponTexture(k));
        return;
    }
    for (int32_t i = 0; i < weaponImages->Length(); ++i)
    {
        if (profile->equippedItems[i] == PlayerLoadout::kUnequipped)
            continue;
        // Only slots 0 and 1 can show a scope. In the special slot codes 2 and 4 have another
        // meaning (Fire treats 4 as a reward), so it always takes the ordinary picture.
        if (i > 1 || !PlayerLoadout::IsScopeCode(weaponKind[i]))
            weaponImages[i]->set_texture(GameState::LoadWeaponTexture(i));
        else
            scopeTextures[i] = GameState::LoadScopeTexture(i);
    }
}

// Needs the weapon's picture to be in place already, because the texture shown now becomes frame
// 0, the one StepChargeAnimation puts back when the charge runs out.
void PlayerController::PrepareChargeWeapon()
{
    weaponImageComponent = currentWeaponImage->GetComponent<GuiElementLayout>();
    currentWeaponImage->set_pixelInset(Rect(PlayerLoadout::kChargeInsetX, PlayerLoadout::kChargeInsetY,
                                            PlayerLoadout::kChargeInsetWidth, PlayerLoadout::kChargeInsetHeight));
    weaponImageComponent->pivotX = PlayerLoadout::kChargePivotX;
    weaponImageComponent->pivotY = PlayerLoadout::kChargePivotY;
    // Called last, once the new rectangle and pivot are both set.
    weaponImageComponent->Refresh();
    // All further frames build on the charge weapon's own picture name.
    Ref<String> name = GameData::Statics().itemRecords[0][kChargeWeaponItem][GameData::Statics().colHudImage];
    for (int32_t k = 0; k < weaponFrames->Length(); ++k)
    {
        if (k == 0)
            weaponFrames[k] = As<Texture2D>(currentWeaponImage->get_texture());
        else
            weaponFrames[k] = PlayerLoadout::LoadTexture(String::New(GameData::kHudPictureFolder) + name +
                                          String::New(kFrameSeparator) + k);
    }
}

// Brings the HUD and the shot parameters in line with the selected weapon. Fire passes shotParamA,
// B and C on unchanged, so this has to run after each change of weapon.
void PlayerController::ApplySelectedWeapon()
{
    const StaticFields& hud = Statics();
    for (int32_t i = hud.WEAPON_A_BUTTON; i < hudButtons->Length(); ++i)
    {
        const int32_t s = i - hud.WEAPON_A_BUTTON;
        const bool equipped = profile->equippedItems[s] != PlayerLoadout::kUnequipped;
        // Picks the first equipped slot with loaded rounds when nothing is selected yet; the
        // button is then no longer 0, so later slots cannot replace it. It comes before the
        // visibility test so that the chosen button appears in the same pass. If no slot has
        // rounds, the selection stays 0 and no shot parameters are set.
        if (selectedWeaponButton == 0 && equipped && profile->loadedRounds[s] > 0)
            selectedWeaponButton = i;
        if (i == hud.WEAPON_A_BUTTON || i == hud.WEAPON_B_BUTTON)
        {
            // While the special weapon is selected, the button and label of the weapon before it
            // stay visible.
            const bool shown = selectedWeaponButton == i ||
                               (selectedWeaponButton == hud.SPECIAL_BUTTON && previousWeaponButton == i);
            hudButtons[i]->set_enabled(shown);
            ammoTexts[s]->set_enabled(shown);
        }
        else if (i == hud.SPECIAL_BUTTON)
        {
            // The same condition as in UpdateAmmoLabel; both must agree, as each of them tints
            // this button.
            const bool ready = specialWeaponEnabled && equipped && profile->loadedRounds[s] > 0;
            hudButtons[i]->set_color(ready ? GuiPalette::Statics().tint0 : GuiPalette::Statics().tint5);
        }
        if (equipped)
            UpdateAmmoLabel(s);
    }

    if (selectedWeaponButton == hud.WEAPON_A_BUTTON || selectedWeaponButton == hud.WEAPON_B_BUTTON)
    {
        const int32_t s = GetWeaponSlot();
        shotParamA = PlayerLoadout::kShotRange;
        shotParamC = weaponCol5[s];
        // The share stops at 1, so power beyond the limit adds no push. A power of 350 gives a
        // share of 0.5 and a push of 200 + 150 = 350.
        const float share = KeltoEngine::Mathf::Clamp(shotParamC / PlayerLoadout::kFullPushPower, 0.0f, 1.0f);
        shotParamB = PlayerLoadout::kBasePush + PlayerLoadout::kExtraPush * share;
        // Comes before the recoil setup, which reads the scope mode and the picture's rectangle.
        ApplyWeaponView();
        if (weaponRecoil)
        {
            const Rect inset = currentWeaponImage->get_pixelInset();
            // Half the picture's width and height give its centre relative to the corner that
            // ShotOffset later sets as the reference point.
            weaponRecoil->Configure(scopeMode, s == 0, BoxValue(weaponCol9[s]), static_cast<float>(weaponCol4[s]),
                                    static_cast<float>(spread[s]), inset.get_width() / 2, inset.get_height() / 2,
                                    weaponCol8[s]);
        }
        UpdateAutomaticFlag();
    }
    else if (selectedWeaponButton == hud.SPECIAL_BUTTON)
    {
        // The special weapon has the same range but a fixed push, and its power always comes from
        // slot 2. The recoil keeps its earlier setup.
        shotParamA = PlayerLoadout::kShotRange;
        shotParamB = PlayerLoadout::kSpecialPush;
        shotParamC = weaponCol5[2];
    }
}
} // namespace Game
