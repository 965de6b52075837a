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
// A failed semaphore wait (other than an interruption) stops the thread with
// the semaphore's error: the operation it was handing over is cancelled
// unless the main thread had taken it already, and the next step makes new
// semaphores and starts a new thread for the operations still queued.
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

// What the queue's owner runs around the loading thread and in every step;
// any entry may be null.
struct PreloadQueueHooks
{
    // Main thread, as the thread starts: the scripting domain it attaches to.
    void* (*captureScriptingDomain)() = nullptr;
    // Loading thread, before the first and after the last operation.
    void (*attachThread)(void* scriptingDomain) = nullptr;
    void (*detachThread)() = nullptr;
    // Main thread, in every step before objects are integrated (texture
    // uploads queued by other threads, procedural textures).
    void (*beforeIntegration)() = nullptr;
};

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
    // Only while the thread is not running.
    void SetHooks(const PreloadQueueHooks& hooks) { m_Hooks = hooks; }

    // The per-frame step: when an operation queued or running must complete
    // next frame, waits for everything (WaitForAllAsyncOperationsToComplete),
    // otherwise one UpdatePreloadingSingleStep(false).
    void UpdatePreloading();
    // Starts the thread when work is queued, integrates threaded objects for
    // one time slice, runs the main-thread step of an operation that waits for
    // it (always when stopping) and reports finished operations. Cleans up
    // after a thread that stopped on a failed wait first.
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
    // Loading thread: a failed wait ends the thread (see the class comment).
    void StopAfterFailedWait();
    // Main thread: joins a thread that stopped on a failed wait, files or
    // cancels the operation it held and makes new semaphores.
    void RecoverFromFailedThread();
    void StartThreadIfNeeded();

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
    // Taken by exchange, by the main thread to integrate or by the thread
    // after a failed wait: whoever takes it owns the hand-over.
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration{nullptr};
    std::atomic<bool> m_ThreadFailed{false};
    std::atomic<bool> m_RunEnded{false}; // the thread's loop returned (Stop joins it then)
    float m_IntegrationTimeSlice = kDefaultIntegrationTimeSlice;
    PreloadQueueHooks m_Hooks;
    // Captured on the main thread before the thread starts.
    void* m_ScriptingDomain = nullptr;
};
