#pragma once
// A small non-recursive lock for short critical sections that never call out
// (no logging, no allocation through the manager): one atomic exchange when
// uncontended, then spinning that yields the processor. Private to the
// memory area.

#include <atomic>
#include <sched.h>

class SpinLock
{
public:
    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void Lock()
    {
        while (m_Locked.exchange(true, std::memory_order_acquire))
        {
            int spins = 0;
            while (m_Locked.load(std::memory_order_relaxed))
            {
                if (++spins < 64)
                    CpuRelax();
                else
                {
                    sched_yield();
                    spins = 0;
                }
            }
        }
    }
    void Unlock() { m_Locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Locked{false};
};
