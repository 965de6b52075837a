// Sensor state: the acceleration queue of the frame (also fed from another
// thread, as the motion handler does), the motion and location records, and
// the game controllers' axes and keys.
#include "Runtime/PlatformServices/SensorInput.h"

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Platform/ShellKit/OperationQueue.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using IPhoneTest::TouchInputTest;

namespace
{
using SensorInputTest = TouchInputTest;

// Reads by index until GetAccelerationEvent refuses one, without taking the count first, because
// another thread may add to the queue while the loop runs.
std::vector<AccelerationEvent> AccelerationEvents()
{
    std::vector<AccelerationEvent> events;
    AccelerationEvent event;
    for (size_t i = 0; GetAccelerationEvent(i, event); ++i)
        events.push_back(event);
    return events;
}
} // namespace

TEST_F(SensorInputTest, AccelerationQueueHoldsTheReadingsOfTheCurrentFrame)
{
    // The times 10.0, 10.5 and 11.25 and the steps between them are exact in binary, so the steps
    // can be compared for equality.
    EngineQueueAcceleration(0.1f, 0.2f, -1.0f, 10.0);
    EngineQueueAcceleration(0.3f, 0.2f, -1.0f, 10.5);
    std::vector<AccelerationEvent> events = AccelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    // A step needs an earlier reading to measure from, so the first one reports 0 and not its
    // timestamp of 10.
    EXPECT_EQ(events[0].deltaTime, 0.0f) << "the first reading after start-up";
    EXPECT_EQ(events[1].deltaTime, 0.5f);
    EXPECT_EQ(events[1].x, 0.3f);
    // The first reading of the next frame drops the previous frame's queue.
    NextFrame();
    EXPECT_EQ(GetAccelerationEventCount(), 2u) << "kept until a reading of the new frame arrives";
    EngineQueueAcceleration(0.5f, 0.0f, -1.0f, 11.25);
    events = AccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    // The step is 11.25 - 10.5: it is measured from the last reading of the previous frame,
    // although that reading has already left the queue.
    EXPECT_EQ(events[0].deltaTime, 0.75f);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.5f, 0.0f, -1.0f));
    // Graphics start-up (and shutdown) empty the queue.
    InitTouchInput();
    // InitTouchInput also clears the last acceleration, which is otherwise kept separately from
    // the queue.
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0, 0, 0));
}

TEST_F(SensorInputTest, ReadingsFromTheMotionQueueStopAtTheLimitButTheLastStillFollows)
{
    ShellKit::OperationQueue motionQueue;
    // One reading more than the queue takes. With a limit of 120 the x values run from 0 to 120,
    // so the last queued x is 119 while the last acceleration has 120.
    const int readings = static_cast<int>(kMaxAccelerationEvents) + 1;
    motionQueue.AddOperation([readings] {
        for (int i = 0; i < readings; ++i)
            EngineQueueAcceleration(static_cast<float>(i), 0, -1, 1.0 + i / 64.0);
    });
    // The readings are made on the queue's own thread, so the test must wait here before it looks
    // at the result.
    motionQueue.WaitUntilAllOperationsAreFinished();
    const std::vector<AccelerationEvent> events = AccelerationEvents();
    ASSERT_EQ(events.size(), kMaxAccelerationEvents);
    EXPECT_EQ(events.back().x, static_cast<float>(kMaxAccelerationEvents - 1)) << "the 121st is not queued";
    EXPECT_EQ(GetLastAcceleration().x, static_cast<float>(readings - 1)) << "but it is the last acceleration";

    // The limit counts per frame: after a full queue, the first reading of the new frame replaces
    // all the old ones and the count is 1.
    NextFrame();
    motionQueue.AddOperation([] { EngineQueueAcceleration(7, 0, -1, 5.0); });
    motionQueue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(GetAccelerationEventCount(), 1u);
}

