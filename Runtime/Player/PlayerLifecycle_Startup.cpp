/*
 * Starts the runtime and the engine in steps that must run in order. RuntimeStaticInitialize sets
 * up memory and the module callbacks, and SetPlayerClassList supplies the class list.
 * PlayerInitEngineNoGraphics then sets paths, registers classes and preloads the global managers,
 * and PlayerInitEngineGraphics starts the job scheduler and built-in resources and loads those
 * managers fully. Failures are logged and returned as false. File-level flags make repeated starts
 * and clean-ups harmless to call.
 */
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/ApplicationPlayerHooks.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Player/LevelLoading.h"
#include "Runtime/Player/PlayerLifecycle_Local.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RenderPluginEvents.h"
#include "Runtime/Player/WWWDelayedCallService.h"

#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/GlobalManagers.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/Core/Utilities/StartupTrace.h"

#include <cstdlib>

namespace
{
const char kEngineVersionText[] = "3.8.2p3 (7d41c0e95a2f)";

// True between RuntimeStaticInitialize and RuntimeStaticCleanup; each of the two returns at once
// when the flag shows its work is done.
bool s_RuntimeStarted = false;
bool s_ExitHandlerRegistered = false;
// Cleared from the other life-cycle files through SetEngineGraphicsInitialized.
bool s_GraphicsInitialized = false;
PlayerClassListFunction s_ClassList = nullptr;

// What static initialisers do elsewhere: each module enters its initialise
// and clean-up callbacks (memory pools, object registry, former field names,
// web streams, property names, the shader runtime), once per process.
void RegisterRuntimeCallbacks()
{
    // Outlives RuntimeStaticCleanup: a second start runs the callbacks again but does not enter
    // them twice.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterMemoryPoolCallbacks();
    RegisterObjectsInitCleanup();
    RegisterFormerFieldNamesInitCleanup();
    RegisterBuiltinResourcesInitCleanup();
    RegisterWebStreamInitCleanup();
    RegisterPropertyNameCallbacks();
    RegisterShadewrightCallbacks();
}

void RuntimeStaticCleanupAtExit() { RuntimeStaticCleanup(); }

// Sets up what needs no graphics device. Classes come first, then the message handlers and manager
// slots, then the managers and services, and the class initialise hooks run last, when all of
// these exist.
bool InitializeEngineNoGraphics()
{
    // The calling thread becomes the main thread, even if RuntimeStaticInitialize ran on another
    // one.
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    // Fails unless SetPlayerClassList was called with a function beforehand.
    if (!s_ClassList)
        return false;
    // The list enters the classes' callbacks; RegisterAllClasses follows because it needs them
    // entered.
    s_ClassList();
    RegisterAllClasses();
    InitializeMessageHandlers();
    InitializeManagerContextClassIDs();
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.createTemporaryRenderTexturePool);
    CallPlayerService(services.createScreenManager);
    CallPlayerService(services.createIMGUIManager);
    CreatePreloadManager();
    InstallWWWDelayedCallService();
    InstallRenderPluginEventService();
    InstallApplicationPlayerHooks();
    SetKeepAcrossLevelLoadsFunction(&DontDestroyOnLoad);
    RunClassInitHooks();
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without a second job scheduler or a second round of post-initialise
    // hooks.
    if (s_GraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersionText);
    CreateJobScheduler();
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.initializeGlobalShaderProperties);
    // The classes' own hooks finish before the message handler tables are built.
    RunClassPostInitHooks();
    BuildMessageHandlers();
    CallPlayerService(services.initializeBuiltinResources);
    CallPlayerService(services.loadErrorShader);
    // Set before the notifications below, so a listener that asks for graphics initialisation
    // again returns at the check above.
    s_GraphicsInitialized = true;
    CallPlayerService(services.notifyGraphicsInitialized);
    GetStartupCallbackArray()[kGraphicsInitializedCallbacks].Invoke();
    return true;
}
} // namespace

// Must run before the engine is initialised. After RuntimeStaticCleanup it can be called again for
// a fresh start.
void RuntimeStaticInitialize()
{
    if (s_RuntimeStarted)
        return;
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    s_RuntimeStarted = true;
    // Memory comes before the callbacks, which may allocate.
    InitializeMainThreadMemory();
    RegisterRuntimeCallbacks();
    RunInitCallbacks();
    // Registered once per process. If RuntimeStaticCleanup was already called by hand, the exit
    // handler finds the runtime stopped and does nothing.
    if (!s_ExitHandlerRegistered)
    {
        s_ExitHandlerRegistered = true;
        std::atexit(&RuntimeStaticCleanupAtExit);
    }
}

void RuntimeStaticCleanup()
{
    if (!s_RuntimeStarted)
        return;
    s_RuntimeStarted = false;
    // The flag is already false here, so a clean-up callback that leads back into this function
    // returns at once.
    RunCleanupCallbacks();
    SetDataFolder("");
    // Runs the final frame maintenance before the tear-down.
    CleanupMainThreadMemory();
}

// Has to be called before PlayerInitEngineNoGraphics, which fails without a list.
void SetPlayerClassList(PlayerClassListFunction registerAllClassCallbacks) { s_ClassList = registerAllClassCallbacks; }

void RegisterDefaultResourceFiles(const std::string& dataFolder)
{
    // The remaps are stored in the persistent manager, so it has to exist first; without it the
    // call has no effect.
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return;
    // With the data folder "Game/Data", a request for the left-hand name opens "Game/Data/kelto
    // default resources".
    manager->SetPathRemap("library/kelto default resources", AppendPathName(dataFolder, "kelto default resources"));
    // The name is matched lower-cased; the file keeps its case.
    manager->SetPathRemap("resources/kelto_builtin_extra", AppendPathName(dataFolder, "Resources/kelto_builtin_extra"));
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    // The default resources live in the data folder, which replaces the
    // bundle's "Data" folder when the player is given one.
    (void)bundlePath;
    // Checked before any path or manager is set, so a wrong folder leaves the process state
    // untouched.
    if (!FileExists(AppendPathName(dataFolder, kGlobalManagersFileName)))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    SetBasePath(dataFolder);
    // Created before RegisterDefaultResourceFiles, which needs it to hold the remaps.
    CreatePathNamePersistentManager();
    SetDataFolder(dataFolder);
    RegisterDefaultResourceFiles(dataFolder);
    if (!InitializeEngineNoGraphics())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    StartupTraceMark("engine classes registered");
    // The loader reports by text: an empty string is success, anything else is the reason for
    // failure.
    const std::string error = PlayerPreloadGlobalManagers(kGlobalManagersFileName);
    StartupTraceMark("global managers preloaded");
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Second half of the start, to be called after PlayerInitEngineNoGraphics has succeeded, since it
// builds on the classes and preloaded managers of that step.
bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const PlayerServices& services = GetPlayerServices();
    // When the service is absent the GPU is accepted without a check.
    if (services.checkGPUSupport)
    {
        const char* unsupported = services.checkGPUSupport();
        // A null or empty answer means the GPU is supported; other text is the reason it is not.
        if (unsupported && *unsupported)
        {
            ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported);
            return false;
        }
    }
    CallPlayerService(services.startHardwareStatistics);
    StartupTraceMark("built-in resources made");
    // The full load waits until built-in resources exist, because the managers may refer to them.
    const std::string error = PlayerLoadGlobalManagers(kGlobalManagersFileName);
    StartupTraceMark("global managers loaded");
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    CallPlayerService(services.setDefaultGUIFont);
    return true;
}

void SetEngineGraphicsInitialized(bool initialized) { s_GraphicsInitialized = initialized; }
