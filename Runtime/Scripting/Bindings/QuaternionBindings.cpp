// Internal calls of KeltoEngine.Quaternion: the engine's rotation math,
// reached with the managed records by address (same layout as the engine
// types). Angles are radians here except AngleAxis, which takes degrees.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rotations.h"

#include <cmath>

namespace
{
// Builds (unit axis * sin(half angle), cos(half angle)), so the axis may have any usable length.
// For 90 degrees about (0, 2, 0), length is 2, half is about 0.785 and the result is about (0,
// 0.707, 0, 0.707).
Quaternionf Quaternion_AngleAxis(float angle, const Vector3f* axis)
{
    const float length = Magnitude(*axis);
    // An axis this short gives no usable direction, and dividing by a zero length would put NaN
    // into the result.
    if (length <= 0.000001f)
        return kQuaternionfIdentity;
    // Takes the angle as a fraction of a full turn, scales it to radians, then halves it, since a
    // quaternion stores half the rotation angle.
    const float half = angle / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis->x / length * s, axis->y / length * s, axis->z / length * s, std::cos(half));
}

// Only the directions count: both vectors are brought to unit length before the rotation is
// computed. If either is shorter than 0.00001, the answer is identity.
Quaternionf Quaternion_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    const float fromLength = Magnitude(*from);
    const float toLength = Magnitude(*to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return kQuaternionfIdentity;
    return FromToQuaternion(*from / fromLength, *to / toLength);
}

// Tries three answers in order: forward with up, forward alone, then identity with a log line. No
// path raises an exception to the script.
Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf result = kQuaternionfIdentity;
    if (LookRotationToQuaternion(*forward, *up, result))
        return result;
    // Reached when forward and up together gave no rotation. The fallback drops up and turns +Z
    // onto the unit forward, so the roll no longer follows the caller's up vector.
    const float length = Magnitude(*forward);
    if (length > 0.00001f)
    {
        Matrix3x3f m;
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), *forward / length, m);
        Matrix3x3ToQuaternion(m, result);
        return result;
    }
    LogString("Look rotation viewing vector is zero");
    return kQuaternionfIdentity;
}

Quaternionf Quaternion_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    // Limits t to 0..1, so the result never goes past either end: 1.5 is treated as 1 and -0.2 as
    // 0.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Slerp(*a, *b, t);
}

// The conjugate equals the inverse only for a unit quaternion. For (0, 0, 0, 2) it returns the
// same value, while the true inverse is (0, 0, 0, 0.5), so callers must pass normalized rotations.
Quaternionf Quaternion_Inverse(const Quaternionf* q) { return Conjugate(*q); }

// Normalizes a copy first, so a quaternion that has drifted from unit length can still be
// converted; the caller's value is untouched.
Vector3f Quaternion_ToEulerRad(const Quaternionf* q) { return QuaternionToEuler(NormalizeSafe(*q)); }

Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return EulerToQuaternion(*euler); }
} // namespace

// The string is the managed class's full name, "::" and the method name. It is looked up as text,
// so a spelling mistake is not caught by the C++ compiler.
void Register_KeltoEngine_Quaternion_INTERNAL_CALL_AngleAxis()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_AngleAxis", &Quaternion_AngleAxis);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_FromToRotation()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_FromToRotation", &Quaternion_FromToRotation);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_LookRotation()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_LookRotation);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Slerp()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_Slerp", &Quaternion_Slerp);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Inverse()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_Inverse);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &Quaternion_ToEulerRad);
}

void Register_KeltoEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad()
{
    RegisterInternalCall("KeltoEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", &Quaternion_FromEulerRad);
}
