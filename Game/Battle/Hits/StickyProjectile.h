#pragma once
// Game.StickyProjectile: the projectile of the player's launcher weapons,
// thrown or moved by a tween to where a shot hit. It ends when its lifetime
// runs out, when it collides (with explodeOnContact) or when it is shot: it
// is replaced by a clone of its replacement prefab, whose explosion takes
// the projectile's damage, radius and mode; a direct hit on the player
// charges the damage through the battle controller instead. The projectile
// (or the holder it hangs under) is then destroyed.

#include "Game/Battle/Hits/HitReceiver.h"

#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Collision;
}

namespace Game
{
using namespace Aotrun;

class StickyProjectile : public HitReceiver
{
    KELTO_MANAGED_CLASS(StickyProjectile, HitReceiver)

    // Seconds until the timeout (3).
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, replacementPrefab);
    KELTO_FIELD(public, int32_t, explosionMode);
    // Explode at the contact point; the timeout then only removes it.
    KELTO_FIELD(public, bool, explodeOnContact);
    // Moved by a tween: no gravity until a collision.
    KELTO_FIELD(public, bool, tweenDriven);
    KELTO_FIELD(public, float, age);
    KELTO_FIELD(public, float, damage);
    // Handed to the explosion when not 0.
    KELTO_FIELD(public, float, blastRadius);
    KELTO_FIELD(public, bool, timeoutHitsPlayer);
    KELTO_FIELD(public, bool, spawnReplacement);

    // How far along world z from the contact point the replacement stands.
    static constexpr float kContactOffsetZ = 0.5f;

    void ctor();
    KELTO_METHOD(public_override, void, OnHit, ());
    KELTO_METHOD(public_virtual, void, SetDamage, (float value));
    KELTO_METHOD(public_virtual, void, SetBlastRadius, (float value));
    KELTO_METHOD(public_virtual, void, SetTimeoutHitsPlayer, (bool value));
    KELTO_METHOD(public_virtual, void, SetExplodeOnContact, (bool value));
    KELTO_METHOD(public_virtual, void, SetTweenDriven, (bool value));
    KELTO_METHOD(public_virtual, void, SetExplosionMode, (int32_t value));
    // The rotation is not used: the clone keeps its prefab's.
    KELTO_METHOD(public_virtual, void, Explode,
                 (bool hitPlayer, bool atPoint, KeltoEngine::Vector3 point, KeltoEngine::Quaternion rotation));
    void Start();
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void Update();

private:
    // The projectile's holder when it has one, else its own object.
    Ref<KeltoEngine::GameObject> Outermost();
    void ConfigureExplosion(const Ref<KeltoEngine::GameObject>& clone, bool hitPlayer);
};
} // namespace Game
