/*
 * Checks the values particles are born with and the gravity step that opens their update. The
 * random tests rebuild the expected values with a second generator started from the system's seed,
 * so they pin down the exact number and order of draws as well as the ranges. Adding, dropping or
 * moving a draw would change later particles and fail here. The others use constants or simple
 * curves whose results can be worked out by hand.
 */
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>

namespace
{
Quaternionf RotationAboutZ(float radians)
{
    // A unit quaternion holds the sine and cosine of half the angle.
    return Quaternionf(0.0f, 0.0f, std::sin(radians / 2), std::cos(radians / 2));
}

Matrix4x4f Placed(const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}
} // namespace

// One draw feeds lifetime, size, rotation and colour together, so they rise and fall as one. With
// f = 0.25 a particle would get lifetime 1.5, size 0.75 and rotation -0.5. A second draw becomes
// the seed it keeps.
TEST_F(ParticleSystemTest, StartValuesComeFromOneDrawAndTheSeedFromTheNext)
{
    ParticleSystem& system = MakeTestParticleSystem("p", 77);
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartLifetime.SetTwoConstants(1.0f, 3.0f);
    initial.m_StartSize.SetTwoConstants(0.5f, 1.5f);
    initial.m_StartRotation.SetTwoConstants(-1.0f, 1.0f);
    initial.m_StartColor.m_Mode = MinMaxGradientMode::TwoColors;
    initial.m_StartColor.m_MinColor = Color32(0, 0, 0, 0);
    initial.m_StartColor.m_MaxColor = Color32(255, 255, 255, 255);
    // The optional arrays are switched on first, so that the initialization has to fill them too.
    system.GetParticles().SetUsesAxisOfRotation();
    system.GetParticles().SetUsesRotationalSpeed();
    system.GetParticles().SetNumEmitAccumulators(2);

    ParticleBuffer& buffer = system.GetParticles();
    ASSERT_TRUE(buffer.Resize(3));
    const Matrix4x4f matrix = Placed(Vector3f(1, 2, 3), kQuaternionfIdentity);
    InitParticles(initial, system.GetSettings(), buffer, matrix, 0, 1.0f);

    ParticleRandom reference(77);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Must come before the seed's draw in the loop, in the order in which the module itself
        // draws.
        const uint32_t values = reference.Get();
        const float f = ParticleRandom::ToFloat(values);
        EXPECT_FLOAT_EQ(buffer.lifetime[i], (1 - f) * 1.0f + f * 3.0f);
        EXPECT_EQ(buffer.startLifetime[i], buffer.lifetime[i]);
        EXPECT_FLOAT_EQ(buffer.size[i], (1 - f) * 0.5f + f * 1.5f);
        EXPECT_FLOAT_EQ(buffer.rotation[i], (1 - f) * -1.0f + f * 1.0f);
        EXPECT_EQ(buffer.color[i].AsUInt32(), LerpColor(0u, 0xFFFFFFFFu, ParticleRandom::ToByte(values)));
        EXPECT_EQ(buffer.randomSeed[i], reference.Get());
        EXPECT_EQ(buffer.position[i].x, 1.0f);
        // With no rotation in the matrix, the start direction is plain +z.
        EXPECT_EQ(buffer.velocity[i].z, 1.0f);
        EXPECT_EQ(buffer.axisOfRotation[i].z, 1.0f);
        EXPECT_EQ(buffer.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(buffer.emitAccumulator[1][i], 0.0f);
    }
}

// A negative lifetime or size becomes 0, whereas a negative rotation is a valid angle and has to
// survive.
TEST_F(ParticleSystemTest, NegativeLifetimeAndSizeAreClampedButRotationIsNot)
{
    ParticleSystem& system = MakeTestParticleSystem();
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartLifetime.SetConstant(-2.0f);
    initial.m_StartSize.SetConstant(-1.0f);
    initial.m_StartRotation.SetConstant(-0.5f);
    const size_t first = SpawnTestParticles(system, 2, 0.0f);
    const ParticleBuffer& buffer = system.GetParticles();
    for (size_t i = first; i < first + 2; ++i)
    {
        EXPECT_EQ(buffer.lifetime[i], 0.0f);
        EXPECT_EQ(buffer.startLifetime[i], 0.0f);
        EXPECT_EQ(buffer.size[i], 0.0f);
        EXPECT_EQ(buffer.rotation[i], -0.5f);
    }
}

TEST_F(ParticleSystemTest, StartCurvesAreReadAtTheNormalizedSystemTime)
{
    ParticleSystem& system = MakeTestParticleSystem();
    system.GetSettings().duration = 4.0f;
    AnimationCurve ramp;
    // A slope of 10 at both inner ends makes the curve a straight line from 0 to 10, so a quarter
    // of the way gives 2.5.
    const Keyframe keys[2] = {Keyframe(0, 0, 0, 10), Keyframe(1, 10, 10, 0)};
    ramp.Assign(keys, keys + 2);
    system.GetInitialModule().m_StartSize.SetCurve(1.0f, ramp);
    // Without the shape the particle is not placed or directed by it, leaving only the start
    // values to consider.
    system.GetShapeModule().m_Enabled = false;
    SpawnTestParticles(system, 1, 1.0f); // a quarter through the cycle
    EXPECT_NEAR(system.GetParticles().size[0], 2.5f, 1e-5f);
}

