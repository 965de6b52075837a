#pragma once
// Recursive mutex: the holder may lock again and must unlock as often.

#include <pthread.h>

class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();
    // Tries the lock: false when it could be taken (then released again), so
    // the holder itself sees false.
    bool IsLocked();

private:
    pthread_mutex_t m_Mutex;
};

// Scoped lock for Mutex (and anything else with Lock/Unlock).
template<class LockType>
class ScopedLock
{
public:
    explicit ScopedLock(LockType& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ScopedLock() { m_Lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    LockType& m_Lock;
};
using Mutex_AutoLock = ScopedLock<Mutex>;
