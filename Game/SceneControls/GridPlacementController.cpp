/*
 * Runs a pick, drag and release cycle from UpdatePlacement, using the ghost reference as its
 * state: while a ghost exists, a drag is under way. Pick hides the object and makes the ghost,
 * Drag moves and tints it each frame, and Release either copies its place to the object or leaves
 * the object where it was. Awake must have created the play area before the first drag, because
 * the bounds test reads it.
 */
#include "Game/SceneControls/GridPlacementController.h"

#include "Game/Effects/ContactLogger.h"
#include "Game/Menus/PlayAreaLimits.h"
#include "Game/SceneControls/SceneControlsLiterals.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Gizmos.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <limits>

namespace Game
{
using namespace KeltoEngine;

namespace
{
// The grid the gizmo pass draws: the default area in the default cells.
constexpr int32_t kGridMinX = -50, kGridMaxX = 50, kGridMinZ = -40, kGridMaxZ = 40, kGridCell = 10;
} // namespace

void GridPlacementController::ctor()
{
    gridSizeX = 10;
    gridSizeZ = 10;
    dragPlaneNormal = Vector3(0, 1, 0);
    grabOffsetPending = true;
}

void GridPlacementController::Awake()
{
    // This sets the rate of the whole application, not just of this behaviour.
    Application::set_targetFrameRate(kFrameRate);
    if (Debug::get_isDebugBuild())
    {
        Debug::Log("Placement: sin 0 = "_s + Mathf::Sin(0));
        Debug::Log("Placement: sin 30 = "_s + Mathf::Sin(0.5235988f));
        Debug::Log("Placement: 10 clamped to 1..3 = "_s + Mathf::Clamp(10, 1, 3));
        Debug::Log("Placement: camera rotation x = "_s + Camera::get_main()->get_transform()->get_rotation().x);
    }
    area = New<PlayAreaLimits>();
}

void GridPlacementController::OnDrawGizmos() { DrawGrid(); }

void GridPlacementController::DrawGrid()
{
    Gizmos::set_color(Color::get_white());
    // The end value is included, so x from -50 to 50 in steps of 10 gives 11 lines, and z from -40
    // to 40 gives 9.
    for (int32_t x = kGridMinX; x <= kGridMaxX; x += kGridCell)
        Gizmos::DrawLine(Vector3(float(x), 0, float(kGridMinZ)), Vector3(float(x), 0, float(kGridMaxZ)));
    for (int32_t z = kGridMinZ; z <= kGridMaxZ; z += kGridCell)
        Gizmos::DrawLine(Vector3(float(kGridMinX), 0, float(z)), Vector3(float(kGridMaxX), 0, float(z)));
}

// Height is ignored; just x and z are compared. The target needs a collider, and a NaN bound
// counts as outside because each comparison with it fails.
bool GridPlacementController::IsInsideArea(Ref<Transform> target)
{
    const Bounds bounds = target->get_gameObject()->GetComponent<Collider>()->get_bounds();
    const Vector3 min = bounds.get_min();
    const Vector3 max = bounds.get_max();
    if (!(min.x >= float(area->xMin)))
        return false;
    if (!(max.x <= float(area->xMax)))
        return false;
    if (!(min.z >= float(area->zMin)))
        return false;
    return max.z <= float(area->zMax);
}

void GridPlacementController::Pick(const Ref<Transform>& target)
{
    picked = target;
    // Hidden before the copy is made and kept so during the drag, so the ghost does not collide
    // with the object it came from.
    picked->get_gameObject()->SetActiveRecursively(false);
    ghost = Instantiate(picked, picked->get_position(), picked->get_rotation());
    // The copy of a hidden object comes out hidden: shown, it can be seen,
    // touch things and have bounds.
    ghost->get_gameObject()->SetActiveRecursively(true);
    ghostContact = ghost->GetComponent<ContactLogger>();
    GuiUtil::SetTransparentRecursive(ghost, true, kGhostAlpha);
    ghostColor = GuiUtil::GetColorRecursive(ghost);
    // The plane passes through the ghost's own position, so dragging keeps its height.
    dragPlane = Plane(dragPlaneNormal, ghost->get_position());
    if (dragPlane.Raycast(pointerRay, planeDistance))
    {
        // Provisional: grabOffsetPending is still set, so the Drag that follows in the same frame
        // measures the offset again with the main camera's ray.
        grabOffset = pointerRay.GetPoint(planeDistance) - ghost->get_position();
        if (Debug::get_isDebugBuild())
            Debug::Log("Placement: grab offset "_s + grabOffset);
    }
}

void GridPlacementController::Release()
{
    // Snapped before the area test, so the bounds are judged at the spot the object would really
    // take.
    GuiUtil::SnapToGrid(ghost, gridSizeX, gridSizeZ, 0, 0);
    // When this fails nothing needs undoing, since the original was never moved while hidden.
    if (!ghostContact->touching && IsInsideArea(ghost))
    {
        picked->set_position(ghost->get_position());
        picked->set_rotation(ghost->get_rotation());
    }
    picked->get_gameObject()->SetActiveRecursively(true);
    // An object without a renderer of its own is accepted and simply keeps its colours.
    if (Ref<Renderer> renderer = picked->GetComponent<Renderer>())
    {
        Ref<Material> material = renderer->get_material();
        Color color = material->get_color();
        color.a = 1;
        material->set_color(color);
    }
    Destroy(ghost->get_gameObject());
    picked = nullptr;
    // The next pick grabs at a different spot and must measure its own offset.
    grabOffsetPending = true;
}

void GridPlacementController::Drag()
{
    pointerRay = Camera::get_main()->ScreenPointToRay(Input::get_mousePosition());
    // If the pointer's ray misses the plane, the ghost stays where it is for this frame.
    if (dragPlane.Raycast(pointerRay, planeDistance))
    {
        const Vector3 point = pointerRay.GetPoint(planeDistance);
        if (grabOffsetPending)
        {
            grabOffset = point - ghost->get_position();
            grabOffsetPending = false;
        }
        // Subtracting the offset keeps the grabbed spot under the pointer. Grabbing at x 12 a
        // ghost standing at 10 gives an offset of 2, so a pointer at 22 puts the ghost at 20, not
        // 22.
        ghost->set_position(point - grabOffset);
    }
    // Contact is tested first, so a ghost that both touches something and lies outside shows the
    // contact tint.
    if (ghostContact->touching)
    {
        GuiUtil::SetColorRecursive(ghost, kTouchingTint);
        tinted = true;
    }
    else if (!IsInsideArea(ghost))
    {
        GuiUtil::SetColorRecursive(ghost, kOutsideTint);
        tinted = true;
    }
    else if (tinted)
    {
        GuiUtil::SetColorRecursive(ghost, ghostColor);
        tinted = false;
    }
    if (Input::GetMouseButtonDown(1))
        ghost->Rotate(0, 90, 0);
}

void GridPlacementController::UpdatePlacement()
{
    if (!Camera::get_main()->get_orthographic())
        return;
    if (Input::GetMouseButtonDown(0))
    {
        pointerRay = GetComponent<Camera>()->ScreenPointToRay(Input::get_mousePosition());
        if (Debug::get_isDebugBuild())
            Debug::Log("Placement: press"_s);
        if (Physics::Raycast(pointerRay, pointerHit, std::numeric_limits<float>::infinity(), SceneLiterals::kDefaultRayLayers))
        {
            Ref<Transform> hit = pointerHit.get_transform();
            if (Debug::get_isDebugBuild())
                Debug::Log("Placement: hit "_s + hit->get_name());
            // A hit on anything without the pick tag is ignored, and since the ray reports one
            // hit, such an object also shields what lies behind it.
            if (hit->get_gameObject()->get_tag() == SceneLiterals::PickTag())
                Pick(hit);
        }
    }
    else if (Input::GetMouseButtonUp(0) && ghost)
    {
        Release();
    }
    // Runs in the frame of the pick too, so the ghost gets its offset and any warning tint at
    // once.
    if (ghost)
        Drag();
    if (picked)
        Debug::DrawLine(pointerRay.get_origin(), picked->get_position(), Color::get_red());
    GuiUtil::DrawAxes(ghost);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GridPlacementController, "Assembly-CSharp", "Game", "GridPlacementController") {}