TEST_F(ParticleSystemTest, StartSpeedUsesTheSeedAndAddsTheInheritedVelocity)
{
    ParticleSystem& system = MakeTestParticleSystem("p", 5);
    system.GetShapeModule().m_Enabled = false;
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartSpeed.SetTwoConstants(2.0f, 4.0f);
    initial.m_InheritVelocity = 0.5f;
    system.GetState().emitterVelocity = Vector3f(2, 0, 0);
    const size_t first = SpawnTestParticles(system, 4, 0.0f);
    const ParticleBuffer& buffer = system.GetParticles();
    for (size_t i = first; i < first + 4; ++i)
    {
        // The speed has its own random value, taken from the particle's seed plus an offset and
        // not from the system's generator. r = 0.5 would give a speed of 3.
        const float r = ParticleRandom::FirstFloat(buffer.randomSeed[i] + 2527743459u);
        EXPECT_FLOAT_EQ(buffer.velocity[i].z, (1 - r) * 2 + r * 4);
        // Half of the emitter's 2 along x, the same for each particle and separate from the random
        // speed along z.
        EXPECT_FLOAT_EQ(buffer.velocity[i].x, 1.0f);
    }
}

TEST_F(ParticleSystemTest, GravityIsScaledTurnedIntoLocalSpaceAndAccumulatorsAreCleared)
{
    ParticleSystem& system = MakeTestParticleSystem();
    system.GetShapeModule().m_Enabled = false;
    ParticleBuffer& buffer = system.GetParticles();
    buffer.SetUsesRotationalSpeed();
    SpawnTestParticles(system, 2, 0.0f);
    InitialModule& initial = system.GetInitialModule();
    // Puts nonzero values into the accumulators, so that clearing them can be seen, and starts the
    // velocities at rest.
    auto reset = [&] {
        for (size_t i = 0; i < 2; ++i)
        {
            buffer.velocity[i] = kVector3fZero;
            buffer.animatedVelocity[i] = Vector3f(1, 1, 1);
            buffer.rotationalSpeed[i] = 3.0f;
        }
    };
    ParticleSystemSettings& settings = system.GetSettings();
    ParticleSystemState& state = system.GetState();

    // No physics module: no gravity, but the accumulators still clear.
    initial.m_GravityModifier = 1.0f;
    reset();
    ApplyGravityAndClear(initial, settings, state, buffer, 0, 2, 0.1f);
    EXPECT_EQ(buffer.velocity[0].y, 0.0f);
    EXPECT_EQ(buffer.animatedVelocity[0].x, 0.0f);
    EXPECT_EQ(buffer.rotationalSpeed[1], 0.0f);

    GravityPhysics physics(Vector3f(0, -10, 0));
    initial.m_GravityModifier = 0.5f;
    reset();
    ApplyGravityAndClear(initial, settings, state, buffer, 0, 1, 0.1f);
    // -10 * 0.5 * 0.1 = -0.5.
    EXPECT_FLOAT_EQ(buffer.velocity[0].y, -0.5f);
    EXPECT_EQ(buffer.velocity[1].y, 0.0f); // outside [first, end)
    // The second particle lies outside the range, so its accumulator must keep the value from
    // reset as well.
    EXPECT_EQ(buffer.animatedVelocity[1].x, 1.0f);

    // Local space: a system turned 90 degrees about z sees gravity along +x.
    settings.localSpace = true;
    const Matrix4x4f placed = Placed(Vector3f(5, 0, 0), RotationAboutZ(1.5707964f));
    state.localToWorld = placed;
    InvertMatrix4x4Affine(placed, state.worldToLocal);
    // The world pull is (0, -5, 0), and undoing the quarter turn gives (-5, 0, 0). Gravity is a
    // direction: if the system's offset of 5 were applied too, y would come out as 5 and not 0.
    const Vector3f local = GetGravity(initial, state, settings);
    EXPECT_NEAR(local.x, -5.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);

    // A zero modifier leaves velocities alone.
    initial.m_GravityModifier = 0.0f;
    reset();
    ApplyGravityAndClear(initial, settings, state, buffer, 0, 2, 0.1f);
    EXPECT_EQ(buffer.velocity[0].x, 0.0f);
    // The early way out for gravity must not skip the clearing.
    EXPECT_EQ(buffer.animatedVelocity[0].y, 0.0f);
}

// The rate particles are aged 0.2, 0.5, 0.8 and 1.1 s, which leaves lifetimes of 0.8, 0.5, 0.2 and
// -0.1; the last is never added. The burst particle has only the common 0.2 s and takes the free
// place at index 3.
TEST_F(ParticleSystemTest, PendingEmissionsSkipParticlesThatWouldAlreadyBeDead)
{
    ParticleSystem& system = MakeTestParticleSystem("p", 9);
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartLifetime.SetConstant(1.0f);
    system.GetSettings().localSpace = true;
    // Four rate particles spaced 0.3 s, one burst particle, aged 0.2 s.
    const PendingEmission pending{0.5f, 0.2f, 0.0f, 0.3f, 5, 4, 0};
    EmitPending(initial, system.GetSettings(), system.GetState(), system.GetParticles(), pending);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 4u); // the fourth rate particle (1 - 0.2 - 0.9 < 0) is skipped
    EXPECT_FLOAT_EQ(buffer.lifetime[0], 0.8f);
    EXPECT_FLOAT_EQ(buffer.lifetime[2], 0.2f);
    EXPECT_FLOAT_EQ(buffer.lifetime[3], 0.8f); // the burst particle
    // Ageing shortens only the remaining lifetime; the start value stays whole.
    EXPECT_EQ(buffer.startLifetime[3], 1.0f);

    // Draws: the skipped particle spends one (its start values), not two.
    ParticleRandom reference(9);
    for (int i = 0; i < 3; ++i)
    {
        reference.Get();
        EXPECT_EQ(buffer.randomSeed[size_t(i)], reference.Get());
    }
    reference.Get(); // the skipped particle
    // The burst particle's start values; the next draw is its seed.
    reference.Get();
    EXPECT_EQ(buffer.randomSeed[3], reference.Get());
}
