// The main-thread steps of a level load: replacing the scene, adding a level
// and taking in the first level.
#include "Runtime/Player/LevelLoading.h"

#include "Runtime/Player/LevelLoading_Local.h"
#include "Runtime/Player/PlayerMessages.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Serialization/GlobalManagers.h"
#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/ReferencedIDCollector.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Ticks.h"

#include <set>

namespace
{
// Marks the objects of the keep list and everything they reference; returns
// the IDs it marked. Entries whose object is gone leave the list.
std::vector<int32_t> MarkKeptObjects()
{
    // A reference, not a copy: the pruning below changes the real keep list.
    std::vector<int32_t>& keepList = GetLoadedLevelStateForUpdate().keepList;
    std::set<int32_t> referenced;
    for (size_t i = 0; i < keepList.size();)
    {
        Object* object = Object::FindByInstanceID(keepList[i]);
        if (!object)
        {
            // Removes by moving the last entry into the gap, so i must not advance: [5, 7, 9] with
            // 7 gone becomes [5, 9], and slot 1 is tested again. The list's order is not kept.
            keepList[i] = keepList.back();
            keepList.pop_back();
            continue;
        }
        CollectReferencedIDs(object, referenced);
        ++i;
    }
    std::vector<int32_t> marked;
    for (int32_t instanceID : referenced)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        // Objects already marked are left out of the result, so ClearKeptMarks clears only marks
        // set here.
        if (object && !object->GetTemporaryMark())
        {
            object->SetTemporaryMark(true);
            marked.push_back(instanceID);
        }
    }
    return marked;
}

// Works from IDs rather than pointers because the scene unload runs in between and a marked object
// may be gone by now.
void ClearKeptMarks(const std::vector<int32_t>& marked)
{
    for (int32_t instanceID : marked)
    {
        if (Object* object = Object::FindByInstanceID(instanceID))
            object->SetTemporaryMark(false);
    }
}

// Relies on the marks set by MarkKeptObjects: a game object goes only if it is neither marked nor
// persistent. The IDs are gathered before anything is destroyed, since destruction changes the set
// of live objects.
void UnloadPreviousScene()
{
    const uint64_t start = GetMachineTicks();
    std::vector<int32_t> gameObjects;
    Object::FindInstanceIDsOfType(ClassID::GameObject, &gameObjects, true);
    std::vector<int32_t> doomed;
    for (int32_t instanceID : gameObjects)
    {
        const Object* object = Object::FindByInstanceID(instanceID);
        if (object && !object->GetTemporaryMark() && !object->IsPersistent())
            doomed.push_back(instanceID);
    }
    // Roots first, each with its hierarchy; then whatever a root did not take.
    for (int32_t instanceID : doomed)
    {
        // Looked up again on each turn, because destroying an earlier root may have taken this
        // object with it.
        auto* gameObject = static_cast<Kelto::GameObject*>(Object::FindByInstanceID(instanceID));
        if (!gameObject)
            continue;
        // A game object without a transform counts as a root.
        Transform* transform = gameObject->GetTransform();
        if (!transform || !transform->GetParent())
            Kelto::DestroyObjectChecked(gameObject, false);
    }
    // Catches, for example, an unkept child whose parent is kept: it has a parent, so the root
    // pass skipped it.
    for (int32_t instanceID : doomed)
        Kelto::DestroyObjectChecked(Object::FindByInstanceID(instanceID), false);
    DestroyLevelManagers();
    GetStartupCallbackArray()[kSceneUnloadedCallbacks].Invoke();
    // Nanoseconds to seconds here, to milliseconds in the print: 25,000,000 ns gives 0.025 s and
    // prints as 25 ms.
    const float seconds = static_cast<float>(static_cast<double>(TicksToNanoseconds(GetMachineTicks() - start)) * 1e-9);
    ConsolePrintf("UnloadTime: %f ms\n", static_cast<double>(seconds * 1000.0f));
}

// Wakes the queue's objects bucket by bucket; the level file's reader closes
// first unless the file lives in memory (it could not be opened again).
void LoadLevelFile(const std::string& levelPath, LoadAwakeQueue& queue)
{
    if (PersistentManager* manager = GetPersistentManager())
    {
        if (!manager->IsMemoryStream(levelPath))
            manager->UnloadStream(levelPath);
    }
    queue.AwakeFromLoad(kAwakeThreadedLoad);
}

