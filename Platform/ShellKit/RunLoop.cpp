/*
 * Work is done in passes on one thread. RunOnce runs the queued blocks, then the due timers, then
 * the observers if anything ran; a pass with nothing to run goes to Wait, which sleeps on the
 * queue's signal or moves the virtual clock. Run and RunUntil repeat passes until the stop flag or
 * the time ends them. The mutex guards only the block queue, so timers, observers and the stop
 * flag rely on being used by that one thread.
 */
#include "Platform/ShellKit/RunLoop.h"

#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ShellKit
{
namespace
{
// The longest real sleep of an idle virtual-clock pass: blocks posted by
// other threads are picked up this soon.
constexpr double kVirtualIdleWait = 0.005;
// Clocks count whole nanoseconds: a time within this of a timer's fire time
// has reached it.
constexpr double kTimeTolerance = 1e-9;
} // namespace

RunLoop& RunLoop::Main()
{
    static RunLoop s_Main;
    return s_Main;
}

double RunLoop::Now() const
{
    return GetTimeSinceStartup();
}

RunLoop::TimerId RunLoop::AddTimer(double fireTime, double interval, std::function<void()> callback)
{
    const TimerId id = m_NextTimer++;
    // A negative interval is stored as 0, which marks a one-shot timer.
    m_Timers.emplace(id, Timer{fireTime, interval > 0 ? interval : 0, m_NextOrder++, std::move(callback)});
    return id;
}

void RunLoop::CancelTimer(TimerId id)
{
    m_Timers.erase(id);
}

RunLoop::TimerId RunLoop::Perform(std::function<void()> callback, double delay)
{
    return AddTimer(Now() + std::max(0.0, delay), 0, std::move(callback));
}

void RunLoop::Async(std::function<void()> block)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.push_back(std::move(block));
    }
    m_QueueSignal.notify_one();
}

size_t RunLoop::PendingAsyncCount() const
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Queue.size();
}

void RunLoop::AddPassObserver(const void* owner, std::function<void()> observer)
{
    m_Observers.emplace_back(owner, std::move(observer));
}

void RunLoop::RemovePassObserver(const void* owner)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(), [owner](const auto& o) { return o.first == owner; }),
                      m_Observers.end());
}

int RunLoop::RunOnce(double maxWait)
{
    int ran = 0;
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Taking the whole queue lets blocks run unlocked, so a block may call Async without
        // deadlock; what it posts waits for the next pass.
        blocks.swap(m_Queue);
    }
    for (std::function<void()>& block : blocks)
    {
        block();
        ++ran;
    }

    // Read after the blocks have run, so a timer that a block adds without delay is already due in
    // this pass.
    const double now = Now();
    // Ids are collected rather than iterators, because a callback may erase any timer still on the
    // list.
    std::vector<std::pair<uint64_t, TimerId>> due;
    for (const auto& [id, timer] : m_Timers)
        if (timer.fireTime <= now + kTimeTolerance)
            due.emplace_back(timer.order, id);
    std::sort(due.begin(), due.end());
    for (const auto& entry : due)
    {
        auto it = m_Timers.find(entry.second);
        if (it == m_Timers.end())
            continue; // cancelled by an earlier callback of this pass
        std::function<void()> callback;
        if (it->second.interval > 0)
        {
            Timer& timer = it->second;
            // Fire time 10, interval 2, now 15: floor(5 / 2) = 2 fires were missed, so the next is
            // 10 + 3 * 2 = 16 and the callback runs once.
            const double missed = std::floor((now + kTimeTolerance - timer.fireTime) / timer.interval);
            timer.fireTime += (missed + 1) * timer.interval;
            timer.order = m_NextOrder++;
            // A copy, since the callback may cancel its own timer and so destroy the stored
            // function while it runs.
            callback = timer.callback;
        }
        else
        {
            // The timer is gone before its callback runs, so HasTimer is already false inside it.
            callback = std::move(it->second.callback);
            m_Timers.erase(it);
        }
        callback();
        ++ran;
    }

    if (ran > 0)
    {
        // Copy: an observer may register or remove observers.
        const auto observers = m_Observers;
        for (const auto& observer : observers)
            observer.second();
    }
    else if (maxWait > 0)
        Wait(maxWait);
    return ran;
}

void RunLoop::Wait(double maxWait)
{
    const double now = Now();
    double next = now + maxWait;
    for (const auto& entry : m_Timers)
        next = std::min(next, entry.second.fireTime);
    if (m_VirtualClock)
    {
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        if (!m_Queue.empty())
            return;
        if (next > now && next - now >= maxWait && m_Timers.empty())
        {
            // Nothing scheduled: give other threads a moment to post before
            // the clock jumps.
            m_QueueSignal.wait_for(lock, std::chrono::duration<double>(kVirtualIdleWait));
            if (!m_Queue.empty())
                return;
        }
        lock.unlock();
        m_VirtualClock->AdvanceTo(next);
        return;
    }
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    // The queue is checked under the lock, so a block posted just before the wait isn't missed. A
    // spurious wake only ends the wait early, and the caller makes another pass.
    if (m_Queue.empty() && next > now)
        m_QueueSignal.wait_for(lock, std::chrono::duration<double>(next - now));
}

void RunLoop::RunUntil(double time)
{
    // Reaching time ends the loop before another pass, so a timer due exactly then may still be
    // pending on return.
    while (!m_Stopped && Now() < time - kTimeTolerance)
        RunOnce(time - Now());
}

void RunLoop::Run()
{
    while (!m_Stopped)
        RunOnce(1.0);
}

// Ids keep counting, so an old id can't cancel a newer timer. The virtual clock stays set.
void RunLoop::Reset()
{
    m_Timers.clear();
    m_Observers.clear();
    m_Stopped = false;
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queue.clear();
}
} // namespace ShellKit
