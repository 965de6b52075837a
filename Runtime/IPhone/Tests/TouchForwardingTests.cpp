// The shell's input entries. Touches of the application kit through the
// touch entries: the reference view of each touch (its own, the main view for
// a mode-1 view, none for a mode-0 view) and the kit's timestamps and
// previous locations; the input step's order; the shutdown of touch input.
#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/PlatformServices/SensorInput.h"
#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/ForwardingView.h"
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "Runtime/Player/PlayerLifecycle.h"

#include <gtest/gtest.h>

#include <memory>

using IPhoneTest::ForwardingView;
using IPhoneTest::MainController;
using IPhoneTest::Shell;
using IPhoneTest::TouchInputTest;
using IPhoneTest::VectorsNear;

namespace
{
// The handle is the address of the View and does not own it, so the caller must keep the view
// alive as long as the handle is in use.
KeltoViewRef ViewRef(const std::shared_ptr<ShellKit::View>& view)
{
    return reinterpret_cast<KeltoViewRef>(static_cast<const ShellKit::View*>(view.get()));
}

class TouchForwardingTest : public TouchInputTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since it sets up the clock and the services table that the
        // steps below use or replace.
        TouchInputTest::SetUp();
        ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
        ShellKit::Screen::ResetScreens();
        ShellKit::RunLoop::Main().Reset();
        // The kit's run loop and the engine now read the same clock, so advancing m_Clock also
        // moves the timestamps of the kit's touches.
        ShellKit::RunLoop::Main().SetVirtualClock(&m_Clock);
        InstallPlatformServices(); // over the fixture's table, restored after the test
    }
    void TearDown() override
    {
        ShellKit::RunLoop::Main().Reset();
        // The main run loop outlives the test but m_Clock does not, so the pointer must be taken
        // back before the fixture goes.
        ShellKit::RunLoop::Main().SetVirtualClock(nullptr);
        ShellKit::Screen::ResetScreens();
        TouchInputTest::TearDown();
    }
};
} // namespace

