#pragma once
// Game.RagdollImpact: on a ragdoll prefab. When the ragdoll first becomes
// active it pushes every rigid body of its active hierarchy with the killing
// hit (mode 1 an explosion, mode 2 a directed push; 0 none), shows the
// second of the face texture's two frames and destroys the ragdoll after
// lifetime seconds. The enemy's EffectAttachment copies the hit's figures
// into it before activating it. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class GameObject;
}

namespace Game
{
using namespace Aotrun;

class RagdollImpact : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RagdollImpact, KeltoEngine::ScriptBehaviour)

    // The push's force (10) and, for an explosion, its radius (3.5).
    KELTO_FIELD(public, float, force);
    KELTO_FIELD(public, float, radius);
    // World point of the push.
    KELTO_FIELD(public, KeltoEngine::Vector3, point);
    // Whole seconds until the ragdoll goes (5).
    KELTO_FIELD(public, int32_t, lifetime);
    // 0 no push, 1 explosion force, 2 directed force.
    KELTO_FIELD(public, int32_t, mode);
    // Its own material's main texture holds two frames side by side.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, faceObject);

    // The explosion's upwards modifier.
    static constexpr float kUpwardsModifier = 3.0f;

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
