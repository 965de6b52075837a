/*
 * Implements the rotation functions that are not inline. The engine-backed ones pass the addresses
 * of their by-value parameters to an internal call and turn the engine result back into a
 * Quaternion or Vector3 with FromEngine. Euler angles are degrees for callers and radians at the
 * calls, so Euler and get_eulerAngles scale on the way in and out.
 */
#include "ScriptingApi/Math/Quaternion.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/MathText_Local.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
using namespace Aotrun;

// For unit quaternions the dot product is the cosine of half the angle between them, hence the
// doubling. Abs makes q and -q, which are the same rotation, 0 degrees apart. Identity against 90
// degrees about y gives a dot of 0.7071, acos gives 45 degrees, and doubling gives 90.
float Quaternion::Angle(Quaternion a, Quaternion b)
{
    // Rounding can lift the dot of two unit quaternions just above 1, where acos would return NaN.
    // A NaN dot also leaves Min as 1, so the angle is then 0.
    const float c = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return std::acos(c) * 2.0f * kRadiansToDegrees;
}

Quaternion Quaternion::Euler(Vector3 euler) { return Internal_FromEulerRad(euler * kDegreesToRadians); }

Vector3 Quaternion::get_eulerAngles() const { return Internal_ToEulerRad(*this) * kRadiansToDegrees; }

Quaternion Quaternion::Internal_FromEulerRad(Vector3 radians)
{
    // The text is the key by which the call is looked up, and the function pointer type has to
    // agree with the registered C++ signature, so change both together with the registration.
    return FromEngine(KELTO_ICALL(Quaternionf (*)(const Vector3f*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&radians)));
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    return FromEngine(KELTO_ICALL(Vector3f (*)(const Quaternionf*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(KeltoEngine.Quaternion&)")(
        AsEngine<Quaternionf>(&rotation)));
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    return FromEngine(KELTO_ICALL(Quaternionf (*)(float, const Vector3f*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_AngleAxis(System.Single,KeltoEngine.Vector3&)")(
        angle, AsEngine<Vector3f>(&axis)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    return FromEngine(KELTO_ICALL(Quaternionf (*)(const Vector3f*, const Vector3f*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_FromToRotation(KeltoEngine.Vector3&,"
                                  "KeltoEngine.Vector3&)")(AsEngine<Vector3f>(&from), AsEngine<Vector3f>(&to)));
}

Quaternion Quaternion::LookRotation(Vector3 forward) { return LookRotation(forward, Vector3::get_up()); }

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    return FromEngine(KELTO_ICALL(Quaternionf (*)(const Vector3f*, const Vector3f*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_LookRotation(KeltoEngine.Vector3&,"
                                  "KeltoEngine.Vector3&)")(AsEngine<Vector3f>(&forward), AsEngine<Vector3f>(&up)));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return FromEngine(KELTO_ICALL(Quaternionf (*)(const Quaternionf*, const Quaternionf*, float),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_Slerp(KeltoEngine.Quaternion&,"
                                  "KeltoEngine.Quaternion&,System.Single)")(AsEngine<Quaternionf>(&a),
                                                                            AsEngine<Quaternionf>(&b), t));
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    return FromEngine(KELTO_ICALL(Quaternionf (*)(const Quaternionf*),
                                  "KeltoEngine.Quaternion::INTERNAL_CALL_Inverse(KeltoEngine.Quaternion&)")(
        AsEngine<Quaternionf>(&rotation)));
}

bool Quaternion::Equals(Ref<System::Object> other)
{
    if (!Is<Quaternion>(other))
        return false;
    const Quaternion o = Unbox<Quaternion>(other.Get());
    // No tolerance applies here, unlike operator!=, which treats a dot product above
    // kSamenessThreshold as the same rotation.
    return Vector4(x, y, z, w).ExactlyEquals(Vector4(o.x, o.y, o.z, o.w));
}

int32_t Quaternion::GetHashCode() { return Vector4(x, y, z, w).HashCode(); }

Ref<System::String> Quaternion::ToString() { return FormatFloats("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {x, y, z, w}); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Quaternion, "KeltoEngine", "KeltoEngine", "Quaternion") {}
