#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadManagerOperation.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr double kWaitSleepSeconds = 0.02;
constexpr double kStopSleepSeconds = 0.01;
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
    while (!m_QuitRequested.load(std::memory_order_acquire))
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            // Signals left over from operations already taken only cost one
            // more look at the queue.
            m_QueueSemaphore.WaitForSignal();
            continue;
        }
        PreloadManagerOperation* operation = TakeTopPriorityOperation();
        m_Current = operation;
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_AwaitingIntegration.store(operation, std::memory_order_release);
            m_IntegrationMutex.Unlock();
            m_IntegrationSemaphore.WaitForSignal();
            m_IntegrationMutex.Lock();
        }
        m_QueueMutex.Lock();
        m_Finished.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
    }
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
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

void PreloadQueue::UpdatePreloadingSingleStep(bool stopping)
{
    {
        Mutex_AutoLock lock(m_QueueMutex);
        if (!m_Thread.IsRunning() && !m_Queue.empty() && !m_QuitRequested.load(std::memory_order_acquire))
        {
            m_Thread.SetName(kThreadName);
            m_Thread.Run(&PreloadQueue::ThreadEntry, this, kThreadStackSize);
        }
    }
    if (PersistentManager* manager = GetPersistentManager())
        manager->IntegrateThreadedObjects(m_IntegrationTimeSlice);

    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_acquire);
    if (awaiting && (awaiting->GetAllowSceneActivation() || stopping))
    {
        m_AwaitingIntegration.store(nullptr, std::memory_order_release);
        awaiting->IntegrateMainThread();
        m_IntegrationSemaphore.Signal();
    }
    InvokeCompletionCallbacks();
}

bool PreloadQueue::IsLoadingOrQueued()
{
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex_AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadQueue::WaitForAllAsyncOperationsToComplete()
{
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep(false);
        PersistentManager* manager = GetPersistentManager();
        if (!manager || !manager->HasObjectsToIntegrate())
            Thread::Sleep(kWaitSleepSeconds);
    }
}

void PreloadQueue::InvokeCompletionCallbacks()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex_AutoLock lock(m_QueueMutex);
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
    while (m_Thread.IsRunning())
    {
        UpdatePreloadingSingleStep(true);
        m_QueueSemaphore.Signal();
        Thread::Sleep(kStopSleepSeconds);
    }
    m_Thread.WaitForExit();
    InvokeCompletionCallbacks();

    std::vector<PreloadManagerOperation*> cancelled;
    {
        Mutex_AutoLock lock(m_QueueMutex);
        cancelled.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->CancelCompletion();
        operation->Release();
    }
    m_QuitRequested.store(false, std::memory_order_release);
}
