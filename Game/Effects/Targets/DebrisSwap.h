#pragma once
// Game.DebrisSwap: when hit (an explosion reaching it), replaces its object
// by a clone of replacementPrefab at the same pose, hands the clone's
// explosion damage and radius, and registers the clone as debris (the
// debris list keeps their number under its cap). With spawnReplacement off
// the object only disappears. Main thread only.

#include "Game/Battle/Hits/HitReceiver.h"

namespace Game
{
using namespace Aotrun;

class DebrisSwap : public HitReceiver
{
    KELTO_MANAGED_CLASS(DebrisSwap, HitReceiver)

    // A game object prefab.
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, replacementPrefab);
    // Handed to the clone's ExplosionDamage (100, 3.5).
    KELTO_FIELD(public, float, damage);
    KELTO_FIELD(public, float, radius);
    KELTO_FIELD(public, bool, spawnReplacement);

    void ctor();
    KELTO_METHOD(public_override, void, OnHit, ());
    KELTO_METHOD(public_virtual, void, SetDamage, (float value));
    KELTO_METHOD(public_virtual, void, SetRadius, (float value));
    KELTO_METHOD(public_virtual, void, Swap, ());
};
} // namespace Game
