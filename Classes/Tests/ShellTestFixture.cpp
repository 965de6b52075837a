/*
 * Puts a shell test on known global state and takes it off again. SetUp resets the engine, shell
 * state, sensors and device info, installs a 16x24 screen and one virtual clock, then builds the
 * controller and application; TearDown releases these and restores the defaults. Between them the
 * helpers launch the application and drive the main loop, with presented frames and console text
 * landing in one engine log in the order they happen.
 */
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DeviceInfo.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/MotionSensors.h"
#include "Classes/OrientationSupport.h"
#include "Classes/ShellConsole.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Runtime/Core/Time/MonotonicClock.h"

namespace
{
// Presented frames of the main screen become "shown" in the engine's log.
class LoggingOutput : public ShellKit::FrameOutput
{
public:
    void PresentFrame(const ShellKit::FrameImage&) override { Engine().log.push_back("shown"); }
};
} // namespace

void ShellTest::SetUp()
{
    GlesTest::SetUp();
    // GoogleTest still calls TearDown after a skip or fatal failure here, so TearDown has to cope
    // with a null controller and application.
    if (IsSkipped() || HasFatalFailure())
        return;
    ResetEngine();
    ResetShellState();
    ResetMotionSensors();
    ResetDeviceInfo();
    ShellKit::DeviceProfile profile;
    profile.screenSize = ShellKit::Size{16, 24}; // small frames keep readbacks quick
    profile.screenScale = 1;
    ShellKit::SetDeviceProfile(profile);
    SetOSVersionFlags(profile.systemVersion.c_str());
    ShellKit::Screen::ResetScreens();
    ShellKit::Screen::Main()->SetOutput(std::make_unique<LoggingOutput>());
    SetMonotonicClock(&m_Clock);
    Loop().Reset();
    // The loop and the monotonic clock share m_Clock, so both agree on the time.
    Loop().SetVirtualClock(&m_Clock);
    SetShellConsoleHook([](const std::string& text) { Engine().log.push_back(text); });
    m_Controller = std::make_unique<KeltoAppController>();
    m_Application = std::make_unique<ShellKit::Application>(*m_Controller);
}

void ShellTest::TearDown()
{
    ResetKeyboardDelegate();
    // The application was built on a reference to the controller, so it goes first.
    m_Application.reset();
    m_Controller.reset();
    ResetMotionSensors();
    ResetDeviceInfo();
    SetShellConsoleHook(nullptr);
    SetFrameStepObserver(nullptr);
    Loop().Reset();
    // m_Clock dies with the fixture, so neither global may keep its address.
    Loop().SetVirtualClock(nullptr);
    SetMonotonicClock(nullptr);
    ShellKit::NotificationCenter::Default().RemoveObserver(this);
    ShellKit::Screen::ResetScreens();
    ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
    ResetRenderingSelection();
    ResetStatusBarAnswers();
    ResetShellState();
    ResetEngine();
    GlesTest::TearDown();
}

ShellKit::RunLoop& ShellTest::Loop() { return ShellKit::RunLoop::Main(); }

void ShellTest::Launch(const ShellKit::PropertyValue& launchOptions) { m_Application->Launch(launchOptions); }

void ShellTest::StartGame()
{
    Launch();
    // The limit of ten passes turns a game that does not start into a failed assertion instead of
    // a hang.
    for (int pass = 0; pass < 10 && !gameViewShown; ++pass)
        Loop().RunOnce(0);
    ASSERT_TRUE(gameViewShown) << "StartKelto did not run after the first activation";
}

void ShellTest::RunFor(double seconds)
{
    Loop().RunUntil(Loop().Now() + seconds);
    RunPending(); // the frame of a tick at the very end
}

void ShellTest::RunPending()
{
    // Ends at the first pass that reports nothing run, so work queued by earlier work is run too.
    while (Loop().RunOnce(0) > 0)
    {
    }
}
