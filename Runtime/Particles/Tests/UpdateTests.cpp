// The step of one system (sub-steps, delay, ageing, the end of a cycle) and
// its procedural mode.

#include "Runtime/Particles/Tests/ParticleSystemTest.h"
#include "Runtime/Particles/Tests/ParticleTestCurves.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include <cmath>
#include <vector>

namespace
{
// A system that emits nothing by itself.
ParticleSystem& SilentSystem(const char* name = "quiet", uint32_t seed = 0)
{
    ParticleSystem& system = MakeTestParticleSystem(name, seed);
    system.GetEmissionModule().m_Enabled = false;
    // With no shape the particles start at the system's origin, so a test can predict a position
    // as velocity times age.
    system.GetShapeModule().m_Enabled = false;
    return system;
}

// Updates one system directly instead of through BeginUpdateAll and EndUpdateAll, so the test
// alone picks the frame length and the mode.
void Step(ParticleSystem& system, float dt, bool procedural = false)
{
    ParticleSystem::Update(system, system.GetParticles(), false, procedural, 0, dt);
}
} // namespace

// Each row runs a few frames and checks where their time went: into the system's clock, into the
// leftover kept for the next frame, or into the start delay.
TEST_F(ParticleSystemTest, FramesAreCutIntoEqualSubStepsOfAtMostThreeHundredths)
{
    struct Row
    {
        const char* what;
        float speed, dt, delay;
        int frames;
        float expectedTime, expectedAccumulated, expectedDelay;
    } rows[] = {
        {"0.1 s at speed 1: four sub-steps of 0.025", 1.0f, 0.1f, 0.0f, 1, 0.1f, 0.0f, 0.0f},
        {"0.02 s at speed 0.5: one sub-step of 0.01", 0.5f, 0.02f, 0.0f, 1, 0.01f, 0.0f, 0.0f},
        {"negative speed freezes", -1.0f, 0.1f, 0.0f, 3, 0.0f, 0.0f, 0.0f},
        {"a delay of 0.5 over two 0.2 s frames", 1.0f, 0.2f, 0.5f, 2, 0.0f, 0.0f, 0.1f},
        // Third frame: 0.1 left after the delay; three sub-steps of 0.2 / 7.
        {"the third frame runs three of 0.2 / 7", 1.0f, 0.2f, 0.5f, 3, 3 * 0.2f / 7, 0.1f - 3 * 0.2f / 7, 0.0f},
    };
    // The expected sizes are the frame divided by 0.03 with the quotient rounded up: 0.1 / 0.03 is
    // 3.3, so four pieces; 0.2 / 0.03 is 6.7, so seven. A frame of 0.01 stays whole.
    EXPECT_FLOAT_EQ(ParticleSystem::CalculateSubStepDelta(false, 0.1f), 0.025f);
    EXPECT_FLOAT_EQ(ParticleSystem::CalculateSubStepDelta(false, 0.01f), 0.01f);
    EXPECT_FLOAT_EQ(ParticleSystem::CalculateSubStepDelta(false, 0.2f), 0.2f / 7);
    SetTestFixedTimeStep(0.02f);
    // With true the fixed time step is used whatever the frame length, so 0.1 s still gives 0.02.
    EXPECT_FLOAT_EQ(ParticleSystem::CalculateSubStepDelta(true, 0.1f), 0.02f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleSystem& system = SilentSystem();
        system.GetSettings().speed = row.speed;
        ParticleSystemState& state = system.GetState();
        // Set on the state before the first frame. Delay is used up before the clock moves: 0.5
        // less two frames of 0.2 leaves 0.1 with the time still at 0.
        state.delayRemaining = row.delay;
        SpawnTestParticles(system, 1, 0.0f);
        state.boundsMin = Vector3f(-7, -7, -7); // a frozen system keeps even these
        const float lifetime = system.GetParticles().lifetime[0];
        for (int i = 0; i < row.frames; ++i)
            Step(system, row.dt);
        EXPECT_NEAR(state.time, row.expectedTime, 1e-6f);
        EXPECT_NEAR(state.accumulatedTime, row.expectedAccumulated, 1e-6f);
        // A particle ages by what the system's clock advanced, not by the frame time. In the last
        // row it loses 3 x 0.2 / 7, about 0.0857, while the other 0.0143 waits in accumulatedTime.
        EXPECT_NEAR(system.GetParticles().lifetime[0], lifetime - row.expectedTime, 1e-6f);
        // Only the negative speed may leave the marker bounds in place. The row still waiting on
        // its delay must have them rewritten, although its clock has not moved.
        EXPECT_EQ(state.boundsMin == Vector3f(-7, -7, -7), row.speed < 0.0f);
        EXPECT_NEAR(state.delayRemaining, row.expectedDelay, 1e-6f);
    }
}

