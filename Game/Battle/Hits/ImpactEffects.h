#pragma once
// Game.ImpactEffects: the behaviour on the player object that turns one ray
// hit of a shot into its outcome (surface effect, damage, penetration cost,
// counted hits and kills, marks), launches the projectile weapons' shots,
// moves and fires the per-slot muzzle and secondary shot effects, and
// answers look-ups into the game data's weapon statistics.
//
// At start it warms the first four impact effects up (silenced), swaps in
// the projectiles of the equipped weapons, takes the battle controller of
// its own object and builds the shot effects of the equipped weapons.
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

    // Surface tags, by number 1 to 9 (HitsLiterals::kSurfaceTags).
    static constexpr int32_t kSurfaceTagCount = 9;
    // The penetration cost a target with no health left takes.
    static constexpr int32_t kSpentTargetCost = 103;

    KELTO_METHOD(public_virtual, void, Start, ());
    // markDelay falls by the scaled frame time.
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Main, ());
    // Warm-up clones, projectile prefabs of the equipped weapons, the battle
    // controller (run by Start).
    KELTO_METHOD(public_virtual, void, PrepareEffects, ());
    // The equipped weapons' muzzle and secondary effects as children of
    // this object (run by Start, after PrepareEffects).
    KELTO_METHOD(public_virtual, void, BuildMuzzleEffects, ());
    // OnHit on the object's HitReceiver, when it has one.
    KELTO_METHOD(public_virtual, void, NotifyShotReceiver, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_virtual, void, ClearRecordedTags, ());
    // The eight enable flags at once, and one by one.
    KELTO_METHOD(public_virtual, void, SetAllEnabled, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect1, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect2, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect3, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect4, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseMarks, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffects5To7, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect8, (bool value));
    KELTO_METHOD(public_virtual, void, SetUseSurfaceEffect9, (bool value));

    // GameData::weaponStats[row][item][column]; an index outside its array
    // raises IndexOutOfRangeException.
    KELTO_METHOD(public_virtual, float, GetWeaponStat, (int32_t row, int32_t item, int32_t column));
    // One hit of a shot: {penetration cost, counted hit 1 or 0, kill 1 or
    // 0}. power and falloff are the shot's, truncated; from weaponCode 100
    // up a target hit stores a directed reaction of that force. A hit
    // without a collider, on the shot-through layer or on a target that
    // ignores hits gives {0, 0, 0} and leaves nothing.
    KELTO_METHOD(public_virtual, Ref<Array<int32_t>>, ProcessHit,
                 (KeltoEngine::RaycastHit hit, int32_t power, int32_t falloff, int32_t weaponCode));
    // A projectile from origin towards target (direct, or lobbed); nothing
    // without a lobbed prefab, in either mode.
    KELTO_METHOD(public_virtual, void, LaunchProjectile,
                 (int32_t damage, bool direct, KeltoEngine::Vector3 target, KeltoEngine::Vector3 origin));
    // The lobbed projectile hopping from start to just behind the hit point
    // (height 1, 2 s), where it stays until it explodes.
    KELTO_METHOD(public_virtual, void, LaunchProjectileToHit, (KeltoEngine::RaycastHit hit, KeltoEngine::Vector3 start));
    // The slot's muzzle and secondary shot effects moved to a world point
    // plus the equipped weapon's offset, their active emitters fired once.
    // A slot outside the array, or one without an effect, does nothing.
    KELTO_METHOD(public_virtual, void, FireMuzzleEffect, (int32_t slot, KeltoEngine::Vector3 point));
    KELTO_METHOD(public_virtual, void, FireSecondaryShotEffect, (int32_t slot, KeltoEngine::Vector3 point));

private:
    // Clones prefab (when enabled) at point, up along normal; the mark kind
    // becomes kind once the prefab exists.
    Ref<KeltoEngine::GameObject> SpawnSurfaceEffect(int32_t surfaceTag, KeltoEngine::Vector3 point,
                                                     KeltoEngine::Vector3 normal, int32_t& markKind);
    void LeaveMarks(KeltoEngine::RaycastHit hit, int32_t hitLayer, int32_t markKind, bool onTarget);
    Ref<KeltoEngine::GameObject> NewMark(KeltoEngine::Vector3 point, KeltoEngine::Vector3 forward, int32_t kind,
                                         const Ref<KeltoEngine::GameObject>& surface);
};
} // namespace Game
