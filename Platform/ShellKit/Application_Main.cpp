// Application::Main: the process's run on Linux, headless or in a window.
#include "Platform/ShellKit/Application.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/InputRecorder.h"
#include "Platform/ShellKit/MotionManager.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/SdlInput.h"
#include "Platform/ShellKit/UserDefaults.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <cstdio>

namespace ShellKit
{
namespace
{
constexpr double kSdlPumpInterval = 1.0 / 120.0;

// Null in a window run means that the window could not be opened, while null in a headless run
// means that no capture folder was given, which is normal.
std::unique_ptr<FrameOutput> MakeOutput(const ApplicationConfiguration& configuration, const Screen& screen,
                                        const std::shared_ptr<FrameCaptureTally>& tally, std::string& error)
{
    const Size points = screen.GetBounds().size;
    if (configuration.window)
    {
        const std::string title = screen.IsExternal() ? "Kelto screen " + std::to_string(screen.GetIdentifier()) : "Kelto";
        return SdlWindowOutput::Open(title, int(points.width), int(points.height), error);
    }
    if (configuration.captureFolder.empty())
        return nullptr;
    // With the folder "out", the main screen writes into "out" and external screen 2 into
    // "out/screen2", so their frames stay apart.
    const std::string folder = screen.IsExternal()
                                   ? configuration.captureFolder + "/screen" + std::to_string(screen.GetIdentifier())
                                   : configuration.captureFolder;
    auto capture = std::make_unique<PngFrameCapture>(folder, configuration.captureEvery, tally);
    capture->CaptureFrames(configuration.captureFrames);
    return capture;
}

} // namespace

// Checks the script and the recording options first, then sets up clock and outputs, launches and
// loops, and at the end flushes the captures and settles the exit status. The early returns come
// before the application is made, so a start that fails there makes no call to the delegate.
int Application::Main(ApplicationDelegate& delegate, const ApplicationConfiguration& configuration)
{
    std::string error;
    std::vector<InputEvent> script;
    if (!configuration.inputScript.empty() && !LoadInputScriptFile(configuration.inputScript, script, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Named captures go into the capture folder: a headless run without one
    // would end having written none of them.
    if (!configuration.window && configuration.captureFolder.empty())
        for (const InputEvent& event : script)
            if (event.type == InputEventType::Capture)
            {
                std::fprintf(stderr, "the input script captures \"%s\" at %g s, but the run has no capture folder (--capture DIR)\n",
                             event.text.c_str(), event.time);
                return 1;
            }
    InputRecorder recorder;
    if (!configuration.recordInput.empty())
    {
        if (!configuration.window)
        {
            std::fprintf(stderr, "recording input (--record-input) needs a window run: a headless run receives no touches\n");
            return 1;
        }
        if (!recorder.Open(configuration.recordInput, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (configuration.window && !StartSdlInput(error))
    {
        std::fprintf(stderr, "cannot open a window: %s\n", error.c_str());
        return 1;
    }

    // Declared before clockScope so that it is destroyed after it: the scoped clock is built on
    // this one.
    VirtualClock virtualClock;
    std::unique_ptr<ScopedMonotonicClock> clockScope;
    RunLoop& loop = RunLoop::Main();
    // The flag defaults to true, so the window test is needed: a window run keeps real time even
    // with the flag set.
    if (configuration.virtualClock && !configuration.window)
    {
        // Code that reads the monotonic clock and the run loop's timers must agree on the time, so
        // both get the same virtual clock.
        clockScope = std::make_unique<ScopedMonotonicClock>(virtualClock);
        loop.SetVirtualClock(&virtualClock);
    }

    const auto tally = std::make_shared<FrameCaptureTally>();
    Screen* main = Screen::Main();
    main->SetOutput(MakeOutput(configuration, *main, tally, error));
    if (configuration.window && !main->GetOutput())
    {
        std::fprintf(stderr, "cannot open a window: %s\n", error.c_str());
        return 1;
    }
    // The address of this local identifies the observer; its value is unused. RemoveObserver below
    // needs the same address, and must run before the locals that the callback captures by
    // reference are gone.
    const int connectObserver = 0;
    NotificationCenter::Default().AddObserver(&connectObserver, kScreenDidConnectNotification, nullptr, [&](const Notification& n) {
        Screen* screen = static_cast<Screen*>(const_cast<void*>(n.object));
        std::string why;
        screen->SetOutput(MakeOutput(configuration, *screen, tally, why));
        // Judged by the message and not by a null output, which is normal without a capture
        // folder. A failure here is logged and the run goes on, whereas the main screen's window
        // failing ends it.
        if (!why.empty())
            ErrorString(("Screen " + std::to_string(screen->GetIdentifier()) + " shows nothing: " + why).c_str());
    });
    MotionManager::SetSensorAcceleration(configuration.gravity[0], configuration.gravity[1], configuration.gravity[2]);
    // The system's language list, as the device profile gives it.
    PropertyValue languages = PropertyValue::MakeArray();
    for (const std::string& language : GetDeviceProfile().languages)
        languages.Append(PropertyValue(language));
    PropertyValue registered = PropertyValue::MakeDictionary();
    registered.Set("AppleLanguages", std::move(languages));
    // Registered before the application is made, so the delegate can read the languages as early
    // as DidFinishLaunching.
    UserDefaults::Standard().RegisterDefaults(registered);

    int status = 0;
    size_t dispatchedCaptures = 0;
    {
        Application app(delegate);
        app.ScheduleInputEvents(script);
        RunLoop::TimerId pump = 0;
        if (configuration.window)
        {
            const double pointsPerPixel = 1.0; // windows are sized in points
            InputRecorder* recording = recorder.IsOpen() ? &recorder : nullptr;
            pump = loop.AddTimer(loop.Now(), kSdlPumpInterval,
                                 [&app, pointsPerPixel, recording] { PumpSdlInput(app, pointsPerPixel, recording); });
        }
        if (!app.Launch())
            status = 1;
        else
        {
            loop.ClearStop();
            loop.Run();
        }
        // The timer's callback holds a reference to app, so it must be cancelled before this block
        // ends. Zero means that no pump was added.
        if (pump)
            loop.CancelTimer(pump);
        dispatchedCaptures = app.GetDispatchedCaptureCount();
    }
    NotificationCenter::Default().RemoveObserver(&connectObserver);
    // Captures write on workers of their own: the count is whole, and the
    // files on the disk, once they are done.
    for (Screen* screen : Screen::Screens())
        if (FrameOutput* output = screen->GetOutput())
            output->Flush();
    // The captures the run ended before (the last ones: the script is in
    // time order) were asked for and not written.
    if (!configuration.window)
    {
        size_t seen = 0;
        for (const InputEvent& event : script)
        {
            // The type test short-circuits, so seen advances on capture events alone. With 3
            // captures scripted and 2 dispatched, seen is 0 and 1 for the two skipped, then 2 for
            // the third, which counts as lost.
            if (event.type != InputEventType::Capture || seen++ < dispatchedCaptures)
                continue;
            ++tally->asked;
            // An earlier loss leaves the count above 0, so its cause stays as the one reported.
            if (tally->lost++ == 0)
            {
                char when[64];
                std::snprintf(when, sizeof(when), "%g s", event.time);
                tally->firstFailure = configuration.captureFolder + "/" + event.text +
                                      ".png: the run ended before the capture's time (" + when + ")";
            }
        }
    }
    if (recorder.IsOpen())
    {
        if (recorder.Close(error))
            std::printf("Recorded %zu touches into %s\n", recorder.GetRecordedCount(), configuration.recordInput.c_str());
        else
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            if (status == 0)
                status = 1;
        }
    }
    if (tally->lost > 0)
    {
        std::fprintf(stderr, "%llu of %llu frames asked for were not written; the first: %s\n",
                     static_cast<unsigned long long>(tally->lost), static_cast<unsigned long long>(tally->asked),
                     tally->firstFailure.c_str());
        // A failed launch or recording keeps its status 1; lost frames decide the status when
        // nothing else failed.
        if (status == 0)
            status = kExitFramesNotWritten;
    }
    loop.Reset();
    // The loop outlives this function but virtualClock does not, so the pointer has to be cleared
    // before returning.
    loop.SetVirtualClock(nullptr);
    Screen::ResetScreens();
    return status;
}
} // namespace ShellKit
