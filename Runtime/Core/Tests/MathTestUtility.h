/*
 * Feeds math tests reproducible input and judges their results with a tolerance. Each MathRandom
 * draw advances one engine, so a value depends on the seed and on all draws before it. The
 * comparisons return an AssertionResult, so a failing EXPECT_TRUE prints the operands.
 */
#pragma once
// Shared helpers of the math tests: seeded random values and tolerant
// comparisons.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rotations.h"

#include <gtest/gtest.h>

#include <random>

class MathRandom
{
public:
    explicit MathRandom(uint32_t seed) : m_Engine(seed) {}

    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    // C++ leaves the order of these three draws open, so tests must not rely on exact components.
    Vector3f Vector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    Vector3f UnitVector()
    {
        // Keeping only points inside the unit ball makes directions uniform; very short vectors
        // are redrawn.
        for (;;)
        {
            const Vector3f v = Vector(-1, 1);
            const float length = Magnitude(v);
            if (length > 0.1f && length <= 1.0f)
                return v / length;
        }
    }
    Quaternionf Rotation() { return EulerToQuaternion(Vector(-4, 4)); }

private:
    std::mt19937 m_Engine;
};

inline ::testing::AssertionResult MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // The negated test also fails on NaN, which "> epsilon" would let through.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs " << b[i] << " (epsilon " << epsilon << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VectorsNear(const Vector3f& a, const Vector3f& b, float epsilon)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                                 << ", " << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

// The same rotation (q and −q are equal rotations).
inline ::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // Both inputs must be unit quaternions. The dot is the cosine of half the angle, so an epsilon
    // of 1e-5 accepts about 0.009 radians.
    if (std::fabs(std::fabs(Dot(a, b)) - 1.0f) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}
