#pragma once
// Game.RigidbodyDragger: a press of the primary pointer button on a
// non-kinematic rigid body grabs it with a spring joint on a kinematic
// helper object, and the drag routine pulls it along the pointer's ray
// while the button is held. During the drag the body has heldDrag and
// heldAngularDrag; on release both come back exactly as they were and the
// joint lets go. The helper object is made on first use and kept.
//
// A press that hits nothing, a collider without a body or a kinematic body
// does nothing (no helper object is made). Without a camera (none on the
// own object, no main camera) a press raises NullReferenceException.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Camera;
class SpringJoint;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class RigidbodyDragger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RigidbodyDragger, KeltoEngine::ScriptBehaviour)

    // The joint's spring (default 50), damper (5) and maximum distance (0.2).
    KELTO_FIELD(public, float, springStrength);
    KELTO_FIELD(public, float, springDamping);
    // Linear and angular drag of the body while dragged (10, 5).
    KELTO_FIELD(public, float, heldDrag);
    KELTO_FIELD(public, float, heldAngularDrag);
    KELTO_FIELD(public, float, springRange);
    // Anchor at the body's centre of mass, not at the hit point.
    KELTO_FIELD(public, bool, anchorAtCentreOfMass);
    // The dragging joint; null (or destroyed) until the first drag.
    KELTO_FIELD(public, Ref<KeltoEngine::SpringJoint>, dragJoint);

    // The name of the helper object that carries the joint.
    static constexpr const char* DraggerObjectName = "Rigidbody dragger";
    // The distance of the ray cast of a press.
    static constexpr float kPickDistance = 100.0f;

    void ctor();

    // One drag, started by name with the hit distance (boxed float): keeps
    // the joint at that distance along the pointer's ray while the button
    // is held, then restores the body.
    KELTO_METHOD(public, Enumerator, DragBody, (float distance));
    // The camera on the own object, else the main camera.
    KELTO_METHOD(public, Ref<KeltoEngine::Camera>, PickCamera, ());

private:
    void Update();
};
} // namespace Game
