#pragma once
// Game.HideAndRespawn: a prop that blows up when hit and comes back. A hit
// clones the replacement (normally an explosion, given this prop's damage
// and radius) in its place and registers it as debris, queues the prop to
// come back after respawnDelay seconds, destroys what is stuck to it (its
// children) and hides it. A hidden prop receives no hits, so it is queued
// once.

#include "Game/Battle/Hits/HitReceiver.h"

namespace Game
{
using namespace Aotrun;

class HideAndRespawn : public HitReceiver
{
    KELTO_MANAGED_CLASS(HideAndRespawn, HitReceiver)

    // Whole seconds of scaled time until the prop is shown again (3).
    KELTO_FIELD(public, int32_t, respawnDelay);
    // Required while spawnReplacement is on.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, replacementPrefab);
    // Handed to the replacement's explosion (100, 3.5).
    KELTO_FIELD(public, float, explosionDamage);
    KELTO_FIELD(public, float, explosionRadius);
    KELTO_FIELD(public, bool, spawnReplacement);

    void ctor();
    KELTO_METHOD(public_virtual, void, SetExplosionDamage, (float value));
    KELTO_METHOD(public_virtual, void, SetExplosionRadius, (float value));
    KELTO_METHOD(public_virtual, void, Hide, ());
    KELTO_METHOD(public_override, void, OnHit, ());
};
} // namespace Game
