/*
 * Pans by casting the touch ray onto panPlane, first when the finger goes down and again whenever
 * it moves, and shifting the camera by the difference. The plane must be built before UpdatePan
 * runs, and panning and grabPoint carry the drag from one call to the next.
 */
#include "Game/SceneControls/TouchPanOnPlane.h"

#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <limits>

namespace Game
{
using namespace KeltoEngine;

void TouchPanOnPlane::Awake() { BuildPlane(); }

// The plane is a copy of the two settings: a later change to planeNormal or planePoint has no
// effect until this runs again.
void TouchPanOnPlane::BuildPlane() { panPlane = Plane(planeNormal, planePoint); }

Vector3 TouchPanOnPlane::PlanePoint(const Ray& ray) const
{
    float distance = 0;
    if (!panPlane.Raycast(ray, distance))
        distance = 0;
    return ray.GetPoint(distance);
}

void TouchPanOnPlane::UpdatePan()
{
    if (Input::get_touchCount() == 0)
    {
        panning = false;
        return;
    }
    const Touch touch = Input::get_touches()[0];
    Ref<Camera> camera = Camera::get_main();
    const Vector2 position = touch.get_position();
    const Ray ray = camera->ScreenPointToRay(Vector3(position.x, position.y, 0));
    if (touch.get_phase() == TouchPhase::Began)
    {
        RaycastHit hit;
        if (Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity(), SceneLiterals::kDefaultRayLayers) &&
            hit.get_transform()->get_gameObject()->get_tag() == SceneLiterals::PickTag())
        {
            panning = true;
            grabPoint = PlanePoint(ray);
        }
    }
    else if (touch.get_phase() == TouchPhase::Moved && panning)
    {
        Ref<Transform> cameraTransform = camera->get_transform();
        // If the grab point is at x = 4 and the finger is now over x = 6, the camera moves by -2,
        // which brings 4 back under the finger. That is why grabPoint needs no update during the
        // drag.
        cameraTransform->set_position(cameraTransform->get_position() + (grabPoint - PlanePoint(ray)));
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TouchPanOnPlane, "Assembly-CSharp", "Game", "TouchPanOnPlane") {}
