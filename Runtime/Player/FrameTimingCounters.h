#pragma once
// FrameTimingCounters: where the frame loop's time went, in raw machine ticks
// (GetMachineTicks, never converted inside the frame), and how many fixed
// steps it ran. The loop adds to the totals around the steps named below;
// presenting the frame hands them on (the device copies them into the frame
// statistics the shell receives) and then clears them.

#include <cstdint>

struct FrameTimingCounters
{
    int64_t fixedBehaviourTicks = 0; // the fixed-update behaviours
    int64_t physicsTicks = 0;        // the physics hooks of the fixed steps
    int64_t behaviourTicks = 0;      // the update and late-update behaviours
    int64_t delayedCallTicks = 0;    // delayed calls and the coroutines they resume
    int64_t skinningTicks = 0;
    int64_t animationTicks = 0;
    int64_t renderingTicks = 0;
    int32_t fixedStepCount = 0;      // fixed steps taken this frame (also when not playing)
};
