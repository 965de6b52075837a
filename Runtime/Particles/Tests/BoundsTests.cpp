/*
 * Checks the box that ParticleSystem::UpdateBounds leaves in the state's boundsMin and boundsMax.
 * The first two tests place particles by hand and compare the box with numbers worked out from
 * position, size and velocity. The last takes the closed-form box once, then steps the particles
 * until all are dead and requires each live position to stay within it. Settings, modules and
 * matrices have to be filled in before the call, because the box is a snapshot that later changes
 * don't touch.
 */
#include "Runtime/Particles/Tests/ParticleSystemTest.h"


#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>

namespace
{
::testing::AssertionResult Inside(const Vector3f& p, const ParticleSystemState& state)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written as a negated "inside" test so that a NaN coordinate or bound, for which both
        // comparisons are false, is reported as outside.
        if (!(p[axis] >= state.boundsMin[axis] && p[axis] <= state.boundsMax[axis]))
            return ::testing::AssertionFailure()
                   << "(" << p.x << ", " << p.y << ", " << p.z << ") outside (" << state.boundsMin.x << ", "
                   << state.boundsMin.y << ", " << state.boundsMin.z << ")-(" << state.boundsMax.x << ", "
                   << state.boundsMax.y << ", " << state.boundsMax.z << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BoundsNear(const Vector3f& a, const Vector3f& b, float epsilon)
{
    // The tolerance is per axis and inclusive, and a NaN on either side fails.
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

} // namespace

TEST_F(ParticleSystemTest, BoundsFromParticlesAndTheSizeMargin)
{
    ParticleSystem& system = MakeTestParticleSystem();
    ParticleSystemState& state = system.GetState();
    ParticleBuffer& buffer = system.GetParticles();

    // Empty: the zero box, no margin.
    ParticleSystem::UpdateBounds(system, buffer, state);
    EXPECT_EQ(state.boundsMin, kVector3fZero);
    EXPECT_EQ(state.boundsMax, kVector3fZero);

    // One particle at (1, 2, 3) of start size 2: 1.42 all round.
    system.GetInitialModule().m_StartSize.SetConstant(2.0f);
    SpawnTestParticles(system, 1, 0.0f);
    // The slot exists only after the spawn, so the position is set here and not earlier. The
    // margin is 0.71 times the size: 0.71 * 2 = 1.42.
    buffer.position[0] = Vector3f(1, 2, 3);
    ParticleSystem::UpdateBounds(system, buffer, state);
    EXPECT_TRUE(BoundsNear(state.boundsMin, Vector3f(1 - 1.42f, 2 - 1.42f, 3 - 1.42f), 1e-5f));
    EXPECT_TRUE(BoundsNear(state.boundsMax, Vector3f(1 + 1.42f, 2 + 1.42f, 3 + 1.42f), 1e-5f));

    // The size modules' largest values scale the margin; a larger minimum
    // margin wins.
    system.GetSizeModule().m_Enabled = true;
    // The curve peaks at 3 * 1 = 3, and that peak counts even though the particle has just been
    // born, when the curve gives 3 * 0.5 = 1.5. With the factor 0.5 from the speed module the
    // margin is 1.42 * 3 * 0.5 = 2.13.
    system.GetSizeModule().m_Curve.SetCurve(3.0f, ParticleTestCurve({Keyframe(0, 0.5f), Keyframe(1, 1)}));
    system.GetSizeBySpeedModule().m_Enabled = true;
    system.GetSizeBySpeedModule().m_Curve.SetConstant(0.5f);
    ParticleSystem::UpdateBounds(system, buffer, state);
    EXPECT_NEAR(state.boundsMax.x - 1.0f, 1.42f * 3.0f * 0.5f, 1e-5f);
    // The minimum replaces the computed margin and is not added to it: 10 beats 2.13, so the lower
    // y is 2 - 10 = -8.
    state.minBoundsMargin = 10.0f;
    ParticleSystem::UpdateBounds(system, buffer, state);
    EXPECT_NEAR(state.boundsMin.y, 2.0f - 10.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, StretchedBoundsReachTheTail)
{
    ParticleSystem& system = MakeTestParticleSystem();
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 2, 0.0f);
    system.GetState().supportsProcedural = true; // stretched mode overrides it
    system.m_Stretch = {true, 0.1f, 2.0f};
    buffer.position[0] = kVector3fZero;
    buffer.velocity[0] = Vector3f(0, 0, 6);
    // The two velocities add up to a speed of 10. Using velocity alone would give 0.1 + 2 / 6 =
    // 0.433 times 6, a tail of 2.6 and not 3.
    buffer.animatedVelocity[0] = Vector3f(0, 0, 4); // drawn with the combined velocity
    buffer.size[0] = 1.0f;
    buffer.position[1] = Vector3f(1, 0, 0);
    // The tail formula divides by the speed, so a particle at rest needs its own case. It still
    // widens the box by its plain margin: 1 + 0.71 = 1.71 on x.
    buffer.velocity[1] = buffer.animatedVelocity[1] = kVector3fZero; // standing still: no tail
    EXPECT_FALSE(ParticleSystem::UseProceduralBounds(system));
    ParticleSystem::UpdateBounds(system, buffer, system.GetState());
    // 0.1 + 2 * 1 / 10 = 0.3 times the velocity: 3 units behind; margin 0.71.
    EXPECT_NEAR(system.GetState().boundsMin.z, -3.0f - 0.71f, 1e-5f);
    // The tail only trails behind the motion, so the front side has nothing but the margin.
    EXPECT_NEAR(system.GetState().boundsMax.z, 0.71f, 1e-5f);
    EXPECT_NEAR(system.GetState().boundsMax.x, 1.71f, 1e-5f);
}

// The closed-form box, relative to a resting emitter, holds every particle
// it is meant to cover over their whole lives: random start speeds and
// lifetimes, a cone, and random velocity and force curves, some in world
// space on a turned emitter.
TEST_F(ParticleSystemTest, ClosedFormBoundsContainEveryParticleOverItsLife)
{
    // Variant 0 simulates in local space with a cone, world-space velocity and local force.
    // Variant 1 is local too, without a shape, with local velocity and world-space force. Variant
    // 2 simulates in world space with a cone, local velocity and no force.
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        ParticleSystem& system = MakeTestParticleSystem("resting", uint32_t(variant) * 31u);
        ParticleSystemSettings& settings = system.GetSettings();
        ParticleSystemState& state = system.GetState();
        settings.localSpace = variant != 2;
        // The quaternion holds the half angle, so 0.4 turns the emitter by 0.8 radians about y.
        // Without a turn, world and local curves would act along the same axes and mixing them up
        // would go unnoticed.
        state.localToWorld.SetTR(Vector3f(0, 0, 0), Quaternionf(0, std::sin(0.4f), 0, std::cos(0.4f)));
        InvertMatrix4x4Affine(state.localToWorld, state.worldToLocal);
        // With identity matrices world and emitter space coincide, so the emitter-relative box can
        // be compared directly with world-space positions.
        if (!settings.localSpace)
            state.localToWorld.SetIdentity(), state.worldToLocal.SetIdentity();
        state.supportsProcedural = true;
        InitialModule& initial = system.GetInitialModule();
        initial.m_StartLifetime.SetTwoConstants(0.5f, 2.0f);
        // Negative speeds send some particles backwards, so the box has to reach behind the
        // emitter as well.
        initial.m_StartSpeed.SetTwoConstants(-1.0f, 4.0f);
        initial.m_StartSize.SetConstant(0.1f);
        ShapeModule& shape = system.GetShapeModule();
        shape.m_Enabled = variant != 1;
        shape.m_Type = ShapeType::Cone;
        shape.m_Angle = 30.0f;
        shape.m_Radius = 2.0f;
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.m_Enabled = true;
        velocity.m_InWorldSpace = variant == 0;
        velocity.m_X.SetTwoCurves(2.0f, ParticleTestCurve({Keyframe(0, -1), Keyframe(1, 1)}),
                                  ParticleTestCurve({Keyframe(0, 1), Keyframe(0.5f, -1), Keyframe(1, 2)}));
        velocity.m_Y.SetTwoConstants(-0.5f, 1.5f);
        velocity.m_Z.SetConstant(0.25f);
        ForceModule& force = system.GetForceModule();
        force.m_Enabled = variant != 2;
        force.m_InWorldSpace = variant == 1;
        force.m_X.SetConstant(0.0f);
        // The curves change places: they start at -3 and 3 but end at 0 and -3. Neither one is the
        // lower limit for the whole life.
        force.m_Y.SetTwoCurves(3.0f, ParticleTestCurve({Keyframe(0, -1), Keyframe(1, 0)}),
                               ParticleTestCurve({Keyframe(0, 1), Keyframe(1, -1)}));
        force.m_Z.SetTwoConstants(-2.0f, 1.0f);

        ParticleBuffer& buffer = system.GetParticles();
        SpawnTestParticles(system, 300, 0.0f);
        // Called once, before the first step. Refreshing the box inside the loop could let it
        // follow the particles and would prove nothing about the closed form.
        ParticleSystem::UpdateBounds(system, buffer, state);
        const float dt = 0.005f;
        size_t checked = 0;
        while (buffer.GetParticleCount() > 0)
        {
            // The local count shrinks with each kill while the buffer keeps its size until the
            // Resize at the end of the step, which is also what finally ends the outer loop.
            size_t count = buffer.GetParticleCount();
            ApplyGravityAndClear(initial, settings, state, buffer, 0, count, dt);
            if (velocity.m_Enabled)
                UpdateVelocity(velocity, settings, state, buffer, 0, count);
            if (force.m_Enabled)
                UpdateForce(force, settings, state, buffer, 0, count, dt);
            for (size_t i = 0; i < count;)
            {
                buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
                buffer.lifetime[i] -= dt;
                if (buffer.lifetime[i] < 0.0f)
                {
                    // The last live particle moves into slot i, so i must not advance or that
                    // particle would miss its step.
                    count = buffer.KillParticle(i, count);
                    continue;
                }
                ASSERT_TRUE(Inside(buffer.position[i], state)) << "particle " << i;
                ++checked;
                ++i;
            }
            ASSERT_TRUE(buffer.Resize(count));
        }
        // Guards against passing with hardly any checks. The shortest life, 0.5, lasts about 100
        // steps of 0.005, so 50 checks per particle is a low bar.
        EXPECT_GT(checked, 300u * 50u);
    }
}
