/*
 * Checks screen handling at two levels. The base manager holds a resolution request until a frame
 * applies it, which a recording subclass makes visible as calls to the platform. The iPhone
 * manager instead works on a screen state shared with free functions: the shell reports surface
 * size and orientation through UpdateSurfaceSize, requests are stored turned to fit the
 * orientation, and the screen size follows from both. In these tests orientations 1 and 2 are
 * portrait, 3 and 4 landscape, 5 is autorotation and 0 is unknown.
 */
#include "Runtime/IPhone/ScreenManagerIPhone.h"

#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Core/Memory/Memory.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace
{
using IPhoneTest::Shell;

// Records what the base's per-frame application asks of the platform.
class RecordingScreenManager : public ScreenManager
{
public:
    // Keeps the full-screen flag, because the base compares later requests with it, but leaves
    // width and height alone. The current size therefore stays what SetWidthAndHeight gave.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override
    {
        calls.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full " : " window ") +
                        std::to_string(refreshRate));
        m_Fullscreen = fullscreen;
        return true;
    }
    std::vector<std::string> calls;
};

class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    // Runs after m_Screen is constructed, since a fixture's members are built before SetUp.
    void SetUp() override { IPhoneTest::ResetShell(); }

    ScreenManagerIPhone m_Screen;
};

// Display state and request -> what one frame's application asks of the
// platform, and what a second frame then does.
TEST(ScreenManagerBaseTest, ResolutionRequestsAreAppliedOnceByTheFrame)
{
    // In a request, -1 means "not asked for". A size counts only when both sides are given: the
    // row with -1 x 768 falls back to the current 640x480, with refresh rate 0. Asking for the
    // full-screen state the display already has makes no platform call, yet still counts as
    // applied.
    const struct
    {
        const char* name;
        bool fullscreen;
        int32_t width, height, requestedFullscreen, refreshRate;
        std::vector<std::string> calls;
        bool applied;
    } kCases[] = {
        {"size and full screen", false, 1024, 768, 1, 60, {"1024x768 full 60"}, true},
        {"size, windowed", true, 800, 600, 0, -1, {"800x600 window -1"}, true},
        {"size without a full-screen choice", false, 800, 600, -1, 30, {"800x600 window 30"}, true},
        {"full screen only, on a windowed display", false, -1, 768, 1, -1, {"640x480 full 0"}, true},
        {"windowed only, on a full-screen display", true, -1, -1, 0, -1, {"640x480 window 0"}, true},
        {"full screen only, already full screen", true, -1, -1, 1, -1, {}, true},
        {"nothing requested", false, -1, -1, -1, -1, {}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        RecordingScreenManager screen;
        screen.SetWidthAndHeight(640, 480);
        // Sets the starting full-screen state through the recorder; the call this records is then
        // cleared, so that only the frame's own calls are compared.
        screen.SetResolutionImmediate(640, 480, c.fullscreen, 0);
        screen.calls.clear();
        screen.RequestResolution(c.width, c.height, c.requestedFullscreen, c.refreshRate);
        EXPECT_EQ(screen.ApplyRequestedResolution(), c.applied);
        EXPECT_EQ(screen.calls, c.calls);
        // A full size is reset to -1 once used. The rows without a full size have width -1 from
        // the start, so the expected width is -1 either way.
        EXPECT_EQ(screen.GetRequestedWidth(), c.width != -1 && c.height != -1 ? -1 : c.width) << "a size is consumed";
        EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
        EXPECT_FALSE(screen.ApplyRequestedResolution()) << "the second frame";
        EXPECT_EQ(screen.calls.size(), c.calls.size());
    }

    RecordingScreenManager screen;
    // Sizes round to the nearest pixel: 1023.6 gives 1024 and 767.4 gives 767.
    screen.SetWidthAndHeight(1023.6f, 767.4f);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 767);
}

// Quality changes of anti-aliasing or vsync ask for the resolution again:
// what is pending, each part that is not pending replaced by the current one.
TEST(ScreenManagerBaseTest, ReapplyingTheResolutionKeepsWhatIsPending)
{
    ScopedPlayerServices scope{PlayerServices()};
    InstallPlatformServices();
    // Allocated with KELTO_NEW because SetScreenManager takes it over; the pointer must not be
    // used after the manager is set to null below.
    auto* screen = KELTO_NEW(RecordingScreenManager, kMemManager)();
    SetScreenManager(screen);
    screen->SetWidthAndHeight(640, 480);

    // With nothing pending, the current size and window state are asked for again, which the first
    // recorded call shows as "640x480 window 0".
    GetPlayerServices().reapplyResolution();
    EXPECT_TRUE(screen->ApplyRequestedResolution());
    // Only the width and full screen are pending. Reapplying keeps both and fills the missing
    // height with the current 480, so a half request that would not count as a size becomes
    // 800x480.
    screen->RequestResolution(800, -1, 1, -1);
    GetPlayerServices().reapplyResolution();
    EXPECT_EQ(screen->GetRequestedWidth(), 800);
    EXPECT_EQ(screen->GetRequestedHeight(), 480);
    EXPECT_EQ(screen->GetRequestedFullscreen(), 1);
    EXPECT_TRUE(screen->ApplyRequestedResolution());
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"640x480 window 0", "800x480 full 0"}));
    SetScreenManager(nullptr);
}

