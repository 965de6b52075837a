// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using VectorGetter = void (*)(System::Object*, Vector3f*);
using VectorSetter = void (*)(System::Object*, const Vector3f*);
using VectorForce = void (*)(System::Object*, const Vector3f*, int32_t);

// Shared by the getters of velocity and centre of mass. Their internal calls return nothing and
// write the vector through a pointer, so this helper supplies the storage and hands the result
// back by value.
Vector3 GetVector(VectorGetter getter, Rigidbody* body)
{
    Vector3 result;
    // AsEngine has to give a view of result itself, not of a copy, because the getter's write must
    // land in the variable returned below.
    getter(body, AsEngine<Vector3f>(&result));
    return result;
}
} // namespace

Vector3 Rigidbody::get_velocity()
{
    return GetVector(KELTO_ICALL(VectorGetter, "KeltoEngine.Rigidbody::INTERNAL_get_velocity(KeltoEngine.Vector3&)"),
                     this);
}
void Rigidbody::set_velocity(Vector3 value)
{
    // value is this call's own copy, so passing its address leaves the caller's vector alone. The
    // pointer is good only until this method returns.
    KELTO_ICALL(VectorSetter, "KeltoEngine.Rigidbody::INTERNAL_set_velocity(KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&value));
}
// A scalar comes back as the plain return value, so there is no out parameter and GetVector is not
// needed.
float Rigidbody::get_drag() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Rigidbody::get_drag()")(this); }
void Rigidbody::set_drag(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.Rigidbody::set_drag(System.Single)")(this, value);
}
float Rigidbody::get_angularDrag()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.Rigidbody::get_angularDrag()")(this);
}
void Rigidbody::set_angularDrag(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.Rigidbody::set_angularDrag(System.Single)")(this, value);
}
void Rigidbody::set_useGravity(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Rigidbody::set_useGravity(System.Boolean)")(this, value);
}
bool Rigidbody::get_isKinematic()
{
    return KELTO_ICALL(BoolGetter, "KeltoEngine.Rigidbody::get_isKinematic()")(this);
}
void Rigidbody::set_isKinematic(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Rigidbody::set_isKinematic(System.Boolean)")(this, value);
}
void Rigidbody::set_freezeRotation(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Rigidbody::set_freezeRotation(System.Boolean)")(this, value);
}
void Rigidbody::set_constraints(RigidbodyConstraints value)
{
    // The signature names the enum but the function pointer takes int32_t, hence the cast. Flags
    // can be combined: FreezePositionX with FreezeRotationY goes through as 2 + 32 = 34.
    KELTO_ICALL(void (*)(System::Object*, int32_t),
                "KeltoEngine.Rigidbody::set_constraints(KeltoEngine.RigidbodyConstraints)")(this, int32_t(value));
}
Vector3 Rigidbody::get_centerOfMass()
{
    return GetVector(
        KELTO_ICALL(VectorGetter, "KeltoEngine.Rigidbody::INTERNAL_get_centerOfMass(KeltoEngine.Vector3&)"), this);
}
void Rigidbody::set_detectCollisions(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Rigidbody::set_detectCollisions(System.Boolean)")(this, value);
}

