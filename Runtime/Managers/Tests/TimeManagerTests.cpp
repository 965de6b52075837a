// The time manager's clocks on the virtual clock: the frame sequence after a
// reset, scaled and limited advances, fixed steps, the setters, level starts
// and pauses, and the game time the delayed calls and wind sources read.
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Managers/Tests/PlayerManagersTestFixture.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/WindSources.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kFixedStep = 0.02f;
constexpr char kTimeScaleError[] = "Time.timeScale is out of range. Needs to be between 0 and 100.";

using TimeManagerTest = PlayerManagersTest;

struct StartFrame
{
    float timeScale;
    int32_t frame;
    double time;
    float deltaTime;
};

// Real frames of 0.016 s: frame 1 keeps time 0 (delta 0.02 while playing),
// frame 2 advances by 0.02 x scale, frame 3 by the real time x scale.
constexpr StartFrame kStartFrames[] = {
    {1.0f, 1, 0.0, 0.02f},
    {1.0f, 2, 0.02f, 0.02f},
    {1.0f, 3, 0.02f + 0.016, 0.016f},
    {0.5f, 1, 0.0, 0.02f},
    {0.5f, 2, 0.01f, 0.01f},
    {0.5f, 3, 0.01f + 0.008f, 0.008f},
};
} // namespace

TEST_F(TimeManagerTest, FramesAfterAResetSkipThenStepNominallyThenFollowTheClock)
{
    for (const StartFrame& row : kStartFrames)
    {
        SCOPED_TRACE(testing::Message() << "scale " << row.timeScale << " frame " << row.frame);
        if (row.frame == 1)
        {
            m_Time->SetTimeScale(row.timeScale);
            m_Time->ResetClocks();
            EXPECT_EQ(m_Time->GetFrameCount(), 0);
            EXPECT_EQ(m_Time->GetCurrentClock().invDeltaTime, 50.0f);
        }
        AdvanceFrame(0.016);
        EXPECT_EQ(m_Time->GetFrameCount(), row.frame);
        EXPECT_EQ(m_Time->GetRenderFrameCount(), row.frame);
        EXPECT_NEAR(m_Time->GetCurTime(), row.time, 1e-7);
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), row.deltaTime);
        if (row.frame == 2)
        {
            // The first smoothed delta after a reset is the delta itself.
            EXPECT_EQ(m_Time->GetFrameClock().smoothDeltaTime, m_Time->GetDeltaTime());
            EXPECT_EQ(m_Time->GetCurrentClock().smoothingWeight, 0.0f);
        }
    }
}

TEST_F(TimeManagerTest, RealFramesAreScaledLimitedAndNeverShorterThanTheMinimum)
{
    struct Advance
    {
        float timeScale;
        double realSeconds;
        float expectedAdvance;
    };
    const Advance kAdvances[] = {
        {1.0f, 2.0, 0.33333334f},       // a stall advances by the maximum step
        {0.5f, 2.0, 0.16666667f},       // ... times the scale
        {1.0f, 0.000005, 0.00001f},     // a tiny frame still advances by the minimum
        {0.5f, 0.000005, 0.000005f},    // ... times the scale
        {2.0f, 0.01, 0.02f},
        {1.0f, 0.016, 0.016f},          // unscaled: the clock exactly
        {0.0f, 0.01, 0.0f},             // paused time: delta 0, inverse 1
    };
    for (const Advance& row : kAdvances)
    {
        SCOPED_TRACE(testing::Message() << "scale " << row.timeScale << " real " << row.realSeconds);
        m_Time->SetTimeScale(row.timeScale);
        m_Time->ResetClocks();
        RunStartFrames();
        const double before = m_Time->GetCurTime();
        AdvanceFrame(row.realSeconds);
        EXPECT_FLOAT_EQ(static_cast<float>(m_Time->GetCurTime() - before), row.expectedAdvance);
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), row.expectedAdvance);
        EXPECT_EQ(m_Time->GetCurrentClock().invDeltaTime, InverseDeltaOrOne(m_Time->GetDeltaTime()));
        if (row.timeScale == 0.0f)
        {
            EXPECT_EQ(m_Time->GetCurrentClock().invDeltaTime, 1.0f);
        }

        // The next frame measures from the previous advance: a stall is not
        // caught up later.
        const double afterAdvance = m_Time->GetCurTime();
        AdvanceFrame(0.01);
        EXPECT_FLOAT_EQ(static_cast<float>(m_Time->GetCurTime() - afterAdvance), 0.01f * row.timeScale);
    }
}

