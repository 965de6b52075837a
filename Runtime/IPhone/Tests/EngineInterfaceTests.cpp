/*
 * Calls the engine's entry points as the shell would and checks what reaches the screen manager,
 * the graphics device and the fake shell. The fixture swaps the global service tables for empty
 * ones, installs the platform's entries over them and feeds settings from variables of this unit.
 * A test changes those variables or the fake shell, calls an Engine function or a service entry,
 * and compares the answers. The window rectangles and player settings are static, so the fixture
 * resets them before each test.
 */
#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/IPhone/PlatformSettings.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/IPhone/Tests/FakeShell.h"

#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using IPhoneTest::Shell;

// Filled by the lambda that SetUp installs; it captures nothing, so it can only reach a static.
std::vector<RectInt> s_WindowRects;
PlatformPlayerSettings s_PlayerSettings;
int32_t s_QualityAntiAliasing = 0;
bool s_HasQualitySettings = false;

// Hands out the address of the static, so a test's change is seen at the next query without
// installing the sources again.
const PlatformPlayerSettings* GetTestPlayerSettings() { return &s_PlayerSettings; }

// Writes the value even when it answers false; the result alone tells whether quality settings
// exist.
bool GetTestQualityAntiAliasing(int32_t* antiAliasing)
{
    *antiAliasing = s_QualityAntiAliasing;
    return s_HasQualitySettings;
}

// The platform's entries installed over empty tables, a screen manager made
// the way the engine start makes it, settings from the test; all restored
// afterwards.
class EngineInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IPhoneTest::ResetShell();
        s_WindowRects.clear();
        s_PlayerSettings = PlatformPlayerSettings();
        s_HasQualitySettings = false;
        // The scoped objects put the earlier tables back when they are destroyed, which TearDown
        // triggers with reset.
        m_PlayerServices = std::make_unique<ScopedPlayerServices>(PlayerServices());
        GfxDeviceServices gfx;
        gfx.setWindowRect = [](const RectInt& rect) { s_WindowRects.push_back(rect); };
        m_GfxServices = std::make_unique<ScopedGfxDeviceServices>(gfx);
        // Must come after both scoped tables, whose empty contents would otherwise replace these
        // entries, and before createScreenManager, which is one of the entries it installs.
        InstallPlatformServices();
        SetPlatformSettingsSources(PlatformSettingsSources{&GetTestPlayerSettings, &GetTestQualityAntiAliasing});
        GetPlayerServices().createScreenManager();
        // The target frame rate is global and one of the tests changes it, so it is kept for
        // TearDown.
        m_TargetFrameRate = GetTargetFrameRate();
    }

    void TearDown() override
    {
        SetTargetFrameRate(m_TargetFrameRate);
        // Must run before the player services are reset, since the entry called here belongs to
        // the table installed for the test.
        GetPlayerServices().destroyScreenManager();
        SetPlatformSettingsSources(PlatformSettingsSources());
        m_GfxServices.reset();
        m_PlayerServices.reset();
    }

    std::unique_ptr<ScopedPlayerServices> m_PlayerServices;
    std::unique_ptr<ScopedGfxDeviceServices> m_GfxServices;
    int32_t m_TargetFrameRate = -1;
};

TEST_F(EngineInterfaceTest, DisplayLinkRateFollowsTheScriptsTargetFrameRate)
{
    // Pairs of target and expected rate: 0 and negative targets give 30, 1 to 60 pass unchanged,
    // and anything higher is held at 60.
    const int cases[][2] = {{0, 30}, {-1, 30}, {-100, 30}, {1, 1}, {25, 25}, {45, 45}, {60, 60}, {61, 60}, {120, 60}};
    for (const auto& c : cases)
    {
        // Drops what earlier cases logged, so the comparison below sees this case's notice alone.
        Shell().log.clear();
        SetTargetFrameRate(c[0]);
        EXPECT_EQ(EngineGetDisplayLinkFPS(), c[1]) << "target " << c[0];
        // The shell is told the target as the script set it, not the limited rate: 120 is
        // announced as 120 although the display link runs at 60.
        EXPECT_EQ(Shell().log, (std::vector<std::string>{"KeltoNotifyFramerateChange(" + std::to_string(c[0]) + ")"}));
    }
}

