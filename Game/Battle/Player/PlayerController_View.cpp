// PlayerController's weapon view (the normal view's weapon pictures or the
// scope camera with its overlays), carried over when the weapon changes,
// and the input lock and pause flag the battle flow and the HUD switch.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Toolkit/GuiElementLayout.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
void PlayerController::HideWeaponView()
{
    LockInput();
    HideViews();
}

void PlayerController::ShowWeaponView()
{
    UnlockInput();
    ApplyWeaponView();
}

void PlayerController::HideViews()
{
    for (int32_t i = 0; i < weaponImages->Length(); ++i)
        weaponImages[i]->set_enabled(false);
    if (scopeCamera)
        scopeCamera->set_enabled(false);
    if (scopeOverlay)
        scopeOverlay->set_enabled(false);
}

void PlayerController::LockInput() { inputLocked = true; }

void PlayerController::UnlockInput() { inputLocked = false; }

void PlayerController::Resume()
{
    inputLocked = false;
    ShowWeaponView();
    battleController->SetPaused(false);
}

bool PlayerController::SetPaused(Ref<System::Object> value)
{
    paused = System::Convert::ToBoolean(value.Get());
    return paused;
}

void PlayerController::ApplyWeaponView()
{
    const int32_t n = selectedWeaponButton - Statics().WEAPON_A_BUTTON;
    // Only the two view weapons have a view; with none chosen yet (or the
    // special weapon current) a show or a change has nothing to apply.
    if (n < 0 || n >= scopeTextures->Length())
        return;
    const bool scope = weaponKind[n] == 2 || weaponKind[n] == 4;
    currentWeaponImage = weaponImages[n];
    if (previousWeaponButton != 0)
        previousImageComponent = weaponImageComponent;
    weaponImageComponent = currentWeaponImage->GetComponent<GuiElementLayout>();
    const bool wasScope = scopeMode;
    scopeMode = scope;
    RefreshWeaponView();
    CarryAimOver(wasScope);
    if (Ref<KeltoEngine::Texture2D> picture = scopeTextures[n])
    {
        scopeOverlay->set_texture(picture);
        scopeOverlayB->set_texture(picture);
    }
}

void PlayerController::RefreshWeaponView()
{
    if (inputLocked)
        return;
    if (scopeCamera)
    {
        scopeCamera->set_enabled(scopeMode);
        scopeOverlay->set_enabled(scopeMode);
    }
    const int32_t n = selectedWeaponButton - Statics().WEAPON_A_BUTTON;
    for (int32_t i = 0; i < weaponImages->Length(); ++i)
        weaponImages[i]->set_enabled(!scopeMode && i == n);
}

void PlayerController::CarryAimOver(bool wasScope)
{
    if (wasScope)
    {
        if (scopeCamera)
            AimAt(AimPointOf(scopeOverlay, scopeOverlayComponent));
        return;
    }
    if (previousWeaponButton != 0)
        AimAt(AimPointOf(weaponImages[previousWeaponButton - Statics().WEAPON_A_BUTTON], previousImageComponent));
}
} // namespace Game
