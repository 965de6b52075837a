#include "Platform/ShellKit/DisplayLink.h"

#include "ShellKitTestSupport.h"

#include <thread>
#include <vector>

using namespace ShellKit;

namespace
{
class DisplayLinkTest : public ShellKitTest
{
};

// The shell's pattern: a tick pauses the link and runs the frame from the
// main queue, which resumes the link when the frame is done.
TEST_F(DisplayLinkTest, SlowFrameKeepsAtMostOnePendingFrame)
{
    size_t mostPending = 0;
    std::vector<double> frameStarts;
    DisplayLink link([&](DisplayLink& l) {
        l.SetPaused(true);
        Loop().Async([&] {
            frameStarts.push_back(Loop().Now());
            // Every third frame takes 100 ms, six refresh periods.
            m_Clock.Advance(frameStarts.size() % 3 == 0 ? 0.1 : 0.001);
            link.SetPaused(false);
        });
        mostPending = std::max(mostPending, Loop().PendingAsyncCount());
    });
    link.AddToRunLoop(Loop());
    Loop().RunUntil(1.0);

    EXPECT_EQ(mostPending, 1u);
    ASSERT_GE(frameStarts.size(), 10u);
    for (size_t i = 1; i < frameStarts.size(); ++i)
    {
        const double gap = frameStarts[i] - frameStarts[i - 1];
        // The frame after a slow one starts at the next refresh after it,
        // not a burst of missed ones.
        const double frameTime = i % 3 == 0 ? 0.1 : 0.001;
        EXPECT_GT(gap, frameTime) << "frame " << i;
        EXPECT_LE(gap, frameTime + 1.0 / 60 + 1e-6) << "frame " << i;
    }
}

TEST_F(DisplayLinkTest, CallbackRunningLateDropsMissedRefreshes)
{
    int fires = 0;
    DisplayLink link([&](DisplayLink&) {
        ++fires;
        m_Clock.Advance(0.05); // three refreshes inside the callback
    });
    link.AddToRunLoop(Loop());
    Loop().RunUntil(0.5);
    // Each fire takes 50 ms and the next waits for the following refresh:
    // one fire per 4 refreshes (66.7 ms), never a catch-up burst.
    EXPECT_GE(fires, 7);
    EXPECT_LE(fires, 8);
}

TEST_F(DisplayLinkTest, FiresOnEveryIntervalthRefreshAtRefreshTimes)
{
    const struct
    {
        int interval;
        int expectedFires;
    } kCases[] = {{1, 59}, {2, 30}, {3, 20}, {0, 59}}; // refreshes 1..59 of the second
    for (const auto& c : kCases)
    {
        VirtualClock clock; // each case from time 0
        ScopedMonotonicClock scope(clock);
        Loop().Reset();
        Loop().SetVirtualClock(&clock);
        std::vector<double> stamps;
        DisplayLink link([&](DisplayLink& l) { stamps.push_back(l.GetTimestamp()); });
        link.SetFrameInterval(c.interval);
        link.AddToRunLoop(Loop());
        Loop().RunUntil(1.0 - 1e-9);
        EXPECT_EQ(int(stamps.size()), c.expectedFires) << "interval " << c.interval;
        for (size_t i = 1; i < stamps.size(); ++i)
            EXPECT_NEAR(stamps[i] - stamps[i - 1], std::max(1, c.interval) / 60.0, 1e-9);
        link.Invalidate();
        Loop().SetVirtualClock(&m_Clock);
    }
}

TEST_F(DisplayLinkTest, PausedOrInvalidatedLinkDoesNotFire)
{
    int fires = 0;
    DisplayLink link([&](DisplayLink&) { ++fires; });
    link.AddToRunLoop(Loop());
    link.SetPaused(true);
    Loop().RunUntil(0.5);
    EXPECT_EQ(fires, 0);
    link.SetPaused(false);
    Loop().RunUntil(0.6); // refreshes 31 to 35; 36 falls on 0.6 itself
    EXPECT_EQ(fires, 5);
    link.Invalidate();
    link.SetPaused(false);
    Loop().RunUntil(1.0);
    EXPECT_EQ(fires, 5);
}

TEST_F(DisplayLinkTest, RunLoopOrdersPerformsAndDrainsMainQueueFromOtherThreads)
{
    std::vector<int> order;
    Loop().Perform([&] { order.push_back(2); }, 0.5);
    Loop().Perform([&] { order.push_back(1); });
    Loop().Perform([&] { order.push_back(3); }, 0.5);
    std::thread poster([&] { Loop().Async([&] { order.push_back(0); }); });
    poster.join();
    Loop().RunUntil(1.0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}
} // namespace
