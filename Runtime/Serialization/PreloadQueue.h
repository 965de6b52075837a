#pragma once
// PreloadQueue: runs loading operations one after the other on the loading
// thread "KeltoPreload" while the main thread keeps running frames. Each frame
// the main thread integrates what the thread has read for a time slice
// (PersistentManager::IntegrateThreadedObjects), runs the main-thread step of
// an operation that waits for it and reports finished operations, in the
// order they finished, through their completion callbacks.
//
// The thread starts with the first queued operation and runs until Stop. It
// takes its own integration mutex before the queue mutex; the main thread
// never holds both.
//
// Threads: every member is main-thread only; operations are performed on the
// loading thread.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class PreloadManagerOperation;

class PreloadQueue
{
public:
    static constexpr const char* kThreadName = "KeltoPreload";
    static constexpr uint32_t kThreadStackSize = 512 * 1024;
    static constexpr size_t kThreadTempAllocatorSize = 262144;
    // Integration time slice of the loading thread's default priority.
    static constexpr float kDefaultIntegrationTimeSlice = 0.01f;

    PreloadQueue() = default;
    // Stops the thread (see Stop).
    ~PreloadQueue();
    PreloadQueue(const PreloadQueue&) = delete;
    PreloadQueue& operator=(const PreloadQueue&) = delete;

    // Queues the operation, which the queue retains until it has reported it.
    void AddToQueue(PreloadManagerOperation& operation);

    // The per-frame step: when an operation queued or running must complete
    // next frame, waits for everything (WaitForAllAsyncOperationsToComplete),
    // otherwise one UpdatePreloadingSingleStep(false).
    void UpdatePreloading();
    // Starts the thread when work is queued, integrates threaded objects for
    // one time slice, runs the main-thread step of an operation that waits for
    // it (always when stopping) and reports finished operations.
    void UpdatePreloadingSingleStep(bool stopping);
    // Steps until nothing is queued or running, sleeping 20 ms between steps
    // while no read object waits for integration.
    void WaitForAllAsyncOperationsToComplete();
    // An operation is running or queued.
    bool IsLoadingOrQueued();

    // Finishes the running operation (stepping the main thread meanwhile),
    // ends the thread, reports the finished operations and cancels the queued
    // ones (their completion is not invoked). The queue stays usable: a later
    // operation starts the thread again.
    void Stop();

    // Seconds of integration per step (default kDefaultIntegrationTimeSlice).
    void SetIntegrationTimeSlice(float seconds) { m_IntegrationTimeSlice = seconds; }
    float GetIntegrationTimeSlice() const { return m_IntegrationTimeSlice; }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

private:
    static void* ThreadEntry(void* self);
    void Run();
    // Removes and returns the highest-priority queued operation; the caller
    // holds the queue mutex and the queue is not empty.
    PreloadManagerOperation* TakeTopPriorityOperation();
    void InvokeCompletionCallbacks();

    Thread m_Thread;
    std::atomic<bool> m_QuitRequested{false};
    Semaphore m_QueueSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    // Under the queue mutex.
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration{nullptr};
    float m_IntegrationTimeSlice = kDefaultIntegrationTimeSlice;
};
