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
#include "ScriptingApi/Rendering/Display.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/KeltoEngineImage.h"

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/ScreenBindings.h"
#include "Runtime/IPhone/ShellEvents.h"
#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/Bindings/DisplayBindings.h"
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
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

// The object model is started on every call and has its own once-guard by name, while the
// scripting runtime is started under s_Once, so fixtures and plain tests can both call this in any
// order and the runtime is still initialised a single time per process. The engine image is
// registered before the runtime is initialised.
void StartScriptingOnce()
{
    IPhoneTest::StartObjectModelOnce();
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        RegisterKeltoEngineImage();
        // The count passed to InitializeScriptingRuntime has to match the length of this array,
        // here 1.
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    });
}

// Fixture for the tests that go through scripts. The run loop, the list of screens and the device
// profile belong to the process, not to the test, so SetUp puts them into a known state and
// TearDown resets the loop and the screens again. Touch scripts are played with PlayScript first
// and then stepped through with FrameAt.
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
        // The loop gets the address of the fixture's clock, so a test can move to a given script
        // time through RunUntil instead of waiting for real time to pass. TearDown has to take the
        // address back.
        ShellKit::RunLoop::Main().SetVirtualClock(&m_Clock);
        InstallPlatformServices(); // over the fixture's table, restored after the test
    }
    void TearDown() override
    {
        // The shell's parts are put back before the base class tears down. The clock pointer must
        // be cleared here because m_Clock dies with the fixture object, while the main run loop
        // lives on into the next test.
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
        // A failed ASSERT leaves only this function, not the test that called it. No touches are
        // scheduled then and m_Start keeps its 0, so the checks in the test fail after this one;
        // read the parser's error first.
        ASSERT_TRUE(ShellKit::ParseInputScript(kTouchScript, events, error)) << error;
        // The script counts its seconds from 0, the loop from its own time, so each event is
        // shifted by the loop's present time. If Now() gives 2.0, the touch at 0.10 is scheduled
        // for 2.10. FrameAt adds the same m_Start, which keeps both on one time base.
        m_Start = ShellKit::RunLoop::Main().Now();
        for (ShellKit::InputEvent& event : events)
            event.time += m_Start;
        app.ScheduleInputEvents(events);
    }
    // Runs the shell until t seconds into the script, then one engine frame.
    void FrameAt(double t)
    {
        // RunUntil takes a loop time, hence m_Start + t. The shell has to deliver its touches
        // before NextFrame latches them; the other way round, a touch would show up one frame
        // late. Calls must go forward in t. The tests pick times halfway between two script steps,
        // such as 0.15 between 0.10 and 0.20, so that no event lies on the edge of a frame.
        ShellKit::RunLoop::Main().RunUntil(m_Start + t);
        NextFrame();
    }
    static std::vector<TouchPhase> Phases()
    {
        // The phases are kept in the order in which scripts see the touches, so comparing the
        // whole vector checks the number of touches and their order as well as each phase.
        std::vector<TouchPhase> phases;
        for (const KeltoEngine::Touch& touch : *Input::get_touches())
            phases.push_back(touch.get_phase());
        return phases;
    }

    // Loop time that stands for second 0 of the script. PlayScript sets it, so it has to run
    // before the first FrameAt.
    double m_Start = 0;
};
} // namespace

