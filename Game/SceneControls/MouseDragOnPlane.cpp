/*
 * Moves an object with the pointer by intersecting pointer rays with a plane. The press frame
 * casts into the scene, builds the plane through the object that was hit and stores the offset
 * from the object to the grabbed point. Later frames intersect the same stored plane again and
 * subtract that offset.
 */
#include "Game/SceneControls/MouseDragOnPlane.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

namespace
{
constexpr int32_t kKeyX = 120;
constexpr int32_t kKeyY = 121;
constexpr int32_t kKeyZ = 122;
} // namespace

void MouseDragOnPlane::ctor() { planeNormal = Vector3(0, 1, 0); }

void MouseDragOnPlane::Update() { UpdateDrag(); }

void MouseDragOnPlane::UpdateDrag()
{
    if (Input::GetMouseButtonDown(0))
    {
        pickRay = Camera::get_main()->ScreenPointToRay(Input::get_mousePosition());
        if (Physics::Raycast(pickRay, pickHit, kPickDistance))
        {
            picked = pickHit.get_transform();
            Debug::Log("Picked "_s + picked->get_name());
            Debug::Log("Picked at "_s + picked->get_position());
            // Logged before this pick's plane test, so planeDistance still holds the result of an
            // earlier one.
            Debug::Log("Last plane point "_s + pickRay.GetPoint(planeDistance));
            dragPlane = Plane(planeNormal, picked->get_position());
            if (dragPlane.Raycast(pickRay, planeDistance))
            {
                // Keeps the object from jumping to the pointer: grabbed at (3, 0, 2) while
                // standing at (2, 0, 2), the offset is (1, 0, 0), and a pointer at (6, 0, 2) puts
                // it at (5, 0, 2).
                grabOffset = pickRay.GetPoint(planeDistance) - picked->get_position();
                Debug::Log("Grab offset "_s + grabOffset);
            }
        }
    }
    if (Input::GetMouseButton(0))
    {
        pickRay = Camera::get_main()->ScreenPointToRay(Input::get_mousePosition());
        if (picked && dragPlane.Raycast(pickRay, planeDistance))
            picked->set_position(pickRay.GetPoint(planeDistance) - grabOffset);
    }
    if (Input::GetMouseButtonUp(0) && picked)
        picked = nullptr;
    // A drag under way keeps its dragPlane.
    if (Input::GetKeyDown(kKeyZ))
        planeNormal = Vector3(0, 0, 1);
    if (Input::GetKeyDown(kKeyX))
        planeNormal = Vector3(1, 0, 0);
    if (Input::GetKeyDown(kKeyY))
        planeNormal = Vector3(0, 1, 0);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MouseDragOnPlane, "Assembly-CSharp", "Game", "MouseDragOnPlane") {}
