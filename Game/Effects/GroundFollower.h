#pragma once
// Game.GroundFollower: at the high quality setting (2) it detaches its
// object, names it after its target plus a suffix and keeps it on the
// ground under the target (height 0.01) every frame; at other settings, or
// without a target (an error in development builds), or once the target is
// gone, the object destroys itself in its next update. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"

namespace Game
{
using namespace Aotrun;

class GroundFollower : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GroundFollower, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);

private:
    void Start();
    void Update();
};
} // namespace Game
