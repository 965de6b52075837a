#pragma once
// Game.ExplosionBehaviour: the explosion a flying target leaves. On its
// first frame it frees every descendant of its own hierarchy to the scene
// root (keeping world poses) and gives each freed piece with a body the
// pushVelocity (unless that is zero), pushes the root bodies of layerMask's
// layers within radius away with an explosion force, and removes itself;
// the freed pieces stay. Main thread only.

#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
using namespace Aotrun;

class ExplosionBehaviour : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ExplosionBehaviour, KeltoEngine::ScriptBehaviour)

    // Of the overlap search and of the explosion force (5).
    KELTO_FIELD(public, float, radius);
    KELTO_FIELD(public, KeltoEngine::LayerMask, layerMask);
    // Explosion force (50).
    KELTO_FIELD(public, int32_t, force);
    KELTO_FIELD(public, float, upwardsModifier);
    // Velocity change given to the freed pieces (the target's velocity).
    KELTO_FIELD(public, KeltoEngine::Vector3, pushVelocity);
    // Of that push (2: velocity change).
    KELTO_FIELD(public, int32_t, forceMode);

    void ctor();
    KELTO_METHOD(public_virtual, void, SetRadius, (float value));
    KELTO_METHOD(public_virtual, void, SetPushVelocity, (KeltoEngine::Vector3 value));
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