// Each FrameAt takes in one more step of the script, and the expected values depend on the frame
// before: Stationary, the deltas and the button down and up edges are all changes from one frame
// to the next. Removing or reordering a step changes what the later ones should see.
TEST_F(ScriptPlatformTest, ScriptedTouchesReachScriptsWithTheirPhasesAndDriveTheMouse)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application app(delegate);
    // The window has the 320 x 480 size in which the script gives its points. The engine's
    // positions come out in 640 x 960, twice that in each direction.
    auto window = std::make_shared<ShellKit::Window>(ShellKit::Rect{{0, 0}, {320, 480}});
    auto controller = std::make_shared<MainController>();
    window->SetRootViewController(controller);
    window->MakeKeyAndVisible();
    // The script holds two fingers down together from 0.20 to 0.40, so the view that takes them is
    // set to accept more than one touch.
    controller->main->SetMultipleTouchEnabled(true);
    PlayScript(app);

    FrameAt(0.15);
    // This one is an ASSERT because GetTouch(0) below needs a touch to be there.
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Began}));
    const KeltoEngine::Touch first = Input::GetTouch(0);
    EXPECT_EQ(first.get_position().x, 80.0f); // view points times two, y from the bottom
    // Finger 1 is at y 150 from the top of the view. Doubled that is 300, and counted from the
    // bottom of 960 it becomes 660, the same value the mouse position is checked against below.
    EXPECT_EQ(first.get_position().y, 960.0f - 300.0f);
    // One finger presses button 0 and leaves button 1 alone. In its first frame the button is both
    // held and newly down.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // The state of mouse button 0 can also be read as key 323, and both ways must agree.
    EXPECT_EQ(Input::GetMouseButton(0), Input::GetKey(323));
    KeltoEngine::Vector3 mouse = Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 80.0f);
    EXPECT_EQ(mouse.y, 660.0f);
    EXPECT_EQ(mouse.z, 0.0f);

    FrameAt(0.25);
    // Finger 1 has not moved since the last frame and turns Stationary, while finger 2 is new.
    // Button 0 is still held but no longer newly down, because that edge lasts one frame; the
    // second finger brings the down edge of button 1.
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Began}));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    mouse = Input::get_mousePosition();
    // The pointer lies at the mean of the two touches. Finger 2 at view point (100, 300) is (200,
    // 360) for the engine, so with finger 1 at (80, 660) the mouse is expected at (140, 510).
    EXPECT_EQ(mouse.x, (80.0f + 200.0f) / 2);
    EXPECT_EQ(mouse.y, (660.0f + 360.0f) / 2);

    FrameAt(0.35);
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Stationary}));
    // Finger 1 went from (40, 150) to (60, 170), which is 20 view points right and 20 down.
    // Doubled, and with y turned to count from the bottom, the delta is +40 in x and -40 in y.
    EXPECT_NEAR(Input::GetTouch(0).get_deltaPosition().x, 40.0f, 1e-3f);
    EXPECT_NEAR(Input::GetTouch(0).get_deltaPosition().y, -40.0f, 1e-3f);

    FrameAt(0.45);
    // Both fingers lifted at 0.40. Their touches stay in the list for this one frame so that
    // scripts can see Ended, while the buttons already read as released and show their up edge.
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Ended}));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));

    FrameAt(0.55);
    // One frame later the ended touches are gone and so is the up edge. With no touches
    // get_touches still gives an array, of length 0, so scripts can loop over it without a null
    // check.
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_touches()->Length(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(ScriptPlatformTest, DisplayCallsReachTheShellsDisplaysAndTheMainScreensResolutionTheEngine)
{
    using SizeCall = void (*)(void*, int32_t*, int32_t*);
    using BuffersCall = void (*)(void*, ScriptingRenderBuffer*, ScriptingRenderBuffer*);
    using ResolutionCall = void (*)(void*, int32_t, int32_t);
    // The names here carry no parameter list, unlike the full signatures in the lists further
    // down; the resolver has to find a call by either form. The result is an untyped address, so
    // nothing checks the casts below: each function type must match the registered call by hand,
    // with the display handle first.
    const auto resolve = [](const char* name) { return const_cast<void*>(aotrun_resolve_internal_call(name)); };
    const auto systemSize = reinterpret_cast<SizeCall>(resolve("KeltoEngine.Display::GetSystemExtImpl"));
    const auto renderingSize = reinterpret_cast<SizeCall>(resolve("KeltoEngine.Display::GetRenderingExtImpl"));
    const auto buffers = reinterpret_cast<BuffersCall>(resolve("KeltoEngine.Display::GetRenderingBuffersImpl"));
    const auto resolution = reinterpret_cast<ResolutionCall>(resolve("KeltoEngine.Display::SetRenderingResolutionImpl"));
    const auto activate = reinterpret_cast<void (*)(void*)>(resolve("KeltoEngine.Display::ActivateDisplayImpl"));
    // Stops the test before a call that was not found could be made through a null pointer.
    ASSERT_TRUE(systemSize && renderingSize && buffers && resolution && activate);

    ShellKit::Screen* mainScreen = ShellKit::Screen::Main();
    // Only the address of this int is used, as the handle of a display that is not the main
    // screen.
    int other = 0;
    IPhoneTest::Shell().drawingWidth = 1024;
    IPhoneTest::Shell().drawingHeight = 768;
    // The sizes start at -1, so a call that writes nothing cannot pass by chance.
    int32_t width = -1;
    int32_t height = -1;
    systemSize(&other, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    int32_t renderingWidth = -1;
    int32_t renderingHeight = -1;
    renderingSize(&other, &renderingWidth, &renderingHeight);
    // No rendering resolution has been set for this display yet, and its rendering size is
    // expected to equal its system size.
    EXPECT_EQ(renderingWidth, width);
    EXPECT_EQ(renderingHeight, height);

    // Two separate variables give two distinct addresses, so color and depth buffers that were
    // swapped on the way would be noticed.
    int colorTag = 0;
    int depthTag = 0;
    IPhoneTest::Shell().displayColorBuffer = reinterpret_cast<KeltoRenderBuffer>(&colorTag);
    IPhoneTest::Shell().displayDepthBuffer = reinterpret_cast<KeltoRenderBuffer>(&depthTag);
    // 41 and 42 are marks put in before the call. They must still be there afterwards, which shows
    // that the call fills in the buffer pointers alone.
    ScriptingRenderBuffer color{41, nullptr};
    ScriptingRenderBuffer depth{42, nullptr};
    buffers(&other, &color, &depth);
    EXPECT_EQ(color.buffer, &colorTag);
    EXPECT_EQ(depth.buffer, &depthTag);
    EXPECT_EQ(color.renderTextureInstanceID, 41) << "the int fields stay";
    EXPECT_EQ(depth.renderTextureInstanceID, 42);

    // The log is emptied before each call, so what it holds afterwards comes from that call alone.
    IPhoneTest::Shell().log.clear();
    resolution(&other, 800, 600);
    EXPECT_EQ(IPhoneTest::Shell().log, (std::vector<std::string>{"KeltoSetDisplayRenderingResolution 800x600"}));
    IPhoneTest::Shell().log.clear();
    // The same call takes another route for the main screen's handle: nothing reaches the shell's
    // log, and the size turns up as the engine's requested rendering size instead. A change to how
    // the handle is compared with the main screen would break one of the two halves of this check.
    resolution(mainScreen, 320, 480);
    EXPECT_TRUE(IPhoneTest::Shell().log.empty()) << "the main screen asks the engine";
    unsigned requestedWidth = 0;
    unsigned requestedHeight = 0;
    EngineGetRequestedRenderingSize(&requestedWidth, &requestedHeight);
    EXPECT_EQ(requestedWidth, 320u);
    EXPECT_EQ(requestedHeight, 480u);
    // There is no result to compare here; the call only has to come back.
    activate(&other);
}

namespace
{
// A scripting manager over the engine image, for calls that make arrays of
// engine value types; removed again when it goes.
class ScriptingManagerScope
{
public:
    // The manager is given its instance ID and defaults, then made known to the context, then told
    // its one assembly, and only then woken, so that AwakeAfterLoad finds the context and the
    // assembly name in place.
    ScriptingManagerScope()
    {
        m_Manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(m_Manager);
        m_Manager->ResetToDefaults();
        SetManagerInContext(ManagerContext::kAotrunManager, m_Manager);
        m_Manager->GetAssemblyNames() = {"KeltoEngine.dll"};
        // Lives until the constructor ends and so covers AwakeAfterLoad, but none of the steps
        // above it.
        ConsoleCapture swallowMissingClasses;
        m_Manager->AwakeAfterLoad(kAwakePlain);
    }
    ~ScriptingManagerScope()
    {
        // The context is cleared first, so that it never points at a destroyed manager. It is set
        // to null and not to an earlier manager, so two of these scopes must not be nested.
        SetManagerInContext(ManagerContext::kAotrunManager, nullptr);
        DestroySingleObject(m_Manager);
    }

private:
    AotrunManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ScriptPlatformTest, ScreenReportsTheDevicesScreen)
{
    // The calls are registered before the first use of Screen, and the manager has to be there
    // before get_resolutions, which makes an array of an engine value type.
    RegisterScreenInternalCalls();
    ScriptingManagerScope manager;
    // One size set on the engine's side has to come back through width, height and the current
    // resolution alike.
    SetScreenSize(640, 960);
    EXPECT_EQ(KeltoEngine::Screen::get_width(), 640);
    EXPECT_EQ(KeltoEngine::Screen::get_height(), 960);
    EXPECT_EQ(KeltoEngine::Screen::get_dpi(), IPhoneTest::Shell().dpi);
    // Script and engine each have their own orientation type. They are compared as plain numbers,
    // so the values of the two have to stay in step.
    EXPECT_EQ(int32_t(KeltoEngine::Screen::get_orientation()), GetScreenManager()->GetScreenOrientation());
    const KeltoEngine::Resolution current = KeltoEngine::Screen::get_currentResolution();
    EXPECT_EQ(current.get_width(), 640);
    EXPECT_EQ(current.get_height(), 960);
    EXPECT_EQ(current.get_refreshRate(), 60);
    // No resolutions to offer means an empty array and not null. The ASSERT guards the Length call
    // that follows.
    ASSERT_TRUE(KeltoEngine::Screen::get_resolutions());
    EXPECT_EQ(KeltoEngine::Screen::get_resolutions()->Length(), 0);
    KeltoEngine::Screen::set_showCursor(true);
}

namespace
{
// The handler is made from a function given as a template argument, which cannot carry any state
// of its own, so the count is kept here. It outlives a test run, and the test sets it to 0 before
// counting.
int s_ScriptDisplaysChanged = 0;
void CountScriptDisplaysChanged() { ++s_ScriptDisplaysChanged; }
} // namespace

// A screen the shell connects joins the scripts' display list at the engine's
// update, answers through the shell, and leaves it again; the script's old
// display object keeps its handle.
TEST_F(ScriptPlatformTest, ConnectedScreenJoinsTheScriptDisplayListAndLeavesIt)
{
    RegisterRenderingInternalCalls();
    ScriptingManagerScope manager;
    using KeltoEngine::Display;
    ShellKit::Screen* main = ShellKit::Screen::Main();
    ShellKit::Screen* external = ShellKit::Screen::Connect(7, ShellKit::Size{1024, 768}, 1.0);
    // The engine takes its display list from these screens, and their order decides the scripts'
    // order: the main screen comes first and the external one becomes index 1.
    IPhoneTest::Shell().availableScreens = {reinterpret_cast<KeltoScreen>(main), reinterpret_cast<KeltoScreen>(external)};
    // The size that scripts read for the second display is answered from these fields of the fake
    // shell, not from the size given to Connect, so both are set to 1024 x 768.
    IPhoneTest::Shell().drawingWidth = 1024;
    IPhoneTest::Shell().drawingHeight = 768;
    const auto handler = KeltoEngine::DisplaysChangedHandler::From<&CountScriptDisplaysChanged>();
    Display::add_displaysChanged(handler);
    s_ScriptDisplaysChanged = 0;

    // The update changes the list at once, while the event waits for RaisePendingShellEvents. That
    // is why the length is already 2 here and the count still 0.
    EngineUpdateDisplayList(nullptr);
    ASSERT_EQ(Display::get_displays()->Length(), 2);
    EXPECT_EQ(s_ScriptDisplaysChanged, 0) << "the scripts hear of it in the next frame";
    RaisePendingShellEvents();
    EXPECT_EQ(s_ScriptDisplaysChanged, 1);
    // This reference keeps the display object in use after it has left the list, as a script
    // might. The last checks rely on that.
    const Aotrun::Ref<Display> second = Display::get_displays()[1];
    EXPECT_TRUE(Display::get_main() == Display::get_displays()[0]);
    EXPECT_EQ(Display::get_main()->nativeHandle, main);
    EXPECT_EQ(second->nativeHandle, external);
    EXPECT_EQ(second->get_systemWidth(), 1024);
    EXPECT_EQ(second->get_systemHeight(), 768);
    IPhoneTest::Shell().log.clear();
    second->SetRenderingResolution(512, 384);
    EXPECT_EQ(IPhoneTest::Shell().log, (std::vector<std::string>{"KeltoSetDisplayRenderingResolution 512x384"}));

    // The fake shell's list is separate from the shell's own screens, so the screen is
    // disconnected and also taken out of availableScreens before the engine updates. After this,
    // external is only compared as an address and not used as a screen.
    ShellKit::Screen::Disconnect(external);
    IPhoneTest::Shell().availableScreens = {reinterpret_cast<KeltoScreen>(main)};
    EngineUpdateDisplayList(nullptr);
    RaisePendingShellEvents();
    // One for joining and one for leaving: each change of the list raises the event once.
    EXPECT_EQ(s_ScriptDisplaysChanged, 2);
    EXPECT_EQ(Display::get_displays()->Length(), 1);
    EXPECT_EQ(Display::get_main()->nativeHandle, main);
    EXPECT_EQ(second->nativeHandle, external) << "a kept display keeps its stale handle";
    // The event belongs to the Display class and not to an object, so a handler left in place
    // would go on counting in later tests.
    Display::remove_displaysChanged(handler);
}

namespace
{
// Every internal call of the rendering classes, as their call sites name it.
const char* const kRenderingCalls[] = {
    "KeltoEngine.Camera::get_fieldOfView()", "KeltoEngine.Camera::set_fieldOfView(System.Single)",
    "KeltoEngine.Camera::get_nearClipPlane()", "KeltoEngine.Camera::get_farClipPlane()",
    "KeltoEngine.Camera::get_orthographicSize()", "KeltoEngine.Camera::set_orthographicSize(System.Single)",
    "KeltoEngine.Camera::get_orthographic()", "KeltoEngine.Camera::set_orthographic(System.Boolean)",
    "KeltoEngine.Camera::get_depth()", "KeltoEngine.Camera::get_cullingMask()", "KeltoEngine.Camera::get_eventMask()",
    "KeltoEngine.Camera::INTERNAL_set_backgroundColor(KeltoEngine.Color&)",
    "KeltoEngine.Camera::INTERNAL_get_pixelRect(KeltoEngine.Rect&)",
    "KeltoEngine.Camera::INTERNAL_set_pixelRect(KeltoEngine.Rect&)", "KeltoEngine.Camera::get_targetTexture()",
    "KeltoEngine.Camera::get_pixelHeight()", "KeltoEngine.Camera::get_clearFlags()",
    "KeltoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(KeltoEngine.Camera,KeltoEngine.Vector3&)",
    "KeltoEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(KeltoEngine.Camera,KeltoEngine.Vector3&)",
    "KeltoEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(KeltoEngine.Camera,KeltoEngine.Vector3&)",
    "KeltoEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(KeltoEngine.Camera,KeltoEngine.Vector3&)",
    "KeltoEngine.Camera::INTERNAL_CALL_ScreenPointToRay(KeltoEngine.Camera,KeltoEngine.Vector3&)",
    "KeltoEngine.Camera::get_main()", "KeltoEngine.Camera::get_allCamerasCount()",
    "KeltoEngine.Camera::GetAllCameras(KeltoEngine.Camera[])", "KeltoEngine.Camera::Render()",
    "KeltoEngine.Light::INTERNAL_get_color(KeltoEngine.Color&)",
    "KeltoEngine.Light::INTERNAL_set_color(KeltoEngine.Color&)", "KeltoEngine.Light::get_intensity()",
    "KeltoEngine.Light::set_intensity(System.Single)",
    "KeltoEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
    "KeltoEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
    "KeltoEngine.Display::GetRenderingBuffersImpl(System.IntPtr,KeltoEngine.RenderBuffer&,KeltoEngine.RenderBuffer&)",
    "KeltoEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)",
    "KeltoEngine.Display::ActivateDisplayImpl(System.IntPtr)",
    "KeltoEngine.MeshFilter::set_mesh(KeltoEngine.Mesh)", "KeltoEngine.MeshFilter::get_sharedMesh()",
    "KeltoEngine.Mesh::Internal_Create(KeltoEngine.Mesh)", "KeltoEngine.Mesh::get_vertices()",
    "KeltoEngine.Mesh::set_vertices(KeltoEngine.Vector3[])", "KeltoEngine.Mesh::get_normals()",
    "KeltoEngine.Mesh::set_normals(KeltoEngine.Vector3[])", "KeltoEngine.Mesh::get_tangents()",
    "KeltoEngine.Mesh::set_tangents(KeltoEngine.Vector4[])", "KeltoEngine.Mesh::get_uv()",
    "KeltoEngine.Mesh::set_uv(KeltoEngine.Vector2[])", "KeltoEngine.Mesh::get_uv2()",
    "KeltoEngine.Mesh::set_uv2(KeltoEngine.Vector2[])", "KeltoEngine.Mesh::get_colors()",
    "KeltoEngine.Mesh::set_colors(KeltoEngine.Color[])", "KeltoEngine.Mesh::get_triangles()",
    "KeltoEngine.Mesh::set_triangles(System.Int32[])", "KeltoEngine.Mesh::GetTriangles(System.Int32)",
    "KeltoEngine.Mesh::SetTriangleStrip(System.Int32[],System.Int32)",
    "KeltoEngine.Mesh::GetTriangleStrip(System.Int32)", "KeltoEngine.Mesh::get_vertexCount()",
    "KeltoEngine.Mesh::get_subMeshCount()", "KeltoEngine.Renderer::get_enabled()",
    "KeltoEngine.Renderer::set_enabled(System.Boolean)", "KeltoEngine.Renderer::get_material()",
    "KeltoEngine.Renderer::set_material(KeltoEngine.Material)", "KeltoEngine.Renderer::get_sharedMaterials()",
    "KeltoEngine.Renderer::get_materials()", "KeltoEngine.Renderer::get_sortingLayerID()",
    "KeltoEngine.Renderer::get_sortingOrder()",
    "KeltoEngine.Graphics::DrawTexture(KeltoEngine.InternalDrawTextureArguments&)",
    "KeltoEngine.Screen::get_resolutions()", "KeltoEngine.Screen::get_currentResolution()",
    "KeltoEngine.Screen::set_showCursor(System.Boolean)", "KeltoEngine.Screen::get_width()",
    "KeltoEngine.Screen::get_height()", "KeltoEngine.Screen::get_dpi()", "KeltoEngine.Screen::get_orientation()",
    "KeltoEngine.Texture::Internal_GetWidth(KeltoEngine.Texture)",
    "KeltoEngine.Texture::Internal_GetHeight(KeltoEngine.Texture)",
    "KeltoEngine.Texture::set_wrapMode(KeltoEngine.TextureWrapMode)",
    "KeltoEngine.Texture2D::Internal_Create(KeltoEngine.Texture2D,System.Int32,System.Int32,KeltoEngine.TextureFormat,"
    "System.Boolean,System.Boolean,System.IntPtr)",
    "KeltoEngine.Texture2D::get_whiteTexture()",
    "KeltoEngine.Texture2D::INTERNAL_CALL_SetPixel(KeltoEngine.Texture2D,System.Int32,System.Int32,KeltoEngine.Color&)",
    "KeltoEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)",
    "KeltoEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,KeltoEngine.Color[],"
    "System.Int32)",
    "KeltoEngine.Texture2D::LoadImage(System.Byte[])", "KeltoEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
    "KeltoEngine.RenderTexture::Internal_GetWidth(KeltoEngine.RenderTexture)",
    "KeltoEngine.RenderTexture::Internal_GetHeight(KeltoEngine.RenderTexture)",
    "KeltoEngine.TextAsset::get_text()", "KeltoEngine.Shader::Find(System.String)",
    "KeltoEngine.Shader::PropertyToID(System.String)", "KeltoEngine.Material::get_shader()",
    "KeltoEngine.Material::set_shader(KeltoEngine.Shader)",
    "KeltoEngine.Material::INTERNAL_CALL_SetColor(KeltoEngine.Material,System.Int32,KeltoEngine.Color&)",
    "KeltoEngine.Material::GetColor(System.Int32)", "KeltoEngine.Material::SetTexture(System.Int32,KeltoEngine.Texture)",
    "KeltoEngine.Material::GetTexture(System.Int32)",
    "KeltoEngine.Material::INTERNAL_CALL_SetTextureOffset(KeltoEngine.Material,System.String,KeltoEngine.Vector2&)",
    "KeltoEngine.Material::INTERNAL_CALL_SetTextureScale(KeltoEngine.Material,System.String,KeltoEngine.Vector2&)",
    "KeltoEngine.Material::SetFloat(System.Int32,System.Single)", "KeltoEngine.Material::HasProperty(System.Int32)",
    "KeltoEngine.Material::Internal_CreateWithMaterial(KeltoEngine.Material,KeltoEngine.Material)",
    "KeltoEngine.WWW::GetTexture(System.Boolean)",
    "KeltoEngine.TextMesh::set_text(System.String)",
    "KeltoEngine.Sprite::INTERNAL_get_rect(KeltoEngine.Rect&)",
    "KeltoEngine.Sprite::INTERNAL_get_textureRect(KeltoEngine.Rect&)",
    "KeltoEngine.Sprite::INTERNAL_get_border(KeltoEngine.Vector4&)",
    "KeltoEngine.Sprite::get_pixelsPerUnit()",
    "KeltoEngine.Sprite::get_texture()",
    "KeltoEngine.Sprites.DataUtility::GetInnerUV(KeltoEngine.Sprite)",
    "KeltoEngine.Sprites.DataUtility::GetOuterUV(KeltoEngine.Sprite)",
    "KeltoEngine.Sprites.DataUtility::GetPadding(KeltoEngine.Sprite)",
    "KeltoEngine.Sprites.DataUtility::Internal_GetMinSize(KeltoEngine.Sprite,KeltoEngine.Vector2&)",
    "KeltoEngine.ParticleEmitter::set_emit(System.Boolean)",
    "KeltoEngine.ParticleEmitter::get_minEmission()",
    "KeltoEngine.ParticleEmitter::get_maxEmission()",
    "KeltoEngine.ParticleEmitter::Emit2(System.Int32)",
    "KeltoEngine.ParticleEmitter::get_particleCount()",
};

// The internal-call signatures the sources name (adjacent literals joined).
std::set<std::string> SignaturesInSources(const std::vector<std::string>& files)
{
    std::set<std::string> found;
    for (const std::string& path : files)
    {
        std::ifstream in(path);
        // A file that cannot be opened fails here, but the loop goes on. It then adds no
        // signatures, so its calls are also reported as not used; look for this failure first.
        EXPECT_TRUE(in) << path;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Takes out a closing quote, the white space after it and the next opening quote, line
        // breaks included, which joins neighbouring literals into one. The long
        // Texture2D::Internal_Create signature is split after "KeltoEngine.TextureFormat," and
        // would not match below without this, since the pattern stops at a quote.
        text = std::regex_replace(text, std::regex("\"\\s*\""), "");
        // Matches a whole literal that starts with KeltoEngine., names a class and a method, and
        // ends with its parameter list. The class part allows dots, for names such as
        // KeltoEngine.Sprites.DataUtility. A name without parentheses is passed over. Group 1 is
        // the signature without its quotes.
        const std::regex signature("\"(KeltoEngine\\.[A-Za-z0-9.]+::[A-Za-z_0-9]+\\([^\"]*\\))\"");
        // The iterator refers to text and signature without copying them, so both have to be named
        // variables that stay unchanged during the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), signature); it != std::sregex_iterator(); ++it)
            found.insert((*it)[1].str());
    }
    return found;
}
} // namespace

// One check over the whole list: each call is named by the class that uses
// it, and resolves.
TEST(RenderingInternalCalls, EveryCallIsUsedByItsClassAndRegistered)
{
    // This is a plain TEST without the fixture, so it starts the runtime and registers the calls
    // itself. All three groups are needed: the list also names calls of Screen and
    // ParticleEmitter.
    StartScriptingOnce();
    RegisterRenderingInternalCalls();
    RegisterScreenInternalCalls();
    RegisterParticlesInternalCalls();
    // The class sources are read from this directory while the test runs, so they have to be
    // present on the machine that runs it.
    const std::string api = KELTO_SCRIPTING_API_DIR;
    // A listed call passes only if one of these files names it. A new class in kRenderingCalls
    // therefore needs its source file added here, and every call that such a file makes then has
    // to be listed too.
    std::vector<std::string> files = {api + "/Web/WWW.cpp"};
    for (const char* name : {"Camera", "Display", "Light", "Material", "Mesh", "RenderComponents", "Screen", "Sprite",
                             "Texture"})
        files.push_back(api + "/Rendering/" + name + ".cpp");
    const std::set<std::string> used = SignaturesInSources(files);
    for (const char* call : kRenderingCalls)
    {
        // EXPECT is used so that one run reports every call that is out of step, not just the
        // first.
        EXPECT_TRUE(used.count(call)) << call << " is not used by its class";
        EXPECT_TRUE(aotrun_resolve_internal_call(call)) << call << " is not registered";
    }
    // Nothing else is called from these classes without being listed.
    std::set<std::string> listed(std::begin(kRenderingCalls), std::end(kRenderingCalls));
    // Here the check goes the other way, from the sources to the list. rfind with position 0 tests
    // for a prefix: calls of WWW are skipped, except GetTexture, which is the one that belongs to
    // this list. For the other classes each call found must be listed.
    for (const std::string& call : used)
        if (call.rfind("KeltoEngine.WWW::", 0) != 0 || call == "KeltoEngine.WWW::GetTexture(System.Boolean)")
        {
            EXPECT_TRUE(listed.count(call)) << call << " is not in the list";
        }
}

namespace
{
// The calls of the text generator, fonts and GUI elements (37), then the
// gradient's (its native data and the key and evaluation calls).
const char* const kTextAndGUICalls[] = {
    "KeltoEngine.GUIElement::INTERNAL_CALL_HitTest(KeltoEngine.GUIElement,KeltoEngine.Vector3&,"
     "KeltoEngine.Camera)",
    "KeltoEngine.GUIElement::GetScreenRect(KeltoEngine.Camera)",
    "KeltoEngine.GUITexture::INTERNAL_get_color(KeltoEngine.Color&)",
    "KeltoEngine.GUITexture::INTERNAL_set_color(KeltoEngine.Color&)",
    "KeltoEngine.GUITexture::get_texture()",
    "KeltoEngine.GUITexture::set_texture(KeltoEngine.Texture)",
    "KeltoEngine.GUITexture::INTERNAL_get_pixelInset(KeltoEngine.Rect&)",
    "KeltoEngine.GUITexture::INTERNAL_set_pixelInset(KeltoEngine.Rect&)",
    "KeltoEngine.GUIText::get_text()",
    "KeltoEngine.GUIText::set_text(System.String)",
    "KeltoEngine.GUIText::get_material()",
    "KeltoEngine.GUIText::set_material(KeltoEngine.Material)",
    "KeltoEngine.GUIText::Internal_GetPixelOffset(KeltoEngine.Vector2&)",
    "KeltoEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset(KeltoEngine.GUIText,KeltoEngine.Vector2&)",
    "KeltoEngine.GUIText::get_font()",
    "KeltoEngine.GUIText::set_font(KeltoEngine.Font)",
    "KeltoEngine.GUIText::get_fontSize()",
    "KeltoEngine.GUIText::set_fontSize(System.Int32)",
    "KeltoEngine.GUILayer::INTERNAL_CALL_HitTest(KeltoEngine.GUILayer,KeltoEngine.Vector3&)",
    "KeltoEngine.Font::get_material()",
    "KeltoEngine.Font::HasCharacter(System.Char)",
    "KeltoEngine.Font::get_dynamic()",
    "KeltoEngine.Font::get_fontSize()",
    "KeltoEngine.TextGenerator::Init()",
    "KeltoEngine.TextGenerator::Dispose_cpp()",
    "KeltoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(KeltoEngine.TextGenerator,"
     "System.String,KeltoEngine.Font,KeltoEngine.Color&,System.Int32,System.Single,System.Single,"
     "KeltoEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,"
     "System.Int32,System.Boolean,KeltoEngine.TextAnchor,System.Single,System.Single,System.Single,"
     "System.Single,System.Boolean)",
    "KeltoEngine.TextGenerator::INTERNAL_get_rectExtents(KeltoEngine.Rect&)",
    "KeltoEngine.TextGenerator::get_vertexCount()",
    "KeltoEngine.TextGenerator::GetVerticesInternal(System.Object)",
    "KeltoEngine.TextGenerator::GetVerticesArray()",
    "KeltoEngine.TextGenerator::get_characterCount()",
    "KeltoEngine.TextGenerator::GetCharactersInternal(System.Object)",
    "KeltoEngine.TextGenerator::GetCharactersArray()",
    "KeltoEngine.TextGenerator::get_lineCount()",
    "KeltoEngine.TextGenerator::GetLinesInternal(System.Object)",
    "KeltoEngine.TextGenerator::GetLinesArray()",
    "KeltoEngine.TextGenerator::get_fontSizeUsedForBestFit()",
};
// Kept apart from the list above so that the length of that one can be checked on its own.
const char* const kGradientCalls[] = {
    "KeltoEngine.Gradient::Init()",
    "KeltoEngine.Gradient::Cleanup()",
    "KeltoEngine.Gradient::SetKeys(KeltoEngine.GradientColorKey[],KeltoEngine.GradientAlphaKey[])",
    "KeltoEngine.Gradient::get_colorKeys()",
    "KeltoEngine.Gradient::get_alphaKeys()",
    "KeltoEngine.Gradient::Evaluate(System.Single)",
};
} // namespace

// The same check for the text generator, fonts, GUI elements and gradients.
TEST(RenderingInternalCalls, EveryTextAndGUICallIsUsedByItsClassAndRegistered)
{
    StartScriptingOnce();
    RegisterRenderingInternalCalls();
    const std::string api = KELTO_SCRIPTING_API_DIR;
    // These four files have no exception like the one for WWW above: each call they name must be
    // in one of the two lists.
    const std::set<std::string> used = SignaturesInSources(
        {api + "/Text/Font.cpp", api + "/Text/GUIElement.cpp", api + "/Text/TextGenerator.cpp", api + "/Rendering/Gradient.cpp"});
    // Both lists go into one set, where a repeated entry would disappear without notice.
    std::set<std::string> listed(std::begin(kTextAndGUICalls), std::end(kTextAndGUICalls));
    listed.insert(std::begin(kGradientCalls), std::end(kGradientCalls));
    // Counts the array and not the set, so a repeated entry shows up here. Adding or removing a
    // text or GUI call means changing this number as well; gradient calls do not count.
    EXPECT_EQ(std::size(kTextAndGUICalls), 37u);
    for (const std::string& call : listed)
    {
        EXPECT_TRUE(used.count(call)) << call << " is not used by its class";
        EXPECT_TRUE(aotrun_resolve_internal_call(call.c_str())) << call << " is not registered";
    }
    for (const std::string& call : used)
        EXPECT_TRUE(listed.count(call)) << call << " is not in the list";
}
