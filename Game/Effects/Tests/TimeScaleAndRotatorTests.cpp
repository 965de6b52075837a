// The time-scale toggle on real time (its flips, the due frame, other
// scales) and the constant rotator on scaled time.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/ConstantRotator.h"
#include "Game/Effects/TimeScaleToggle.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"

namespace EffectsTest
{
namespace
{
using Game::ConstantRotator;
using Game::TimeScaleToggle;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Time;
using KeltoEngine::Vector3;

// Checks a component that flips the global time scale on real time, and a rotator that turns its
// object on scaled time. The toggle tests build the component through a helper that sets the
// interval before the starting frame, then step the clock and read the scale back. Since real time
// runs on at scale 0, the toggle can undo its own pause, while the rotator stands still there.
// Teardown puts the scale back to 1 for the next test.
class TimeScaleTest : public EffectsTest
{
protected:
    void TearDown() override
    {
        Time::set_timeScale(1);
        EffectsTest::TearDown();
    }
    Ref<TimeScaleToggle> NewToggle(float interval)
    {
        holder = NewObject("toggle", Vector3(0, 0, 0), {});
        Ref<TimeScaleToggle> toggle = holder->AddComponent<TimeScaleToggle>();
        // The interval has to be set before the frame below, because the first due time is already
        // fixed once that frame has run.
        toggle->interval = interval;
        Frame(kFrame, {}); // its start, no update yet
        return toggle;
    }
    Ref<GameObject> holder;
};

TEST_F(TimeScaleTest, IntervalZeroFlipsInEveryFrameWhoseRealTimeMoved)
{
    NewToggle(0);
    std::string scales;
    for (float dt : {0.02f, 0.02f, 0.0f, 0.02f, 0.0f, 0.0f, 0.02f})
    {
        Frame(dt, {holder});
        scales += Time::get_timeScale() == 0 ? '0' : '1';
    }
    EXPECT_EQ(scales, "0110001");
}

TEST_F(TimeScaleTest, AFlipComesInTheFirstFrameAfterItsDueTime)
{
    Ref<TimeScaleToggle> toggle = NewToggle(0.5f);
    const float due = toggle->nextToggleTime;
    Frame(0.25f, {holder});
    // The remainder is taken in double so that the next frame can land exactly on the due time;
    // the assertion after it stops the test if it does not.
    const double left = double(due) - double(Time::get_realtimeSinceStartup());
    Frame(float(left), {holder});
    ASSERT_EQ(Time::get_realtimeSinceStartup(), due);
    EXPECT_EQ(Time::get_timeScale(), 1.0f) << "a frame exactly at the due time does not flip";
    Frame(0.02f, {holder});
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(toggle->nextToggleTime, Time::get_realtimeSinceStartup() + 0.5f);
    // Real time runs on at scale 0 and flips it back.
    for (int frame = 0; frame < 26 && Time::get_timeScale() == 0; ++frame)
        Frame(0.02f, {holder});
    EXPECT_EQ(Time::get_timeScale(), 1.0f);

    // Scale 0 goes to 1 and everything else goes to 0, so a slow-motion scale of 0.5 is not
    // restored by the toggle. The 26 frames cover 0.52 s, just over the 0.5 s interval.
    Time::set_timeScale(0.5f);
    for (int frame = 0; frame < 26 && Time::get_timeScale() == 0.5f; ++frame)
        Frame(0.02f, {holder});
    EXPECT_EQ(Time::get_timeScale(), 0.0f) << "any other scale flips to 0";
}

TEST_F(TimeScaleTest, SetTargetEnabledSwitchesTheTarget)
{
    Ref<TimeScaleToggle> toggle = NewToggle(100);
    Ref<TimeScaleToggle> other = holder->AddComponent<TimeScaleToggle>();
    toggle->target = other;
    // No frame runs after the second toggle is added, so the enabled flag must change within the
    // call itself.
    toggle->SetTargetEnabled(false);
    EXPECT_FALSE(other->get_enabled());
    toggle->SetTargetEnabled(true);
    EXPECT_TRUE(other->get_enabled());
}

TEST_F(TimeScaleTest, RotatorTurnsAboutItsOwnAxesInScaledTime)
{
    const struct
    {
        float speed;
        Vector3 rate;
        float timeScale;
        float turnedDegrees; // about the local y axis after 1 s of frames
    } kCases[] = {
        {1, Vector3(0, 90, 0), 1, 90},
        {0, Vector3(0, 90, 0), 1, 0},
        {1, Vector3(0, 0, 0), 1, 0},
        {2, Vector3(0, 45, 0), 1, 90},
        {1, Vector3(0, 90, 0), 0, 0},
    };
    // The tilt moves the local y axis away from the world's, so a turn about the world axis would
    // fail the comparison.
    const Quaternion tilted = Quaternion::Euler(90, 0, 0);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.speed);
        Ref<GameObject> object = NewObject("spinner", Vector3(0, 0, 0), {});
        object->get_transform()->set_rotation(tilted);
        Ref<ConstantRotator> rotator = object->AddComponent<ConstantRotator>();
        rotator->speed = c.speed;
        rotator->degreesPerSecond = c.rate;
        Frame(kFrame, {}); // start
        // The scale is changed after the starting frame, so the rotator starts alike in each case.
        // The turn is speed x rate x scaled seconds: 2 x 45 x 1 = 90 degrees over 50 frames of
        // 0.02 s.
        Time::set_timeScale(c.timeScale);
        for (int frame = 0; frame < 50; ++frame)
            Frame(0.02f, {object});
        Time::set_timeScale(1);
        // Multiplying on the right applies the turn in the tilted object's own frame.
        const Quaternion expected = tilted * Quaternion::Euler(0, c.turnedDegrees, 0);
        EXPECT_LT(Quaternion::Angle(object->get_transform()->get_rotation(), expected), 0.05f);
        KeltoEngine::Object::Destroy(object);
    }
}
} // namespace
} // namespace EffectsTest