// The INTERNAL_CALL_ signatures name the body as their first parameter, and this fills it. The
// mode crosses as its number, so Impulse arrives as 1.
void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    KELTO_ICALL(VectorForce, "KeltoEngine.Rigidbody::INTERNAL_CALL_AddForce(KeltoEngine.Rigidbody,"
                             "KeltoEngine.Vector3&,KeltoEngine.ForceMode)")(this, AsEngine<Vector3f>(&force),
                                                                             int32_t(mode));
}
// Goes through the overload with a mode, so both forms reach the same internal call and differ
// only in the mode they pass.
void Rigidbody::AddForce(Vector3 force) { AddForce(force, ForceMode::Force); }
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    // AddForce, AddTorque and AddRelativeTorque share the VectorForce type, so only the signature
    // text tells them apart. A wrong name here would still compile.
    KELTO_ICALL(VectorForce, "KeltoEngine.Rigidbody::INTERNAL_CALL_AddTorque(KeltoEngine.Rigidbody,"
                             "KeltoEngine.Vector3&,KeltoEngine.ForceMode)")(this, AsEngine<Vector3f>(&torque),
                                                                             int32_t(mode));
}
// The component forms just pack x, y and z and forward to the vector form, which keeps the
// internal call in one place.
void Rigidbody::AddTorque(float x, float y, float z, ForceMode mode) { AddTorque(Vector3(x, y, z), mode); }
void Rigidbody::AddTorque(float x, float y, float z) { AddTorque(Vector3(x, y, z), ForceMode::Force); }
void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode)
{
    KELTO_ICALL(VectorForce, "KeltoEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque(KeltoEngine.Rigidbody,"
                             "KeltoEngine.Vector3&,KeltoEngine.ForceMode)")(this, AsEngine<Vector3f>(&torque),
                                                                             int32_t(mode));
}
void Rigidbody::AddRelativeTorque(float x, float y, float z, ForceMode mode)
{
    AddRelativeTorque(Vector3(x, y, z), mode);
}
void Rigidbody::AddRelativeTorque(float x, float y, float z)
{
    // Without a mode argument the torque is applied as Force, as in the short form of AddTorque.
    AddRelativeTorque(Vector3(x, y, z), ForceMode::Force);
}
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position)
{
    // Both vectors have the same pointer type, so the compiler won't notice a swap: force comes
    // first, then position. The closing 0 is ForceMode::Force, since this method takes no mode.
    KELTO_ICALL(void (*)(System::Object*, const Vector3f*, const Vector3f*, int32_t),
                "KeltoEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition(KeltoEngine.Rigidbody,KeltoEngine.Vector3&,"
                "KeltoEngine.Vector3&,KeltoEngine.ForceMode)")(this, AsEngine<Vector3f>(&force),
                                                             AsEngine<Vector3f>(&position), 0);
}
void Rigidbody::AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                  float upwardsModifier)
{
    // The pointer type follows the signature item by item: System.Single is float, Vector3& is
    // const Vector3f*, ForceMode is int32_t. Radius and upwardsModifier are neighbouring floats,
    // so their order matters and is not checked by the compiler. The last 0 is ForceMode::Force.
    KELTO_ICALL(void (*)(System::Object*, float, const Vector3f*, float, float, int32_t),
                "KeltoEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce(KeltoEngine.Rigidbody,System.Single,"
                "KeltoEngine.Vector3&,System.Single,System.Single,KeltoEngine.ForceMode)")(
        this, explosionForce, AsEngine<Vector3f>(&explosionPosition), explosionRadius, upwardsModifier, 0);
}
void Rigidbody::MovePosition(Vector3 position)
{
    // VectorSetter fits although this is no property: the call also takes just the body and one
    // vector.
    KELTO_ICALL(VectorSetter,
                "KeltoEngine.Rigidbody::INTERNAL_CALL_MovePosition(KeltoEngine.Rigidbody,KeltoEngine.Vector3&)")(
        this, AsEngine<Vector3f>(&position));
}
void Rigidbody::MoveRotation(Quaternion rotation)
{
    // The only call here that passes a quaternion, so its pointer type is written out in place.
    KELTO_ICALL(void (*)(System::Object*, const Quaternionf*),
                "KeltoEngine.Rigidbody::INTERNAL_CALL_MoveRotation(KeltoEngine.Rigidbody,KeltoEngine.Quaternion&)")(
        this, AsEngine<Quaternionf>(&rotation));
}
} // namespace KeltoEngine

// The two enums and the class are registered under the names that the call signatures above spell
// out, such as KeltoEngine.ForceMode. The empty bodies add nothing further.
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::ForceMode, "KeltoEngine", "KeltoEngine", "ForceMode") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::RigidbodyConstraints, "KeltoEngine", "KeltoEngine", "RigidbodyConstraints") {}
KELTO_REGISTER_CLASS(KeltoEngine::Rigidbody, "KeltoEngine", "KeltoEngine", "Rigidbody") {}
