#pragma once
// KeltoEngine.CharacterController: an upright capsule that walks with
// collisions (it slides along walls, climbs steps, refuses steep slopes),
// and the ControllerColliderHit record "OnControllerColliderHit" carries
// for each shape a move touched. Moves are internal calls on the engine's
// controller.
//
// Thread: main thread only.

#include "ScriptingApi/Physics/Collider.h"

namespace KeltoEngine
{
class GameObject;
class Rigidbody;
class Transform;

// Move's result: where the move touched something.
KELTO_ENUM(CollisionFlags, int32_t, None = 0, Sides = 1, Above = 2, Below = 4)

class CharacterController : public Collider
{
    KELTO_MANAGED_CLASS(CharacterController, Collider)

    // A displacement, without gravity; the flags of what the move touched.
    KELTO_METHOD(public, CollisionFlags, Move, (Vector3 motion));
    // A speed in units per second, the controller adding gravity; whether it
    // stands on the ground afterwards.
    KELTO_METHOD(public, bool, SimpleMove, (Vector3 speed));
    KELTO_METHOD(public, bool, get_isGrounded, ());
    // The last move's displacement over its frame time.
    KELTO_METHOD(public, Vector3, get_velocity, ());
};

class ControllerColliderHit : public System::Object
{
    KELTO_MANAGED_CLASS(ControllerColliderHit, System::Object)

    KELTO_FIELD(private, Ref<CharacterController>, m_Controller);
    KELTO_FIELD(private, Ref<Collider>, m_Collider);
    KELTO_FIELD(private, Vector3, m_Point);
    KELTO_FIELD(private, Vector3, m_Normal);
    KELTO_FIELD(private, Vector3, m_MoveDirection);
    KELTO_FIELD(private, float, m_MoveLength);
    KELTO_FIELD(private, int32_t, m_Push);

    KELTO_METHOD(public, Ref<CharacterController>, get_controller, ());
    KELTO_METHOD(public, Ref<Collider>, get_collider, ());
    // The hit collider's body, game object and transform.
    KELTO_METHOD(public, Ref<Rigidbody>, get_rigidbody, ());
    KELTO_METHOD(public, Ref<GameObject>, get_gameObject, ());
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
    KELTO_METHOD(public, Vector3, get_point, ());
    KELTO_METHOD(public, Vector3, get_normal, ());
    KELTO_METHOD(public, Vector3, get_moveDirection, ());
    KELTO_METHOD(public, float, get_moveLength, ());
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::CollisionFlags)
