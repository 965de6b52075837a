// kelto-player: starts the engine, runs its frames and shuts it down in
// reverse order. Exit 0 on quit or frame limit, 1 on start-up failure.

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerFirstLevel.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerManagerClasses.h"
#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Every run steps this clock by one display-link interval per frame, so a run
// gives the same frames on every machine.
VirtualClock s_FrameClock;
volatile std::sig_atomic_t s_StopRequested = 0;

void RequestStop(int) { s_StopRequested = 1; }

// The class lists of every area, lowest layer first; a new area adds its list here.
void RegisterAllClassCallbacks()
{
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterPlayerClasses();
}

// The display link's pace for the scripts' target frame rate: 30 frames per
// second when none is set (0 or less), at most 60.
double FrameSeconds()
{
    int32_t framesPerSecond = GetTargetFrameRate();
    if (framesPerSecond <= 0)
        framesPerSecond = 30;
    else if (framesPerSecond > 60)
        framesPerSecond = 60;
    return 1.0 / framesPerSecond;
}

void StopRuntime()
{
    RuntimeStaticCleanup();
    SetMonotonicClock(nullptr);
}

// A start-up failure is fatal: the engine's text with three leading blanks;
// what started goes again before the exit.
int StartupFailed(const char* what)
{
    ConsolePrintf("   %s\n", what);
    PlayerShutdown(true, true);
    StopRuntime();
    return 1;
}

int ShutdownPlayer(int64_t frames, const char* reason)
{
    PlayerShutdown(true, true);
    ConsolePrintf("Kelto player finished after %lld frames (%s)\n", static_cast<long long>(frames), reason);
    StopRuntime();
    return 0;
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

    // Installed before anything reads the time.
    SetMonotonicClock(&s_FrameClock);
    RuntimeStaticInitialize();

    SetDataFolder(MakeAbsoluteFromWorkingFolder(options.dataFolder));
    SetApplicationHomeFolder(homeFolder);
    if (options.display == PlayerDisplayMode::Window)
        std::fprintf(stderr, "kelto-player: no window can be opened yet; running headless\n");
    SetPlayerClassList(&RegisterAllClassCallbacks);

    // Engine start-up without graphics: the scripting runtime first (every
    // internal call registered, then the runtime started on the managed
    // folder), then the engine on the data folder.
    const std::string dataFolder = GetDataFolder();
    const std::string managedFolder = AppendPathName(dataFolder, "Managed");
    const char* const scriptingArguments[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder.c_str(), 1, scriptingArguments))
        return StartupFailed("Aotrun intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, GetApplicationBundlePath()))
        return StartupFailed("engine intialization failed");
    // Graphics start-up: a headless run has no graphics device.
    if (!PlayerInitEngineGraphics())
        return StartupFailed("gfx intialization failed");
    PlayerStartFirstLevel();
    SetPlayerFocus(true);
    ConsolePrintf("Data folder: %s\n", dataFolder.c_str());
    ConsolePrintf("Persistent data path: %s\n", GetPersistentDataPath().c_str());
    ConsolePrintf("Temporary cache path: %s\n", GetTemporaryCachePath().c_str());
    ConsolePrintf("Kelto player started (%d initialise callbacks, %d job workers)\n",
                  GetInitCleanupRegistry().GetCount(), GetJobScheduler()->GetWorkerCount());

    std::signal(SIGINT, &RequestStop);
    std::signal(SIGTERM, &RequestStop);
    // One display-link tick per turn; while paused a tick runs no frame.
    int64_t frames = 0;
    for (int64_t tick = 0; options.frameLimit < 0 || tick < options.frameLimit; ++tick)
    {
        if (s_StopRequested)
            return ShutdownPlayer(frames, "stopped");
        if (GetPlayerPause() == kPlayerRunning)
        {
            PlayerLoop();
            ++frames;
            // A quit that nobody cancelled during the frame.
            const InputManager* input = GetInputManager();
            if (input && input->GetQuitRequested())
                return ShutdownPlayer(frames, "quit");
        }
        s_FrameClock.Advance(FrameSeconds());
    }
    return ShutdownPlayer(frames, "frame limit");
}
