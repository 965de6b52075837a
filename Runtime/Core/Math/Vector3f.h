/*
 * Supplies the three-component arithmetic that the rotation and shape code is built from.
 * Operators and helpers take their inputs by reference and return new values, while the compound
 * assignments change the vector in place. Lengths, normalization and approximate comparison all go
 * through Dot.
 */
#pragma once
// Three-component float vector: points, directions, scales, Euler angles
// (radians). A plain value type: default construction leaves the fields unset;
// the layout (x, y, z) is shared with the scripting value type.

#include "Runtime/Core/Math/MathUtility.h"

#include <cstddef>
#include <type_traits>

struct Vector3f
{
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // Reads three consecutive floats, so v must point to at least that many. Being explicit, it
    // keeps a float pointer from turning into a vector unnoticed.
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    // Relies on x, y and z being adjacent, as the assertions below check; i must be 0 to 2 and
    // isn't tested.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }
};

inline constexpr Vector3f kVector3fZero(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f kVector3fOne(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f kVector3fXAxis(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f kVector3fYAxis(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f kVector3fZAxis(0.0f, 0.0f, 1.0f);
inline constexpr Vector3f kVector3fInfinity(kInfinity, kInfinity, kInfinity);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

// x·x + y·y + z·z, summed left to right.
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters: swapping a and b negates the result. Cross of the x and y axes gives +z, which
// LookRotationToMatrix depends on when it forms right as up × forward.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
// The squares are summed before the root, so components beyond roughly 1.8e19 overflow to infinity
// although the true length would fit in a float.
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// Divides by the length; a zero vector gives non-finite components.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// Like Normalize, but vectors shorter than 1e-5 give zero.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = kVector3fZero)
{
    // A length of exactly 1e-5 or a NaN length fails the comparison and yields fallback, which is
    // zero unless the caller passes another vector.
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : fallback;
}
// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
// Each component is chosen separately, so the result may equal neither input. When a comparison
// involves NaN it is false and a's component is kept; Max behaves the same way.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y, a.z < b.z ? b.z : a.z);
}
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }
// Tests the distance between the points, not each component, and squares epsilon to avoid a root.
// With the default, a difference of (8e-6, 8e-6, 0) fails: 1.28e-10 exceeds 1e-10. Equal
// infinities also fail, since their difference is NaN.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 1e-5f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
inline bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }

static_assert(sizeof(Vector3f) == 12 && alignof(Vector3f) == 4);
static_assert(offsetof(Vector3f, y) == 4 && offsetof(Vector3f, z) == 8);
static_assert(std::is_trivial_v<Vector3f> && std::is_standard_layout_v<Vector3f>);
