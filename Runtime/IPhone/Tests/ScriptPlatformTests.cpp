// Scripts over the platform layer, end to end. Touches: the shell's input
// script plays timed touches on the main view, the engine's touch entries
// take them, the input step latches them and emulates the mouse, and scripts
// read them through KeltoEngine.Input with their phases, the mouse buttons
// they press and the pointer at their average. Displays: the display calls
// reach the shell's displays, the main screen's resolution the engine.
#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/ForwardingView.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/KeltoEngineImage.h"

#include "Runtime/Scripting/Bindings/DisplayBindings.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using IPhoneTest::MainController;
using IPhoneTest::TouchInputTest;
using KeltoEngine::Input;
using KeltoEngine::TouchPhase;

namespace
{
// Two fingers: one taps down, the second joins, the first drags, both lift.
const char kTouchScript[] = R"(# view points of the 320 x 480 main view
{"t": 0.10, "type": "touch", "phase": "began", "finger": 1, "x": 40, "y": 150}
{"t": 0.20, "type": "touch", "phase": "began", "finger": 2, "x": 100, "y": 300}
{"t": 0.30, "type": "touch", "phase": "moved", "finger": 1, "x": 60, "y": 170}
{"t": 0.40, "type": "touch", "phase": "ended", "finger": 1, "x": 60, "y": 170}
{"t": 0.40, "type": "touch", "phase": "ended", "finger": 2, "x": 100, "y": 300}
)";

void StartScriptingOnce()
{
    IPhoneTest::StartObjectModelOnce();
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        RegisterKeltoEngineImage();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    });
}

class ScriptPlatformTest : public TouchInputTest
{
protected:
    void SetUp() override
    {
        StartScriptingOnce();
        TouchInputTest::SetUp();
        ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
        ShellKit::Screen::ResetScreens();
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(&m_Clock);
        InstallPlatformServices(); // over the fixture's table, restored after the test
    }
    void TearDown() override
    {
        ShellKit::RunLoop::Main().Reset();
        ShellKit::RunLoop::Main().SetVirtualClock(nullptr);
        ShellKit::Screen::ResetScreens();
        TouchInputTest::TearDown();
    }

    // The script's touches, timed from now.
    void PlayScript(ShellKit::Application& app)
    {
        std::vector<ShellKit::InputEvent> events;
        std::string error;
        ASSERT_TRUE(ShellKit::ParseInputScript(kTouchScript, events, error)) << error;
        m_Start = ShellKit::RunLoop::Main().Now();
        for (ShellKit::InputEvent& event : events)
            event.time += m_Start;
        app.ScheduleInputEvents(events);
    }
    // Runs the shell until t seconds into the script, then one engine frame.
    void FrameAt(double t)
    {
        ShellKit::RunLoop::Main().RunUntil(m_Start + t);
        NextFrame();
    }
    static std::vector<TouchPhase> Phases()
    {
        std::vector<TouchPhase> phases;
        for (const KeltoEngine::Touch& touch : *Input::get_touches())
            phases.push_back(touch.get_phase());
        return phases;
    }

    double m_Start = 0;
};
} // namespace

