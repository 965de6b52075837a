/*
 * Routes time readings through one atomic pointer: the installed clock when it is non-null,
 * otherwise a static system clock that takes its first reading as origin. ScopedMonotonicClock
 * saves the raw pointer, null included, so nested scopes must end in reverse order.
 */
#include "Runtime/Core/Time/MonotonicClock.h"

#include "Runtime/Core/Threads/Ticks.h"

#include <atomic>
#include <cstdint>

namespace
{
// Machine ticks, counted from the first reading.
class SystemClock : public MonotonicClock
{
public:
    double GetSeconds() const override
    {
        const uint64_t now = GetMachineTicks();
        uint64_t origin = m_Origin.load(std::memory_order_acquire);
        if (origin == 0)
        {
            uint64_t expected = 0;
            // When threads race on the first reading, the loser finds the winner's value in
            // expected, so both count from one origin.
            origin = m_Origin.compare_exchange_strong(expected, now, std::memory_order_acq_rel) ? now : expected;
        }
        // A thread that lost the race may hold a now below origin; the unsigned difference would
        // wrap, so it gets 0.
        return now > origin ? static_cast<double>(TicksToNanoseconds(now - origin)) * 1e-9 : 0.0;
    }

private:
    mutable std::atomic<uint64_t> m_Origin{0};
};

SystemClock s_SystemClock;
std::atomic<MonotonicClock*> s_Clock{nullptr};

// The installed clock or, when none is, the system clock.
MonotonicClock* InstalledClock()
{
    MonotonicClock* clock = s_Clock.load(std::memory_order_acquire);
    return clock ? clock : &s_SystemClock;
}
} // namespace

MonotonicClock& GetMonotonicClock() { return *InstalledClock(); }

void SetMonotonicClock(MonotonicClock* clock) { s_Clock.store(clock, std::memory_order_release); }

double GetTimeSinceStartup() { return InstalledClock()->GetSeconds(); }

ScopedMonotonicClock::ScopedMonotonicClock(MonotonicClock& clock) : m_Previous(s_Clock.load(std::memory_order_acquire))
{
    SetMonotonicClock(&clock);
}

ScopedMonotonicClock::~ScopedMonotonicClock() { SetMonotonicClock(m_Previous); }
