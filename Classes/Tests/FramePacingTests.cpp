// Frame pacing on the virtual clock: display-link intervals, one pending
// frame at most, ticks while inactive, frame-rate changes, and the frame
// step's order.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/KeltoView.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/DisplayLink.h"
#include "Platform/ShellKit/RunLoop.h"

#include <gmock/gmock.h>

TEST(DisplayLinkInterval, FollowsTheTargetFrameRateAtCreationAndOnChange)
{
    struct Case
    {
        int framesPerSecond;
        int atCreation; // from the engine's clamped rate (never above 60, 30 for 0 or less)
        int onChange;   // 0 or less means 60 here
    };
    const Case kCases[] = {
        {60, 1, 1}, {45, 1, 1}, {30, 2, 2}, {25, 2, 2}, {20, 3, 3}, {7, 8, 8}, {1, 60, 60},
        {120, 0, 1}, {0, 0, 1}, {-1, 0, 1},
    };
    for (const Case& test : kCases)
    {
        if (test.atCreation > 0)
        {
            EXPECT_EQ(DisplayLinkIntervalForFPS(test.framesPerSecond), test.atCreation) << test.framesPerSecond;
        }
        EXPECT_EQ(FrameIntervalForFramerateChange(test.framesPerSecond), test.onChange) << test.framesPerSecond;
    }
}

// Frames counted over one second of the virtual clock after the start: the
// link fires on every interval-th refresh of a 60 Hz display.
TEST_F(ShellTest, DisplayLinkPacesFramesByTheTargetRate)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    struct Case
    {
        int engineFPS;
        int laterChange; // 0: none
        int interval;
        int framesPerSecond;
    };
    const Case kCases[] = {{60, 0, 1, 60}, {30, 0, 2, 30}, {20, 0, 3, 20}, {30, -1, 1, 60}, {60, 15, 4, 15}};
    for (const Case& test : kCases)
    {
        TearDown();
        SetUp();
        Engine().displayLinkFPS = test.engineFPS;
        StartGame();
        if (test.laterChange)
            KeltoNotifyFramerateChange(test.laterChange);
        ASSERT_EQ(Controller().GetDisplayLink()->GetFrameInterval(), test.interval) << test.engineFPS;
        const int before = Engine().frames;
        RunFor(1.0);
        EXPECT_EQ(Engine().frames - before, test.framesPerSecond) << test.engineFPS << " then " << test.laterChange;
    }
}

TEST_F(ShellTest, FramerateChangeBeforeTheDisplayLinkHasNoEffect)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    Launch();
    KeltoNotifyFramerateChange(20);
    EXPECT_EQ(Controller().GetDisplayLink(), nullptr);
    Engine().displayLinkFPS = 30;
    RunPending();
    EXPECT_EQ(Controller().GetDisplayLink()->GetFrameInterval(), 2) << "the link takes the rate current at its creation";
}

// A frame that takes 100 ms: the link stays paused while it runs, no second
// frame is queued behind it, and the missed refreshes are dropped.
TEST_F(ShellTest, SlowFrameKeepsOneFramePendingAtMost)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    int overlaps = 0;
    Engine().duringFrame = [&] {
        if (!Controller().GetDisplayLink()->IsPaused() || Loop().PendingAsyncCount() != 0)
            ++overlaps;
        m_Clock.Advance(0.1);
    };
    const int before = Engine().frames;
    RunFor(1.0);
    EXPECT_EQ(overlaps, 0);
    const int frames = Engine().frames - before;
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 10);
    EXPECT_FALSE(Controller().GetDisplayLink()->IsPaused());
}

TEST_F(ShellTest, TicksWhileInactiveRenderNothingAndResumeTheLink)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    applicationInactive = true;
    const int before = Engine().frames;
    const uint64_t ticks = Controller().GetDisplayLink()->GetFireCount();
    RunFor(0.5);
    EXPECT_EQ(Engine().frames, before);
    EXPECT_GT(Controller().GetDisplayLink()->GetFireCount(), ticks + 20);
    EXPECT_FALSE(Controller().GetDisplayLink()->IsPaused());
}

// A paused engine: ticks still come, Repaint runs no frame.
TEST_F(ShellTest, PausedEngineGetsNoFramesFromTheLink)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    Controller().SetPaused(true);
    EXPECT_TRUE(Controller().IsPaused());
    const int before = Engine().frames;
    RunFor(0.5);
    EXPECT_EQ(Engine().frames, before);
}

// Presents are skipped while suppressPresent or applicationInactive is set;
// the frame still runs.
TEST_F(ShellTest, SuppressedAndInactiveFramesAreRenderedButNotPresented)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    const ShellKit::Layer& display = Controller().GetKeltoView()->GetLayer();
    const uint64_t shown = display.GetPresentedFrameCount();
    for (bool* flag : {&suppressPresent, &applicationInactive})
    {
        *flag = true;
        KeltoRepaint();
        *flag = false;
    }
    EXPECT_EQ(display.GetPresentedFrameCount(), shown);
    KeltoRepaint();
    EXPECT_EQ(display.GetPresentedFrameCount(), shown + 1);
}