// Pins the death test to "below zero": a change to "zero or below" would remove the first particle
// too.
TEST_F(ParticleSystemTest, ALifetimeReachingExactlyZeroSurvivesTheStep)
{
    ParticleSystem& system = SilentSystem();
    SpawnTestParticles(system, 2, 0.0f);
    ParticleBuffer& buffer = system.GetParticles();
    buffer.lifetime[0] = 0.015625f; // 1/64: the step leaves exactly 0
    // 0.015 - 0.015625 is -0.000625, so this one is removed.
    buffer.lifetime[1] = 0.015f;
    // Computed before the step, which overwrites the position. The survivor still moves for the
    // whole step that uses up its life.
    const Vector3f survivor = buffer.position[0] + buffer.velocity[0] * 0.015625f;
    Step(system, 0.015625f);
    ASSERT_EQ(buffer.GetParticleCount(), 1u);
    EXPECT_EQ(buffer.lifetime[0], 0.0f);
    EXPECT_TRUE(CloseTo(buffer.position[0], survivor));
}

// Runs whole frames through a 1 s cycle and follows three stages: emission stops, the remaining
// particles die out, and the system leaves the live list.
TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingAtTheEndOfItsCycleAndRetires)
{
    ParticleSystem& system = MakeTestParticleSystem("once");
    system.GetSettings().looping = false;
    system.GetSettings().duration = 1.0f;
    system.GetInitialModule().m_StartLifetime.SetConstant(0.35f);
    system.GetEmissionModule().m_Rate.SetConstant(200.0f);
    ParticleSystemState& state = system.GetState();
    size_t countAtStop = 0;
    int frame = 0, stopFrame = -1;
    // The limit of 40 only guards against a system that never retires; the expected run is about
    // 14 frames.
    for (; frame < 40 && system.GetLiveIndex() >= 0; ++frame)
    {
        // Sampled before the frame, so that the frame in which emission stops can be told from the
        // ones after it.
        const bool wasStopped = state.stopEmitting;
        ParticleSystem::BeginUpdateAll(0.1f);
        ParticleSystem::EndUpdateAll();
        if (!wasStopped && state.stopEmitting)
        {
            EXPECT_FLOAT_EQ(state.time, 1.0f);
            EXPECT_TRUE(state.stopped);
            countAtStop = system.GetParticleCount();
            stopFrame = frame;
            // If nothing were alive at the stop, the later checks on the count falling would prove
            // nothing.
            EXPECT_GT(countAtStop, 0u);
        }
        else if (wasStopped)
        {
            EXPECT_LE(system.GetParticleCount(), countAtStop) << "frame " << frame;
        }
        // Listed exactly while particles are left (or emission goes on).
        EXPECT_EQ(system.GetLiveIndex() >= 0, system.GetParticleCount() > 0 || !state.stopEmitting) << frame;
    }
    // Stopped on the frame that reached time 1; the last particles die 0.35 s
    // later, and the end of that frame retires the system.
    EXPECT_EQ(system.GetLiveIndex(), -1);
    EXPECT_FALSE(state.playing);
    // The loop increments frame before it sees the system gone, so frame - 1 is the frame that
    // retired it. A life of 0.35 s spans three to four frames of 0.1 s.
    EXPECT_GE(frame - 1, stopFrame + 3);
    EXPECT_LE(frame - 1, stopFrame + 4);
}

