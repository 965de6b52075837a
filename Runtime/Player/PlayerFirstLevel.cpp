#include "Runtime/Player/PlayerFirstLevel.h"

#include "Runtime/Player/LevelLoading.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/GlobalManagers.h"
#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PreloadQueue.h"

namespace
{
const char kFirstLevelSharedAssets[] = "sharedassets0.assets";

void ResetTime()
{
    if (TimeManager* time = GetTimeManager())
        time->ResetClocks();
}
} // namespace

void PlayerLoadFirstLevel()
{
    ResetLoadedLevelState(0);
    PreloadLevelOperation* operation =
        CreateLevelLoadOperation(kGlobalManagersFileName, kFirstLevelSharedAssets, 0, LevelLoadMode::FirstLevel, true);
    // No frame runs yet: the wait itself integrates what the thread reads,
    // which the thread waits for before it reads the level.
    GetPreloadManager()->WaitForAllAsyncOperationsToComplete();
    operation->Release();
    ResetTime();
}

void PlayerStartFirstLevel()
{
    LoadAwakeQueue queue(kMemSerialization);
    AssignManagersAfterLevelLoad(queue);
    PlayerLoadFirstLevel();
    ResetTime();
}
