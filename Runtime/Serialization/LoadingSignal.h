#pragma once
// Wakes the threads that wait on the loading's progress as soon as it moves:
// the main thread for the preload thread's news (an operation awaiting its
// main-thread step, one finished, the thread ended) and the preload thread
// for the main thread's integration. Each wait keeps its poll interval as its
// bound, so a missed or absent signal costs no more than the poll did.
//
// Threads: any. A waiter reads Generation before it looks at what it waits
// for, so a change signalled after that look is never missed.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class LoadingSignal
{
public:
    uint64_t Generation()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Generation;
    }
    void Notify()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Generation;
        }
        m_Changed.notify_all();
    }
    // Until the generation is no longer seen (true), or seconds have passed
    // without a change (false).
    bool WaitForChange(uint64_t seen, double seconds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_Generation != seen; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_Generation = 0;
};

// The one of the process, shared by the persistent manager and the preload queue.
LoadingSignal& GetLoadingSignal();