void RunDelayedCallsAfterLoading()
{
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(DelayedCallManager::kAfterLoadingCompleted);
}

// Runs once the new level's objects are awake, so assets they reference are in use when unused
// ones are unloaded. Delayed calls that wait for loading run near the end, just before the quality
// level is applied.
void AfterLevelReplaced()
{
    const PlayerServices& services = GetPlayerServices();
    UnloadUnusedAssets(true);
    CallPlayerService(services.freeTextMeshCache);
    CallPlayerService(services.releaseUnusedTemporaryRenderTextures, 0);
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->InvalidateState();
    ScriptingGCCollect();
    CallPlayerService(services.beginParticleUpdate);
    CallPlayerService(services.endParticleUpdate);
    CallPlayerService(services.updateLegacyParticleEmitters);
    CallPlayerService(services.refreshDirtyRenderers);
    CallPlayerService(services.reapplyPhysicsSettings);
    RunDelayedCallsAfterLoading();
    CallPlayerService(services.applyCurrentQualityLevel);
}

void LoadLevelReplacing(const std::string& levelPath, LoadAwakeQueue& queue)
{
    // Registration comes first: later steps find the level's objects by instance ID, and managers
    // are assigned before any object wakes.
    queue.RegisterObjectsLocked();
    AssignManagersAfterLevelLoad(queue);
    LoadLevelFile(levelPath, queue);
    AfterLevelReplaced();
}
} // namespace

// The new level stays unregistered until LoadLevelReplacing, after the old scene is gone, so the
// unload does not sweep up its objects.
void ReplaceLoadedLevel(int32_t levelIndex, const std::string& levelPath, LoadAwakeQueue& queue)
{
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.hideKeyboard);
    // Must precede UnloadPreviousScene, which spares non-persistent game objects by these marks
    // alone.
    const std::vector<int32_t> kept = MarkKeptObjects();
    CallPlayerService(services.audioPauseVideoTexturesForLevelChange);
    UnloadPreviousScene();
    ClearKeptMarks(kept);

    LoadedLevelState& state = GetLoadedLevelStateForUpdate();
    // The record changes before the new objects wake, so code running during their awake already
    // sees the new level's index and name.
    state.levelIndex = levelIndex;
    state.loadedByPath = false;
    // A negative index means a stand-alone level. Its name moves from pending to loaded, and the
    // pending slot is emptied for the next request.
    if (levelIndex < 0)
    {
        state.loadedByPath = true;
        state.loadedPathName = state.pendingPathName;
        state.pendingPathName.clear();
    }

    LoadLevelReplacing(levelPath, queue);
    // Sent after waking, asset unloading and delayed calls are done; a stand-alone level is
    // announced with its negative index.
    BroadcastMessage(kOnLevelWasLoaded, MessageData::Int(levelIndex));
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Invoke();
    // Comes last, so time spent in the message handlers and callbacks above is not counted as
    // level time.
    if (TimeManager* time = GetTimeManager())
        time->MarkLevelStart();
}

// Leaves the loaded-level record alone: the index and name still describe the level loaded before.
void LoadLevelAdditive(const std::string& levelPath, LoadAwakeQueue& queue)
{
    queue.RegisterObjectsLocked();
    LoadLevelFile(levelPath, queue);
    // Needs the objects registered and awake, as it looks them up by instance ID and sends
    // messages to terrain scripts.
    ApplyLoadedLightmapSettings(queue);
}

void LoadFirstLevelData(LoadAwakeQueue& queue)
{
    // Old level managers go before the loaded ones are registered and assigned. The level record
    // is not touched here; PlayerLoadFirstLevel resets it to index 0 beforehand.
    DestroyLevelManagers();
    queue.RegisterObjectsLocked();
    AssignManagersAfterLevelLoad(queue);
    LoadLevelFile(kGlobalManagersFileName, queue);
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.reapplyPhysicsSettings);
    RunDelayedCallsAfterLoading();
    CallPlayerService(services.applyCurrentQualityLevel);
}
