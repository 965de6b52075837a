#pragma once
// Machine ticks and their conversion to nanoseconds. On Linux the tick is the
// monotonic clock's nanosecond, so the timebase is 1/1.

#include <cstdint>

uint64_t GetMachineTicks();
uint64_t TicksToNanoseconds(uint64_t ticks);
// The conversion itself: ticks * numerator / denominator; 0 when denominator is 0.
uint64_t TicksToNanosecondsWithTimebase(uint64_t ticks, uint64_t numerator, uint64_t denominator);
