// kelto-player: starts what the engine has, runs it and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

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
    RunInitCallbacks();

    SetDataFolder(FromWorkingFolder(options.dataFolder));
    SetApplicationHomeFolder(FromWorkingFolder(options.homeFolder));
    SetBasePath(GetDataFolder());

    LogMessage(FormatString("Initialize engine version: %s", kEngineVersion).c_str(), 0, "", __LINE__, kModeLog);
    CreateJobScheduler();
    ConsolePrintf("Data folder: %s\n", GetDataFolder().c_str());
    ConsolePrintf("Persistent data path: %s\n", GetPersistentDataPath().c_str());
    ConsolePrintf("Temporary cache path: %s\n", GetTemporaryCachePath().c_str());
    ConsolePrintf("Kelto player started (%d initialise callbacks, %d job workers)\n",
                  GetInitCleanupRegistry().GetCount(), GetJobScheduler()->GetWorkerCount());

    DestroyJobScheduler();
    ClearBasePath();
    RunCleanupCallbacks();
    ConsolePrintf("Kelto player finished\n");
    return 0;
}
