#pragma once
// KeltoEngine.Quaternion: rotations. The product, vector rotation, dot,
// angle and comparison run here; construction from axes, directions and
// Euler angles, Slerp and Inverse are internal calls into the engine math.
// No operator== exists; != compares the signed dot product.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector3.h"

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

inline Quaternion operator*(Quaternion l, Quaternion r)
{
    return Quaternion(l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                      l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
}

// Not normalised: a non-unit quaternion scales and shears the point.
inline Vector3 operator*(Quaternion q, Vector3 p)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                   (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                   (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z);
}

// Ordered: a NaN dot product gives false.
inline bool operator!=(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) <= Quaternion::kSamenessThreshold; }
bool operator==(Quaternion a, Quaternion b) = delete;
} // namespace KeltoEngine
