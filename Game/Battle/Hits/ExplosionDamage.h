#pragma once
// Game.ExplosionDamage: the blast of an explosion object. Once, at its start
// message (so whoever cloned it may still change its settings that frame),
// it takes every collider within radius on layerMask and, by layer and tag:
// damages tagged targets with distance falloff (or hands the damage to the
// enemy's blast reaction in mode 1), calls the hit hook of reactive objects,
// collects drops for the battle controller, and pushes rigid bodies. Kills
// of mode 0 go to the game state's multi-kill record. The object destroys
// itself lifetime seconds later.
//
// Modes: 0 falloff damage with reaction data, everything else too, kills
// counted; 1 falloff damage to living enemies' ApplyBlast only; 2 full
// damage, tagged targets on the second target layer skipped entirely.

#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ExplosionDamage : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ExplosionDamage, KeltoEngine::ScriptBehaviour)

    // Seconds until the object destroys itself (5).
    KELTO_FIELD(public, int32_t, lifetime);
    // The push's force, also handed to hit targets (200).
    KELTO_FIELD(public, int32_t, force);
    // World units (3.5).
    KELTO_FIELD(public, float, radius);
    // At the centre (100), and at the rim (0).
    KELTO_FIELD(public, float, damage);
    KELTO_FIELD(public, float, minDamage);
    // Off: the blast touches nothing.
    KELTO_FIELD(public, bool, applyEffects);
    KELTO_FIELD(public, KeltoEngine::LayerMask, layerMask);
    // The rim takes 15 % of damage instead of minDamage.
    KELTO_FIELD(public, bool, minFromFraction);
    KELTO_FIELD(public, int32_t, mode);

    // The name others look the component up by.
    static constexpr const char* kClassName = "ExplosionDamage";
    static constexpr float kRimFraction = 0.15f;
    static constexpr float kUpwardsModifier = 3.0f;

    void ctor();
    KELTO_METHOD(public_virtual, void, SetDamage, (float value));
    KELTO_METHOD(public_virtual, void, SetRadius, (float value));
    KELTO_METHOD(public_virtual, void, SetApplyEffects, (bool value));
    KELTO_METHOD(public_virtual, void, SetMode, (int32_t value));
    KELTO_METHOD(public_virtual, void, Start, ());
    // The falloff damage at dist from the centre (modes 0 and 1).
    KELTO_METHOD(public, float, FalloffDamage, (float dist));
};
} // namespace Game
