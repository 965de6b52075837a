#pragma once
// Game.GridPlacementController: moves objects of the scene on a ground grid
// seen through an orthographic main camera. A press of mouse button 0 on an
// object with the pick tag hides it and drags a translucent copy (the
// ghost) over a horizontal plane through it; the ghost shows red while its
// contact sensor touches something and cyan while its bounds leave the play
// area, and button 1 turns it by 90 degrees. The release snaps the ghost to
// the grid; when it is then free and inside the area the object takes its
// position and rotation. Either way the object is shown again (alpha 1) and
// the ghost destroyed. With a perspective main camera nothing happens.
//
// The set-up (the application's frame rate of 20, the play area) runs on
// awake, so the camera scene's sequencer, which disables this behaviour and
// runs UpdatePlacement itself, finds it done. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Physics/RaycastHit.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ContactLogger;
class PlayAreaLimits;

class GridPlacementController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GridPlacementController, KeltoEngine::ScriptBehaviour)

    // Snap cell sizes in world units (10).
    KELTO_FIELD(public, int32_t, gridSizeX);
    KELTO_FIELD(public, int32_t, gridSizeZ);
    KELTO_FIELD(public, KeltoEngine::Ray, pointerRay);
    KELTO_FIELD(public, KeltoEngine::RaycastHit, pointerHit);
    // The copy being dragged; the reference stays after the release, the
    // copy counting as absent once destroyed.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ghost);
    // The object being moved, hidden while its ghost is dragged.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, picked);
    KELTO_FIELD(public, KeltoEngine::Plane, dragPlane);
    KELTO_FIELD(public, KeltoEngine::Vector3, dragPlaneNormal);
    // The drag plane's point under the pointer minus the ghost's position.
    KELTO_FIELD(public, KeltoEngine::Vector3, grabOffset);
    // The ghost's colour once made translucent, shown again when a warning
    // tint ends.
    KELTO_FIELD(public, KeltoEngine::Color, ghostColor);
    KELTO_FIELD(public, bool, tinted);
    KELTO_FIELD(public, float, planeDistance);
    // The offset is taken again on the next drag frame.
    KELTO_FIELD(public, bool, grabOffsetPending);
    KELTO_FIELD(public, Ref<ContactLogger>, ghostContact);
    KELTO_FIELD(public, Ref<PlayAreaLimits>, area);

    // The ghost's warning tints: touching something, outside the area.
    static constexpr KeltoEngine::Color kTouchingTint{1, 0, 0, 0.5f};
    static constexpr KeltoEngine::Color kOutsideTint{0, 1, 1, 0.5f};
    static constexpr float kGhostAlpha = 0.5f;
    static constexpr int32_t kFrameRate = 20;

    void ctor();
    void Awake();
    // The grid lines of the default area (gizmo pass; editor views only).
    KELTO_METHOD(public, void, DrawGrid, ());
    // Whether the bounds of the object's collider lie in the area, its
    // edges counting as inside.
    KELTO_METHOD(public_virtual, bool, IsInsideArea, (Ref<KeltoEngine::Transform> target));
    KELTO_METHOD(public, void, UpdatePlacement, ());

private:
    void OnDrawGizmos();
    void Pick(const Ref<KeltoEngine::Transform>& target);
    void Release();
    void Drag();
};
} // namespace Game
