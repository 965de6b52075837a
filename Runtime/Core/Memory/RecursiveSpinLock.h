#pragma once
// A recursive lock built on SpinLock: the holder may lock again and must
// unlock as often. Far cheaper than a kernel mutex when many threads pass
// through short critical sections. Private to the memory area.

#include "Runtime/Core/Memory/SpinLock.h"

#include <pthread.h>

#include <atomic>

class RecursiveSpinLock
{
public:
    void Lock()
    {
        const pthread_t self = pthread_self();
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        m_Lock.Lock();
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        m_Owner.store(pthread_t(), std::memory_order_relaxed);
        m_Lock.Unlock();
    }

private:
    SpinLock m_Lock;
    std::atomic<pthread_t> m_Owner{pthread_t()}; // no thread has the zero id
    int m_Depth = 0;                             // touched by the holder only
};
