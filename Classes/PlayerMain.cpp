// kelto-player: starts what the engine has, runs it and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Player/PlayerManagerClasses.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/GlobalManagers.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char kEngineVersion[] = "3.8.2p3";

// The class lists of every area, lowest layer first; a new area adds its list here.
void RegisterAllClassCallbacks()
{
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
}

// Every object still in memory goes before the classes clean up.
void DestroyAllObjects()
{
    std::vector<int32_t> instanceIDs;
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->ForEach([&](int32_t instanceID, Object*) { instanceIDs.push_back(instanceID); });
    for (int32_t instanceID : instanceIDs)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}

// Shutdown, in reverse: objects first, then the class clean-up hooks, then the
// clean-up callbacks in reverse order of initialisation. Returns exitCode.
int ShutdownPlayer(int exitCode)
{
    DestroyAllObjects();
    DestroyJobScheduler();
    ReleaseMessageIdentifierList();
    RunClassCleanupHooks();
    DeletePersistentManager();
    ClearBasePath();
    RunCleanupCallbacks();
    ConsolePrintf("Kelto player finished\n");
    CleanupMainThreadMemory();
    return exitCode;
}
} // namespace

int main(int argc, char** argv)
{
    PlayerOptions options;
    std::string error;
    switch (ParsePlayerOptions(argc, argv, options, error))
    {
    case PlayerOptionsResult::ShowHelp:
        std::fputs(GetPlayerUsage(), stdout);
        return 0;
    case PlayerOptionsResult::Error:
        std::fprintf(stderr, "kelto-player: %s\n%s", error.c_str(), GetPlayerUsage());
        return 1;
    case PlayerOptionsResult::Run:
        break;
    }
    // Everything the run keeps lives below the home folder: a path that is no
    // folder would leave the data paths empty.
    const std::string homeFolder = MakeAbsoluteFromWorkingFolder(options.homeFolder);
    if (!homeFolder.empty() && !CreateDirectoryRecursive(homeFolder))
    {
        std::fprintf(stderr, "kelto-player: --home '%s' is not a folder, and no folder can be made there\n",
                     options.homeFolder.c_str());
        return 1;
    }
    // Borrowed by the engine's command line for the whole run.
    SetupArgv(static_cast<int>(options.engineArguments.size()), options.engineArguments.data());

    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    // What static initialisers do elsewhere: modules enter their initialise and
    // clean-up callbacks (memory pools, object registry, event pool, common strings).
    RegisterMemoryPoolCallbacks();
    RegisterObjectsInitCleanup();
    RegisterFormerFieldNamesInitCleanup();
    RegisterWebStreamInitCleanup();
    RegisterPropertyNameCallbacks();
    RunInitCallbacks();

    SetDataFolder(MakeAbsoluteFromWorkingFolder(options.dataFolder));
    SetApplicationHomeFolder(homeFolder);
    if (!FileExists(AppendPathName(GetDataFolder(), kGlobalManagersFileName)))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        RunCleanupCallbacks();
        CleanupMainThreadMemory();
        return 1;
    }
    SetBasePath(GetDataFolder());
    CreatePathNamePersistentManager();

    // Engine start-up without graphics: the scripting runtime first (every
    // internal call registered, then the runtime started on the managed folder).
    const std::string managedFolder = AppendPathName(GetDataFolder(), "Managed");
    const char* const scriptingArguments[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder.c_str(), 1, scriptingArguments))
    {
        ConsolePrintf("   %s\n", "Aotrun intialization failed");
        return ShutdownPlayer(1);
    }
    RegisterAllClassCallbacks();
    RegisterAllClasses();
    InitializeMessageHandlers();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();
    const std::string preloadError = PlayerPreloadGlobalManagers(kGlobalManagersFileName);
    if (!preloadError.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", preloadError.c_str());
        return ShutdownPlayer(1);
    }
    CreateJobScheduler();

    // Engine start-up with graphics.
    LogMessage(FormatString("Initialize engine version: %s", kEngineVersion).c_str(), 0, "", __LINE__, kModeLog);
    RunClassPostInitHooks();
    BuildMessageHandlers();
    // Also raises the instance-ID floor: runtime IDs continue below -10000.
    const std::string loadError = PlayerLoadGlobalManagers(kGlobalManagersFileName);
    if (!loadError.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", loadError.c_str());
        return ShutdownPlayer(1);
    }
    ConsolePrintf("Data folder: %s\n", GetDataFolder().c_str());
    ConsolePrintf("Persistent data path: %s\n", GetPersistentDataPath().c_str());
    ConsolePrintf("Temporary cache path: %s\n", GetTemporaryCachePath().c_str());
    ConsolePrintf("Kelto player started (%d initialise callbacks, %d job workers)\n",
                  GetInitCleanupRegistry().GetCount(), GetJobScheduler()->GetWorkerCount());

    return ShutdownPlayer(0);
}
