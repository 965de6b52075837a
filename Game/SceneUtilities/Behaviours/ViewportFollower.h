#pragma once
// Game.ViewportFollower: keeps a screen-space element (an object whose
// position is read in viewport coordinates, a GUI text or texture) over a
// target in the scene. With keepInView the target is projected as if at
// least 1 unit in front of the camera, the lift is applied in the camera's
// axes and the element is clamped to [viewMargin, 1 - viewMargin] on x and
// y; without it the lift is in world units and nothing is clamped.
//
// Without a target or a camera every frame raises NullReferenceException.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Camera;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ViewportFollower : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ViewportFollower, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, followed);
    // Added to the target's position (default (0, 1, 0)).
    KELTO_FIELD(public, KeltoEngine::Vector3, lift);
    KELTO_FIELD(public, bool, keepInView);
    // Viewport margin kept free on each side when clamping (default 0.05).
    KELTO_FIELD(public, float, viewMargin);
    // Use the main camera (default) rather than chosenCamera.
    KELTO_FIELD(public, bool, preferMainCamera);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, chosenCamera);
    // Set at start.
    KELTO_FIELD(private, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(private, Ref<KeltoEngine::Camera>, viewCamera);
    KELTO_FIELD(private, Ref<KeltoEngine::Transform>, cameraTransform);

    void ctor();

private:
    void Start();
    void Update();
};
} // namespace Game
