// ImpactEffects' start-up (warm-up clones, the equipped weapons'
// projectiles, the battle controller) and its projectile launchers.
#include "Game/Battle/Hits/ImpactEffects.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Battle/Hits/TweenToPoint.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace Game
{
using namespace KeltoEngine;
using System::String;

namespace
{
constexpr const char* kWarmUpTexts[4] = {"ImpactEffects: warming up surface effect 1",
                                         "ImpactEffects: warming up surface effect 2",
                                         "ImpactEffects: warming up surface effect 3",
                                         "ImpactEffects: warming up surface effect 4"};
constexpr const char* kNoLobbedText = "ImpactEffects: no lobbed projectile prefab";
constexpr const char* kNoStickyText = "ImpactEffects: the projectile has no StickyProjectile";
constexpr const char* kNoDirectText = "ImpactEffects: no direct projectile prefab";
const Vector3 kWarmUpOffset(0, 0, 10);
constexpr int32_t kSpecialSlot = 2;
constexpr int32_t kKindColumn = 1;
constexpr float kDirectWeaponKind = 100.0f;
constexpr float kDirectLift = 0.03f;
constexpr float kLobLift = 0.18f;
constexpr float kLobPitchPerHeight = 0.1f;
constexpr float kLobPitchMin = -0.6f, kLobPitchMax = 1.4f;
constexpr float kLobSpeedPerPitch = 13;
constexpr float kHitHopDepth = -0.02f;
constexpr float kHitHopHeight = 1.0f, kHitHopDuration = 2.0f;

// As the player controller reads it: the item in the weapon slot, -1 empty.
int32_t EquippedWeapon(int32_t slot) { return GameState::Statics().profile->equippedItems[slot]; }

Ref<GameObject> LoadProjectile(const char* name)
{
    return As<GameObject>(Resources::Load(String::New(HitsLiterals::kProjectileFolder) + String::New(name),
                                          TypeObjectOf<GameObject>()));
}
} // namespace

void ImpactEffects::PrepareEffects()
{
    // The warm-up clones stand ahead of the player (this object when the
    // scene has no tagged player).
    Ref<GameObject> player = GameObject::FindWithTag(HitsLiterals::PlayerTag());
    const Vector3 warmUp = (player ? player : get_gameObject())->get_transform()->get_position() + kWarmUpOffset;
    const Ref<GameObject> effects[] = {surfaceEffect1, surfaceEffect2, surfaceEffect3, surfaceEffect4};
    const bool enabled[] = {useSurfaceEffect1, useSurfaceEffect2, useSurfaceEffect3, useSurfaceEffect4};
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!effects[i] || !enabled[i])
            continue;
        LogInDevelopment(String::New(kWarmUpTexts[i]));
        Ref<GameObject> clone = Cast<GameObject>(Instantiate(effects[i], warmUp, Quaternion::get_identity()));
        if (Ref<RandomClipPlayer> sound =
                As<RandomClipPlayer>(clone->GetComponent(String::New(HitsLiterals::kEffectSoundClass))))
            sound->SetSilent(true);
    }

    const int32_t special = EquippedWeapon(kSpecialSlot);
    if (special == 0)
        lobbedProjectilePrefab = LoadProjectile(HitsLiterals::kLobbedProjectileA);
    else if (special == 1)
        lobbedProjectilePrefab = LoadProjectile(HitsLiterals::kLobbedProjectileB);

    // An empty primary slot has no kind to read: the scene's prefab stays.
    const int32_t primary = EquippedWeapon(0);
    if (primary >= 0 && GetWeaponStat(0, primary, kKindColumn) == kDirectWeaponKind)
        directProjectilePrefab = LoadProjectile(HitsLiterals::kDirectProjectile);

    battleController = GetComponent<BattleController>();
}

void ImpactEffects::LaunchProjectile(int32_t damage, bool direct, Vector3 target, Vector3 origin)
{
    if (!lobbedProjectilePrefab)
    {
        LogErrorInDevelopment(String::New(kNoLobbedText));
        return;
    }
    Ref<GameObject> prefab = direct ? directProjectilePrefab : lobbedProjectilePrefab;
    if (!prefab)
    {
        LogErrorInDevelopment(String::New(kNoDirectText));
        return;
    }
    Ref<GameObject> clone = Cast<GameObject>(Instantiate(prefab, origin, Quaternion::get_identity()));
    if (!clone)
        return;
    clone->get_transform()->LookAt(target);
    Ref<StickyProjectile> sticky = clone->FindComponentInChildren<StickyProjectile>();
    if (!sticky)
    {
        LogErrorInDevelopment(String::New(kNoStickyText));
        return;
    }
    sticky->SetDamage(float(damage));
    // A projectile without a body keeps its damage but flies nowhere.
    Ref<Rigidbody> body = clone->FindComponentInChildren<Rigidbody>();
    const Vector3 heading = (target - origin).get_normalized();
    if (direct)
    {
        sticky->SetExplodeOnContact(true);
        if (body)
            body->set_velocity((heading + Vector3(0, kDirectLift, 0)) * directProjectileSpeed);
        return;
    }
    const float pitch = Mathf::Clamp(target.y * kLobPitchPerHeight, kLobPitchMin, kLobPitchMax);
    if (body)
    {
        body->set_velocity((heading + Vector3(0, kLobLift, 0)) * (lobbedProjectileSpeed + kLobSpeedPerPitch * pitch));
        body->AddTorque(5, 0, 5);
    }
}

void ImpactEffects::LaunchProjectileToHit(RaycastHit hit, Vector3 start)
{
    if (!lobbedProjectilePrefab)
        return;
    const Vector3 end = hit.get_point() + hit.get_normal() * kHitHopDepth;
    Ref<GameObject> clone = Cast<GameObject>(
        Instantiate(lobbedProjectilePrefab, start, Quaternion::FromToRotation(Vector3::get_up(), hit.get_normal())));
    if (!clone)
        return;
    clone->get_transform()->LookAt(hit.get_transform()->get_position() + hit.get_point());
    if (Ref<TweenToPoint> hop = clone->get_transform()->get_root()->GetComponent<TweenToPoint>())
    {
        hop->SetTarget(end);
        hop->SetHeight(kHitHopHeight);
        hop->SetDuration(kHitHopDuration);
    }
    if (Ref<StickyProjectile> sticky = clone->FindComponentInChildren<StickyProjectile>())
    {
        sticky->SetExplodeOnContact(false);
        sticky->SetTweenDriven(true);
    }
}
} // namespace Game