TEST(ScreenManagerBaseTest, OrientationSetUpFromThePlayerSettings)
{
    RecordingScreenManager screen;
    // Enabling and then disabling one orientation must leave no bit behind.
    screen.SetIsOrientationEnabled(ScreenManager::kLandscapeRightBit, true);
    screen.SetIsOrientationEnabled(ScreenManager::kLandscapeRightBit, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), 0);
    screen.EnableOrientationsFromPlayerSettings(true, false, true, false);
    EXPECT_EQ(screen.GetAllowedOrientations(), ScreenManager::kPortraitBit | ScreenManager::kLandscapeRightBit);

    // Setting value -> requested orientation; other values request nothing.
    screen.SetRequestedOrientation(5);
    // The order of the rows matters: settings 5 and -1 are unknown and must leave the 3 that the
    // row before them requested. Settings 2 and 3 cross over, to orientations 4 and 3.
    const int32_t cases[][2] = {{4, 5}, {0, 1}, {1, 2}, {2, 4}, {3, 3}, {5, 3}, {-1, 3}};
    for (const auto& c : cases)
    {
        screen.SetOrientationFromDefault(c[0]);
        EXPECT_EQ(screen.GetRequestedOrientation(), c[1]) << "setting " << c[0];
    }
}

// Requested size x requested orientation -> stored size.
TEST_F(ScreenManagerIPhoneTest, RequestsAreTurnedToTheRequestedOrientation)
{
    struct Case
    {
        int32_t requestedOrientation, currentOrientation, width, height, storedWidth, storedHeight;
    };
    const Case cases[] = {
        {1, 0, 1024, 768, 768, 1024},   // portrait turns a landscape size
        {2, 0, 1024, 768, 768, 1024},
        {1, 0, 768, 1024, 768, 1024},   // already portrait
        {3, 0, 768, 1024, 1024, 768},   // landscape turns a portrait size
        {4, 0, 1024, 768, 1024, 768},
        {5, 1, 1024, 768, 768, 1024},   // autorotation: the current orientation decides
        {5, 3, 768, 1024, 1024, 768},
        {5, 0, 1024, 768, 1024, 768},   // unknown orientation: as given
        {1, 0, 0, 768, 0, 768},         // a side of 0 or less: stored as given
        {1, 0, 1024, -1, 1024, -1},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case, while the stored size is read from the shared screen state.
        ScreenManagerIPhone screen;
        // The surface is given the shape that fits the orientation, since a mismatch would make
        // the report correct the orientation. Orientation 0 gets the portrait size and stays 0.
        UpdateSurfaceSize(c.currentOrientation >= 3 ? 1136 : 640, c.currentOrientation >= 3 ? 640 : 1136,
                          c.currentOrientation);
        screen.SetRequestedOrientation(c.requestedOrientation);
        // The orientation has to be set first, as it decides the turn: with portrait, 1024x768 is
        // stored as 768x1024.
        screen.RequestResolution(c.width, c.height, 1, -1);
        EXPECT_EQ(GetScreenState().requestedWidth, c.storedWidth) << c.requestedOrientation << " " << c.width;
        EXPECT_EQ(GetScreenState().requestedHeight, c.storedHeight) << c.requestedOrientation << " " << c.width;
        EXPECT_EQ(screen.GetRequestedWidth(), c.width) << "the base keeps the request as asked";
    }
}

TEST_F(ScreenManagerIPhoneTest, ANewRequestedOrientationTurnsTheRequestedSizeExceptAutorotation)
{
    m_Screen.SetRequestedOrientation(3);
    m_Screen.RequestResolution(1024, 768, 1, -1);
    // Each row starts from the size the row before left. Autorotation (5) keeps that size, so it
    // shows 768x1024 after portrait and 1024x768 after landscape.
    const int32_t cases[][3] = {{1, 768, 1024}, {5, 768, 1024}, {4, 1024, 768}, {5, 1024, 768}, {2, 768, 1024}};
    for (const auto& c : cases)
    {
        m_Screen.SetRequestedOrientation(c[0]);
        EXPECT_EQ(GetScreenState().requestedWidth, c[1]) << "orientation " << c[0];
        EXPECT_EQ(GetScreenState().requestedHeight, c[2]) << "orientation " << c[0];
        EXPECT_EQ(GetScreenState().requestedOrientation, c[0]);
    }
}

