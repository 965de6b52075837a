/*
 * Passes each operation from the main thread to the loading thread and back. AddToQueue retains it
 * and signals; Run takes it out, performs it, waits for the main thread's step if it has one, then
 * files it in m_Finished, from where a later step reports and releases it. The queue mutex guards
 * both lists and m_Current, while m_AwaitingIntegration carries the hand-over. The main thread has
 * to keep stepping, because the loading thread blocks until its operation has been integrated.
 */
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Serialization/LoadingSignal.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadManagerOperation.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr double kWaitSleepSeconds = 0.02;
constexpr double kStopSleepSeconds = 0.01;

// Gives up the reference taken in AddToQueue without invoking completion, so an operation must not
// be touched after its Release here.
void CancelOperations(std::vector<PreloadManagerOperation*>& operations)
{
    for (PreloadManagerOperation* operation : operations)
    {
        operation->CancelCompletion();
        operation->Release();
    }
    operations.clear();
}
} // namespace

PreloadQueue::~PreloadQueue() { Stop(); }

void PreloadQueue::AddToQueue(PreloadManagerOperation& operation)
{
    Mutex_AutoLock lock(m_QueueMutex);
    operation.Retain();
    m_Queue.push_back(&operation);
    m_QueueSemaphore.Signal();
}

void* PreloadQueue::ThreadEntry(void* self)
{
    static_cast<PreloadQueue*>(self)->Run();
    return nullptr;
}

PreloadManagerOperation* PreloadQueue::TakeTopPriorityOperation()
{
    size_t best = 0;
    // The strict comparison keeps the earliest among equals: priorities 0, 5, 5 pick index 1. The
    // erase below preserves the order of the rest, which that rule relies on.
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
            best = i;
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(best));
    return operation;
}

void PreloadQueue::Run()
{
    // Before anything lands on the thread's temporary stack.
    GetMemoryManager().SetThreadTempAllocatorSize(kThreadTempAllocatorSize);
    if (m_Hooks.attachThread)
        m_Hooks.attachThread(m_ScriptingDomain);
    while (!m_QuitRequested.load(std::memory_order_acquire))
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // Released before the wait, since AddToQueue needs this mutex to bring the work being
            // waited for.
            m_QueueMutex.Unlock();
            // Signals left over from operations already taken only cost one
            // more look at the queue.
            if (!m_QueueSemaphore.WaitForSignal())
            {
                StopAfterFailedWait();
                break;
            }
            continue;
        }
        PreloadManagerOperation* operation = TakeTopPriorityOperation();
        // Set under the same lock as the removal, so IsLoadingOrQueued can't find the operation in
        // neither place.
        m_Current = operation;
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_AwaitingIntegration.store(operation, std::memory_order_release);
            // From here until the main thread has answered, m_Current alone marks the queue as
            // busy. The pointer is stored before Notify so that a main thread woken by it finds
            // the operation.
            m_IntegrationMutex.Unlock();
            GetLoadingSignal().Notify();
            if (!m_IntegrationSemaphore.WaitForSignal())
            {
                // The operation stays current: the main thread files it.
                StopAfterFailedWait();
                break;
            }
            m_IntegrationMutex.Lock();
        }
        // Filing the operation and clearing m_Current share one lock, so the operation is at no
        // time both current and finished, or neither.
        m_QueueMutex.Lock();
        m_Finished.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
        GetLoadingSignal().Notify();
    }
    if (m_Hooks.detachThread)
        m_Hooks.detachThread();
    // Set after the detach hook, so Stop keeps stepping the main thread while that hook runs.
    m_RunEnded.store(true, std::memory_order_release);
    GetLoadingSignal().Notify();
}

void PreloadQueue::StopAfterFailedWait()
{
    ErrorString("The preload thread stops: it could not wait for its work");
    m_ThreadFailed.store(true, std::memory_order_release);
}

