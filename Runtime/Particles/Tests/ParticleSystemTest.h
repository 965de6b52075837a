#pragma once
// The particle tests' fixture: the engine started with ParticleSystem
// registered, and systems made by the test-only helpers.

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"

#include <gtest/gtest.h>

// One particle's motion, with lifetime and start lifetime 4.
inline void SetParticle(ParticleBuffer& buffer, size_t i, const Vector3f& position, const Vector3f& velocity)
{
    buffer.position[i] = position;
    buffer.velocity[i] = velocity;
    buffer.animatedVelocity[i] = kVector3fZero;
    buffer.lifetime[i] = buffer.startLifetime[i] = 4.0f;
}

inline ::testing::AssertionResult CloseTo(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    if (Magnitude(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { StartParticlesEngine(); }
    void TearDown() override { StopParticlesEngine(); }
};
