#pragma once
// RunLoop: the main thread's loop of timers, delayed performs, the
// thread-safe main queue and end-of-pass observers (the layout pass). Time is
// the installed MonotonicClock's. With a virtual clock set, a pass that finds
// nothing to do moves that clock to the next timer instead of sleeping, so a
// headless run or a test goes through simulated time at full speed and always
// the same way.
//
// Threads: Async and PendingAsyncCount may be called from any thread; every
// other method belongs to the thread that runs the loop (the main thread).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class VirtualClock;

namespace ShellKit
{
class RunLoop
{
public:
    using TimerId = uint64_t;

    RunLoop() = default;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& Main();

    // The clock that idle passes advance (it should be the installed clock);
    // null: idle passes wait in real time. Borrowed.
    void SetVirtualClock(VirtualClock* clock) { m_VirtualClock = clock; }
    VirtualClock* GetVirtualClock() const { return m_VirtualClock; }
    // Seconds of the installed clock.
    double Now() const;

    // A timer first firing at fireTime (seconds of Now), then every interval
    // seconds when interval > 0. A repeating timer that falls behind skips
    // the fires it missed. Callbacks may add and cancel timers.
    TimerId AddTimer(double fireTime, double interval, std::function<void()> callback);
    void CancelTimer(TimerId id);
    bool HasTimer(TimerId id) const { return m_Timers.count(id) != 0; }
    // Runs callback from the loop after delay seconds (0: the next pass, after
    // the current callback has returned); performs due together keep their
    // order.
    TimerId Perform(std::function<void()> callback, double delay = 0);

    // Queues a block for the main thread; any thread.
    void Async(std::function<void()> block);
    size_t PendingAsyncCount() const;

    // Called at the end of every pass that ran something, in registration
    // order.
    void AddPassObserver(const void* owner, std::function<void()> observer);
    void RemovePassObserver(const void* owner);

    // One pass: the main-queue blocks queued before it, then every due timer
    // once, then the observers. When nothing was due, waits at most maxWait
    // seconds (virtual: advances the clock) for the next timer or block.
    // Returns the number of blocks and timers run.
    int RunOnce(double maxWait);
    // Passes until the clock reaches time or Stop is called.
    void RunUntil(double time);
    // Passes until Stop is called.
    void Run();
    void Stop() { m_Stopped = true; }
    bool IsStopped() const { return m_Stopped; }
    void ClearStop() { m_Stopped = false; }

    // Drops every timer, block and observer (a test's clean slate).
    void Reset();

private:
    struct Timer
    {
        double fireTime;
        double interval;
        uint64_t order; // ties fire in the order they were scheduled
        std::function<void()> callback;
    };

    void Wait(double maxWait);

    VirtualClock* m_VirtualClock = nullptr;
    std::map<TimerId, Timer> m_Timers;
    TimerId m_NextTimer = 1;
    uint64_t m_NextOrder = 0;
    std::vector<std::pair<const void*, std::function<void()>>> m_Observers;
    bool m_Stopped = false;

    mutable std::mutex m_QueueMutex;
    std::condition_variable m_QueueSignal;
    std::deque<std::function<void()>> m_Queue;
};
} // namespace ShellKit
