#pragma once
// OperationQueue: a serial queue of blocks run on one worker thread of its
// own, in the order they were added.
//
// Threads: AddOperation and WaitUntilAllOperationsAreFinished may be called
// from any thread except the queue's own (waiting there would never end).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ShellKit
{
class OperationQueue
{
public:
    OperationQueue();
    // Runs what is queued, then joins the thread.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Work();

    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};
} // namespace ShellKit
