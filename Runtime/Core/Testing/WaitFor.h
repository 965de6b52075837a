#pragma once
// Test helper: waits for a condition that another thread makes true, by the
// condition itself and never by a count of spins or sleeps. The bound is real
// time (tests may install a virtual engine clock) and generous, since a loaded
// two-core machine can be slow; it only keeps a hung test from hanging, and the
// caller fails with its own message when WaitFor answers false.

#include <chrono>
#include <thread>

constexpr double kTestWaitSeconds = 60.0;

// Calls condition until it answers true (true) or seconds have passed (false).
template<class Condition>
bool WaitFor(Condition&& condition, double seconds = kTestWaitSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