// The procedural rebuild is the closed form of what the step integrates: the
// stepped system's error is of first order in the step, so halving the step
// halves the difference.
TEST_F(ParticleSystemTest, TheProceduralRebuildAgreesWithFineStepsToFirstOrder)
{
    GravityPhysics physics(Vector3f(0, -10, 0));
    // Both systems get the same seed and settings, so a difference between them can only come from
    // how the motion is computed.
    auto make = [](const char* name) -> ParticleSystem& {
        ParticleSystem& system = SilentSystem(name, 7);
        EmissionModule& emission = system.GetEmissionModule();
        emission.m_Enabled = true;
        emission.m_Rate.SetConstant(20.0f);
        emission.m_BurstCount = 1;
        emission.m_BurstTime[0] = 0.0f;
        emission.m_BurstParticleCount[0] = 4;
        InitialModule& initial = system.GetInitialModule();
        initial.m_GravityModifier = 0.5f;
        initial.m_StartSpeed.SetConstant(2.0f);
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.m_Enabled = true;
        velocity.m_X.SetCurve(2.0f, kTestRise);
        velocity.m_Y.SetConstant(0.0f);
        velocity.m_Z.SetConstant(0.0f);
        ForceModule& force = system.GetForceModule();
        force.m_Enabled = true;
        force.m_X.SetConstant(0.0f);
        force.m_Y.SetConstant(3.0f);
        force.m_Z.SetConstant(-1.0f);
        return system;
    };
    double previous = 0.0;
    // Both steps are below 0.03, so a frame is never subdivided and h is the real integration
    // step.
    for (const float h : {0.002f, 0.001f})
    {
        SCOPED_TRACE(h);
        ParticleSystem& stepped = make("stepped");
        ParticleSystem& rebuilt = make("rebuilt");
        // Rounded rather than truncated, because 0.5 / h in floats may land just under 250 or 500
        // and lose a frame.
        const int frames = int(std::lround(0.5f / h));
        for (int i = 0; i < frames; ++i)
        {
            Step(stepped, h);
            // The procedural system gets the same frames, so that it emits at the same moments and
            // the particles can be compared by index.
            Step(rebuilt, h, true);
        }
        const ParticleBuffer& a = stepped.GetParticles();
        const ParticleBuffer& b = rebuilt.GetParticles();
        ASSERT_GE(a.GetParticleCount(), 13u); // the burst and about 10 rate particles
        ASSERT_EQ(b.GetParticleCount(), a.GetParticleCount());
        // Start values are constant and both keep the emission order.
        double worst = 0.0;
        for (size_t i = 0; i < a.GetParticleCount(); ++i)
        {
            EXPECT_NEAR(a.lifetime[i], b.lifetime[i], 1e-4f) << i;
            worst = std::max(worst, double(Magnitude(a.position[i] - b.position[i])));
        }
        // An exact match would mean that both systems took the same path; it would also leave
        // nothing to form the ratio from.
        EXPECT_GT(worst, 0.0);
        EXPECT_LT(worst, 0.01);
        if (previous > 0.0)
        {
            // Runs on the second pass only, when previous holds the error at 0.002. First-order
            // error gives a ratio near 0.5; a second-order one would give about 0.25 and fail.
            EXPECT_NEAR(worst / previous, 0.5, 0.1);
        }
        previous = worst;
        Kelto::DestroyGameObjectHierarchy(*stepped.GetGameObjectPtr());
        Kelto::DestroyGameObjectHierarchy(*rebuilt.GetGameObjectPtr());
    }
}

// Queues emissions by hand, sets their ages, and rebuilds the buffer once to see which particles
// come out and how old they are.
TEST_F(ParticleSystemTest, PendingEmissionsStopAtTheCapDropWhenExpiredAndShareBurstAges)
{
    ParticleSystem& system = SilentSystem();
    system.GetInitialModule().m_MaxNumParticles = 100;
    system.GetInitialModule().m_StartLifetime.SetConstant(1.0f);
    ParticleSystemState& state = system.GetState();
    state.emission.m_ToEmitAccumulator = 0.5f;
    state.emission.m_ParticleSpacing = 0.25f;
    ParticleSystem::QueuePendingEmission(system, 3, 60, 0.0f, 0.4f); // 3 rate particles, 57 burst
    ParticleSystem::QueuePendingEmission(system, 0, 60, 0.0f, 0.4f); // cut to the 40 left
    ParticleSystem::QueuePendingEmission(system, 0, 5, 0.0f, 0.4f);  // the cap is reached
    // 60 and 40 fill the cap of 100, so the third request has no room and must add no entry, not
    // even one with a count of 0.
    ASSERT_EQ(state.pendingEmissions.size(), 2u);
    EXPECT_EQ(state.pendingEmissions[1].count, 40);
    // The state's spacing of 0.25 is scaled by the 0.4 passed when queueing, which gives 0.1.
    EXPECT_FLOAT_EQ(state.pendingEmissions[0].spacing, 0.1f);

    state.pendingEmissions[0].age = 0.2f;
    state.pendingEmissions[1].age = 1.5f; // every particle outlived its second
    ParticleBuffer& buffer = system.GetParticles();
    // Rebuilds from the queue alone. The second emission is 1.5 old against a lifetime of 1, so it
    // yields nothing and its entry is dropped, leaving the 60 particles of the first.
    ParticleSystem::UpdateProcedural(system, system.GetSettings(), state, buffer);
    ASSERT_EQ(buffer.GetParticleCount(), 60u);
    ASSERT_EQ(state.pendingEmissions.size(), 1u);
    // Rate particles at (k + 0.5) x 0.1 beyond the emission's age, bursts at it.
    const float ages[] = {0.25f, 0.35f, 0.45f, 0.2f, 0.2f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(buffer.startLifetime[i] - buffer.lifetime[i], ages[i], 1e-6f) << i;
    // The first three are rate particles with ages of their own; from index 3 on, the burst shares
    // the age 0.2 and has flown from the origin for that long.
    for (size_t i = 3; i < 60; ++i)
        EXPECT_TRUE(CloseTo(buffer.position[i], buffer.velocity[i] * 0.2f)) << i;
}
