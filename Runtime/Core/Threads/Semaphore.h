#pragma once
// Counting semaphore over a POSIX semaphore (count starts at 0), and
// SemaphoreLock, a non-recursive lock that costs one atomic operation when
// uncontended. Wake-up order among waiters is not guaranteed.

#include <semaphore.h>
#include <atomic>

class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    void Destroy();
    void Signal();        // adds one
    void WaitForSignal(); // blocks until positive, then takes one

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

class SemaphoreLock
{
public:
    void Lock()
    {
        if (m_Count.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (m_Count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
            m_Semaphore.Signal(); // hand the lock to one waiter
    }

private:
    std::atomic<int> m_Count{0};
    Semaphore m_Semaphore;
};
