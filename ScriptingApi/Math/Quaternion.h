#pragma once
// KeltoEngine.Quaternion: rotations. The product, vector rotation, dot,
// angle and comparison run here; construction from axes, directions and
// Euler angles, Slerp and Inverse are internal calls into the engine math.
// No operator== exists; != compares the signed dot product.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <bit>

namespace KeltoEngine
{
struct Quaternion
{
    KELTO_VALUE_STRUCT(Quaternion)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);
    KELTO_FIELD(public, float, w);

    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    static constexpr float kSamenessThreshold = 0.999999f;

    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternion get_identity() { return Quaternion(0, 0, 0, 1); }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);

    static Quaternion Euler(Vector3 euler);
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
    Vector3 get_eulerAngles() const;
    static Quaternion Internal_FromEulerRad(Vector3 radians);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion LookRotation(Vector3 forward, Vector3 up);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion rotation);
};

// The product and the rotation are the engine's own (the same formulas, in
// the same order): the rotation rhs followed by lhs.
inline Quaternion operator*(Quaternion l, Quaternion r)
{
    return std::bit_cast<Quaternion>(std::bit_cast<Quaternionf>(l) * std::bit_cast<Quaternionf>(r));
}

// Not normalised: a non-unit quaternion scales and shears the point.
inline Vector3 operator*(Quaternion q, Vector3 p)
{
    return std::bit_cast<Vector3>(RotateVectorByQuat(std::bit_cast<Quaternionf>(q), std::bit_cast<Vector3f>(p)));
}

// Ordered: a NaN dot product gives false.
inline bool operator!=(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) <= Quaternion::kSamenessThreshold; }
bool operator==(Quaternion a, Quaternion b) = delete;
} // namespace KeltoEngine
