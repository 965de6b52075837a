#pragma once
// Counting semaphore over a POSIX semaphore (count starts at 0), and
// SemaphoreLock, a non-recursive lock that costs one atomic operation when
// uncontended. Wake-up order among waiters is not guaranteed.
//
// Failures are logged as "Failed to <open|close|post to|wait on> a semaphore
// (errno:<n>)". A wait interrupted by a signal handler (EINTR) waits again;
// any other failed wait answers false: the caller was not signalled and must
// not go on as if it were.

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
    // Blocks until positive, then takes one: true. False (logged) when the
    // wait failed, also for a semaphore whose creation failed.
    bool WaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

// Tests: the call every wait makes in place of sem_wait (same contract:
// 0, or -1 with errno set); null restores sem_wait. Any thread.
using SemaphoreWaitFunction = int (*)(sem_t* semaphore);
void SetSemaphoreWaitFunction(SemaphoreWaitFunction function);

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
