// Touch events into per-frame touch records: the event-sequence table, the
// end held back for the frame of its Began, stale and surplus touches, view
// rules and the conversion to screen pixels.
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using IPhoneTest::TouchInputTest;
using IPhoneTest::VectorsNear;

namespace
{
// One platform event of a frame; a frame is latched after its events.
struct TouchEventRow
{
    int finger;
    int32_t phase;
    float x, y; // view points
    double time;
    int taps;
};

// One touch of the frame as scripts see it.
struct TouchExpectation
{
    int32_t fingerId;
    int32_t phase;
    float x, y;   // position, view points (compared in screen pixels)
    float dx, dy; // screen pixels
    float deltaTime;
    int32_t taps;
};

struct TouchFrameRow
{
    const char* what;
    std::vector<TouchEventRow> events;
    std::vector<TouchExpectation> touches;
};

constexpr int32_t B = kTouchBegan, M = kTouchMoved, S = kTouchStationary, E = kTouchEnded, C = kTouchCanceled;
} // namespace

TEST_F(TouchInputTest, EventSequencesBecomePerFrameTouches)
{
    // Fingers 0 (slot 0), 1 and 2; times are exact binary fractions.
    const TouchFrameRow kFrames[] = {
        {"began then moved in one frame stays Began with the movement since the began",
         {{0, B, 10, 20, 1.0, 1}, {0, M, 15, 20, 1.125, 1}},
         {{0, B, 15, 20, 10, 0, 0.125f, 1}}},
        {"an untouched finger is Stationary, no delta, its last delta time; a touch begins and ends",
         {{1, B, 100, 100, 1.25, 2}, {1, E, 100, 100, 1.375, 2}},
         {{0, S, 15, 20, 0, 0, 0.125f, 1}, {1, B, 100, 100, 0, 0, 0.125f, 2}}},
        {"a move first in a frame restarts the deltas; a later Stationary keeps Moved; the held end shows",
         {{0, M, 20, 30, 1.5, 1}, {0, S, 20, 30, 1.625, 1}},
         {{0, M, 20, 30, 10, -20, 0.5f, 1}, {1, E, 100, 100, 0, 0, 0.125f, 2}}},
        {"Stationary then Moved in one frame is Moved; a new finger takes the freed slot 1",
         {{0, S, 20, 30, 1.75, 1}, {0, M, 25, 30, 1.875, 1}, {2, B, 50, 60, 1.875, 1}},
         {{0, M, 25, 30, 10, 0, 0.25f, 1}, {1, B, 50, 60, 0, 0, 0, 1}}},
        {"an end and a cancel first in a frame show at once",
         {{0, E, 25, 30, 2.0, 1}, {2, C, 50, 60, 2.0, 1}},
         {{0, E, 25, 30, 0, 0, 0.125f, 1}, {1, C, 50, 60, 0, 0, 0.125f, 1}}},
        {"after the ended frame nothing is reported", {}, {}},
    };
    for (const TouchFrameRow& frame : kFrames)
    {
        SCOPED_TRACE(frame.what);
        for (const TouchEventRow& e : frame.events)
            Touch(e.finger, e.phase, e.x, e.y, e.time, e.taps);
        NextFrame();
        const std::vector<TouchRecord> touches = FrameTouches();
        ASSERT_EQ(touches.size(), frame.touches.size());
        for (size_t i = 0; i < touches.size(); ++i)
        {
            const TouchRecord& got = touches[i];
            const TouchExpectation& want = frame.touches[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(got.fingerId, want.fingerId);
            EXPECT_EQ(got.phase, want.phase);
            EXPECT_TRUE(VectorsNear(got.position, Screen(want.x, want.y)));
            EXPECT_EQ(got.rawPosition, Vector2f(want.x, want.y));
            EXPECT_TRUE(VectorsNear(got.deltaPosition, Vector2f(want.dx, want.dy)));
            EXPECT_FLOAT_EQ(got.deltaTime, want.deltaTime);
            EXPECT_EQ(got.tapCount, want.taps);
        }
    }
    EXPECT_EQ(GetActiveTouchCount(), 0);
}

TEST_F(TouchInputTest, EndedTouchIsReportedOnceEvenWhileItsSlotIsStillHeld)
{
    Touch(0, B, 10, 10, 1.0);
    Touch(1, B, 30, 10, 1.0);
    NextFrame();
    EXPECT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(GetActiveTouchCount(), 2);
    Touch(0, E, 10, 10, 1.5);
    Touch(1, E, 30, 10, 1.5);
    NextFrame();
    ASSERT_EQ(GetTouchCount(), 2);
    EXPECT_EQ(GetActiveTouchCount(), 0);
    TouchRecord touch;
    ASSERT_TRUE(GetTouch(1, touch));
    EXPECT_EQ(touch.phase, kTouchEnded);
    EXPECT_FALSE(GetTouch(2, touch));
    EXPECT_FALSE(GetTouch(-1, touch));
    // No event frees the slots, yet the touches are no longer of this frame.
    NextFrame();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_FALSE(GetTouch(0, touch));
}

TEST_F(TouchInputTest, ResetTouchesLeavesNoTouch)
{
    Touch(0, B, 10, 10, 1.0);
    NextFrame();
    ASSERT_EQ(GetTouchCount(), 1);
    ResetTouches();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(GetActiveTouchCount(), 0);
    // The finger's next move is a touch of its own again, in slot 0.
    Touch(0, M, 12, 10, 1.25);
    NextFrame();
    const std::vector<TouchRecord> touches = FrameTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
}

TEST_F(TouchInputTest, TouchMissingFromTheEventIsCancelledAsStale)
{
    Touch(0, B, 10, 10, 1.0);
    NextFrame();
    ConsoleCapture console;
    // An event that no longer lists finger 0: its end was lost.
    ProcessTouches(std::vector<PlatformTouch>{}, std::vector<const void*>{}, Vector2f(kScreenWidth, kScreenHeight));
    EXPECT_EQ(console.Count("Stale touch detected!"), 1);
    NextFrame();
    const std::vector<TouchRecord> touches = FrameTouches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchCanceled);
    // Cancelled once: later events do not report it again.
    Touch(1, B, 50, 50, 1.5);
    EXPECT_EQ(console.Count("Stale touch detected!"), 1);
}