TEST_F(EngineInterfaceTest, RenderingApiPermissionFromTheTargetSetting)
{
    struct Case
    {
        int target, api;
        bool allowed;
    };
    // Target -1 allows each API tried. With any other target an API passes when it is not above
    // it: 3 allows 1, 2 and 3 but not 4.
    const Case cases[] = {{-1, 2, true}, {-1, 3, true}, {-1, 4, true}, {3, 1, true}, {3, 2, true},
                          {3, 3, true},  {3, 4, false}, {2, 3, false}, {4, 4, true}};
    for (const Case& c : cases)
    {
        s_PlayerSettings.targetIOSGraphics = c.target;
        EXPECT_EQ(EngineIsRenderingAPISupported(c.api), c.allowed) << "target " << c.target << " api " << c.api;
    }
}

TEST_F(EngineInterfaceTest, QualityAntiAliasingIsClampedWithOrWithoutQualitySettings)
{
    struct Case
    {
        bool hasQuality;
        int quality, argument, expected;
    };
    // Without quality settings the argument is limited to 0..4, so 7 gives 4 and -3 gives 0. With
    // them the argument is ignored and the quality value is limited instead: 8 with argument 0
    // gives 4, and 2 with argument 4 gives 2.
    const Case cases[] = {{false, 0, 7, 4},  {false, 0, -3, 0}, {false, 0, 2, 2},
                          {true, -1, 4, 0},  {true, 8, 0, 4},   {true, 2, 4, 2}};
    for (const Case& c : cases)
    {
        s_HasQualitySettings = c.hasQuality;
        s_QualityAntiAliasing = c.quality;
        EXPECT_EQ(EngineGetQualityAntiAliasing(c.argument), c.expected) << c.quality << " " << c.argument;
    }
}

TEST_F(EngineInterfaceTest, SettingsGettersAnswerTheLoadedSettingsElseTheDefaults)
{
    // Each value differs from the default expected further down, so a getter that ignored the
    // settings would fail.
    s_PlayerSettings.use32BitDisplayBuffer = false;
    s_PlayerSettings.targetResolution = 6;
    s_PlayerSettings.accelerometerFrequency = 0;
    EXPECT_FALSE(EngineGetUse32BitDisplayBuffer());
    EXPECT_EQ(EngineTargetResolutionSetting(), 6);
    EXPECT_EQ(EngineAccelerometerFrequency(), 0);

    // Empty sources stand for settings that are not loaded. TearDown installs the same, so nothing
    // needs restoring here.
    SetPlatformSettingsSources(PlatformSettingsSources());
    EXPECT_TRUE(EngineGetUse32BitDisplayBuffer());
    EXPECT_TRUE(EngineGetUse24BitDepthBuffer());
    EXPECT_TRUE(EngineGetUseOSAutorotation());
    EXPECT_EQ(EngineTargetResolutionSetting(), 0);
    EXPECT_EQ(EngineAccelerometerFrequency(), 60);
    EXPECT_TRUE(EngineIsRenderingAPISupported(kKeltoApiMetal));
}

TEST_F(EngineInterfaceTest, ResolutionRequestsAndSurfaceReportsReachTheScreenManager)
{
    ScreenManager& screen = *GetScreenManager();
    // Set before the request, so that 1024x768 is turned to 768x1024 as soon as it is stored.
    screen.SetRequestedOrientation(kKeltoPortrait);
    {
        ConsoleCapture console;
        EngineRequestResolution(1024, 768);
        // The message shows the size as asked for, not as turned.
        EXPECT_EQ(console.Text(), "Requesting Resolution: 1024x768\n");
    }
    // The entry takes only a size; it asks for full screen itself and leaves the refresh rate
    // unrequested.
    EXPECT_EQ(screen.GetRequestedFullscreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);

    EngineUpdateSurfaceSize(640, 1136, kKeltoLandscapeRight); // corrected to portrait
    unsigned width = 0;
    unsigned height = 0;
    EngineGetScreenPixelSize(&width, &height);
    // The pixel size is the surface's own, while the rendering size and GetWidth below follow the
    // turned request.
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 1136u);
    EngineGetRequestedRenderingSize(&width, &height);
    EXPECT_EQ(width, 768u);
    EXPECT_EQ(height, 1024u);
    EXPECT_EQ(screen.GetWidth(), 768);
    EXPECT_EQ(screen.GetScreenOrientation(), kKeltoPortrait);
    EXPECT_EQ(EngineGetScreenOrientation(), kKeltoPortrait);

    // Applied by the loop's pending-resolution step.
    GetPlayerServices().applyPendingResolution();
    // Applying clears the base's pending request. The unit's record keeps its requested size,
    // because SetResolutionImmediate does not touch it.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
}

