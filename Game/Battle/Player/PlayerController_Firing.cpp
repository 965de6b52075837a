// PlayerController's firing: the cool-down, the magazine, the charge
// weapon, one bullet spent, then the shot of the current weapon (rays with
// spread, a launch, or the special weapon's own effect), the notices to the
// battle controller and the records; the magazine check that starts a
// reload or a switch, and the refill.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/AimRecoil.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerFiring
{
// The tutorial step Fire completes when a ray shot brings at least one defeat.
constexpr int32_t kTriggerStep = 6;
// The special weapon of this code grants a reward instead of a launch.
constexpr int32_t kRewardCode = 4;
// Goes to ShowFloatingText as its first argument; the amount comes from shotParamC.
constexpr int32_t kRewardKind = 6;
// Primary codes from here launch instead of casting rays.
constexpr int32_t kLaunchCode = 100;

// Rays per shot of the primary slot's code.
int32_t RayCount(int32_t code)
{
    if (code == 3)
        return 3;
    // Codes 52 to 60 give 2 to 10 rays, so 55 casts 5. This range must be tested before the wider
    // one below, which would turn 55 into 55 rays.
    if (code >= 52 && code <= 60)
        return code - 50;
    if (code >= 5 && code < kLaunchCode)
        return code;
    // Codes 1, 2, 4 and anything below 1 cast a single ray.
    return 1;
}
} // namespace PlayerFiring

// Overwrites both counts of each slot instead of adding to them, and returns the number of slots.
// The labels are left alone, so a visible change also needs UpdateAmmoLabel.
int32_t PlayerController::RefillAmmo()
{
    for (int32_t i = 0; i < magazineSize->Length(); ++i)
    {
        profile->loadedRounds[i] = magazineSize[i];
        profile->reserveRounds[i] = reserveAmmo[i];
    }
    return magazineSize->Length();
}

// More than a query: with an empty magazine it starts a reload while the reserve lasts, or leaves
// weapon A when nothing is left. It answers false even as the reload starts, so that pull fires
// nothing.
bool PlayerController::CanFire()
{
    const int32_t n = GetWeaponSlot();
    if (profile->loadedRounds[n] > 0)
        return true;
    if (profile->reserveRounds[n] > 0)
    {
        StartCoroutine_Auto(ReloadRoutine());
    }
    else if (selectedWeaponButton == Statics().WEAPON_A_BUTTON)
    {
        ShowMessage(true, 2);
        StartCoroutine_Auto(SwitchWeaponRoutine());
    }
    return false;
}

// The count covers one shot, with the defeats of all its rays added up; the record only rises.
void PlayerController::RecordBestShotDefeats(int32_t count)
{
    Ref<PlayerProfile> player = GameState::GetPlayerProfile();
    if (player->battleRecordA < count)
        player->battleRecordA = count;
}

// Closes a run: Update calls it when runBestDelay has run down, and Launch when a new throw starts
// while a run is still open.
void PlayerController::CommitRunBest()
{
    Ref<PlayerProfile> player = GameState::GetPlayerProfile();
    if (player->bestRunValue < player->runValue)
        player->bestRunValue = player->runValue;
    // The next run has to count from zero, or it would include the one just recorded.
    player->runValue = 0;
    LogInDevelopment("PlayerController: best run "_s + player->bestRunValue);
}

Vector2 PlayerController::ShotOffset()
{
    const Rect view = scopeMode ? scopeCamera->get_pixelRect() : currentWeaponImage->get_pixelInset();
    // Without a recoil component the shot leaves at the aim point itself:
    // the view's corner is not an offset.
    if (!weaponRecoil)
        return Vector2(0, 0);
    // The corner is handed over before each kick, because scope mode and the weapon picture use
    // different views.
    weaponRecoil->SetReferencePoint(view.get_x(), view.get_y());
    return weaponRecoil->Kick();
}

