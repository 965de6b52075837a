/*
 * Reads the monotonic clock as one nanosecond count and scales ticks by a timebase ratio.
 */
#include "Runtime/Core/Threads/Ticks.h"

#include <ctime>

uint64_t GetMachineTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t TicksToNanosecondsWithTimebase(uint64_t ticks, uint64_t numerator, uint64_t denominator)
{
    if (denominator == 0)
        return 0;
    // Multiplying first keeps the fraction: 10 ticks at 125/3 give 416, not 375.
    return ticks * numerator / denominator;
}

uint64_t TicksToNanoseconds(uint64_t ticks) { return TicksToNanosecondsWithTimebase(ticks, 1, 1); }