// Readings arrive while the main thread runs frames: whatever the
// interleaving, a frame's queue is at most 120 readings in arrival order with
// non-negative steps, and nothing is lost from the last acceleration.
TEST_F(SensorInputTest, ReadingsFromAnotherThreadDuringFramesKeepTheQueueConsistent)
{
    constexpr int kReadings = 4000;
    constexpr int kFrames = 300;
    // The lambda can use kReadings without capturing it because it is a constant expression.
    std::thread sensor([] {
        // x is the reading's index and the time rises by 1/1024 second, so the main thread can
        // check both arrival order and steps from the events alone.
        for (int i = 0; i < kReadings; ++i)
            EngineQueueAcceleration(static_cast<float>(i), 0, -1, 1.0 + i / 1024.0);
    });
    for (int frame = 0; frame < kFrames; ++frame)
    {
        NextFrame();
        const std::vector<AccelerationEvent> events = AccelerationEvents();
        ASSERT_LE(events.size(), kMaxAccelerationEvents);
        for (size_t i = 1; i < events.size(); ++i)
        {
            // The sensor thread may start a new queue between two calls of AccelerationEvents'
            // loop. The next index then holds a later reading, so x must still rise, though not
            // always by 1.
            ASSERT_LT(events[i - 1].x, events[i].x) << "frame " << frame;
            ASSERT_GE(events[i].deltaTime, 0.0f);
        }
    }
    // After the join no more readings can arrive, so the last acceleration must be that of reading
    // 3999, even if the full queue did not take it.
    sensor.join();
    EXPECT_EQ(GetLastAcceleration().x, static_cast<float>(kReadings - 1));
    EXPECT_LE(GetAccelerationEventCount(), kMaxAccelerationEvents);
}

TEST_F(SensorInputTest, MotionEntriesFillTheirRecords)
{
    // Each record gets different numbers, so a value written to the wrong record would show up in
    // the comparisons below.
    EngineSetGyroRotationRate(1, 2, 3);
    EngineSetGyroRotationRateUnbiased(4, 5, 6);
    EngineSetUserAcceleration(7, 8, 9);
    EngineSetGravity(0, -1, 0);
    EngineSetAttitude(0, 0, 0.5f, 0.75f);
    const DeviceMotionState& motion = GetDeviceMotion();
    EXPECT_EQ(motion.rawRotationRate, Vector3f(1, 2, 3));
    EXPECT_EQ(motion.rotationRate, Vector3f(4, 5, 6));
    EXPECT_EQ(motion.userAcceleration, Vector3f(7, 8, 9));
    EXPECT_EQ(motion.gravity, Vector3f(0, -1, 0));
    EXPECT_EQ(motion.attitude.z, 0.5f);
    EXPECT_EQ(motion.attitude.w, 0.75f);

    SetLocation(1.7e9, 35.5f, 139.75f, 40, 5, 10);
    SetHeading(90, 92.5f, 1, 2, 3, 1.7e9 + 1);
    EXPECT_EQ(GetLocation().longitude, 139.75f);
    EXPECT_EQ(GetLocation().timestamp, 1.7e9);
    EXPECT_EQ(GetHeading().trueHeading, 92.5f);
    EXPECT_EQ(GetHeading().raw, Vector3f(1, 2, 3));
    ResetSensorState();
    EXPECT_EQ(GetDeviceMotion().attitude.w, 1.0f) << "the identity attitude until set";
}

TEST_F(SensorInputTest, ControllerAxesAndKeysReachTheInputManager)
{
    // Joystick 11 and axis 19 are the highest pair stored. Joystick 12, axis 20 and negative
    // numbers must be ignored, and reading them back gives 0.
    const struct
    {
        int joystick, axis;
        bool stored;
    } kAxes[] = {{1, 0, true}, {11, 19, true}, {12, 0, false}, {1, 20, false}, {-1, 0, false}, {1, -1, false}};
    for (const auto& c : kAxes)
    {
        EngineSetJoystickAxis(c.joystick, c.axis, 0.5f);
        EXPECT_EQ(m_Input->GetJoystickAxis(c.joystick, c.axis), c.stored ? 0.5f : 0.0f) << c.joystick << "/" << c.axis;
    }
    const int key = EngineKeyCodeFromName("joystick 1 button 14");
    ASSERT_NE(key, 0);
    // A name that matches no key gives 0, which is why 0 can serve above as the sign of a failed
    // lookup.
    EXPECT_EQ(EngineKeyCodeFromName("joystick 99 button 1"), 0);
    EngineSetKeyState(key, true);
    EXPECT_TRUE(m_Input->GetKeysHeld().Test(key));
    EXPECT_TRUE(m_Input->GetKeysDown().Test(key));
    // Ends the frame of the press, so that the release below falls in a later frame and is
    // reported as a key going up.
    m_Input->EndFrame();
    EngineSetKeyState(key, false);
    EXPECT_FALSE(m_Input->GetKeysHeld().Test(key));
    EXPECT_TRUE(m_Input->GetKeysUp().Test(key));
}
