#pragma once
// MonotonicClock: the engine's one source of elapsed time. Everything that
// measures time (frame pacing, time budgets, timeouts) reads the installed
// clock, so a test or a headless run can install a VirtualClock and get the
// same results on every machine and every run.
//
// Threads: the installed clock may be read from any thread. Install and
// uninstall on the main thread while no other thread reads the clock (start-up,
// shutdown, the set-up of a test).

class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    // Seconds since the clock's origin; never decreases.
    virtual double GetSeconds() const = 0;
};

// The installed clock; the system clock when none is installed.
MonotonicClock& GetMonotonicClock();
// Installs a clock (borrowed: it must outlive its installation); null restores
// the system clock.
void SetMonotonicClock(MonotonicClock* clock);

// Seconds of the installed clock. The system clock counts from its first
// reading in the process (the first call gives about 0).
double GetTimeSinceStartup();

// Installs a clock for a scope and restores the previous one at its end.
class ScopedMonotonicClock
{
public:
    explicit ScopedMonotonicClock(MonotonicClock& clock);
    ~ScopedMonotonicClock();
    ScopedMonotonicClock(const ScopedMonotonicClock&) = delete;
    ScopedMonotonicClock& operator=(const ScopedMonotonicClock&) = delete;

private:
    MonotonicClock* m_Previous;
};
