/*
 * Reads one level on the preload thread and finishes it on the main thread. Perform gathers the
 * IDs to load, reads the assets, lets them be integrated, and then parks the level's own objects
 * in m_AwakeQueue. IntegrateMainThread hands that queue to the level-loading function chosen by
 * the mode and marks the operation done last. Paths, index and mode are const, so both threads
 * read them without a lock, while progress and completion cross over as atomics.
 */
#include "Runtime/Player/PreloadLevelOperation.h"

#include "Runtime/Player/LevelLoading.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadQueue.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Share of the progress that reading takes; the main-thread step brings the rest.
constexpr float kReadProgressWeight = 0.9f;
// The shared-assets file stores its PreloadData under this local ID.
constexpr int32_t kPreloadDataLocalID = 1;

// Whether a load in mode takes an object of the level file of class classID:
// global managers never; level managers except that an added level brings
// only its lightmap settings; everything else.
bool TakesLevelObject(int32_t classID, LevelLoadMode mode)
{
    if (IsDerivedFrom(classID, ClassID::GlobalGameManager))
        return false;
    // FirstLevel is not Additive, so it takes the level managers just as Replace does.
    if (IsDerivedFrom(classID, ClassID::LevelGameManager))
        return mode != LevelLoadMode::Additive || IsDerivedFrom(classID, ClassID::LightmapSettings);
    return true;
}

// The loadable objects of a file: their local IDs in file order.
std::vector<int32_t> LocalIDsOfFile(PersistentManager& manager, const std::string& path)
{
    // Takes no lock itself: Perform holds the PersistentManagerLock around the call. The result is
    // empty when the file cannot be opened.
    std::vector<int32_t> localIDs;
    if (SerializedFile* file = manager.GetSerializedFile(path))
        file->GetAllFileIDs(localIDs);
    return localIDs;
}
} // namespace

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                             int32_t levelIndex, LevelLoadMode loadMode, bool mustCompleteNextFrame)
    : m_LevelPath(levelPath), m_SharedAssetsPath(sharedAssetsPath), m_LevelIndex(levelIndex), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame), m_AwakeQueue(kMemSerialization)
{
}

PreloadLevelOperation::~PreloadLevelOperation() = default;

std::vector<int32_t> PreloadLevelOperation::CollectLevelObjects()
{
    std::vector<int32_t> taken;
    PersistentManager* manager = GetPersistentManager();
    // Held until return, because the SerializedFile pointer obtained from the manager is used
    // through the whole loop.
    PersistentManagerLock lock(*manager);
    SerializedFile* file = manager->GetSerializedFile(m_LevelPath);
    if (!file)
        return taken;
    std::vector<int32_t> localIDs;
    file->GetAllFileIDs(localIDs);
    for (int32_t localID : localIDs)
    {
        // Filters on the class ID before anything is requested, so a rejected object is not in the
        // list Perform asks the manager to load.
        if (TakesLevelObject(file->GetClassID(localID), m_LoadMode))
            taken.push_back(localID);
    }
    return taken;
}

void PreloadLevelOperation::Perform()
{
    PersistentManager* manager = GetPersistentManager();
    // Nothing can be read without the manager. The progress still moves to 0.9 and the awake queue
    // stays empty, so the main-thread step can follow as usual.
    if (!manager)
    {
        m_Progress.store(kReadProgressWeight, std::memory_order_release);
        return;
    }
    const int32_t preloadDataID = manager->GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, kPreloadDataLocalID);
    // A level without this object is no error: m_PreloadAssets stays empty and the load goes on.
    if (Object* object = Object::FindOrLoadByInstanceIDAnyThread(preloadDataID))
    {
        // Guards the static_cast below, since the local ID alone does not prove the class.
        if (object->GetClassID() == ClassID::PreloadData)
        {
            // Only the instance IDs are gathered here; the assets are loaded in one batch below.
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
                m_PreloadAssets.push_back(asset.GetInstanceID());
        }
    }
    const std::vector<int32_t> levelObjects = CollectLevelObjects();
    std::vector<int32_t> sharedAssets;
    {
        // CollectLevelObjects has released its own lock by now, and LocalIDsOfFile needs one.
        PersistentManagerLock lock(*manager);
        sharedAssets = LocalIDsOfFile(*manager, m_SharedAssetsPath);
    }

    // Every object is counted up front, so the progress only grows.
    LoadProgress progress{&m_Progress, kReadProgressWeight,
                          static_cast<float>(m_PreloadAssets.size() + sharedAssets.size() + levelObjects.size()), 0.0f};
    // The three loads share one progress. With 10 preload assets, 30 shared assets and 60 level
    // objects its total is 100; an asset in both the preload list and the shared file counts
    // twice.
    manager->LoadObjectsThreaded(m_PreloadAssets.data(), static_cast<int32_t>(m_PreloadAssets.size()), &progress);
    std::vector<int32_t> instanceIDs;
    // An empty list would mean the whole file.
    if (!sharedAssets.empty())
        manager->LoadFileCompletelyThreaded(m_SharedAssetsPath, sharedAssets.data(), instanceIDs,
                                            static_cast<int32_t>(sharedAssets.size()), false, &progress);
    // The assets are integrated over frames; the level's objects wait for
    // the main-thread step, which wakes them together.
    manager->WaitForIntegration();
    {
        // One lock spans the load and the move, so no other thread that takes it can get between
        // them and find the level's objects still outside m_AwakeQueue.
        PersistentManagerLock lock(*manager);
        // Without this test, a level whose objects were all filtered out would be loaded whole,
        // global managers included.
        if (!levelObjects.empty())
            manager->LoadFileCompletelyThreaded(m_LevelPath, levelObjects.data(), instanceIDs,
                                                static_cast<int32_t>(levelObjects.size()), true, &progress);
        manager->MoveThreadedObjectsToAwakeQueue(m_AwakeQueue);
    }
    // Stored directly, so the progress reaches 0.9 even when the total was zero and no object
    // moved it.
    m_Progress.store(kReadProgressWeight, std::memory_order_release);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.performQueuedTextureUploads);
    // Only Replace needs the level index; FirstLevel works from the awake queue alone.
    switch (m_LoadMode)
    {
    case LevelLoadMode::Replace: ReplaceLoadedLevel(m_LevelIndex, m_LevelPath, m_AwakeQueue); break;
    case LevelLoadMode::Additive: LoadLevelAdditive(m_LevelPath, m_AwakeQueue); break;
    case LevelLoadMode::FirstLevel: LoadFirstLevelData(m_AwakeQueue); break;
    }
    CallPlayerService(services.waitForProceduralGeneration);
    m_PreloadAssets.clear();
    // clear() keeps the capacity, and the caller may hold its reference long after the load, so
    // the memory is given back here.
    m_PreloadAssets.shrink_to_fit();
    m_AwakeQueue.Clear();
    // Progress is stored before m_Done. A thread that sees IsDone() return true therefore also
    // reads 1.0, not 0.9.
    m_Progress.store(1.0f, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
}

PreloadLevelOperation* CreateLevelLoadOperation(const std::string& levelPath, const std::string& sharedAssetsPath,
                                                int32_t levelIndex, LevelLoadMode loadMode, bool mustCompleteNextFrame)
{
    auto* operation =
        new PreloadLevelOperation(levelPath, sharedAssetsPath, levelIndex, loadMode, mustCompleteNextFrame);
    // Must come before GetPreloadManager, which returns null until the queue exists.
    CreatePreloadManager();
    GetPreloadManager()->AddToQueue(*operation);
    return operation;
}