void PreloadQueue::RecoverFromFailedThread()
{
    // Waits until the failed thread is no longer running, as the semaphores replaced below must
    // have no user left.
    if (!m_ThreadFailed.load(std::memory_order_acquire) || m_Thread.IsRunning())
        return;
    m_Thread.WaitForExit();
    std::vector<PreloadManagerOperation*> cancelled;
    {
        Mutex_AutoLock lock(m_QueueMutex);
        if (PreloadManagerOperation* current = m_Current)
        {
            // Still awaiting: never integrated, so never done. Otherwise the
            // main-thread step ran and the operation completes as usual.
            PreloadManagerOperation* expected = current;
            if (m_AwaitingIntegration.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
                cancelled.push_back(current);
            else
                m_Finished.push_back(current);
            m_Current = nullptr;
        }
    }
    // Runs after the lock's scope has ended, which keeps operation code out of the queue mutex.
    CancelOperations(cancelled);
    // Nobody waits on them now; fresh ones hold no stale count.
    m_QueueSemaphore.Destroy();
    m_QueueSemaphore.Create();
    m_IntegrationSemaphore.Destroy();
    m_IntegrationSemaphore.Create();
    m_ThreadFailed.store(false, std::memory_order_release);
}

void PreloadQueue::StartThreadIfNeeded()
{
    Mutex_AutoLock lock(m_QueueMutex);
    // The quit check keeps the steps made inside Stop from starting another thread for operations
    // that are about to be cancelled.
    if (m_Thread.IsRunning() || m_Queue.empty() || m_QuitRequested.load(std::memory_order_acquire))
        return;
    m_ScriptingDomain = m_Hooks.captureScriptingDomain ? m_Hooks.captureScriptingDomain() : nullptr;
    // A thread that failed leaves this true; without the reset, Stop would skip its stepping loop
    // and join a thread that may still need the main thread.
    m_RunEnded.store(false, std::memory_order_release);
    m_Thread.SetName(kThreadName);
    m_Thread.Run(&PreloadQueue::ThreadEntry, this, kThreadStackSize);
}

void PreloadQueue::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex_AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_Current)
            mustComplete = mustComplete || m_Current->MustCompleteNextFrame();
    }
    // Never waited for under the queue mutex: the thread needs it to file
    // the operation it holds.
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

void PreloadQueue::UpdatePreloadingSingleStep(bool stopping)
{
    RecoverFromFailedThread();
    StartThreadIfNeeded();
    if (m_Hooks.beforeIntegration)
        m_Hooks.beforeIntegration();
    if (PersistentManager* manager = GetPersistentManager())
        manager->IntegrateThreadedObjects(m_IntegrationTimeSlice);

    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_acquire);
    // An operation that doesn't allow activation yet stays here and holds up everything queued
    // behind it, except when stopping.
    if (awaiting && (awaiting->GetAllowSceneActivation() || stopping) &&
        m_AwaitingIntegration.compare_exchange_strong(awaiting, nullptr, std::memory_order_acq_rel))
    {
        awaiting->IntegrateMainThread();
        // Signalled only after the main-thread step, because the loading thread then files the
        // operation as finished. Its callback may therefore run in a later step than this one.
        m_IntegrationSemaphore.Signal();
    }
    InvokeCompletionCallbacks();
}

bool PreloadQueue::IsLoadingOrQueued()
{
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex_AutoLock lock(m_QueueMutex);
    // Finished operations whose callbacks are still due don't count.
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadQueue::WaitForAllAsyncOperationsToComplete()
{
    while (IsLoadingOrQueued())
    {
        // Read before the step, so a notification that arrives during the step ends the wait below
        // instead of being missed.
        const uint64_t seen = GetLoadingSignal().Generation();
        UpdatePreloadingSingleStep(false);
        // Objects still being read cannot be integrated before the thread
        // allows it (and says so): the wait ends then, not a spin.
        PersistentManager* manager = GetPersistentManager();
        if (!manager || !manager->HasObjectsReadyToIntegrate())
            GetLoadingSignal().WaitForChange(seen, kWaitSleepSeconds);
    }
}

void PreloadQueue::InvokeCompletionCallbacks()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex_AutoLock lock(m_QueueMutex);
        // The swap lets callbacks run without the queue mutex, so they can queue new work.
        // Operations filed meanwhile wait for the next call.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCompletion();
        operation->Release();
    }
}

void PreloadQueue::Stop()
{
    m_QuitRequested.store(true, std::memory_order_release);
    // Once the thread's loop has returned it needs the main thread no more:
    // what is left of its exit is joined below.
    while (m_Thread.IsRunning() && !m_RunEnded.load(std::memory_order_acquire))
    {
        const uint64_t seen = GetLoadingSignal().Generation();
        UpdatePreloadingSingleStep(true);
        // Wakes a thread that sleeps on an empty queue, so that it gets to see the quit request.
        m_QueueSemaphore.Signal();
        if (!m_RunEnded.load(std::memory_order_acquire))
            GetLoadingSignal().WaitForChange(seen, kStopSleepSeconds);
    }
    m_Thread.WaitForExit();
    m_RunEnded.store(false, std::memory_order_release);
    // Comes before the callbacks, because it may file the operation the failed thread still held
    // as finished.
    RecoverFromFailedThread();
    InvokeCompletionCallbacks();

    std::vector<PreloadManagerOperation*> cancelled;
    {
        Mutex_AutoLock lock(m_QueueMutex);
        cancelled.swap(m_Queue);
    }
    CancelOperations(cancelled);
    m_ScriptingDomain = nullptr;
    // Cleared last: StartThreadIfNeeded refuses to start a thread while it is set.
    m_QuitRequested.store(false, std::memory_order_release);
}