// Surface size and reported orientation -> recorded orientation.
TEST_F(ScreenManagerIPhoneTest, SurfaceReportsCorrectTheOrientationToTheSurfaceShape)
{
    // Columns are surface width, height, reported and recorded orientation. A report that
    // disagrees with the surface's shape is replaced, and not symmetrically: on a portrait surface
    // 3 becomes 2, but on a landscape one 2 becomes 4. A square surface, 0 and 5 leave the report
    // as it is.
    const int32_t cases[][4] = {
        {640, 1136, 3, 2}, {640, 1136, 4, 1}, {640, 1136, 1, 1}, {640, 1136, 2, 2},
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {1136, 640, 3, 3}, {1136, 640, 4, 4},
        {640, 640, 3, 3},  {640, 1136, 0, 0}, {1136, 640, 5, 5},
    };
    for (const auto& c : cases)
    {
        UpdateSurfaceSize(c[0], c[1], c[2]);
        EXPECT_EQ(m_Screen.GetScreenOrientation(), c[3]) << c[0] << "x" << c[1] << " orientation " << c[2];
    }
}

TEST_F(ScreenManagerIPhoneTest, TheScreenSizeIsTheRequestTurnedToTheSurfaceOrTheSurfaceItself)
{
    // Without a usable request the screen is as large as the surface.
    UpdateSurfaceSize(640, 1136, 1);
    EXPECT_EQ(m_Screen.GetWidth(), 640);
    EXPECT_EQ(m_Screen.GetHeight(), 1136);

    m_Screen.SetRequestedOrientation(5);
    // Stored as 320x480 here. The landscape report that follows turns it back, so the screen is
    // 480x320 while the surface itself stays 1136 wide.
    m_Screen.RequestResolution(480, 320, 1, -1); // turned to the current portrait
    UpdateSurfaceSize(1136, 640, 3);             // the device turned to landscape
    EXPECT_EQ(m_Screen.GetWidth(), 480);
    EXPECT_EQ(m_Screen.GetHeight(), 320);
    EXPECT_EQ(GetScreenState().surfaceWidth, 1136);
    const Resolution current = m_Screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 480);
    EXPECT_EQ(current.refreshRate, 60);

    int32_t width = 0;
    int32_t height = 0;
    // Neither side is positive, so this withdraws the request. The screen size stays 480x320 until
    // the next surface report, which then makes it the surface's 1136x640.
    m_Screen.RequestResolution(-1, 0, 1, -1);
    GetRequestedRenderingSize(width, height);
    EXPECT_EQ(width, 480) << "no request falls back to the screen size";
    EXPECT_EQ(height, 320);
    UpdateSurfaceSize(1136, 640, 3);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_TRUE(m_Screen.SetResolutionImmediate(1, 2, false, 3));
    EXPECT_EQ(m_Screen.GetWidth(), 1136) << "only the shell sizes the surface";

    // Sets the size directly, over the one the surface gave.
    SetScreenSize(320, 240);
    EXPECT_EQ(m_Screen.GetWidth(), 320);
    EXPECT_EQ(m_Screen.GetHeight(), 240);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutFollowsTheIdleTimer)
{
    // Only the difference between -1 and other values is kept: 0 and 300 both read back as 15.
    m_Screen.SetSleepTimeout(-1);
    EXPECT_EQ(m_Screen.GetSleepTimeout(), -1);
    m_Screen.SetSleepTimeout(0);
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
    // Back to -1 first, so that the 15 read after setting 300 cannot be left over from the 0
    // above.
    m_Screen.SetSleepTimeout(-1);
    m_Screen.SetSleepTimeout(300);
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerIPhoneTest, ShellAnswersAndRefusedCalls)
{
    Shell().dpi = 264.0f;
    EXPECT_EQ(m_Screen.GetDPI(), 264.0f);
    EXPECT_TRUE(m_Screen.GetResolutions().empty());
    EXPECT_TRUE(m_Screen.GetShowCursor());
    EXPECT_FALSE(m_Screen.IsStereoscopic());

    // Puts the orientation at 1, so that the refused change to 3 would show.
    UpdateSurfaceSize(640, 1136, 1);
    ConsoleCapture console;
    m_Screen.SetScreenOrientation(3);
    EXPECT_EQ(console.Text(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Screen.GetScreenOrientation(), 1);

    // Enabling an orientation asks the shell to try rotating. The log holds that one entry, so the
    // calls before it left nothing there.
    m_Screen.SetIsOrientationEnabled(ScreenManager::kPortraitBit, true);
    EXPECT_EQ(Shell().log, (std::vector<std::string>{"KeltoAttemptRotationToDeviceOrientation"}));
}
} // namespace

TEST(ScreenManagerBaseTest, TheReducedResolutionBlitTextureIsMadeOnceHiddenAndGoesWithTheManager)
{
    IPhoneTest::StartObjectModelOnce();
    // Kept outside the block, because the texture pointer must not be used once the manager is
    // gone; the ID can still be looked up.
    int32_t id = 0;
    {
        RecordingScreenManager screen;
        LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
        // The texture reports the class ID of Texture, not one of its own.
        EXPECT_EQ(texture->GetClassID(), Texture::kClassID);
        EXPECT_EQ(texture->GetHideFlags(), 13);
        texture->SetSize(320, 240);
        EXPECT_EQ(texture->GetImageWidth(), 320);
        EXPECT_EQ(texture->GetMipCount(), 1);
        id = texture->GetInstanceID();
    }
    // The lookup finding nothing shows that the manager's end destroyed the texture.
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
}
