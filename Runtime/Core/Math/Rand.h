#pragma once
// Rand: a 128-bit xorshift generator (Marsaglia's xor128). Its state is four
// 32-bit words seeded from one word: x = seed, and each further word is the
// previous one times 1812433253 plus 1 (modulo 2^32). The same seed always
// gives the same sequence; results are specified bit for bit.
//
// Thread: a value type; one generator per thread or a lock around it.

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <algorithm>

#include <cmath>
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // The next 32-bit value.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The float in [0, 1] of a drawn word, both ends reachable: its low 23
    // bits times the float just above 2^-23, so that the largest of them
    // rounds to exactly 1.
    static float ToFloat(uint32_t word)
    {
        constexpr float kScale = 1.1920930376163766e-07f; // 2^-23 * (1 + 2^-23)
        return static_cast<float>(word & 0x007FFFFFu) * kScale;
    }

    // One value in [0, 1]: ToFloat of the next word.
    float GetFloat() { return ToFloat(Get()); }

    // One draw u: u * min + (1 - u) * max, so max for u = 0 and min for u = 1;
    // min > max works the same.
    float Range(float min, float max)
    {
        const float u = GetFloat();
        return u * min + (1.0f - u) * max;
    }

    // [min, max) for min < max, (max, min] for min > max: max is never
    // returned. min == max returns min without a draw. Spans up to 2^32 - 1
    // are exact (no overflow).
    int32_t RangeInt(int32_t min, int32_t max)
    {
        const uint32_t umin = static_cast<uint32_t>(min);
        const uint32_t umax = static_cast<uint32_t>(max);
        if (min < max)
            return static_cast<int32_t>(umin + Get() % (umax - umin));
        if (min > max)
            return static_cast<int32_t>(umin - Get() % (umin - umax));
        return min;
    }

    // A point of the unit disc, uniformly: an angle from the first draw, a
    // radius from the second (exactly two values consumed).
    Vector2f UnitCircle()
    {
        const float angle = (1.0f - GetFloat()) * 6.2831855f;
        const float radius = std::sqrt(1.0f - GetFloat());
        return Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
    }

    // A point on the unit sphere, uniformly over its surface: the height
    // along z from the first draw, the angle around z from the second.
    Vector3f OnUnitSphere()
    {
        const float z = 1.0f - 2.0f * GetFloat();
        const float angle = GetFloat() * 6.2831855f;
        const float radius = std::sqrt(std::max(1.0f - z * z, 0.0f));
        return Vector3f(std::cos(angle) * radius, std::sin(angle) * radius, z);
    }

    // A point of the unit ball, uniformly over its volume: a direction as
    // OnUnitSphere, then the cube root of a third draw as its distance.
    Vector3f InsideUnitSphere()
    {
        const Vector3f direction = OnUnitSphere();
        return direction * std::cbrt(GetFloat());
    }

    // A rotation, uniformly over all rotations (three draws): a unit
    // quaternion from two angles and a split of its length between the pairs
    // (x, y) and (z, w).
    Quaternionf Rotation()
    {
        const float split = GetFloat();
        const float first = GetFloat() * 6.2831855f, second = GetFloat() * 6.2831855f;
        const float a = std::sqrt(1.0f - split), b = std::sqrt(split);
        return Quaternionf(a * std::sin(first), a * std::cos(first), b * std::sin(second), b * std::cos(second));
    }

    // The state words, in the order x, y, z, w.
    uint32_t x, y, z, w;
};
