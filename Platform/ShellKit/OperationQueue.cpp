/*
 * Hands operations from callers to one worker through a deque guarded by m_Mutex. m_Signal wakes
 * the worker for work or for stopping; m_Idle wakes waiters once nothing is queued or running.
 */
#include "Platform/ShellKit/OperationQueue.h"

namespace ShellKit
{
// m_Thread is declared last, so the mutex, conditions and flags exist before Work starts.
OperationQueue::OperationQueue() : m_Thread([this] { Work(); })
{
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Signal.notify_all();
    m_Thread.join();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    m_Signal.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty deque is not enough: the last operation is popped before it runs.
    m_Idle.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void OperationQueue::Work()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Signal.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        if (m_Operations.empty())
            return; // stopping with nothing left
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // Run unlocked, so the operation itself may add more.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        if (m_Operations.empty())
            m_Idle.notify_all();
    }
}
} // namespace ShellKit
