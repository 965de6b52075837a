/*
 * Checks how wind sources are captured into snapshots and how those snapshots then push particles.
 * The first test registers sources in the global wind list, captures them at a fixed game time and
 * compares the strengths. The other two build snapshots by hand and hand them to the module's
 * update together with a small particle buffer. The velocity a particle gains is the observed
 * result, so buffers are refilled with resting particles before each update. The list and the time
 * function are shared by the whole process, so the test that sets them also undoes it.
 */
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Objects/WindSources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A source that reports its parameters, so a capture can turn it into a snapshot. Its own force is
// zero, so a strength found in a snapshot can only have come from the parameters.
class DescribedWind : public WindSource
{
public:
    explicit DescribedWind(const WindSourceParams& params) : m_Params(params) {}
    Vector4f ComputeWindForce(const AABB&, double) const override { return Vector4f(0, 0, 0, 0); }
    bool GetParams(WindSourceParams& out) const override
    {
        out = m_Params;
        return true;
    }
    WindSourceNode node{this};

private:
    WindSourceParams m_Params;
};

// Does not override GetParams, so it has a force but no description to capture. The capture test
// puts it between two described sources to show that it is skipped without disturbing their order.
class OpaqueWind : public WindSource
{
public:
    Vector4f ComputeWindForce(const AABB&, double) const override { return Vector4f(1, 1, 1, 0); }
    WindSourceNode node{this};
};

// Held at namespace scope because the time hook is set from a plain function, which cannot carry
// state of its own.
double s_Time = 0.0;
double WindTime()
{
    return s_Time;
}

// The pulse fields keep their defaults, which the tests rely on to get the strength back exactly
// as given.
WindSourceParams Spherical(const Vector3f& position, float radius, float strength)
{
    WindSourceParams p;
    p.position = position;
    p.forward = Vector3f(0, 0, 1);
    p.mode = 1;
    p.radius = radius;
    p.strength = strength;
    return p;
}

// Returns void because a failing ASSERT needs that. Such a failure leaves only this helper, not
// the calling test.
void PlaceParticles(ParticleBuffer& buffer, std::initializer_list<Vector3f> positions)
{
    ASSERT_TRUE(buffer.Resize(positions.size()));
    size_t i = 0;
    for (const Vector3f& p : positions)
    {
        buffer.position[i] = p;
        // The index advances here, after both arrays have used it for the same particle.
        buffer.velocity[i++] = kVector3fZero;
    }
}
} // namespace

TEST(ExternalForcesTests, CaptureTakesEveryDescribedSourceWithItsPulse)
{
    s_Time = 2.5;
    SetWindGameTimeFunction(&WindTime);
    WindSourceParams directional;
    directional.position = Vector3f(1, 2, 3);
    directional.forward = Vector3f(0, 1, 0);
    directional.strength = 2.0f;
    directional.pulseMagnitude = 0.5f;
    directional.pulseFrequency = 0.8f;
    DescribedWind a(directional);
    OpaqueWind b;
    DescribedWind c(Spherical(Vector3f(4, 0, 0), 3.0f, 1.5f));
    GetWindSourceList().PushBack(a.node);
    GetWindSourceList().PushBack(b.node);
    GetWindSourceList().PushBack(c.node);

    ParticleSystemSettings settings;
    ParticleSystemState state;
    CaptureWindSnapshots(settings, state);
    // Unlinked, and the clock reset, before the first ASSERT: a failure there returns at once and
    // would otherwise leave the global list pointing at dead stack objects.
    a.node.Unlink();
    b.node.Unlink();
    c.node.Unlink();
    SetWindGameTimeFunction(nullptr);

    ASSERT_EQ(state.windSnapshots.size(), 2u);
    // x is 2.5 * pi * 0.8 = 2 pi, so the cosines are about 1, -0.707 and 0.951. Their sum of 1.244
    // gives a pulse of about 1.207 and a strength of about 2.414.
    const float x = 2.5f * 3.1415927f * 0.8f;
    const float pulse = 0.5f * ((std::cos(x) + std::cos(0.375f * x) + std::cos(0.05f * x)) * 0.333f) + 1.0f;
    EXPECT_NEAR(state.windSnapshots[0].sourceStrength, 2.0f * pulse, 1e-5f);
    EXPECT_EQ(state.windSnapshots[0].sourceForward, Vector3f(0, 1, 0));
    EXPECT_EQ(state.windSnapshots[0].sourceMode, 0);
    // No pulse: constant strength at any time.
    EXPECT_EQ(state.windSnapshots[1].sourceStrength, 1.5f);
    EXPECT_EQ(MakeWindSnapshot(Spherical(kVector3fZero, 1, 1.5f), 123.4).sourceStrength, 1.5f);
    EXPECT_EQ(state.windSnapshots[1].sourceRadius, 3.0f);
    // The snapshot storage has to start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state.windSnapshots.data()) % 16, 0u);

    ReleaseWindSnapshots(state);
    EXPECT_TRUE(state.windSnapshots.empty());
    // No sources: nothing captured, nothing applied.
    CaptureWindSnapshots(settings, state);
    EXPECT_TRUE(state.windSnapshots.empty());
}