TEST_F(TimeManagerTest, FixedStepsCatchUpInWholeStepsAndRestoreTheFrameClock)
{
    // Both clocks at 0 and the in-place step consumed.
    ASSERT_TRUE(m_Time->NextFixedStep());
    EXPECT_EQ(m_Time->GetFixedClock().time, 0.0);
    ASSERT_FALSE(m_Time->NextFixedStep());

    m_Time->SetFrameTime(0.05);
    const double kExpectedSteps[] = {kFixedStep, 2.0 * kFixedStep};
    for (double expected : kExpectedSteps)
    {
        ASSERT_TRUE(m_Time->NextFixedStep());
        EXPECT_TRUE(m_Time->IsInsideFixedStep());
        EXPECT_EQ(m_Time->GetCurTime(), expected);
        EXPECT_EQ(m_Time->GetDeltaTime(), kFixedStep);
        EXPECT_EQ(m_Time->GetFixedClock().time, expected);
    }
    EXPECT_FALSE(m_Time->NextFixedStep());
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), 0.05);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.05f);
}

TEST_F(TimeManagerTest, FixedStepsLandExactlyOnMultiplesOfTheStep)
{
    int32_t movingSteps = 0;
    int32_t inPlaceSteps = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        AdvanceFrame(1.0 / 60.0);
        while (m_Time->NextFixedStep())
        {
            const ClockState& fixed = m_Time->GetFixedClock();
            if (fixed.time == fixed.previousTime)
                ++inPlaceSteps;
            else
                ++movingSteps;
            ASSERT_EQ(fixed.time, movingSteps * static_cast<double>(kFixedStep));
        }
        const double behind = m_Time->GetFrameClock().time - m_Time->GetFixedClock().time;
        ASSERT_GE(behind, 0.0);
        ASSERT_LT(behind, static_cast<double>(kFixedStep));
    }
    EXPECT_EQ(inPlaceSteps, 1);
    // About ten seconds of game time: 500 steps, give or take the start frames.
    EXPECT_NEAR(movingSteps, 500, 1);

    // After a stall the frame runs the steps the maximum advance holds, no more.
    m_Clock.Advance(2.0);
    m_Time->AdvanceFrame();
    int32_t stepsAfterStall = 0;
    while (m_Time->NextFixedStep())
        ++stepsAfterStall;
    EXPECT_GE(stepsAfterStall, 16);
    EXPECT_LE(stepsAfterStall, 17);
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTimeAndFixedSteps)
{
    m_Time->SetTimeScale(0.0f);
    m_Time->ResetClocks();
    int32_t fixedSteps = 0;
    for (int frame = 1; frame <= 10; ++frame)
    {
        AdvanceFrame(0.1);
        while (m_Time->NextFixedStep())
            ++fixedSteps;
        EXPECT_EQ(m_Time->GetCurTime(), 0.0);
        if (frame >= 2)
        {
            EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
            EXPECT_EQ(m_Time->GetCurrentClock().invDeltaTime, 1.0f);
        }
    }
    // Only the step in place after the reset.
    EXPECT_EQ(fixedSteps, 1);
    // Unscaled time goes on: the real time since the reset at the last frame.
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 1.0, 1e-9);
}

TEST_F(TimeManagerTest, TimeScaleAcceptsZeroToHundredAndRejectsTheRestWithTheMessage)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    const Case kCases[] = {
        {0.0f, true},    {100.0f, true},  {0.25f, true}, {100.5f, false},
        {-0.5f, false},  {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.value);
        m_Time->SetTimeScale(1.5f);
        ConsoleCapture console;
        m_Time->SetTimeScale(row.value);
        EXPECT_EQ(m_Time->GetTimeScale(), row.accepted ? row.value : 1.5f);
        EXPECT_EQ(console.Count(kTimeScaleError), row.accepted ? 0 : 1);
    }
}

TEST_F(TimeManagerTest, FixedDeltaTimeIsClampedAndRaisesTheMaximumStep)
{
    struct Case
    {
        float value;
        float stored;
        float maximum;
    };
    const Case kCases[] = {
        {0.0f, 0.0001f, 0.33333334f},
        {60.0f, 10.0f, 10.0f},
        {0.5f, 0.5f, 0.5f},
        {0.01f, 0.01f, 0.33333334f},
        {std::numeric_limits<float>::quiet_NaN(), 0.02f, 0.33333334f},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.value);
        TimeManager* time = NewManager<TimeManager>();
        time->SetFixedDeltaTime(row.value);
        EXPECT_EQ(time->GetFixedDeltaTime(), row.stored);
        EXPECT_EQ(time->GetFixedClock().invDeltaTime, 1.0f / row.stored);
        EXPECT_EQ(time->GetFixedClock().smoothDeltaTime, row.stored);
        EXPECT_EQ(time->GetMaxAllowedTimestep(), row.maximum);
        DestroySingleObject(time);
    }
}

