#pragma once
// PreloadLevelOperation: one level load of the preload manager. On the
// preload thread it reads the level's preload assets (the PreloadData of its
// shared-assets file), every object of the shared-assets file and the level's
// own objects; the main thread takes the assets in over frames, then wakes
// the level's objects together in the operation's main-thread step, which
// replaces the scene, adds the level to it or takes in the first level
// (LevelLoading.h).
//
// Progress grows to 0.9 while objects are read and is 1.0 once the step has
// run; the operation is done at the same moment.
//
// Lifetime: CreateLevelLoadOperation hands out one reference; the preload
// manager holds another until it has reported the operation.
// Threads: created and queried on the main thread; Perform runs on the
// preload thread.

#include "Runtime/Player/LevelLoadMode.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PreloadManagerOperation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Reference count 1, priority 0, progress 0, scene activation allowed.
    PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath, int32_t levelIndex,
                          LevelLoadMode loadMode, bool mustCompleteNextFrame);

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }

    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int32_t GetLevelIndex() const { return m_LevelIndex; }
    LevelLoadMode GetLoadMode() const { return m_LoadMode; }

protected:
    ~PreloadLevelOperation() override;

private:
    // Preload thread: the local IDs of the level file's objects this load
    // takes, in file order; none when the file cannot be opened.
    std::vector<int32_t> CollectLevelObjects();

    const std::string m_LevelPath;
    const std::string m_SharedAssetsPath;
    const int32_t m_LevelIndex;
    const LevelLoadMode m_LoadMode;
    const bool m_MustCompleteNextFrame;
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_AllowSceneActivation{true};
    // Written on the preload thread before the hand-over.
    std::vector<int32_t> m_PreloadAssets;
    LoadAwakeQueue m_AwakeQueue;
};

// Makes a level load and queues it with the preload manager (created when
// needed). The caller owns the returned reference and releases it.
// levelPath and sharedAssetsPath: file names of the data folder (or streams
// the persistent manager holds in memory). Main thread.
PreloadLevelOperation* CreateLevelLoadOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                int32_t levelIndex, LevelLoadMode loadMode, bool mustCompleteNextFrame);
