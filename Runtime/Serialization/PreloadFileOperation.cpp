/*
 * Loads one serialized file on the loading thread and reaches the done state by one of two paths.
 * OverFrames blocks in Perform until integration has ended and finishes there, while AllAtOnce
 * leaves the objects in the awake queue for IntegrateMainThread to finish.
 */
#include "Runtime/Serialization/PreloadFileOperation.h"

#include "Runtime/Serialization/PersistentManager.h"

namespace
{
// Share of the progress that reading takes; integration brings the rest.
constexpr float kReadProgressWeight = 0.9f;
} // namespace

PreloadFileOperation::PreloadFileOperation(const std::string& path, Integration integration)
    : m_Path(path), m_Integration(integration), m_AwakeQueue(kMemSerialization)
{
}

void PreloadFileOperation::Perform()
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
    {
        // Still ends as done, so a caller that sees IsDone has to look at FileOpenFailed too.
        m_FileOpenFailed = true;
        Finish();
        return;
    }
    LoadProgress progress{&m_Progress, kReadProgressWeight, 0.0f, 0.0f};
    m_FileOpenFailed = manager->LoadFileCompletelyThreaded(m_Path, nullptr, m_InstanceIDs, -1, false, &progress);
    if (m_Integration == Integration::AllAtOnce)
    {
        manager->MoveThreadedObjectsToAwakeQueue(m_AwakeQueue);
        m_Progress.store(kReadProgressWeight, std::memory_order_release);
        return;
    }
    manager->WaitForIntegration();
    Finish();
}

void PreloadFileOperation::IntegrateMainThread()
{
    m_AwakeQueue.RegisterObjectsLocked();
    if (PersistentManager* manager = GetPersistentManager())
        manager->AwakeLoadedQueue(m_AwakeQueue);
    m_AwakeQueue.Clear();
    Finish();
}

void PreloadFileOperation::Finish()
{
    // Progress goes first, so whoever sees IsDone return true also reads 1.
    m_Progress.store(1.0f, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
}
