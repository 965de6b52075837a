#pragma once
// PreloadFileOperation: reads every object of one serialized file on the
// loading thread and hands the objects to the main thread, either over
// several frames within the preload queue's time slice (assets: the thread
// waits until the main thread has integrated them all) or all at once in the
// operation's main-thread step (level-like: the objects are woken together,
// bucket by bucket, through a load awake queue).
//
// Progress grows to 0.9 while objects are read and is 1 once the objects are
// integrated; the operation is done at the same moment.
//
// Threads: created, queued and queried on the main thread; performed on the
// loading thread.

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PreloadManagerOperation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class PreloadFileOperation : public PreloadManagerOperation
{
public:
    enum class Integration
    {
        OverFrames, // budgeted integration each frame (awake mode 3 one by one)
        AllAtOnce,  // one main-thread step wakes everything (awake mode 3, queue order)
    };

    // path: a file name known to the persistent manager (relative to the
    // data folder). Reference count 1 for the creator.
    PreloadFileOperation(const std::string& path, Integration integration);

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return m_Integration == Integration::AllAtOnce; }
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    // Set before queueing.
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame = value; }

    // Once done: the instance IDs of the file's objects in file order (0 for
    // an object that was loaded already), and whether the file could not be
    // opened (then nothing was read).
    const std::vector<int32_t>& GetInstanceIDs() const { return m_InstanceIDs; }
    bool FileOpenFailed() const { return m_FileOpenFailed; }

protected:
    ~PreloadFileOperation() override = default;

private:
    void Finish();

    std::string m_Path;
    Integration m_Integration;
    bool m_MustCompleteNextFrame = false;
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_Done{false};
    // Written on the loading thread before the operation is handed over.
    std::vector<int32_t> m_InstanceIDs;
    bool m_FileOpenFailed = false;
    LoadAwakeQueue m_AwakeQueue;
};
