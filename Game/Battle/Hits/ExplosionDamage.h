#pragma once
// Game.ExplosionDamage: the blast of an explosion object: damages, reaches
// and pushes what lies within its radius. Declared here with its fields and
// the operations the debris swap calls on a fresh clone; each operation not
// built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.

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

    void ctor();
    KELTO_METHOD(public_virtual, void, SetDamage, (float value));
    KELTO_METHOD(public_virtual, void, SetRadius, (float value));
};
} // namespace Game
