/*
 * Update handles the press: it casts the ray, prepares the joint and starts DragBody, which then
 * goes on once a frame until the button is up. dragJoint links the two: its connected body must be
 * set before the routine starts, since DragBody takes the body from there.
 */
#include "Game/SceneUtilities/Behaviours/RigidbodyDragger.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Physics/Joint.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::Input;
using KeltoEngine::Rigidbody;
using KeltoEngine::SpringJoint;
using KeltoEngine::Vector3;

void RigidbodyDragger::ctor()
{
    springStrength = 50.0f;
    springDamping = 5.0f;
    heldDrag = 10.0f;
    heldAngularDrag = 5.0f;
    springRange = 0.2f;
}

void RigidbodyDragger::Update()
{
    if (!Input::GetMouseButtonDown(0))
        return;
    Ref<Camera> camera = PickCamera();
    KeltoEngine::RaycastHit hit = {};
    if (!KeltoEngine::Physics::Raycast(camera->ScreenPointToRay(Input::get_mousePosition()), hit, kPickDistance,
                                       KeltoEngine::Physics::kDefaultRaycastLayers))
        return;
    Ref<Rigidbody> body = hit.get_rigidbody();
    if (!body || body->get_isKinematic())
        return;

    if (!dragJoint)
    {
        Ref<GameObject> holder = New<GameObject>(System::String::New(DraggerObjectName));
        Ref<Rigidbody> anchorBody = Cast<Rigidbody>(holder->AddComponent("Rigidbody"_s));
        dragJoint = Cast<SpringJoint>(holder->AddComponent("SpringJoint"_s));
        // Kinematic, so the spring pulls the body towards the helper and not the helper towards
        // the body; the helper moves only where its position is set.
        anchorBody->set_isKinematic(true);
    }
    // Moved before the anchor is worked out, because the anchor is in the joint's local space:
    // zero then means the hit point, and InverseTransformPoint uses the new position.
    dragJoint->get_transform()->set_position(hit.get_point());
    Vector3 anchor(0, 0, 0);
    if (anchorAtCentreOfMass)
    {
        // Turned by the dragger's own transform, as the behaviour always did.
        const Vector3 centre =
            get_transform()->TransformDirection(body->get_centerOfMass()) + body->get_transform()->get_position();
        anchor = dragJoint->get_transform()->InverseTransformPoint(centre);
    }
    dragJoint->set_anchor(anchor);
    dragJoint->set_spring(springStrength);
    dragJoint->set_damper(springDamping);
    dragJoint->set_maxDistance(springRange);
    dragJoint->set_connectedBody(body);
    StartCoroutine("DragBody"_s, BoxValue(hit.get_distance()));
}

Enumerator RigidbodyDragger::DragBody(float distance)
{
    Ref<Rigidbody> held = dragJoint->get_connectedBody();
    // Read before the setters below overwrite both values; as locals of the routine they last
    // across the yields until release.
    const float oldDrag = held->get_drag();
    const float oldAngularDrag = held->get_angularDrag();
    held->set_drag(heldDrag);
    held->set_angularDrag(heldAngularDrag);
    Ref<Camera> camera = PickCamera();
    while (Input::GetMouseButton(0))
    {
        // At the distance the press hit the body, so the body follows the
        // pointer at its own depth.
        const KeltoEngine::Ray ray = camera->ScreenPointToRay(Input::get_mousePosition());
        // A body hit 7 units away is drawn to the point 7 units along the current ray, wherever
        // the pointer goes.
        dragJoint->get_transform()->set_position(ray.GetPoint(distance));
        co_yield nullptr;
    }
    // Fetched again instead of using held, as the body may have been destroyed or disconnected
    // during the drag; its drags are then not written back.
    Ref<Rigidbody> connected = dragJoint->get_connectedBody();
    if (connected)
    {
        connected->set_drag(oldDrag);
        connected->set_angularDrag(oldAngularDrag);
        dragJoint->set_connectedBody(nullptr);
    }
}

Ref<Camera> RigidbodyDragger::PickCamera()
{
    Ref<Camera> own = GetComponent<Camera>();
    if (own)
        return own;
    return Camera::get_main();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RigidbodyDragger, "Assembly-CSharp", "Game", "RigidbodyDragger") {}