TEST_F(EngineInterfaceTest, AutorotationQueriesReadTheAllowedSet)
{
    ScreenManager& screen = *GetScreenManager();
    // The arguments are portrait, upside down, landscape right, landscape left. One of each pair
    // is on, so exchanging the two bits of a pair would fail the test.
    screen.EnableOrientationsFromPlayerSettings(true, false, false, true);
    EXPECT_TRUE(EngineIsAutorotationAllowed(kKeltoAutorotatePortrait));
    EXPECT_FALSE(EngineIsAutorotationAllowed(kKeltoAutorotatePortraitUpsideDown));
    EXPECT_FALSE(EngineIsAutorotationAllowed(kKeltoAutorotateLandscapeRight));
    EXPECT_TRUE(EngineIsAutorotationAllowed(kKeltoAutorotateLandscapeLeft));
}

TEST_F(EngineInterfaceTest, CursorServicesOfThePauseAndQuitSteps)
{
    ScreenManager& screen = *GetScreenManager();
    int32_t width = 0;
    int32_t height = 0;
    // No size has been requested, so the surface size becomes the screen size.
    EngineUpdateSurfaceSize(320, 480, kKeltoPortrait);
    ASSERT_TRUE(GetPlayerServices().getScreenSize(&width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 480);
    GetPlayerServices().setCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    // Clears the inside flag set above and also withdraws the permission to lock the cursor, which
    // a new screen manager grants.
    GetPlayerServices().releaseCursor();
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_FALSE(screen.GetAllowCursorLock());
}

TEST_F(EngineInterfaceTest, MainRenderBuffersBecomeTheBackBufferAndTheScreenSize)
{
    RecordingNullGfxDevice device;
    SetGfxDevice(&device);
    RenderSurfaceBase color;
    color.width = 750;
    color.height = 1334;
    RenderSurfaceBase depth;
    // The shell's buffer handles are plain surface pointers in another type, so the test can pass
    // the addresses of its own surfaces.
    EngineSetMainRenderBuffers(reinterpret_cast<KeltoRenderBuffer>(&color), reinterpret_cast<KeltoRenderBuffer>(&depth));
    EngineSetMainRenderBuffers(nullptr, nullptr); // ignored
    // The device is local, so the global pointer must be gone before it is destroyed. The surfaces
    // it recorded can still be read from the object.
    SetGfxDevice(nullptr);

    EXPECT_EQ(device.GetBackBufferColorSurface().object, &color);
    EXPECT_EQ(device.GetBackBufferDepthSurface().object, &depth);
    EXPECT_EQ(GetScreenManager()->GetWidth(), 750);
    EXPECT_EQ(GetScreenManager()->GetHeight(), 1334);
    // A single rectangle shows that the call with null buffers stopped before SetScreenSize, which
    // would have added a second one.
    ASSERT_EQ(s_WindowRects.size(), 1u);
    EXPECT_EQ(s_WindowRects[0].width, 750);
    EXPECT_EQ(s_WindowRects[0].height, 1334);
}

TEST_F(EngineInterfaceTest, PresentHandsTheFrameCountersAndDeviceStatisticsToTheShell)
{
    RecordingNullGfxDevice device;
    // All values differ, so a counter copied into the wrong field would show.
    device.GetFrameStats().draw.drawCalls = 7;
    device.GetFrameStats().draw.batchedTriangles = 300;
    device.GetFrameStats().draw.drawTime = 1234;
    device.GetFrameStats().renderTextureBytes = 4096;
    GetGfxDeviceServices().presentFrameToShell(device);
    ASSERT_EQ(Shell().presents, 1);
    const KeltoFrameStats& stats = Shell().lastStats;
    EXPECT_EQ(stats.drawCalls, 7);
    EXPECT_EQ(stats.batchedTriangles, 300);
    EXPECT_EQ(stats.drawTicks, 1234);
    EXPECT_EQ(stats.renderTextureBytes, 4096);
    // The test sets no step count of its own and therefore compares with the live counters.
    EXPECT_EQ(stats.fixedStepCount, GetFrameTimingCounters().fixedStepCount);

    Shell().selectedApi = kKeltoApiOpenGLES3;
    EXPECT_EQ(GetGfxDeviceServices().getGraphicsApiChoice(), kKeltoApiOpenGLES3);
}

// A screenshot is taken by the shell's present step through the two
// entries, not by the engine's present notice.
TEST_F(EngineInterfaceTest, TheShellsPresentStepTakesAPendingScreenshot)
{
    // A render manager may already exist; only one made here is cleaned up at the end.
    const bool ownRenderManager = !GetRenderManagerPtr();
    if (ownRenderManager)
        InitializeRenderManager();
    const Rectf window = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf()); // nothing to read: the capture fails
    RecordingNullGfxDevice device;
    RequestScreenshot("never.png", 1);
    GetGfxDeviceServices().presentFrameToShell(device);
    EXPECT_TRUE(EngineIsCaptureScreenshotRequested());
    {
        ConsoleCapture console;
        EngineCaptureScreenshot();
        EXPECT_TRUE(console.Contains("Failed to capture screen shot"));
    }
    EXPECT_FALSE(EngineIsCaptureScreenshotRequested()) << "the attempt consumes the request";
    // An existing render manager outlives this test, so it must get its window rectangle back.
    GetRenderManager().SetWindowRect(window);
    if (ownRenderManager)
        CleanupRenderManager();
}

