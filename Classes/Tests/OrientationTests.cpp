// Orientation: the conversions and the controllers' answers, and sequences
// of engine requests that swap the root controller, rotate the window,
// report the new pixel size and rebuild the surface (one hidden frame, then
// a shown one) only when the size changed.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/KeltoView.h"
#include "Classes/KeltoViewController.h"
#include "Classes/MainViewListeners.h"
#include "Classes/OrientationSupport.h"

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/NotificationCenter.h"

#include <gmock/gmock.h>

#include <string>
#include <typeinfo>
#include <vector>

using ::testing::ElementsAreArray;

// Checks orientation at three levels: the plain conversion functions, the controllers' answers
// worked out from engine fields, and whole repaints of a started game. The shell tests write a
// request into Engine() or turn the simulated device, call Repaint, then read back the root
// controller, the window, the engine's record and the display surface. StartGame has to come first
// in the rotation tests, since each compares against the portrait 16x24 state it leaves. Sizes are
// in pixels, so a quarter turn shows as 24x16.
TEST(OrientationConversion, MapsBetweenKitAndEngineValues)
{
    struct Case
    {
        int interface;
        int screen;
        int bit;
        // Comes from converting the interface value itself, not the screen value, so this is a
        // second independent mapping and not a round trip.
        int back;
    };
    // The bit is 1 shifted left by screen - 1, so screen 3 gives 4 and screen 4 gives 8. Values
    // outside 1 to 4, here 0, 5 and -1, fall back to portrait with bit 1.
    const Case kCases[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 4, 3}, {4, 4, 8, 4}, {5, 1, 1, 1}, {-1, 1, 1, 1}};
    for (const Case& test : kCases)
    {
        // Starts at 0, which no row expects, so a conversion that fails to write the bit is
        // caught.
        int bit = 0;
        EXPECT_EQ(ConvertToScreenOrientation(test.interface, &bit), test.screen) << test.interface;
        EXPECT_EQ(bit, test.bit) << test.interface;
        EXPECT_EQ(ConvertToUIInterfaceOrientation(test.interface), test.back) << test.interface;
    }
}

TEST_F(ShellTest, ControllersAnswerFromTheEnginesRequest)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    struct Case
    {
        int request;
        int allowedBits;
        // One bit per kit orientation, 1 shifted left by its number. Request 5 with bits 12 allows
        // orientations 3 and 4, which gives 8 + 16 = 24; with bits 15 it gives 2 + 4 + 8 + 16 =
        // 30.
        unsigned mask;
        bool landscapeLeftAllowed; // kit orientation 3
        bool portraitAllowed;
    };
    // Request 0 shows that the two answers can differ: the mask falls back to portrait (2), yet
    // both single-orientation questions are refused. Request 5 with no allowed bits yields an
    // empty mask.
    const Case kCases[] = {
        {1, 15, 2, false, true}, {2, 15, 4, false, false}, {3, 15, 8, true, false}, {4, 15, 16, false, false},
        {0, 15, 2, false, false}, {5, 15, 30, true, true}, {5, 12, 24, true, false}, {5, 1, 2, false, true},
        {5, 0, 0, false, false},
    };
    for (const Case& test : kCases)
    {
        Engine().screenOrientation = test.request;
        Engine().autorotationBits = test.allowedBits;
        EXPECT_EQ(RuntimeSupportedInterfaceOrientations(), test.mask) << test.request << "/" << test.allowedBits;
        EXPECT_EQ(RuntimeShouldAutorotateToInterfaceOrientation(3), test.landscapeLeftAllowed) << test.request;
        EXPECT_EQ(RuntimeShouldAutorotateToInterfaceOrientation(1), test.portraitAllowed) << test.request;
    }
    EXPECT_TRUE(RuntimePrefersStatusBarHidden()) << "a missing UIStatusBarHidden hides the status bar";
    EXPECT_EQ(RuntimePreferredStatusBarStyle(), 0);
}

