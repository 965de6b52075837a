#include "Runtime/Core/Utilities/StartupTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Set during static start, before any thread can mark a step.
const bool s_Enabled = std::getenv("KELTO_STARTUP_TRACE") != nullptr;
const Clock::time_point s_Origin = Clock::now();
} // namespace

void StartupTraceMark(const char* step)
{
    if (!s_Enabled)
        return;
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - s_Origin).count();
    // One write a line: the lines of two threads do not interleave.
    std::fprintf(stderr, "startup %8.2f ms  thread %04zx  %s\n", milliseconds,
                 std::hash<std::thread::id>()(std::this_thread::get_id()) & 0xffff, step);
}