// The GL ES display-surface entries go to the table of the API's device;
// without one they answer null and do nothing.
TEST_F(EngineInterfaceTest, DisplaySurfaceEntriesReachTheDeviceOfTheirApi)
{
    // Static because the lambdas below capture nothing. The list is cleared since it would keep
    // its entries if the test ran again in the same process.
    static std::vector<std::string> s_Calls;
    static RenderSurfaceBase s_Surface;
    s_Calls.clear();
    EXPECT_EQ(EngineCreateColorSurfaceGLES(2, nullptr, 0, 5, 64, 32, true, 1, true), nullptr);

    DisplaySurfaceBackend gles2;
    gles2.createColorSurface = [](RenderSurfaceHandle, unsigned texture, unsigned renderbuffer, int width, int height,
                                  bool, int samples, bool owned) {
        s_Calls.push_back("color " + std::to_string(texture) + " " + std::to_string(renderbuffer) + " " +
                          std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(samples) +
                          (owned ? " owned" : ""));
        return RenderSurfaceHandle(&s_Surface);
    };
    gles2.destroyColorSurface = [](RenderSurfaceHandle surface) {
        s_Calls.push_back(surface.object == &s_Surface ? "destroy" : "destroy other");
    };
    gles2.setSurfaceFramebuffer = [](RenderSurfaceHandle, RenderSurfaceHandle, unsigned framebuffer) {
        s_Calls.push_back("framebuffer " + std::to_string(framebuffer));
    };
    RegisterDisplaySurfaceBackend(2, &gles2);
    // API 1 reaches the table registered under 2 as well, whereas API 3 further down does not.
    KeltoRenderBuffer color = EngineCreateColorSurfaceGLES(1, nullptr, 0, 5, 64, 32, true, 4, true);
    EXPECT_EQ(color, reinterpret_cast<KeltoRenderBuffer>(&s_Surface));
    EngineSetSurfaceFramebufferGLES(2, color, nullptr, 9);
    EngineSetRenderTargetGLES(2, color, nullptr); // the table has no entry: nothing
    EngineDestroyColorSurfaceGLES(3, color);      // the 3.0 device has no table
    // A null surface is not passed on: the expected list has one "destroy", from the next call,
    // and no "destroy other".
    EngineDestroyColorSurfaceGLES(2, nullptr);
    EngineDestroyColorSurfaceGLES(2, color);
    // The table is a local variable, so its address must not stay registered after the test.
    RegisterDisplaySurfaceBackend(2, nullptr);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"color 0 5 64x32 4 owned", "framebuffer 9", "destroy"}));
}

TEST_F(EngineInterfaceTest, KeyCodesByName)
{
    BuildKeyNameTables();
    EXPECT_EQ(EngineKeyCodeFromName("space"), 32);
    // Compared with the engine's own lookup instead of a fixed number. The next check rules out
    // that both merely answer 0, the result for an unknown name.
    EXPECT_EQ(EngineKeyCodeFromName("joystick 1 button 0"), StringToKeyCode("joystick 1 button 0"));
    EXPECT_NE(EngineKeyCodeFromName("joystick 1 button 0"), 0);
    EXPECT_EQ(EngineKeyCodeFromName("no such key"), 0);
    EXPECT_EQ(EngineKeyCodeFromName(nullptr), 0);
}
} // namespace
