/*
 * Carries one object at a time with a fire-button drag. Each frame makes a ray from the camera on
 * this object; a press uses it to grab, and while something is held the pointer's world point plus
 * the stored offset becomes its position.
 */
#include "Game/SceneControls/PointerDragger.h"

#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <limits>

namespace Game
{
using namespace KeltoEngine;

void PointerDragger::Update() { UpdateDrag(); }

void PointerDragger::UpdateDrag()
{
    Ref<Camera> ownCamera = GetComponent<Camera>();
    const Vector3 pointer = Input::get_mousePosition();
    const Ray ray = ownCamera->ScreenPointToRay(pointer);
    if (Input::GetButtonDown(SceneLiterals::FireButton()))
    {
        RaycastHit hit;
        // A press while something is held grabs nothing new. The ray has no length limit.
        if (!held && Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity()))
        {
            held = hit.get_transform();
            // With the ray's origin at (0, 5, 0) and the object at (1, 0, 4), the offset is (1,
            // -5, 4).
            grabOffset = held->get_position() - ray.get_origin();
        }
    }
    else if (Input::GetButtonUp(SceneLiterals::FireButton()))
    {
        held = nullptr;
    }
    if (held)
        held->set_position(
            Camera::get_main()->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, ownCamera->get_nearClipPlane())) +
            grabOffset);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PointerDragger, "Assembly-CSharp", "Game", "PointerDragger") {}
