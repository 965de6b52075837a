#include "Runtime/Core/Time/VirtualClock.h"

#include <cmath>
#include <cstdint>

namespace
{
// Whole nanoseconds of a non-negative amount of seconds; 0 for anything else.
int64_t ToNanoseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    const double nanoseconds = seconds * 1e9;
    // Beyond ~292 years the count would overflow; hold it at the top.
    return nanoseconds >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(std::llround(nanoseconds));
}
} // namespace

double VirtualClock::GetSeconds() const { return static_cast<double>(GetNanoseconds()) * 1e-9; }

void VirtualClock::Advance(double seconds)
{
    const int64_t step = ToNanoseconds(seconds);
    int64_t current = m_Nanoseconds.load(std::memory_order_acquire);
    int64_t next;
    do
    {
        next = current > INT64_MAX - step ? INT64_MAX : current + step;
    } while (!m_Nanoseconds.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void VirtualClock::AdvanceTo(double seconds)
{
    const int64_t target = ToNanoseconds(seconds);
    int64_t current = m_Nanoseconds.load(std::memory_order_acquire);
    while (current < target && !m_Nanoseconds.compare_exchange_weak(current, target, std::memory_order_acq_rel))
    {
    }
}
