/*
 * Supplies two-component arithmetic as small inline functions that work component by component.
 * The length functions build on Dot, and Lerp on the operators. The assertions at the end pin down
 * the layout that indexing relies on.
 */
#pragma once
// Two-component float vector. A plain value type: default construction leaves
// the fields unset; the layout (x, y) is shared with the scripting value type.

#include "Runtime/Core/Math/MathUtility.h"

#include <cstddef>
#include <type_traits>

struct Vector2f
{
    float x, y;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Steps from x to its neighbour in memory, so i must be 0 or 1; nothing checks it.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison without tolerance: a NaN component makes a vector unequal even to itself,
    // while 0 and -0 match.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    // The divisor is taken by value, so v /= v.x divides both components by the original x. A zero
    // divisor isn't caught.
    Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
    Vector2f operator-() const { return Vector2f(-x, -y); }
};

inline constexpr Vector2f kVector2fZero(0.0f, 0.0f);
inline constexpr Vector2f kVector2fOne(1.0f, 1.0f);

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
// t isn't clamped: values outside [0, 1] extrapolate along the line through a and b.
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t) { return a + (b - a) * t; }

static_assert(sizeof(Vector2f) == 8 && alignof(Vector2f) == 4);
static_assert(offsetof(Vector2f, y) == 4);
// Triviality depends on the defaulted constructor; giving it a body or adding member initializers
// would break this assertion.
static_assert(std::is_trivial_v<Vector2f> && std::is_standard_layout_v<Vector2f>);