TEST_F(ScriptPlatformTest, ScriptedTouchesReachScriptsWithTheirPhasesAndDriveTheMouse)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application app(delegate);
    auto window = std::make_shared<ShellKit::Window>(ShellKit::Rect{{0, 0}, {320, 480}});
    auto controller = std::make_shared<MainController>();
    window->SetRootViewController(controller);
    window->MakeKeyAndVisible();
    controller->main->SetMultipleTouchEnabled(true);
    PlayScript(app);

    FrameAt(0.15);
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Began}));
    const KeltoEngine::Touch first = Input::GetTouch(0);
    EXPECT_EQ(first.get_position().x, 80.0f); // view points times two, y from the bottom
    EXPECT_EQ(first.get_position().y, 960.0f - 300.0f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::GetMouseButton(0), Input::GetKey(323));
    KeltoEngine::Vector3 mouse = Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 80.0f);
    EXPECT_EQ(mouse.y, 660.0f);
    EXPECT_EQ(mouse.z, 0.0f);

    FrameAt(0.25);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Began}));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    mouse = Input::get_mousePosition();
    EXPECT_EQ(mouse.x, (80.0f + 200.0f) / 2);
    EXPECT_EQ(mouse.y, (660.0f + 360.0f) / 2);

    FrameAt(0.35);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Stationary}));
    EXPECT_NEAR(Input::GetTouch(0).get_deltaPosition().x, 40.0f, 1e-3f);
    EXPECT_NEAR(Input::GetTouch(0).get_deltaPosition().y, -40.0f, 1e-3f);

    FrameAt(0.45);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Ended}));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));

    FrameAt(0.55);
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_touches()->Length(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(ScriptPlatformTest, DisplayCallsReachTheShellsDisplaysAndTheMainScreensResolutionTheEngine)
{
    using SizeCall = void (*)(void*, int32_t*, int32_t*);
    using BuffersCall = void (*)(void*, ScriptingRenderBuffer*, ScriptingRenderBuffer*);
    using ResolutionCall = void (*)(void*, int32_t, int32_t);
    const auto resolve = [](const char* name) { return const_cast<void*>(aotrun_resolve_internal_call(name)); };
    const auto systemSize = reinterpret_cast<SizeCall>(resolve("KeltoEngine.Display::GetSystemExtImpl"));
    const auto renderingSize = reinterpret_cast<SizeCall>(resolve("KeltoEngine.Display::GetRenderingExtImpl"));
    const auto buffers = reinterpret_cast<BuffersCall>(resolve("KeltoEngine.Display::GetRenderingBuffersImpl"));
    const auto resolution = reinterpret_cast<ResolutionCall>(resolve("KeltoEngine.Display::SetRenderingResolutionImpl"));
    const auto activate = reinterpret_cast<void (*)(void*)>(resolve("KeltoEngine.Display::ActivateDisplayImpl"));
    ASSERT_TRUE(systemSize && renderingSize && buffers && resolution && activate);

    ShellKit::Screen* mainScreen = ShellKit::Screen::Main();
    int other = 0;
    IPhoneTest::Shell().drawingWidth = 1024;
    IPhoneTest::Shell().drawingHeight = 768;
    int32_t width = -1;
    int32_t height = -1;
    systemSize(&other, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    int32_t renderingWidth = -1;
    int32_t renderingHeight = -1;
    renderingSize(&other, &renderingWidth, &renderingHeight);
    EXPECT_EQ(renderingWidth, width);
    EXPECT_EQ(renderingHeight, height);

    int colorTag = 0;
    int depthTag = 0;
    IPhoneTest::Shell().displayColorBuffer = reinterpret_cast<KeltoRenderBuffer>(&colorTag);
    IPhoneTest::Shell().displayDepthBuffer = reinterpret_cast<KeltoRenderBuffer>(&depthTag);
    ScriptingRenderBuffer color{41, nullptr};
    ScriptingRenderBuffer depth{42, nullptr};
    buffers(&other, &color, &depth);
    EXPECT_EQ(color.buffer, &colorTag);
    EXPECT_EQ(depth.buffer, &depthTag);
    EXPECT_EQ(color.renderTextureInstanceID, 41) << "the int fields stay";
    EXPECT_EQ(depth.renderTextureInstanceID, 42);

    IPhoneTest::Shell().log.clear();
    resolution(&other, 800, 600);
    EXPECT_EQ(IPhoneTest::Shell().log, (std::vector<std::string>{"KeltoSetDisplayRenderingResolution 800x600"}));
    IPhoneTest::Shell().log.clear();
    resolution(mainScreen, 320, 480);
    EXPECT_TRUE(IPhoneTest::Shell().log.empty()) << "the main screen asks the engine";
    unsigned requestedWidth = 0;
    unsigned requestedHeight = 0;
    EngineGetRequestedRenderingSize(&requestedWidth, &requestedHeight);
    EXPECT_EQ(requestedWidth, 320u);
    EXPECT_EQ(requestedHeight, 480u);
    activate(&other);
}
