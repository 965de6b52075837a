#pragma once
// KeltoEngine.Rigidbody: a body the physics simulation moves. Every operation
// is an internal call on the engine's body; the force operations pass the
// mode unchanged to the physics kit (ForceMode), their short forms pass
// Force (0). A kinematic body takes no forces.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
KELTO_ENUM(ForceMode, int32_t, Force = 0, Impulse = 1, VelocityChange = 2, SmoothImpulse = 3,
           SmoothVelocityChange = 4, Acceleration = 5)

// Frozen position and rotation axes, passed unchanged to the physics layer.
KELTO_ENUM(RigidbodyConstraints, int32_t, None = 0, FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8,
           FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64, FreezePosition = 14,
           FreezeRotation = 112, FreezeAll = 126)

class Rigidbody : public Component
{
    KELTO_MANAGED_CLASS(Rigidbody, Component)

    KELTO_METHOD(public, Vector3, get_velocity, ());
    KELTO_METHOD(public, void, set_velocity, (Vector3 value));
    KELTO_METHOD(public, float, get_drag, ());
    KELTO_METHOD(public, void, set_drag, (float value));
    KELTO_METHOD(public, float, get_angularDrag, ());
    KELTO_METHOD(public, void, set_angularDrag, (float value));
    KELTO_METHOD(public, void, set_useGravity, (bool value));
    KELTO_METHOD(public, bool, get_isKinematic, ());
    KELTO_METHOD(public, void, set_isKinematic, (bool value));
    KELTO_METHOD(public, void, set_freezeRotation, (bool value));
    KELTO_METHOD(public, void, set_constraints, (RigidbodyConstraints value));
    // In the body's local space.
    KELTO_METHOD(public, Vector3, get_centerOfMass, ());
    KELTO_METHOD(public, void, set_detectCollisions, (bool value));
    KELTO_METHOD(public, void, AddForce, (Vector3 force, ForceMode mode));
    KELTO_METHOD(public, void, AddForce, (Vector3 force));
    KELTO_METHOD(public, void, AddTorque, (Vector3 torque, ForceMode mode));
    KELTO_METHOD(public, void, AddTorque, (float x, float y, float z, ForceMode mode));
    KELTO_METHOD(public, void, AddTorque, (float x, float y, float z));
    KELTO_METHOD(public, void, AddRelativeTorque, (Vector3 torque, ForceMode mode));
    KELTO_METHOD(public, void, AddRelativeTorque, (float x, float y, float z, ForceMode mode));
    KELTO_METHOD(public, void, AddRelativeTorque, (float x, float y, float z));
    // A world force at a world point (mode Force).
    KELTO_METHOD(public, void, AddForceAtPosition, (Vector3 force, Vector3 position));
    // An impulse away from position fading to 0 at radius; upwardsModifier
    // lowers the apparent centre (mode Force).
    KELTO_METHOD(public, void, AddExplosionForce,
                 (float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier));
    // Kinematic bodies move there in the next step; others jump there.
    KELTO_METHOD(public, void, MovePosition, (Vector3 position));
    KELTO_METHOD(public, void, MoveRotation, (Quaternion rotation));
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::ForceMode)
KELTO_VALUE_TYPE(KeltoEngine::RigidbodyConstraints)