TEST_F(TouchForwardingTest, EachTouchIsLocatedInItsReferenceView)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application app(delegate);
    auto window = std::make_shared<ShellKit::Window>(ShellKit::Rect{{0, 0}, {320, 480}});
    auto controller = std::make_shared<MainController>();
    window->SetRootViewController(controller);
    window->MakeKeyAndVisible();
    ForwardingView& main = *controller->main;
    main.SetMultipleTouchEnabled(true);
    // A plain pointer to a view that the controller owns, so it is set back to null at the end of
    // the test.
    Shell().mainView = &main;
    // A keyboard strip (ignored), a plain panel (its own coordinates) and a
    // banner (located in the main view).
    auto keyboard = std::make_shared<ShellKit::View>(ShellKit::Rect{{0, 0}, {320, 100}});
    auto panel = std::make_shared<ShellKit::View>(ShellKit::Rect{{0, 200}, {160, 100}});
    auto banner = std::make_shared<ShellKit::View>(ShellKit::Rect{{0, 400}, {320, 80}});
    for (const auto& view : {keyboard, panel, banner})
        main.AddSubview(view);
    // The panel gets no mode on purpose: it shows what happens to a view without an entry.
    EngineSetViewTouchMode(ViewRef(keyboard), 0);
    EngineSetViewTouchMode(ViewRef(banner), 1);

    app.HandleTouch(0, ShellKit::TouchPhase::Began, {40, 150});  // main view
    app.HandleTouch(1, ShellKit::TouchPhase::Began, {80, 250});  // panel
    app.HandleTouch(2, ShellKit::TouchPhase::Began, {10, 410});  // banner
    app.HandleTouch(3, ShellKit::TouchPhase::Began, {50, 50});   // keyboard
    NextFrame();
    std::vector<TouchRecord> touches = FrameTouches();
    // Four fingers went down, but the keyboard's touch is dropped, so the banner's finger 2 has
    // index 2 only because the dropped one came last.
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].rawPosition, Vector2f(40, 150));
    // Positions are in screen pixels with y pointing up. The 320 by 480 view covers 640 by 960
    // pixels, so x is 40 * 2 = 80 and y is (480 - 150) * 2 = 660.
    EXPECT_TRUE(VectorsNear(touches[0].position, Vector2f(80, 660)));
    // The panel starts at y 200, so window y 250 becomes 50. That is the middle of its 160 by 100
    // area, which scales to the middle of the screen, (320, 480).
    EXPECT_EQ(touches[1].rawPosition, Vector2f(80, 50)) << "the panel's own coordinates";
    EXPECT_TRUE(VectorsNear(touches[1].position, Vector2f(320, 480))) << "scaled by the panel's size";
    EXPECT_EQ(touches[2].rawPosition, Vector2f(10, 410)) << "the banner's touch in the main view";
    EXPECT_TRUE(VectorsNear(touches[2].position, Vector2f(20, 140)));
    for (const TouchRecord& touch : touches)
        EXPECT_EQ(touch.phase, kTouchBegan);

    m_Clock.Advance(0.25);
    app.HandleTouch(0, ShellKit::TouchPhase::Moved, {50, 140});
    app.HandleTouch(2, ShellKit::TouchPhase::Ended, {10, 410});
    app.HandleTouch(3, ShellKit::TouchPhase::Ended, {50, 50});
    NextFrame();
    touches = FrameTouches();
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    // The finger moved 10 points right and 10 up. At 2 pixels per point that is (20, 20), with y
    // positive because it points up.
    EXPECT_TRUE(VectorsNear(touches[0].deltaPosition, Vector2f(20, 20)));
    EXPECT_FLOAT_EQ(touches[0].deltaTime, 0.25f);
    // Finger 1 sent nothing in this frame, yet it is still down, so its record stays and turns
    // stationary.
    EXPECT_EQ(touches[1].phase, kTouchStationary);
    EXPECT_EQ(touches[2].phase, kTouchEnded);

    // The modes are registered by view handle, so they are removed while the views still exist.
    EngineRemoveViewTouchMode(ViewRef(keyboard));
    EngineRemoveViewTouchMode(ViewRef(banner));
    Shell().mainView = nullptr;
}

TEST_F(TouchForwardingTest, InputStepReadsSensorsThenLatchesThenPollsControllers)
{
    ASSERT_EQ(GetPlayerPause(), kPlayerRunning);
    Touch(0, kTouchBegan, 10, 10, 1.0);
    EngineUpdateInput();
    // The log holds only the calls made to the shell. The latch between them leaves no entry and
    // is seen through its result, the touch counted below.
    EXPECT_EQ(Shell().log, (std::vector<std::string>{"KeltoReadMotionSensors", "KeltoPollGameControllers"}));
    // The test never calls NextFrame, so the touch can only have been latched by the input step
    // itself.
    EXPECT_EQ(GetTouchCount(), 1);
    EXPECT_EQ(GetActiveTouchCount(), 1);
    EXPECT_TRUE(m_Input->GetKeysHeld().Test(323)) << "the mouse emulation ran";
}

TEST_F(TouchForwardingTest, ShutdownResetsTouchesReadingsAndOrientationNotifications)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application app(delegate);
    // Switched on first, so that the last check shows the shutdown turning them off.
    app.BeginGeneratingDeviceOrientationNotifications();
    Touch(0, kTouchBegan, 10, 10, 1.0);
    NextFrame();
    // Queued after NextFrame, so the reading belongs to the current frame and is still there when
    // the shutdown has to clear it.
    EngineQueueAcceleration(0, 0, -1, 2.0);
    ASSERT_EQ(GetTouchCount(), 1);
    // Called through the services table, which SetUp filled with the platform's own entries.
    GetPlayerServices().shutdownTouchInput();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
    EXPECT_FALSE(app.IsGeneratingDeviceOrientationNotifications());
}
