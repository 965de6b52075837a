/*
 * A four-float value type whose dot product carries the rest: squared length, length, normalising
 * and the approximate comparisons all go through it. It converts implicitly both ways with the
 * three-component vector, losing w in one direction and setting it to 0 in the other. Exact
 * equality and the hash are plain inline methods that the managed overrides call.
 */
#pragma once
// KeltoEngine.Vector4: four float32 components; tangents, colours as vectors.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
struct Vector4
{
    // Keep x, y, z, w adjacent and in this order; indexing reads them as an array of four floats.
    KELTO_VALUE_STRUCT(Vector4)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);
    KELTO_FIELD(public, float, w);

    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    // Plain truncation with no division by w: (1, 2, 3, 4) becomes (1, 2, 3).
    constexpr operator Vector3() const { return Vector3(x, y, z); }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector4 get_zero() { return Vector4(0, 0, 0, 0); }
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SquaredMagnitude(Vector4 v) { return Dot(v, v); }
    float get_squaredMagnitude() const { return Dot(*this, *this); }
    static float Magnitude(Vector4 v) { return std::sqrt(Dot(v, v)); }
    static Vector4 Normalize(Vector4 v);
    Vector4 get_normalized() const { return Normalize(*this); }
    int32_t HashCode() const
    {
        // The shifts differ per component, so swapping two values usually changes the hash. The
        // right shifts act on signed integers and copy the sign bit.
        return FloatBits(x) ^ (FloatBits(y) << 2) ^ (FloatBits(z) >> 2) ^ (FloatBits(w) >> 1);
    }
    bool ExactlyEquals(Vector4 o) const
    {
        return FloatEquals(x, o.x) && FloatEquals(y, o.y) && FloatEquals(z, o.z) && FloatEquals(w, o.w);
    }
};

inline Vector4 operator+(Vector4 a, Vector4 b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator*(Vector4 v, float s) { return Vector4(v.x * s, v.y * s, v.z * s, v.w * s); }
inline Vector4 operator/(Vector4 v, float s) { return Vector4(v.x / s, v.y / s, v.z / s, v.w / s); }
// w counts like the other components, so two vectors that differ in w alone by 0.00002 are unequal
// (4e-10 against about 1e-10).
inline bool operator==(Vector4 a, Vector4 b) { return Vector4::SquaredMagnitude(a - b) < kEqualityThreshold; }
inline bool operator!=(Vector4 a, Vector4 b) { return Vector4::SquaredMagnitude(a - b) >= kEqualityThreshold; }

inline Vector4 Vector4::Normalize(Vector4 v)
{
    const float m = Magnitude(v);
    // The length includes w: (0, 0, 0, 0.00002) becomes (0, 0, 0, 1). Too short or NaN lengths
    // give zero.
    return m > kNormalizeThreshold ? v / m : get_zero();
}
} // namespace KeltoEngine
