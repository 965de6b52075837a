// kelto-player: the headless application shell. It drives the engine only
// through its flat interface, in the order the engine relies on: command
// line, start-up without graphics (launch), graphics and the first level
// (first activation), focus, one loop step per display-link tick, shutdown
// (termination). A script's quit ends the process inside the loop step with
// status 0; start-up failures end it inside the engine with status 1.

#include "Runtime/IPhone/EngineInterface.h"
#include "ScriptingApi/KeltoEngineImage.h"

// The program's options and the frame clock of a headless run: the display
// link's pace on a virtual clock, so a run gives the same frames everywhere.
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
VirtualClock s_FrameClock;
volatile std::sig_atomic_t s_StopRequested = 0;

// The headless main view: an iPhone 5 screen in portrait, in pixels.
const unsigned kSurfaceWidth = 640;
const unsigned kSurfaceHeight = 1136;

void RequestStop(int) { s_StopRequested = 1; }

void PrintLine(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

std::string Absolute(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// The folder holding the application's "Data": the one of the program, or
// the parent of the data folder the player was given.
std::string BundlePath(const std::string& dataFolder)
{
    if (!dataFolder.empty())
        return std::filesystem::path(dataFolder).parent_path().string();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : program.parent_path().string();
}

int Terminate(int64_t frames, const char* reason)
{
    PrintLine("-> applicationWillTerminate()\n");
    EngineShutdown();
    std::printf("Kelto player finished after %lld frames (%s)\n", static_cast<long long>(frames), reason);
    std::fflush(stdout);
    SetMonotonicClock(nullptr);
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
    const std::string homeFolder = Absolute(options.homeFolder);
    std::error_code homeError;
    if (!homeFolder.empty() && !std::filesystem::create_directories(homeFolder, homeError) &&
        !std::filesystem::is_directory(homeFolder, homeError))
    {
        std::fprintf(stderr, "kelto-player: --home '%s' is not a folder, and no folder can be made there\n",
                     options.homeFolder.c_str());
        return 1;
    }
    if (options.display == PlayerDisplayMode::Window)
        std::fprintf(stderr, "kelto-player: no window can be opened yet; running headless\n");

    // Installed before anything reads the time.
    SetMonotonicClock(&s_FrameClock);
    if (!EngineParseCommandLine(static_cast<int>(options.engineArguments.size()), options.engineArguments.data()))
        return -1;
    const std::string dataFolder = Absolute(options.dataFolder);
    EngineSetDataFolder(dataFolder.c_str());
    EngineSetHomeFolder(homeFolder.c_str());

    // The managed images the program is built with, before the scripting
    // runtime starts.
    RegisterKeltoEngineImage();

    // Launch.
    PrintLine("-> applicationDidFinishLaunching()\n");
    EngineInitNoGraphics(BundlePath(dataFolder).c_str());

    // First activation: graphics, the main view's surface, the first level,
    // focus.
    PrintLine("-> applicationDidBecomeActive()\n");
    EngineInitGraphics();
    EngineUpdateSurfaceSize(kSurfaceWidth, kSurfaceHeight, kKeltoPortrait);
    EngineStartFirstLevel();
    EngineSetFocus(true);
    PrintLine("Kelto player started\n");

    std::signal(SIGINT, &RequestStop);
    std::signal(SIGTERM, &RequestStop);
    // One display-link tick per turn; while paused a tick runs no frame.
    int64_t frames = 0;
    for (int64_t tick = 0; options.frameLimit < 0 || tick < options.frameLimit; ++tick)
    {
        if (s_StopRequested)
            return Terminate(frames, "stopped");
        if (!EngineIsPaused())
        {
            EngineUpdateInput();
            EnginePlayerLoopStep();
            ++frames;
        }
        s_FrameClock.Advance(1.0 / EngineGetDisplayLinkFPS());
    }
    return Terminate(frames, "frame limit");
}
