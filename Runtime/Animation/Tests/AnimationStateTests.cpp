// The animation state on its own: time wrapping per mode, advances, stops
// and fades, driven with explicit global times.
#include "Runtime/Animation/Tests/LegacyAnimationTestFixture.h"

#include <cmath>

namespace
{
class AnimationStateTest : public LegacyAnimationTest
{
protected:
    // A state over a clip of the given length, enabled at global time 0.
    AnimationState& Playing(float length, int32_t wrapMode)
    {
        m_Clip = MakeClip("clip", wrapMode, length);
        m_State.Init("clip", m_Clip, wrapMode, false, 0.0);
        m_State.SetEnabled(true);
        m_State.SetWeightImmediate(1.0f);
        return m_State;
    }
    bool UpdateTo(double time) { return m_State.UpdateAnimationState(time, *m_Clip); }

    AnimationClip* m_Clip = nullptr;
    AnimationState m_State;
};

TEST_F(AnimationStateTest, WrapTimeMapsIntoTheRangePerMode)
{
    struct Row
    {
        int32_t mode;
        float length;
        double time;
        float wrapped;
    } rows[] = {
        {kWrapLoop, 1.0f, 1.2, 0.2f},        {kWrapLoop, 1.0f, -0.25, 0.75f},
        {kWrapPingPong, 1.0f, 1.25, 0.75f},  {kWrapPingPong, 1.0f, 2.25, 0.25f},
        {kWrapOnce, 1.0f, 1.5, 1.0f},        {kWrapOnce, 1.0f, -1.0, 0.0f},
        {kWrapHoldLastFrame, 1.0f, 3.0, 1.0f}, {kWrapDefault, 1.0f, 3.0, 3.0f},
        {3, 1.0f, 3.0, 3.0f},                 {kWrapLoop, 1.0f, 0.5, 0.5f},
        // An empty range has no period: its start, never NaN.
        {kWrapLoop, 0.0f, 2.5, 0.0f},         {kWrapPingPong, 0.0f, 2.5, 0.0f},
    };
    for (const Row& row : rows)
    {
        AnimationState& state = Playing(row.length, row.mode);
        EXPECT_NEAR(state.WrapTime(row.time), row.wrapped, 1e-5f) << "mode " << row.mode << " t " << row.time;
    }
}

TEST_F(AnimationStateTest, AdvancesWrapAndStopPerMode)
{
    // Loop: from 0.9 by 0.3 gives wrapped 0.2 and unwrapped 1.2.
    AnimationState& loop = Playing(1.0f, kWrapLoop);
    loop.SetTime(0.9);
    EXPECT_FALSE(UpdateTo(0.3));
    EXPECT_NEAR(loop.GetWrappedTime(), 0.2f, 1e-5f);
    EXPECT_NEAR(loop.GetTime(), 1.2, 1e-5);

    // Once backwards from 0.2: exactly 0 does not stop, below it does.
    AnimationState& back = Playing(1.0f, kWrapOnce);
    back.SetTime(0.25);
    back.SetSpeed(-1.0f);
    EXPECT_EQ(back.GetStopTime(), 0.0f);
    EXPECT_FALSE(UpdateTo(0.25));
    EXPECT_TRUE(back.GetEnabled());
    EXPECT_TRUE(UpdateTo(0.375));
    EXPECT_FALSE(back.GetEnabled());
    EXPECT_EQ(back.GetWeight(), 0.0f);

    // HoldLastFrame never stops and keeps its weight on the last frame.
    AnimationState& hold = Playing(1.0f, kWrapHoldLastFrame);
    for (double t = 0.5; t < 5.0; t += 0.5)
        EXPECT_FALSE(UpdateTo(t));
    EXPECT_TRUE(hold.GetEnabled());
    EXPECT_EQ(hold.GetWrappedTime(), 1.0f);
    EXPECT_EQ(hold.GetWeight(), 1.0f);

    // Loop over an empty range stays at its start.
    AnimationState& empty = Playing(0.0f, kWrapLoop);
    UpdateTo(0.7);
    UpdateTo(1.9);
    EXPECT_EQ(empty.GetWrappedTime(), 0.0f);
    EXPECT_TRUE(empty.GetEnabled());

    // Stop rewinds and disables but leaves the weight.
    AnimationState& stopped = Playing(1.0f, kWrapLoop);
    UpdateTo(0.5);
    stopped.Stop();
    EXPECT_FALSE(stopped.GetEnabled());
    EXPECT_EQ(stopped.GetTime(), 0.0);
    EXPECT_EQ(stopped.GetWeight(), 1.0f);
}

TEST_F(AnimationStateTest, FadesStepAndStop)
{
    // A fade shorter than a millisecond completes in the next step.
    AnimationState& quick = Playing(1.0f, kWrapLoop);
    quick.SetWeightImmediate(0.0f);
    quick.FadeTo(false, 1.0f, 0.0005f);
    UpdateTo(0.001);
    EXPECT_EQ(quick.GetWeight(), 1.0f);
    EXPECT_FALSE(quick.IsFading());

    // A fade that stops when faded, in steps: (global time, weight, enabled).
    AnimationState& out = Playing(4.0f, kWrapLoop);
    out.FadeTo(true, 0.0f, 0.5f);
    struct Step
    {
        double time;
        float weight;
        bool enabled;
    } fadeOut[] = {{0.25, 0.5f, true}, {0.5, 0.0f, true}, {0.625, 0.0f, false}};
    for (const Step& step : fadeOut)
    {
        UpdateTo(step.time);
        EXPECT_FLOAT_EQ(out.GetWeight(), step.weight) << step.time;
        EXPECT_EQ(out.GetEnabled(), step.enabled) << step.time;
    }

    // The automatic fade-out of a Once clip starts its fade-out length
    // before the end; a weight landing exactly on 0 keeps fading one step.
    AnimationState& once = Playing(1.0f, kWrapOnce);
    once.SetFadeOutLength(0.25f);
    const Step autoFade[] = {{0.75, 1.0f, true}, {0.875, 0.0f, true}, {1.0, 0.0f, false}};
    for (const Step& step : autoFade)
    {
        UpdateTo(step.time);
        EXPECT_FLOAT_EQ(once.GetWeight(), step.weight) << step.time;
        EXPECT_EQ(once.GetEnabled(), step.enabled) << step.time;
    }
}
} // namespace
