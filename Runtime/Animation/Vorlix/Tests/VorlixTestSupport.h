#pragma once
// Shared by the runtime's tests: a fixture whose counting allocator must be
// back at zero (and have seen no bad free) when each test ends, float4
// comparisons and seeded random values.

#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vorlix
{
class VorlixTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.LiveAllocations(), 0u) << "records not destroyed";
        EXPECT_EQ(m_Allocator.BadFrees(), 0u);
        EXPECT_EQ(m_Allocator.BadAlignments(), 0u);
    }

    testing::CountingAllocator m_Allocator;
};

// Rotations are normalised by the processor's reciprocal square-root
// estimate refined twice, and the estimate differs between processors: a
// unit quaternion may come back a unit in the last place or two off, and
// what is rotated by it as much, relative to its size.
constexpr float kNormalisedEpsilon = 2.5e-7f;

inline ::testing::AssertionResult Near4(float4 a, float4 b, float epsilon, int lanes = 4)
{
    for (int i = 0; i < lanes; ++i)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure() << "lane " << i << ": (" << a[0] << ", " << a[1] << ", " << a[2]
                                                 << ", " << a[3] << ") vs (" << b[0] << ", " << b[1] << ", " << b[2]
                                                 << ", " << b[3] << "), epsilon " << epsilon;
    return ::testing::AssertionSuccess();
}

// The same rotation: q or −q within epsilon.
inline ::testing::AssertionResult SameRotation(float4 a, float4 b, float epsilon)
{
    if (Near4(a, b, epsilon) || Near4(a, -b, epsilon))
        return ::testing::AssertionSuccess();
    return Near4(a, b, epsilon);
}

// The rotation by angle (radians) about the unit axis (x, y, z).
inline float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return float4(x * s, y * s, z * s, std::cos(angle / 2));
}

class VorlixRandom
{
public:
    explicit VorlixRandom(uint32_t seed) : m_Engine(seed) {}
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    float4 Vector(float lo, float hi) { return float4(Range(lo, hi), Range(lo, hi), Range(lo, hi), 0.0f); }
    float4 Rotation()
    {
        for (;;)
        {
            const float4 q(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1));
            const float length = std::sqrt(Dot(q, q));
            if (length > 0.1f && length <= 1.0f)
                return q * (1.0f / length);
        }
    }

private:
    std::mt19937 m_Engine;
};
} // namespace vorlix