namespace
{
// One change and the state expected after a single Repaint. The rows are cumulative: each starts
// from what the row before left behind, so moving or removing one changes what the next should
// expect.
struct Step
{
    const char* what;
    int request;         // 0: the device turns instead (deviceOrientation)
    int deviceOrientation;
    // Held as a pointer because the dynamic type of the root is compared later; type_info objects
    // live for the whole program, so the pointer stays valid.
    const std::type_info* controller;
    int shown;           // interface orientation of the window
    unsigned width, height; // pixels the engine hears
    std::vector<std::string> log; // frames of the step's repaint
    // Compares object identity, not type: false means the root must be a different object from the
    // one before the step.
    bool keepsController = false;
};
} // namespace

TEST_F(ShellTest, OrientationRequestsSwapControllersAndReportPixelSizes)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    int willRotate = 0, didRotate = 0;
    // Both observers are added before StartGame, so rotations during start-up are counted too.
    ShellKit::NotificationCenter::Default().AddObserver(this, kKeltoViewWillRotate, nullptr,
                                                        [&](const ShellKit::Notification&) { ++willRotate; });
    ShellKit::NotificationCenter::Default().AddObserver(this, kKeltoViewDidRotate, nullptr,
                                                        [&](const ShellKit::Notification&) { ++didRotate; });
    StartGame();
    ASSERT_EQ(typeid(*Controller().GetRootViewController()), typeid(KeltoPortraitOnlyViewController));
    EXPECT_EQ(Engine().surfaceOrientation, 1);

    // Holds kTurned plus an extra "frame", "frame", "shown" in the middle: a hidden frame without
    // "shown", then the presented one of the rebuild. The closing pair is the repaint's own frame,
    // the same as kSame.
    const std::vector<std::string> kResized = {"EngineOrientationChanged", "frame", "frame", "shown", "frame", "shown"};
    const std::vector<std::string> kTurned = {"EngineOrientationChanged", "frame", "shown"};
    const std::vector<std::string> kSame = {"frame", "shown"};
    // Whether a row expects kResized depends on the previous size. The last row expects only
    // kTurned because the device turn already left the window at 24x16, and going from 4 to 3
    // keeps that size.
    const Step kSteps[] = {
        {"portrait to landscape left resizes", 3, 0, &typeid(KeltoLandscapeLeftOnlyViewController), 3, 24, 16, kResized},
        {"landscape left to right only turns", 4, 0, &typeid(KeltoLandscapeRightOnlyViewController), 4, 24, 16, kTurned},
        {"the same request again does nothing", 4, 0, &typeid(KeltoLandscapeRightOnlyViewController), 4, 24, 16, kSame,
         true},
        {"back to portrait resizes", 1, 0, &typeid(KeltoPortraitOnlyViewController), 1, 16, 24, kResized},
        {"upside down only turns", 2, 0, &typeid(KeltoPortraitUpsideDownOnlyViewController), 2, 16, 24, kTurned},
        {"autorotation follows the device", 5, 0, &typeid(KeltoDefaultViewController), 1, 16, 24, kSame},
        {"autorotation again changes nothing", 5, 0, &typeid(KeltoDefaultViewController), 1, 16, 24, kSame, true},
        {"the device turns to landscape", 0, 4, &typeid(KeltoDefaultViewController), 4, 24, 16, kSame, true},
        {"a fixed request ends autorotation", 3, 0, &typeid(KeltoLandscapeLeftOnlyViewController), 3, 24, 16, kTurned},
    };
    for (const Step& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        // Kept only to compare addresses after the repaint; it must not be dereferenced then, as
        // the step may have replaced the controller.
        const ShellKit::ViewController* before = Controller().GetRootViewController();
        // A device step leaves the engine's request alone, so the 5 set by the preceding row still
        // applies and the window may follow the device.
        if (step.request)
            Engine().screenOrientation = step.request;
        else
            m_Application->SetDeviceOrientation(step.deviceOrientation);
        // Cleared after the device turn, so anything logged during the turn itself is dropped.
        // That is why the device row expects kSame although its size changes.
        Engine().log.clear();
        Controller().Repaint();
        const ShellKit::ViewController* root = Controller().GetRootViewController();
        EXPECT_EQ(typeid(*root), *step.controller);
        EXPECT_EQ(root == before, step.keepsController);
        EXPECT_EQ(root->GetInterfaceOrientation(), step.shown);
        EXPECT_EQ(m_Application->GetStatusBarOrientation(), step.shown);
        EXPECT_EQ(Engine().surfaceOrientation, step.shown);
        EXPECT_EQ(Engine().surfaceWidth, step.width);
        EXPECT_EQ(Engine().surfaceHeight, step.height);
        const KeltoDisplaySurfaceBase* r = KeltoMainDisplaySurface();
        EXPECT_EQ(r->systemW, step.width);
        EXPECT_EQ(r->systemH, step.height);
        EXPECT_THAT(Engine().log, ElementsAreArray(step.log));
        // The game view is carried from one root controller to the next and must end up in the
        // same window after each swap.
        EXPECT_EQ(Controller().GetKeltoView()->GetWindow(), Controller().GetWindow());
    }
    // Without this check, the equality below would also hold if neither notification was ever
    // posted.
    EXPECT_GT(willRotate, 0);
    EXPECT_EQ(willRotate, didRotate);
}

