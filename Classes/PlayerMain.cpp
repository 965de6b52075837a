// kelto-player: starts what the engine has, runs it and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/FileUtilities.h"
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
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
const char kEngineVersion[] = "3.8.2p3";

// Folders given on the command line stay valid if the working folder changes.
std::string FromWorkingFolder(const std::string& path)
{
    char cwd[4096];
    if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof(cwd)))
        return path;
    return std::string(cwd) + "/" + path;
}

// The class lists of every area, lowest layer first; a new area adds its list here.
void RegisterAllClassCallbacks()
{
    RegisterObjectsClasses();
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

    SetDataFolder(FromWorkingFolder(options.dataFolder));
    SetApplicationHomeFolder(FromWorkingFolder(options.homeFolder));
    SetBasePath(GetDataFolder());
    CreatePathNamePersistentManager();

    // Engine start-up without graphics.
    RegisterAllClassCallbacks();
    RegisterAllClasses();
    RunClassInitHooks();
    CreateJobScheduler();

    // Engine start-up with graphics.
    LogMessage(FormatString("Initialize engine version: %s", kEngineVersion).c_str(), 0, "", __LINE__, kModeLog);
    RunClassPostInitHooks();
    // The global managers are loaded here; then runtime IDs continue below -10000.
    GetPersistentManager()->RaiseInstanceIDFloor();
    ConsolePrintf("Data folder: %s\n", GetDataFolder().c_str());
    ConsolePrintf("Persistent data path: %s\n", GetPersistentDataPath().c_str());
    ConsolePrintf("Temporary cache path: %s\n", GetTemporaryCachePath().c_str());
    ConsolePrintf("Kelto player started (%d initialise callbacks, %d job workers)\n",
                  GetInitCleanupRegistry().GetCount(), GetJobScheduler()->GetWorkerCount());

    // Shutdown, in reverse: objects are gone by now, then the class clean-up
    // hooks, then the clean-up callbacks in reverse order of initialisation.
    DestroyJobScheduler();
    RunClassCleanupHooks();
    DeletePersistentManager();
    ClearBasePath();
    RunCleanupCallbacks();
    ConsolePrintf("Kelto player finished\n");
    CleanupMainThreadMemory();
    return 0;
}