TEST_F(TimeManagerTest, LevelStartRestartsTheLevelTimeWithoutASkipInTheClock)
{
    RunStartFrames();
    for (int frame = 0; frame < 5; ++frame)
        AdvanceFrame(0.1);
    const double before = m_Time->GetCurTime();
    const int32_t frames = m_Time->GetFrameCount();

    m_Time->MarkLevelStart();
    // A long load: neither the first frame nor the second see it.
    AdvanceFrame(3.0);
    EXPECT_EQ(m_Time->GetCurTime(), before);
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), frames + 1);
    AdvanceFrame(0.5);
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    AdvanceFrame(0.05);
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.07, 1e-7);
}

TEST_F(TimeManagerTest, PauseChangeAdvancesByANominalStepInsteadOfThePausedTime)
{
    RunStartFrames();
    AdvanceFrame(0.1);
    const double before = m_Time->GetCurTime();
    m_Time->RestartAfterPause();
    AdvanceFrame(5.0);
    EXPECT_FLOAT_EQ(static_cast<float>(m_Time->GetCurTime() - before), 0.02f);
    EXPECT_EQ(m_Time->GetFrameClock().smoothingWeight, 0.0f);
    AdvanceFrame(0.03);
    EXPECT_FLOAT_EQ(static_cast<float>(m_Time->GetCurTime() - before), 0.05f);
}

TEST_F(TimeManagerTest, UnscaledAndRealTimeCountFromTheReset)
{
    m_Time->SetTimeScale(0.5f);
    RunStartFrames(); // no real advance: unscaled time stays 0
    EXPECT_EQ(m_Time->GetUnscaledTime(), 0.0);
    AdvanceFrame(0.1);
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 0.1, 1e-9);
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.1, 1e-9);
    AdvanceFrame(0.25);
    EXPECT_NEAR(m_Time->GetUnscaledTime(), 0.35, 1e-9);
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.25, 1e-9);
    m_Clock.Advance(0.05);
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 0.4, 1e-9);
    EXPECT_EQ(m_Time->GetStartupOrigin(), 12.5);
}

namespace
{
int s_DelayedCalls = 0;
void CountCall(Object*, void*) { ++s_DelayedCalls; }

class RecordingWind : public WindSource
{
public:
    Vector4f ComputeWindForce(const AABB&, double gameTime) const override
    {
        lastTime = gameTime;
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    mutable double lastTime = -1.0;
    WindSourceNode node{this};
};
} // namespace

TEST_F(TimeManagerTest, DelayedCallsAndWindSourcesReadTheCurrentClock)
{
    DelayedCallManager* calls = NewManager<DelayedCallManager>();
    SetManagerInContext(ManagerContext::kDelayedCallManager, calls);
    s_DelayedCalls = 0;
    RunStartFrames(); // time 0.02, frame 2
    calls->CallDelayed(&CountCall, PPtr<Object>(m_Time), nullptr, nullptr, DelayedCallManager::kRunDynamicFrameRate,
                       0.1f, 0.0f);
    calls->CallDelayed(&CountCall, PPtr<Object>(m_Time), nullptr, nullptr,
                       DelayedCallManager::kRunStartupFrame | DelayedCallManager::kWaitForNextFrame, 0.0f, 0.0f);
    calls->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_EQ(s_DelayedCalls, 0); // not before the next frame
    AdvanceFrame(0.05);           // time 0.07, frame 3
    calls->Update(DelayedCallManager::kRunStartupFrame);
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_DelayedCalls, 1);
    AdvanceFrame(0.06); // time 0.13: the call due at 0.12
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(s_DelayedCalls, 2);

    RecordingWind wind;
    WindSourceList list;
    list.PushBack(wind.node);
    const AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    ComputeWindForce(list, bounds);
    EXPECT_EQ(wind.lastTime, m_Time->GetCurTime());
    // Inside a fixed step the readers see the fixed clock.
    ASSERT_TRUE(m_Time->NextFixedStep());
    ComputeWindForce(list, bounds);
    EXPECT_EQ(wind.lastTime, m_Time->GetFixedClock().time);
    EXPECT_NE(wind.lastTime, m_Time->GetFrameClock().time);
    while (m_Time->NextFixedStep())
    {
    }

    // Without a time manager the game time is 0.
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    ComputeWindForce(list, bounds);
    EXPECT_EQ(wind.lastTime, 0.0);
}
