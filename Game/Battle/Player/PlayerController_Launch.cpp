// PlayerController's launched shots and shot effects: a projectile from
// just in front of the camera towards a point far down the aim ray (a
// lobbed throw of power up to the special-damage limit opens the run
// window), and the muzzle and secondary effects a short way down rays
// through the shot point.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Data/GameData.h"

namespace Game
{
using KeltoEngine::Ray;
using KeltoEngine::Vector3;

void PlayerController::Launch(bool direct, float range, float, float power)
{
    const Ray ray = AimRay(0, 0);
    const Vector3 target = ray.GetPoint(range);
    const int32_t damage = ToInt32(power);
    if (direct)
    {
        const Vector3 origin = ray.GetPoint(directOriginDistance) + Vector3(0, directOriginDrop, 0);
        impactEffects->LaunchProjectile(damage, true, target, origin);
        return;
    }
    impactEffects->LaunchProjectile(damage, false, target, ray.GetPoint(lobOriginDistance));
    // A new throw closes the run of the one before.
    if (runBestPending)
        CommitRunBest();
    if (power <= static_cast<float>(GameData::Statics().damageCodeLimit))
    {
        runBestPending = true;
        runBestDelay = power;
    }
}

void PlayerController::ShowShotEffect(float offsetX, float offsetY)
{
    if (!impactEffects)
        return;
    const int32_t n = GetWeaponSlot();
    // Screen offsets add x and subtract y: the effects' offsets are upward.
    const Ray muzzle = AimRay(offsetX + muzzleOffset.x, offsetY - muzzleOffset.y);
    const bool secondary = impactEffects->secondaryHasEmitters[n];
    const Ray second = AimRay(offsetX + secondaryOffset.x, offsetY - secondaryOffset.y);
    impactEffects->FireMuzzleEffect(n, muzzle.GetPoint(muzzleDistance));
    if (secondary)
        impactEffects->FireSecondaryShotEffect(n, second.GetPoint(secondaryDistance));
}
} // namespace Game
