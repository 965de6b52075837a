// PlayerController's weapon switch and reload, run as coroutines: a reload
// sets specialOnly while it runs and refills the magazine from the reserve
// after the slot's reload time (game time measured in real steps, so it
// stops at time scale 0); a switch during a reload asks it to stop and waits
// for it before toggling between the primary and the secondary weapon.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/YieldInstructions.h"

#include <algorithm>

namespace Game
{
using KeltoEngine::Time;

Enumerator PlayerController::SwitchWeaponRoutine() { return SwitchSequence(this); }

Enumerator PlayerController::ReloadRoutine() { return ReloadSequence(this); }

Enumerator PlayerController::SwitchSequence(Ref<PlayerController> self)
{
    const int32_t weaponA = Statics().WEAPON_A_BUTTON;
    const int32_t weaponB = Statics().WEAPON_B_BUTTON;
    if (!self->allowKind2)
    {
        self->ShowMessage(true, 4);
        co_return;
    }
    const int32_t target = self->selectedWeaponButton == weaponA ? weaponB : weaponA;
    const int32_t slot = target - weaponA;
    if (self->profile->equippedItems[slot] == -1)
    {
        self->ShowMessage(true, 0);
        co_return;
    }
    if (self->profile->loadedRounds[slot] < 1 && self->profile->reserveRounds[slot] < 1)
    {
        self->ShowMessage(true, 1);
        co_return;
    }
    if (self->specialOnly)
    {
        self->cancelReload = true;
        while (self->specialOnly)
            co_yield New<KeltoEngine::WaitForSeconds>(Time::get_deltaTime());
    }
    self->previousWeaponButton = self->selectedWeaponButton;
    self->selectedWeaponButton = target;
    self->ApplySelectedWeapon();
    LogInDevelopment("PlayerController: switched to weapon "_s + target);
    self->CanFire();
}

Enumerator PlayerController::ReloadSequence(Ref<PlayerController> self)
{
    const int32_t weaponB = Statics().WEAPON_B_BUTTON;
    const int32_t slot = self->selectedWeaponButton - Statics().WEAPON_A_BUTTON;
    if (self->specialOnly)
    {
        LogInDevelopment("PlayerController: already reloading"_s);
        co_return;
    }
    Ref<PlayerProfile> profile = self->profile;
    if (profile->loadedRounds[slot] == self->magazineSize[slot] || profile->reserveRounds[slot] == 0)
        co_return;

    self->specialOnly = true;
    const float duration = self->weaponCol7[slot];
    self->reloadGauge->PlayRealtime(duration);
    self->reloadIndicator->SetActive(true);
    self->CreateWeaponSound(2 * slot + 1);
    self->cancelReload = false;
    float elapsed = 0;
    LogInDevelopment("PlayerController: reload of "_s + duration + " s, "_s + duration / Time::get_timeScale() +
                     " s real"_s);
    const float started = Time::get_realtimeSinceStartup();
    while (!self->cancelReload && elapsed < duration)
    {
        const float last = Time::get_realtimeSinceStartup();
        const float step = Time::get_deltaTime();
        co_yield New<KeltoEngine::WaitForSeconds>(step);
        elapsed += (Time::get_realtimeSinceStartup() - last) * Time::get_timeScale();
    }
    LogInDevelopment("PlayerController: reload done after "_s + (Time::get_realtimeSinceStartup() - started) +
                     " s"_s);
    self->reloadIndicator->SetActive(false);
    self->StopWeaponSound();
    if (self->cancelReload)
    {
        self->specialOnly = false;
        co_return;
    }
    const int32_t refill =
        std::min(self->magazineSize[slot] - profile->loadedRounds[slot], profile->reserveRounds[slot]);
    profile->loadedRounds[slot] += refill;
    // The secondary weapon and every weapon in the tutorial reload for free.
    if (self->TutorialStep() == BattleControllerBase::kNoTutorial && self->selectedWeaponButton != weaponB)
        profile->reserveRounds[slot] -= refill;
    self->UpdateAmmoLabel(slot);
    self->specialOnly = false;
}

void PlayerController::OnDisable()
{
    // The sequences stop with the component: a reload cut short must not
    // leave only the special weapon firing and the switch waiting for ever.
    specialOnly = false;
    cancelReload = false;
}
} // namespace Game
