#pragma once
// Game.FlyingTarget: a target of battle mode C, launched into the air. Hit,
// it explodes once: its explosion prefab is cloned at its pose and given
// its radius (unless 0) and its body's velocity, the hit goes to the mode's
// controller, the target's hierarchy is destroyed and its hit sound plays
// at the explosion. A bonus target instead has the controller show bonus
// points on every hit and stays. Once it has lived lifetime seconds of
// scaled time or fallen to fallLimitY it leaves play, neither hit nor miss.
// Main thread only.

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Battle/Hits/HitReceiver.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class FlyingTarget : public HitReceiver
{
    KELTO_MANAGED_CLASS(FlyingTarget, HitReceiver)

    // Seconds (10).
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, explosionPrefab);
    KELTO_FIELD(public, bool, isBonus);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, controller);
    KELTO_FIELD(public, float, elapsed);
    // Handed to the explosion; 0 keeps the explosion's own radius.
    KELTO_FIELD(public, float, explosionRadius);
    // World height at or below which the target expires (-8).
    KELTO_FIELD(public, float, fallLimitY);
    // Set by the first explosion: later hits do nothing.
    KELTO_FIELD(public, bool, exploded);

    // The clip of the target's SoundPlayer played on a hit.
    static constexpr int32_t kHitClip = 1;

    void ctor();
    KELTO_METHOD(public_override, void, OnHit, ());
    KELTO_METHOD(public_virtual, void, SetExplosionRadius, (float value));
    KELTO_METHOD(public_virtual, void, Explode, ());
    KELTO_METHOD(public_virtual, void, PlayHitSound, (Ref<KeltoEngine::Transform> at));
    // The root of its hierarchy when parented, else its own object.
    KELTO_METHOD(public_virtual, void, DestroySelf, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, ResetLifetime, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