TEST_F(TouchInputTest, TouchesBeyondTheSlotsAreDropped)
{
    std::vector<PlatformTouch> fingers;
    for (int finger = 0; finger < kMaxTouchSlots + 2; ++finger)
        fingers.push_back(Describe(finger, B, float(finger % 300), 10, 1.0));
    Touches(fingers);
    NextFrame();
    ASSERT_EQ(GetTouchCount(), kMaxTouchSlots);
    TouchRecord last;
    ASSERT_TRUE(GetTouch(kMaxTouchSlots - 1, last));
    EXPECT_EQ(last.fingerId, kMaxTouchSlots - 1);
    // A dropped finger's later events find no slot either; a lifted finger
    // frees one for the next.
    Touch(0, E, 0, 10, 1.25);
    Touch(kMaxTouchSlots + 1, M, 5, 10, 1.25);
    NextFrame();
    EXPECT_EQ(GetTouchCount(), kMaxTouchSlots);
    Touch(kMaxTouchSlots + 1, M, 6, 10, 1.5);
    NextFrame();
    ASSERT_EQ(GetTouchCount(), kMaxTouchSlots);
    TouchRecord first;
    ASSERT_TRUE(GetTouch(0, first));
    EXPECT_EQ(first.fingerId, 0);
    EXPECT_EQ(first.rawPosition, Vector2f(6, 10));
}

TEST_F(TouchInputTest, ViewRulesIgnoreOrKeepTouches)
{
    const struct
    {
        int32_t mode;
        int32_t expectedMode;
        int32_t touches;
    } kCases[] = {
        {kViewTouchesIgnored, kViewTouchesIgnored, 0},
        {kViewTouchesInMainView, kViewTouchesInMainView, 1},
        {7, kViewTouchesDefault, 1}, // any other mode removes the rule
    };
    int finger = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        SetViewTouchMode(m_View, kViewTouchesIgnored);
        SetViewTouchMode(m_View, c.mode);
        EXPECT_EQ(GetViewTouchMode(m_View), c.expectedMode);
        Touch(finger, B, 10, 10, 1.0);
        NextFrame();
        EXPECT_EQ(GetTouchCount(), c.touches);
        Touch(finger, E, 10, 10, 1.0);
        ++finger;
        NextFrame();
        NextFrame();
    }
    RemoveViewTouchMode(m_View);
    EXPECT_EQ(GetViewTouchMode(m_View), kViewTouchesDefault);
}

TEST_F(TouchInputTest, ViewPointsMapToScreenPixelsWithYFlipped)
{
    const struct
    {
        Vector2f view, point, screen;
    } kCases[] = {
        {{320, 480}, {0, 0}, {0, 960}},        // top edge: the screen height
        {{320, 480}, {320, 480}, {640, 0}},    // bottom edge: 0
        {{320, 480}, {80, 120}, {160, 720}},
        {{160, 480}, {80, 240}, {320, 480}},   // a narrower view stretches
        {{0, 480}, {80, 240}, {0, 480}},       // an empty side counts as its origin
        {{320, 0}, {80, 240}, {160, 960}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ConvertViewPointToScreen(c.view, Vector2f(640, 960), c.point), c.screen)
            << c.point.x << "," << c.point.y;
}
