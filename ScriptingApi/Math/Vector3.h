/*
 * A three-float value type with its arithmetic inline, so the other vector types can build on it.
 * Lengths come from SquaredMagnitude, and normalising, distance and both comparison operators rest
 * on it in turn. Functions that need the free operators are defined below the struct, after those
 * operators are declared. Vectors are passed by value, and a caller's vector changes only through
 * set_Item, the in-place Normalize or the velocity argument of DampTowards.
 */
#pragma once
// KeltoEngine.Vector3: positions, directions, scales. Every operation runs
// here in float32 (no internal call); == is approximate, Equals exact.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/ValueSupport.h"

#include <cmath>

namespace KeltoEngine
{
// The three floats must stay adjacent and in this order: indexing counts on from x, and arrays of
// vectors are read as plain runs of floats.
struct Vector3
{
    KELTO_VALUE_STRUCT(Vector3)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);

    // Exact per component, with NaN equal to NaN and 0 equal to -0. This differs from ==, which
    // allows a small distance and is false for NaN.
    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());
    // The format applies to each component: "F3" turns (1, 2.5, -3) into (1.000, 2.500, -3.000).
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, (Aotrun::Ref<System::String> format));

    Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    // Index 0 to 2; any other raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector3 get_zero() { return Vector3(0, 0, 0); }
    static constexpr Vector3 get_one() { return Vector3(1, 1, 1); }
    static constexpr Vector3 get_forward() { return Vector3(0, 0, 1); }
    static constexpr Vector3 get_back() { return Vector3(0, 0, -1); }
    static constexpr Vector3 get_up() { return Vector3(0, 1, 0); }
    static constexpr Vector3 get_down() { return Vector3(0, -1, 0); }
    static constexpr Vector3 get_right() { return Vector3(1, 0, 0); }
    static constexpr Vector3 get_left() { return Vector3(-1, 0, 0); }

    // Overflows to infinity once a component passes about 1.8e19, since the square no longer fits
    // a float; the length is then infinite too.
    static float SquaredMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    static float Magnitude(Vector3 v) { return std::sqrt(SquaredMagnitude(v)); }
    float get_squaredMagnitude() const { return SquaredMagnitude(*this); }
    float get_magnitude() const { return Magnitude(*this); }
    static Vector3 Normalize(Vector3 v);
    Vector3 get_normalized() const { return Normalize(*this); }
    // Overwrites this vector, while the static form returns a new one. A vector at or below the
    // length threshold becomes zero.
    void Normalize() { *this = Normalize(*this); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments sets the sign: right cross up is (0, 0, 1), up cross right is (0, 0,
    // -1).
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    static float Distance(Vector3 a, Vector3 b);
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 StepTowards(Vector3 current, Vector3 target, float maxDelta);
    // Returns v unchanged when its length is within maxLength; otherwise keeps the direction and
    // sets the length.
    static Vector3 ClampLength(Vector3 v, float maxLength);
    static Vector3 Min(Vector3 a, Vector3 b) { return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)); }
    static Vector3 Max(Vector3 a, Vector3 b) { return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)); }
    // velocity is both input and output: the caller must keep it between frames and pass it back,
    // or the motion loses its speed at each step.
    static Vector3 DampTowards(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime);
    static Vector3 DampTowards(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(Vector3 v) { return Vector3(-v.x, -v.y, -v.z); }
inline Vector3 operator*(Vector3 v, float s) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline Vector3 operator*(float s, Vector3 v) { return Vector3(v.x * s, v.y * s, v.z * s); }
inline Vector3 operator/(Vector3 v, float s) { return Vector3(v.x / s, v.y / s, v.z / s); }
// Ordered comparisons: a NaN component makes both false.
inline bool operator==(Vector3 a, Vector3 b) { return Vector3::SquaredMagnitude(a - b) < kEqualityThreshold; }
// Not written as !(a == b): with a NaN component the squared distance is NaN and both operators
// are false.
inline bool operator!=(Vector3 a, Vector3 b) { return Vector3::SquaredMagnitude(a - b) >= kEqualityThreshold; }

inline Vector3 Vector3::Normalize(Vector3 v)
{
    const float m = Magnitude(v);
    // Written as > so that a NaN length also takes the zero branch. A length of 0.000001 gives
    // zero, 0.00002 gives a unit vector.
    return m > kNormalizeThreshold ? v / m : get_zero();
}
inline float Vector3::Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }
inline Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    // Without the clamp t = 2 would run past b; with it, (1, 2, 3) to (4, 5, 6) ends at (4, 5, 6).
    t = Mathf::Clamp01(t);
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
} // namespace KeltoEngine
