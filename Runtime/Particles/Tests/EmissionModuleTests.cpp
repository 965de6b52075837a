#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Steps a system's cycle time as the update does and collects the counts.
struct Stepper
{
    ParticleSystemSettings settings;
    ParticleSystemState state;
    EmissionModule module;

    EmissionCounts Step(float dt, const Vector3f& velocity = kVector3fZero)
    {
        const float previous = state.time;
        AdvanceTime(state, settings, dt);
        return ComputeEmissionCount(state.emission, module, velocity, previous, state.time, dt, settings.duration);
    }
    std::vector<int32_t> Totals(int steps, float dt)
    {
        std::vector<int32_t> totals;
        for (int i = 0; i < steps; ++i)
            totals.push_back(Step(dt).total);
        return totals;
    }
};
} // namespace

TEST(EmissionModuleTests, TenPerSecondInTwentiethsEmitsEveryOtherStep)
{
    Stepper s;
    s.module.m_Rate.SetConstant(10.0f);
    EXPECT_EQ(s.Totals(8, 0.05f), (std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(s.state.emission.m_ParticleSpacing, 2.0f);
}

TEST(EmissionModuleTests, CycleTimeWrapsWhenLoopingAndStopsOtherwise)
{
    Stepper s;
    s.settings.duration = 1.0f;
    AdvanceTime(s.state, s.settings, 0.75f);
    AdvanceTime(s.state, s.settings, 0.5f);
    EXPECT_FLOAT_EQ(s.state.time, 0.25f);
    EXPECT_EQ(s.state.cycle, 1);

    s.settings.looping = false;
    AdvanceTime(s.state, s.settings, 2.0f);
    EXPECT_EQ(s.state.time, 1.0f);
    EXPECT_EQ(s.state.cycle, 1);
}

TEST(EmissionModuleTests, BurstsFireAtZeroAtTheWrapAndOneStepAfterTheirTime)
{
    Stepper s;
    s.settings.duration = 1.0f;
    s.module.m_Rate.SetConstant(0.0f);
    s.module.m_BurstCount = 3;
    s.module.m_BurstTime[0] = 0.0f;
    s.module.m_BurstParticleCount[0] = 5;
    s.module.m_BurstTime[1] = 0.5f;
    s.module.m_BurstParticleCount[1] = 7;
    s.module.m_BurstTime[2] = 1.0f; // at the very end of the cycle
    s.module.m_BurstParticleCount[2] = 11;

    EXPECT_EQ(s.Step(0.25f).total, 5);  // [0, 0.25): the burst at 0 in the first step
    EXPECT_EQ(s.Step(0.25f).total, 0);  // [0.25, 0.5): a burst exactly at q waits
    EXPECT_EQ(s.Step(0.25f).total, 7);  // [0.5, 0.75)
    EXPECT_EQ(s.Step(0.25f).total, 0);  // [0.75, 1.0): the time reaches the duration, no wrap yet
    EXPECT_EQ(s.Step(0.25f).total, 16); // wraps to 0.25: the burst at 0 and the one at the end
    EXPECT_EQ(s.Step(0.5f).total, 7);   // [0.25, 0.75)

    // Rate and bursts add up; the continuous count is the rate's alone.
    s.module.m_Rate.SetConstant(4.0f);
    const EmissionCounts counts = s.Step(0.5f); // wraps to 0.25
    EXPECT_EQ(counts.continuous, 2);
    EXPECT_EQ(counts.total, 2 + 5 + 11);
}

TEST(EmissionModuleTests, NegativeRatesEmitNothingAndKeepTheCarry)
{
    Stepper s;
    s.module.m_Rate.SetConstant(10.0f);
    s.Step(0.05f);
    ASSERT_FLOAT_EQ(s.state.emission.m_ToEmitAccumulator, 0.5f);
    s.module.m_Rate.SetConstant(-30.0f);
    EXPECT_EQ(s.Totals(3, 0.05f), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_FLOAT_EQ(s.state.emission.m_ToEmitAccumulator, 0.5f);
    EXPECT_EQ(s.state.emission.m_ParticleSpacing, 1.0f);

    // The rate is read with random 1: the upper constant counts.
    s.module.m_Rate.SetTwoConstants(-100.0f, 20.0f);
    EXPECT_EQ(s.Step(0.05f).total, 1);
    EXPECT_FLOAT_EQ(s.state.emission.m_ToEmitAccumulator, 0.5f);
}

TEST(EmissionModuleTests, DistanceEmissionFollowsTheEmitterSpeed)
{
    Stepper s;
    s.module.m_Type = EmissionType::Distance;
    s.module.m_Rate.SetConstant(2.0f);
    s.module.m_BurstCount = 1;
    s.module.m_BurstTime[0] = 0.0f;
    s.module.m_BurstParticleCount[0] = 9; // bursts never apply to distance emission

    const EmissionCounts rest = s.Step(0.1f);
    EXPECT_EQ(rest.total, 0);
    EXPECT_EQ(s.state.emission.m_ParticleSpacing, 1.0f);

    const EmissionCounts moving = s.Step(0.5f, Vector3f(3, 4, 0)); // 5 units/s * 0.5 s * 2 per unit
    EXPECT_EQ(moving.total, 5);
    EXPECT_EQ(moving.continuous, 5);
    EXPECT_FLOAT_EQ(s.state.emission.m_ParticleSpacing, 0.2f);
}

TEST(EmissionModuleTests, HostileValuesStayInRange)
{
    Stepper s;
    s.module.m_Rate.SetConstant(1e30f);
    EXPECT_GT(s.Step(0.1f).total, 0);
    s.module.m_Rate.SetConstant(NAN);
    EXPECT_GE(s.Step(0.1f).total, 0);
    s.settings.duration = 0.0f;
    s.module.m_Rate.SetConstant(5.0f);
    s.module.m_BurstCount = 200; // only four bursts exist
    EXPECT_GE(s.Step(0.1f).total, 0);
}
