/*
 * A two-float value type whose arithmetic is inline and runs in float32. It converts implicitly to
 * and from the three-component vector, so it can be passed where that one is expected, with z set
 * to 0 on the way out and lost on the way in. Operators return new values; set_Item is the one
 * method here that changes a vector in place.
 */
#pragma once
// KeltoEngine.Vector2: screen points, texture coordinates. Only != is
// defined as an operator (approximate); Equals is exact.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
struct Vector2
{
    // Keep x before y with nothing between them: indexing treats them as an array of two floats.
    KELTO_VALUE_STRUCT(Vector2)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);

    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}
    // The implicit conversions: z dropped, or z = 0.
    constexpr Vector2(Vector3 v) : x(v.x), y(v.y) {}
    constexpr operator Vector3() const { return Vector3(x, y, 0.0f); }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector2 get_zero() { return Vector2(0, 0); }
    static constexpr Vector2 get_one() { return Vector2(1, 1); }
    static constexpr Vector2 get_up() { return Vector2(0, 1); }
    static constexpr Vector2 get_right() { return Vector2(1, 0); }

    static float SquaredMagnitude(Vector2 v) { return v.x * v.x + v.y * v.y; }
    float get_squaredMagnitude() const { return SquaredMagnitude(*this); }
    float get_magnitude() const { return std::sqrt(x * x + y * y); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y).get_magnitude(); }
    // t is clamped to 0..1, so the result stays between a and b: from (0, 0) to (10, 20), t = 3
    // gives (10, 20).
    static Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(Vector2 v) { return Vector2(-v.x, -v.y); }
inline Vector2 operator*(Vector2 v, float s) { return Vector2(v.x * s, v.y * s); }
inline Vector2 operator/(Vector2 v, float s) { return Vector2(v.x / s, v.y / s); }
// Differences of about 0.00001 in length or more count as unequal. A NaN component makes this
// false, so false does not prove that the vectors match.
inline bool operator!=(Vector2 a, Vector2 b) { return Vector2::SquaredMagnitude(a - b) >= kEqualityThreshold; }
// No approximate == of its own: C#'s == on two Vector2 converts to Vector3.
bool operator==(Vector2 a, Vector2 b) = delete;
} // namespace KeltoEngine
