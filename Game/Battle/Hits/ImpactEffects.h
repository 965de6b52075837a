#pragma once
// Game.ImpactEffects: the behaviour on the player object that turns one ray
// hit of a shot into its outcome (surface effect, damage, penetration cost,
// counted hits and kills, marks), prepares the projectile prefabs and
// answers look-ups into the game data's weapon statistics.
//
// Declared ahead of its own work: the weapon-statistics look-up the
// player's weapon set-up reads, and the hit processing, projectile launch
// and shot effects the player's shots call, which raise
// NotImplementedException until built.
//
// Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Physics/RaycastHit.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class BattleController;

class ImpactEffects : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ImpactEffects, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, bool, useSurfaceEffect1);
    KELTO_FIELD(public, bool, useSurfaceEffect2);
    KELTO_FIELD(public, bool, useSurfaceEffect3);
    KELTO_FIELD(public, bool, useSurfaceEffect4);
    KELTO_FIELD(public, bool, useMarks);
    KELTO_FIELD(public, bool, useSurfaceEffects5To7);
    KELTO_FIELD(public, bool, useSurfaceEffect8);
    KELTO_FIELD(public, bool, useSurfaceEffect9);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect1);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect2);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect3);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect4);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect5);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect6);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect7);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect8);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect9);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, markPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, lobbedProjectilePrefab);
    KELTO_FIELD(public, float, lobbedProjectileSpeed);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, directProjectilePrefab);
    KELTO_FIELD(public, float, directProjectileSpeed);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, muzzleEffects);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, secondaryShotEffects);
    KELTO_FIELD(public, Ref<Array<bool>>, secondaryHasEmitters);
    KELTO_FIELD(public, float, markDelay);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    KELTO_FIELD(public, int32_t, minimumDamage);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<System::String>>, recordedTags);

    void ctor();

    // GameData::weaponStats[row][item][column]; an index outside its array
    // raises IndexOutOfRangeException.
    KELTO_METHOD(public_virtual, float, GetWeaponStat, (int32_t row, int32_t item, int32_t column));
    // One hit of a shot: {penetration cost, counted hit 1 or 0, kill 1 or
    // 0}. power and falloff are the shot's, truncated.
    KELTO_METHOD(public_virtual, Ref<Array<int32_t>>, ProcessHit,
                 (KeltoEngine::RaycastHit hit, int32_t power, int32_t falloff, int32_t weaponCode));
    // A projectile from origin towards target (direct, or lobbed).
    KELTO_METHOD(public_virtual, void, LaunchProjectile,
                 (int32_t damage, bool direct, KeltoEngine::Vector3 target, KeltoEngine::Vector3 origin));
    // The slot's muzzle and secondary shot effects at a world point.
    KELTO_METHOD(public_virtual, void, FireMuzzleEffect, (int32_t slot, KeltoEngine::Vector3 point));
    KELTO_METHOD(public_virtual, void, FireSecondaryShotEffect, (int32_t slot, KeltoEngine::Vector3 point));
};
} // namespace Game
