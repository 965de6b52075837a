/*
 * Tests a clock that moves only when told to, and the replacement of the global monotonic clock by
 * it. A scope object installs a clock for GetTimeSinceStartup and puts the earlier one back when
 * it ends, so scopes can be nested.
 */
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(VirtualClock, MovesOnlyForwardInWholeNanoseconds)
{
    VirtualClock clock;
    EXPECT_EQ(clock.GetSeconds(), 0.0);
    clock.Advance(0.0015);
    EXPECT_EQ(clock.GetNanoseconds(), 1500000);
    // Negative and NaN steps are ignored, so the time stays at 1500000 ns.
    clock.Advance(-1.0);
    clock.Advance(std::nan(""));
    EXPECT_EQ(clock.GetNanoseconds(), 1500000);
    clock.AdvanceTo(0.001); // earlier: unchanged
    EXPECT_EQ(clock.GetNanoseconds(), 1500000);
    clock.AdvanceTo(2.0);
    EXPECT_EQ(clock.GetSeconds(), 2.0);
    // Infinity stops at the largest value, and a further step stays there instead of overflowing.
    clock.Advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(clock.GetNanoseconds(), INT64_MAX);
    clock.Advance(1.0);
    EXPECT_EQ(clock.GetNanoseconds(), INT64_MAX);
}

TEST(MonotonicClock, InstalledClockAnswersAndScopeRestoresTheSystemClock)
{
    const double before = GetTimeSinceStartup();
    {
        VirtualClock clock;
        clock.Advance(42.0);
        // Declared after the clock and so destroyed before it: the global never refers to a dead
        // clock.
        ScopedMonotonicClock scope(clock);
        EXPECT_EQ(&GetMonotonicClock(), &clock);
        EXPECT_EQ(GetTimeSinceStartup(), 42.0);
        {
            VirtualClock inner;
            ScopedMonotonicClock innerScope(inner);
            EXPECT_EQ(GetTimeSinceStartup(), 0.0);
        }
        EXPECT_EQ(GetTimeSinceStartup(), 42.0);
    }
    const double after = GetTimeSinceStartup();
    EXPECT_GE(after, before);
    EXPECT_LT(after, 3600.0); // counted from the first reading, not from boot
}