TEST(ExternalForcesTests, SphericalFalloffAndBounds)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    state.boundsMin = Vector3f(-1, -1, -1);
    state.boundsMax = Vector3f(1, 1, 1);
    // Centre (3, 0, 0), radius 4: touches the bounds.
    state.windSnapshots.push_back(MakeWindSnapshot(Spherical(Vector3f(3, 0, 0), 4.0f, 2.0f), 0.0));
    ExternalForcesModule module;
    module.m_Multiplier = 0.5f;

    ParticleBuffer buffer;
    PlaceParticles(buffer, {Vector3f(3, 0, 0), Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(-2, 0, 0),
                            Vector3f(3, 2, 0)});
    // Strength 2 times multiplier 0.5 is a force of 1 towards the centre. The particle at x = 1 is
    // 2 away, k = 2 / 4, and the factor 0.75 fits 1 - k * k, so it gains 0.075 in 0.1 s.
    UpdateExternalForces(module, settings, state, buffer, 0, 5, 0.1f);
    EXPECT_EQ(buffer.velocity[0], kVector3fZero);                 // at the centre
    EXPECT_NEAR(buffer.velocity[1].x, 1.0f * 0.75f * 0.1f, 1e-6f); // k = 0.5
    EXPECT_NEAR(buffer.velocity[2].x, 0.0f, 1e-6f);                // at the radius
    EXPECT_EQ(buffer.velocity[3], kVector3fZero);                  // beyond it
    EXPECT_NEAR(buffer.velocity[4].y, -1.0f * 0.75f * 0.1f, 1e-6f);

    // Moved away: the sphere misses the bounds and pushes nobody, not even a
    // particle inside it that left the bounds.
    state.windSnapshots[0].sourcePosition = Vector3f(10, 0, 0);
    PlaceParticles(buffer, {Vector3f(9, 0, 0)});
    UpdateExternalForces(module, settings, state, buffer, 0, 1, 0.1f);
    EXPECT_EQ(buffer.velocity[0], kVector3fZero);
}

TEST(ExternalForcesTests, DirectionalInWorldAndLocalSpace)
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    state.boundsMin = state.boundsMax = kVector3fZero;
    WindSourceParams p;
    p.forward = Vector3f(0, 0, 1);
    p.strength = 3.0f;
    state.windSnapshots.push_back(MakeWindSnapshot(p, 0.0));
    ExternalForcesModule module;

    ParticleBuffer buffer;
    PlaceParticles(buffer, {Vector3f(5, 5, 5), kVector3fZero});
    // The range starts at 1, so particle 0 must stay untouched; particle 1 gains 3 * 0.5 = 1.5
    // along the wind.
    UpdateExternalForces(module, settings, state, buffer, 1, 2, 0.5f);
    EXPECT_EQ(buffer.velocity[0], kVector3fZero); // outside [first, end)
    EXPECT_EQ(buffer.velocity[1], Vector3f(0, 0, 1.5f));

    // A local system turned 90 degrees about y: world +z is local -x.
    settings.localSpace = true;
    // The offset of 7 must not show in the result, since a wind direction is turned but not moved.
    state.localToWorld.SetTR(Vector3f(7, 0, 0), Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    PlaceParticles(buffer, {kVector3fZero});
    UpdateExternalForces(module, settings, state, buffer, 0, 1, 0.5f);
    EXPECT_NEAR(buffer.velocity[0].x, -1.5f, 1e-5f);
    EXPECT_NEAR(buffer.velocity[0].z, 0.0f, 1e-5f);

    // Other modes do nothing.
    state.windSnapshots[0].sourceMode = 2;
    PlaceParticles(buffer, {kVector3fZero});
    UpdateExternalForces(module, settings, state, buffer, 0, 1, 0.5f);
    EXPECT_EQ(buffer.velocity[0], kVector3fZero);
}
