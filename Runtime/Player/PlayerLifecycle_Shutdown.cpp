/*
 * Takes the player down in stages: ask for permission to quit, stop services, destroy objects,
 * then release engine modules and files. PlayerShutdown drives this and calls PlayerCleanupRequest
 * first, the one step that can refuse. CleanupEngine runs only for a full clean-up and has
 * CleanupAllObjects empty the object registry before the class hooks and module services go. The
 * persistent manager and base path are released after that.
 */
#include "Runtime/Player/PlayerLifecycle.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Player/PlayerLifecycle_Local.h"
#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerMessages.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RenderPluginEvents.h"
#include "Runtime/Player/WWWDelayedCallService.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Jobs/JobScheduler.h"

#include <cstdint>
#include <vector>

namespace
{
// Returns IDs rather than pointers because destroying one object can remove others in the list; a
// stale ID is looked up again and skipped when it finds nothing.
std::vector<int32_t> SnapshotInstanceIDs(int32_t classID)
{
    std::vector<int32_t> instanceIDs;
    Object::FindInstanceIDsOfType(classID, &instanceIDs, true);
    return instanceIDs;
}

bool IsGlobalManager(const Object& object) { return IsDerivedFrom(object.GetClassID(), ClassID::GlobalGameManager); }

// Checked destruction of the game objects that pass the filter; a game object
// taken with an earlier one's hierarchy is gone by its turn.
template<class Filter>
void DestroyGameObjects(Filter&& filter)
{
    for (int32_t instanceID : SnapshotInstanceIDs(ClassID::GameObject))
    {
        Object* object = Object::FindByInstanceID(instanceID);
        if (object && filter(*object))
            Kelto::DestroyObjectChecked(object, false);
    }
}

// The ID list is fixed before the first deletion, so an object created during a sweep is left for
// a later sweep.
template<class Filter>
void DeleteObjects(Filter&& filter)
{
    for (int32_t instanceID : SnapshotInstanceIDs(ClassID::Object))
    {
        Object* object = Object::FindByInstanceID(instanceID);
        if (object && filter(*object))
            DestroySingleObject(object);
    }
}
} // namespace

// Returns true when shutdown may go on. Services are stopped only after the quit is accepted, so a
// refused quit leaves them running.
bool PlayerCleanupRequest(bool forced)
{
    // With no settings loaded there is no quit message and no chance to refuse.
    if (!ArePreloadedSettingsLoaded())
        return true;
    // The flag is raised before the broadcast so that a receiver can clear it, which refuses the
    // quit.
    if (InputManager* input = GetInputManager())
        input->SetQuitRequested(true);
    BroadcastMessage(kOnApplicationQuit, MessageData());
    // Fetched again because receivers of the quit message may have destroyed the manager. Without
    // one the quit cannot be refused, and a forced quit ignores the flag.
    InputManager* input = GetInputManager();
    if (!forced && input && !input->GetQuitRequested())
        return false;
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.audioStopVideoTextures);
    CallPlayerService(services.networkQuit);
    CallPlayerService(services.resetCursor);
    if (PreloadQueue* preload = GetPreloadManager())
        preload->Stop();
    return true;
}

bool PlayerShutdown(bool fullCleanup, bool forced)
{
    SetPlayerPauseStateQuietly(kPlayerPaused);
    if (!PlayerCleanupRequest(forced))
    {
        // The quit was refused, so the player goes on in the running state.
        SetPlayerPauseStateQuietly(kPlayerRunning);
        return false;
    }
    DestroyPreloadManager();
    const PlayerServices& services = GetPlayerServices();
    // Preferences are written while the engine's objects still exist.
    CallPlayerService(services.writePlayerPreferences);
    CallPlayerService(services.shutdownTouchInput);
    if (fullCleanup)
        CleanupEngine();
    DeletePersistentManager();
    ClearBasePath();
    CallPlayerService(services.releaseHardwareStatistics);
    return true;
}

void CleanupEngine()
{
    // Rendering is finished before the objects and shaders it may use are destroyed.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->FinishRendering();
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.freeTextMeshCache);
    CleanupAllObjects();
    // GameObject's clean-up hook frees the message tables.
    ReleaseMessageIdentifierList();
    RunClassCleanupHooks();
    CallPlayerService(services.cleanupShaders);
    CallPlayerService(services.destroyTemporaryRenderTexturePool);
    CallPlayerService(services.destroyIMGUIManager);
    DestroyJobScheduler();
    CallPlayerService(services.destroyScreenManager);
    UninstallRenderPluginEventService();
    UninstallWWWDelayedCallService();
    ResetPlayerLoopCallbacks();
    // Lets a later InitializeEngineGraphics do its work again instead of returning early.
    SetEngineGraphicsInitialized(false);
}

// Destroys in order of dependence: scene game objects, then other objects, then global managers.
// In the first two stages, objects with the temporary mark go in a second sweep, after the
// unmarked ones.
void CleanupAllObjects()
{
    DestroyGameObjects([](const Object& object) { return !object.IsPersistent() && !object.GetTemporaryMark(); });
    DestroyGameObjects([](const Object& object) { return !object.IsPersistent(); });

    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.freeTextMeshCache);
    // An age of 0 frames, where the player loop passes 15 for the same service.
    CallPlayerService(services.releaseUnusedTemporaryRenderTextures, 0);
    CallPlayerService(services.resetShaderState);

    // Persistence is not tested here, so persistent game objects that survived the first two
    // sweeps go now.
    DeleteObjects([](const Object& object) { return !IsGlobalManager(object) && !object.GetTemporaryMark(); });
    DeleteObjects([](const Object& object) { return !IsGlobalManager(object); });

    // A manager leaves its slots when it is destroyed.
    for (int32_t slot = ManagerContext::kGlobalManagerCount - 1; slot >= 1; --slot)
        DestroySingleObject(GetManagerPtrFromContext(slot));
    // Catches what is left, such as a global manager outside the slots just walked.
    DeleteObjects([](const Object&) { return true; });

    CallPlayerService(services.releaseMaterialGPUResources);
    CallPlayerService(services.stopScreenshotWriter);
}

bool ArePreloadedSettingsLoaded()
{
    // A class ID of -1 means that no class is assigned to the player settings slot; build settings
    // then stand in as the sign that settings were loaded.
    const bool hasPlayerSettings = GetManagerClassIDFromContext(ManagerContext::kPlayerSettings) != -1;
    return HasManagerInContext(hasPlayerSettings ? ManagerContext::kPlayerSettings : ManagerContext::kBuildSettings);
}