// Returns true only when a shot went out. The checks run in a fixed order (cool-down, magazine,
// charge), and a round is spent only after all of them pass.
bool PlayerController::Fire()
{
    const StaticFields& hud = Statics();
    const bool special = selectedWeaponButton == hud.SPECIAL_BUTTON;
    if (specialOnly && !special)
        return false;
    const int32_t n = GetWeaponSlot();
    const float dt = KeltoEngine::Time::get_deltaTime();
    const bool charging = n == 0 && HasChargeWeapon();
    // Update adds the frame time to these timers. A timer equal to the interval still waits.
    if (shotTimer[n] <= fireInterval[n])
    {
        if (charging)
        {
            // Tells StepChargeAnimation, later in the same frame, not to drain the charge. Holding
            // the trigger therefore keeps charging during the cool-down.
            frameLock = true;
            frameHold += dt;
            if (frameHold >= frameDelays1[2])
                frameHold = frameDelays1[2];
        }
        return false;
    }
    // Cleared before the magazine and charge checks, so a pull that fails either one also starts a
    // new wait.
    shotTimer[n] = 0;
    if (!CanFire())
        return false;
    if (charging)
    {
        frameLock = true;
        frameHold += dt;
        // With a full charge of 1.0, a hold of 0.95 and a frame of 0.02 reach 0.97 and nothing
        // fires. The hold then grows in the cool-down branch above until the interval has passed
        // again.
        if (frameHold < frameDelays1[2])
            return false;
        // The hold stays full after the shot, so a trigger kept down fires again as soon as the
        // interval allows.
        frameHold = frameDelays1[2];
    }
    // Read before the shot, so the check at the end judges the step in which the shot began.
    const int32_t step = TutorialStep();
    // The special weapon costs no round during the tutorial.
    if (!(special && step != BattleControllerBase::kNoTutorial))
        profile->loadedRounds[n] -= 1;
    const int32_t code = weaponKind[n];
    const bool primary = selectedWeaponButton == hud.WEAPON_A_BUTTON;
    if (!special && !(primary && code == PlayerFiring::kLaunchCode) && battleController)
        battleController->OnShotFired();

    int32_t hits = 0;
    int32_t defeats = 0;
    if (primary)
    {
        CreateWeaponSound(0);
        aimPoint = ShotOffset();
        Vector2 last(0, 0);
        // A launched shot leaves last at zero, so its effect appears without a recoil offset.
        if (code < PlayerFiring::kLaunchCode)
        {
            const int32_t rays = PlayerFiring::RayCount(code);
            const int32_t s = spread[0];
            for (int32_t i = 0; i < rays; ++i)
            {
                Vector2 offset = aimPoint;
                if (i > 0)
                {
                    // The scatter widens with the ray number: at a spread of 4, the third ray (i =
                    // 2) shifts by up to 8 each way on both axes. The first ray keeps the aim
                    // point.
                    offset.x += static_cast<float>(GameplayUtil::RandomRangeInt(-s * i, s * i));
                    offset.y += static_cast<float>(GameplayUtil::RandomRangeInt(-s * i, s * i));
                }
                Ref<Array<int32_t>> result =
                    ShootRay(weaponCol10[0], offset.x, offset.y, shotParamA, shotParamB, shotParamC, weaponCol6[0]);
                hits += result[0];
                defeats += result[1];
                last = offset;
            }
            // Recorded after the loop so that three rays with one defeat each count as 3.
            if (defeats > 0)
                RecordBestShotDefeats(defeats);
            if (battleController)
                battleController->OnShotResult(hits > 0);
        }
        else
        {
            Launch(code == PlayerFiring::kLaunchCode, shotParamA, shotParamB, shotParamC);
        }
        ShowShotEffect(last.x, last.y);
        AfterShot();
    }
    else if (selectedWeaponButton == hud.WEAPON_B_BUTTON)
    {
        CreateWeaponSound(2);
        aimPoint = ShotOffset();
        Ref<Array<int32_t>> result =
            ShootRay(weaponCol10[1], aimPoint.x, aimPoint.y, shotParamA, shotParamB, shotParamC, weaponCol6[1]);
        hits = result[0];
        defeats = result[1];
        if (defeats > 0)
            RecordBestShotDefeats(defeats);
        if (battleController)
            battleController->OnShotResult(hits > 0);
        ShowShotEffect(aimPoint.x, aimPoint.y);
        AfterShot();
    }
    else if (special)
    {
        if (code == PlayerFiring::kRewardCode)
        {
            if (battleController)
                battleController->ShowFloatingText(PlayerFiring::kRewardKind, nullptr, ToInt32(shotParamC));
        }
        else
        {
            Launch(code == 1, shotParamA, shotParamB, shotParamC);
        }
    }
    UpdateAmmoLabel(n);
    // Called for its side effect: spending the last round starts the reload or the switch at once,
    // not at the next pull.
    CanFire();
    // Launches and the special weapon leave defeats at 0 here, so only ray shots can pass this
    // step.
    if (step != BattleControllerBase::kNoTutorial && defeats > 0 && step == PlayerFiring::kTriggerStep)
        battleController->tutorialStep += 1;
    return true;
}
} // namespace Game
