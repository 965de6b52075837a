#pragma once
// VirtualClock: a MonotonicClock that moves only when told to, for tests and
// headless runs. It starts at 0 and counts whole nanoseconds, so the same
// steps always give the same readings.
//
// Threads: reading and advancing may happen on any thread.

#include "Runtime/Core/Time/MonotonicClock.h"

#include <atomic>
#include <cstdint>

class VirtualClock : public MonotonicClock
{
public:
    double GetSeconds() const override;

    // Moves the clock forward by seconds, rounded to whole nanoseconds;
    // negative and NaN amounts are ignored (the clock never goes back).
    void Advance(double seconds);
    // Moves the clock to seconds when that is later than its reading.
    void AdvanceTo(double seconds);
    int64_t GetNanoseconds() const { return m_Nanoseconds.load(std::memory_order_acquire); }

private:
    std::atomic<int64_t> m_Nanoseconds{0};
};
