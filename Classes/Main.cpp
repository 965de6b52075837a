// kelto-player's run (KeltoPlayerMain, PlayerMain.h). It prepares the shell, hands the command
// line to the engine and runs the application with KeltoAppController as its
// delegate, headless on a virtual clock (frames to PNG files) or in a window.
// The run ends at the frame limit, on SIGINT or SIGTERM, at a script's quit
// (inside the loop step, status 0) or at a start-up failure (status 1); a
// run whose frame capture lost frames ends with status 2.

#include "Classes/PlayerMain.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/KeltoAppController.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/MainViewListeners.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellInit.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/SystemLog.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"
#include "Runtime/Core/Utilities/StartupTrace.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
// The program's constant data, whose address marks the start-up in the log.
const char kStartupMarker[] = "kelto-player";
const double kStopCheckSeconds = 0.1;

volatile std::sig_atomic_t s_StopRequested = 0;
int64_t s_FrameLimit = -1;
int64_t s_Frames = 0;
const char* s_EndReason = "terminated";
bool s_EndScheduled = false;
PlayerFrameHook s_FrameHook = nullptr;

void RequestStop(int) { s_StopRequested = 1; }

void ScheduleEnd(const char* reason)
{
    if (s_EndScheduled)
        return;
    s_EndScheduled = true;
    s_EndReason = reason;
    // After the frame and whatever runs it (the first frames run inside the
    // start-up) have returned.
    ShellKit::RunLoop::Main().Perform([] {
        if (ShellKit::Application* application = ShellKit::Application::Shared())
            application->Terminate();
    });
}

void CountFrame()
{
    ++s_Frames;
    if (s_Frames == 1)
        StartupTraceMark("first frame stepped");
    if (s_FrameLimit >= 0 && s_Frames >= s_FrameLimit)
        ScheduleEnd("frame limit");
    if (s_FrameHook)
        s_FrameHook(static_cast<long long>(s_Frames));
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

bool HasWindowSystemVariable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

std::string ApplicationHome(const std::string& homeFolder)
{
    if (!homeFolder.empty())
        return homeFolder;
    const char* home = std::getenv("HOME");
    return home ? home : "";
}
} // namespace

void SetPlayerFrameHook(PlayerFrameHook hook) { s_FrameHook = hook; }

int KeltoPlayerMain(int argc, char** argv)
{
    // From the first moment: a stop during the start-up ends the run as a
    // stop once the loop runs, not by the signal's default action.
    StartupTraceMark("main");
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, &RequestStop);
    std::signal(SIGTERM, &RequestStop);
    PlayerOptions options;
    std::string error;
    // The simulated device ("--os-version 6.1", "--screen 320x480@2"...) is
    // taken out before the player's own options (up to "--").
    std::vector<char*> arguments(argv, argv + argc);
    ShellKit::DeviceProfile profile = ShellKit::GetDeviceProfile();
    for (size_t i = 1; i < arguments.size() && std::string(arguments[i]) != "--";)
    {
        if (!ShellKit::IsDeviceProfileOption(arguments[i]))
        {
            ++i;
            continue;
        }
        const std::string value = i + 1 < arguments.size() ? arguments[i + 1] : "";
        if (!ShellKit::ParseDeviceProfileOption(arguments[i], value, profile, error))
        {
            std::fprintf(stderr, "kelto-player: %s\n%s", error.c_str(), GetPlayerUsage());
            return 1;
        }
        arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i + 2));
    }
    ShellKit::SetDeviceProfile(profile);
    argc = int(arguments.size());
    argv = arguments.data();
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

    // The mix goes into that file: a folder that cannot take it is said now,
    // at the start, not after a run that wrote nothing.
    if (!options.audioOutput.empty())
    {
        const std::filesystem::path audio = Absolute(options.audioOutput);
        std::error_code audioError;
        if (std::filesystem::is_directory(audio, audioError) ||
            !std::filesystem::is_directory(audio.parent_path(), audioError) ||
            ::access(audio.parent_path().c_str(), W_OK) != 0)
        {
            std::fprintf(stderr, "kelto-player: --audio-out '%s' cannot be written: '%s' is not a writable folder\n",
                         options.audioOutput.c_str(), audio.parent_path().c_str());
            return 1;
        }
    }

    KeltoShellInit(ApplicationHome(homeFolder).c_str());
    // Surely headless (no window system to ask), nothing else touches EGL and
    // the environment is set: the driver loads from now on, beside the
    // engine's start.
    if (options.display == PlayerDisplayMode::Headless ||
        (options.display == PlayerDisplayMode::Automatic && !HasWindowSystemVariable()))
        KeltoStartDisplayPreparation();
    if (!EngineParseCommandLine(static_cast<int>(options.engineArguments.size()), options.engineArguments.data()))
        return -1;
    const std::string dataFolder = Absolute(options.dataFolder);
    EngineSetDataFolder(dataFolder.c_str());
    if (options.randomSeed >= 0)
        EngineSetRandomSeed(static_cast<uint32_t>(options.randomSeed));
    EngineSetHomeFolder(homeFolder.c_str());
    ShellKit::Bundle::SetMainPath(BundlePath(dataFolder));
    ShellKit::SystemLog("-> registered script modules %p\n", static_cast<const void*>(kStartupMarker));
    InitShellFeatureFlags();
    KeltoConnectScreenKeyboard();

    s_FrameLimit = options.frameLimit;
    SetFrameStepObserver(&CountFrame);
    // Signals are seen between frames, paused or not.
    ShellKit::RunLoop::Main().AddTimer(0, kStopCheckSeconds, [] {
        if (s_StopRequested)
            ScheduleEnd("stopped");
    });

    ShellKit::ApplicationConfiguration configuration;
    configuration.window = options.display == PlayerDisplayMode::Window ||
                           (options.display == PlayerDisplayMode::Automatic && ShellKit::IsWindowDisplayAvailable());
    // The audio kit's systems mix on the player's clock when headless (into
    // the --audio-out file when there is one), so such runs repeat exactly.
    if (!options.audioOutput.empty())
        AudioKit::SetDefaultOutput(AudioKit::OutputType::WavWriter, Absolute(options.audioOutput).c_str());
    else if (!configuration.window)
        AudioKit::SetDefaultOutput(AudioKit::OutputType::NoSoundClock, nullptr);
    configuration.captureFolder = options.captureFolder;
    configuration.captureEvery = options.captureEvery;
    configuration.captureFrames.assign(options.captureFrames.begin(), options.captureFrames.end());
    configuration.inputScript = options.inputScript;
    configuration.recordInput = options.recordInput;

    KeltoAppController controller;
    const int status = ShellKit::Application::Main(controller, configuration);
    StartupTraceMark("application ended");
    if (status != 0 && status != ShellKit::Application::kExitFramesNotWritten)
        return status;
    std::printf("Kelto player finished after %lld frames (%s)\n", static_cast<long long>(s_Frames), s_EndReason);
    std::fflush(stdout);
    return status;
}
