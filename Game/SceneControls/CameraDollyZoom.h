#pragma once
// Game.CameraDollyZoom: moves a rig camera along its own forward axis by the
// offset other scripts ask for in dolly (the touch walker's pinch adds to
// it), within [dollyMin, dollyMax], and keeps the camera in front of any
// obstacle on the line from pivot to the wanted position (layers 2 and 8
// never block). Moving forward in front of an obstacle happens at once;
// moving back is damped by dampTime (both damped with alwaysDamp).
//
// The camera object hangs under a parent (the rig) and the scene sets
// pivot. UpdateDolly runs on the late update, after the scripts that write
// dolly in their update. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class CameraDollyZoom : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraDollyZoom, KeltoEngine::ScriptBehaviour)

    // Start of the collision line (the point the rig looks at).
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, pivot);
    // Requested offset along the camera's forward axis, in units; clamped
    // into the limits (and stored back) every frame.
    KELTO_FIELD(public, float, dolly);
    KELTO_FIELD(public, float, dollyMin);
    KELTO_FIELD(public, float, dollyMax);
    // Seconds.
    KELTO_FIELD(public, float, dampTime);
    KELTO_FIELD(public, bool, alwaysDamp);
    KELTO_FIELD(public, KeltoEngine::Vector3, restLocalPosition);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, float, appliedDolly);
    KELTO_FIELD(public, float, allowedDolly);
    KELTO_FIELD(public, float, dollySpeed);

    // The layers the collision line tests: all but 2 and 8.
    static constexpr int32_t kBlockingLayers = -261;

    void ctor();
    void Start();
    KELTO_METHOD(public, void, UpdateDolly, ());

private:
    void LateUpdate();
};
} // namespace Game