TEST_F(ShellTest, RotationRebuildsTheSurfaceAndKeepsTheHiddenFrame)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    // Taken before the rotation and read after it, so the rebuild has to reuse the same surface
    // object.
    auto& r = *static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface());
    int hiddenFrames = 0;
    // The hidden frame draws green, the shown one keeps whatever is there.
    Engine().duringFrame = [&] {
        if (suppressPresent)
        {
            ++hiddenFrames;
            Engine().clearColor[0] = 0;
            Engine().clearColor[1] = 1;
            Engine().clearColor[2] = 0;
        }
    };
    // Request 3 turns 16x24 into 24x16. A request for 2 would keep the size, and then no hidden
    // frame would be drawn.
    Engine().screenOrientation = 3;
    Controller().Repaint();
    EXPECT_EQ(hiddenFrames, 1);
    EXPECT_EQ(r.systemW, 24u);
    const ShellKit::FrameImage& frame = Controller().GetKeltoView()->GetLayer().GetLastPresentedFrame();
    // Asserted before the pixel bytes are read, so a wrong frame size stops the test first.
    ASSERT_EQ(frame.width, 24);
    ASSERT_EQ(frame.height, 16);
    EXPECT_EQ(frame.rgba[0], 0);
    EXPECT_EQ(frame.rgba[1], 255);
}

TEST_F(ShellTest, MainViewAppearanceIsPostedForListeners)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    std::vector<std::string> heard;
    MainViewListener listener;
    listener.viewWillAppear = [&](const ShellKit::Notification& note) { heard.push_back(note.name); };
    listener.viewDidAppear = [&](const ShellKit::Notification& note) { heard.push_back(note.name); };
    listener.viewWillDisappear = [&](const ShellKit::Notification& note) { heard.push_back(note.name); };
    listener.viewDidDisappear = [&](const ShellKit::Notification& note) { heard.push_back(note.name); };
    AddMainViewListener(listener);
    StartGame();
    // Drops the appearances heard during start-up, leaving only those of the controller swap.
    heard.clear();
    Engine().screenOrientation = 3;
    Controller().Repaint();
    RemoveMainViewListener(listener);
    // The old root finishes disappearing before the new one starts to appear.
    EXPECT_THAT(heard, testing::ElementsAre(kKeltoMainViewWillDisappear, kKeltoMainViewDidDisappear,
                                            kKeltoMainViewWillAppear, kKeltoMainViewDidAppear));
}

TEST_F(ShellTest, BadOrientationForALockedControllerIsAProgrammingError)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    Launch();
    // The death happens in a child process. 5 asks for autorotation, so it names none of the four
    // fixed orientations a locked controller can take.
    EXPECT_DEATH(Controller().CreateKeltoViewControllerForOrientation(5), "bad ScreenOrientation provided");
}
