// Displays: an external screen connected, activated by the engine,
// presented to, resized and disconnected; stale screen handles; what a
// changed setting rebuilds; surfaces that cannot be made.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/KeltoView.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
// Follows displays from connection to removal, using a fake engine that logs the calls it receives
// and real GL surfaces behind it. A connected screen is only listed at first; the engine's first
// query gives it a window and a surface, and each repaint then draws and presents it. Changed
// sizes or settings are recorded at once but applied around a frame, so the tests change
// something, run a frame and compare the GL names kept from before. Presented images are gathered
// in a vector owned by the test, which must outlive the screen's output.
class KeptFrames : public ShellKit::FrameOutput
{
public:
    explicit KeptFrames(std::vector<ShellKit::FrameImage>& frames) : m_Frames(frames) {}
    void PresentFrame(const ShellKit::FrameImage& frame) override { m_Frames.push_back(frame); }

private:
    std::vector<ShellKit::FrameImage>& m_Frames;
};

KeltoScreen Handle(ShellKit::Screen* screen) { return reinterpret_cast<KeltoScreen>(screen); }

// Gives null both for a screen that is not registered and for one the engine has not activated
// yet, so it can be asked at any stage.
KeltoDisplaySurfaceGLES* SurfaceOf(ShellKit::Screen* screen)
{
    DisplayConnection* display = DisplayManager::Instance()->Display(screen);
    return display && display->GetSurface() ? display->GetSurfaceGLES() : nullptr;
}

// Clears a display's engine colour buffer the way the engine would draw.
void ClearDisplay(KeltoDisplaySurfaceGLES& surface, float r, float g, float b)
{
    // GL names belong to a context, so the display's own one is made current for the clear, and
    // the previous one returns when the scope ends.
    EAGLContextSetCurrentAutoRestore scope(surface.context.get());
    GlesFunctions& gl = Gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, reinterpret_cast<FakeSurface*>(surface.engineColorBuffer)->framebuffer);
    gl.glViewport(0, 0, GLsizei(surface.targetW), GLsizei(surface.targetH));
    gl.glClearColor(r, g, b, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

// Finds part of a line, for messages that carry more text than the test wants to spell out;
// Contains with a plain string needs the whole line.
bool Logged(const std::string& fragment)
{
    return std::any_of(Engine().log.begin(), Engine().log.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}
} // namespace

TEST_F(ShellTest, ExternalDisplayIsActivatedPresentedResizedAndDisconnected)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    // Emptied after start-up, so that the entry expected below can only come from the new screen.
    Engine().log.clear();
    // The size is in points and the scale is 2, so the display measures 20x16 pixels in the checks
    // below.
    ShellKit::Screen* external = ShellKit::Screen::Connect(7, ShellKit::Size{10, 8}, 2);
    std::vector<ShellKit::FrameImage> shown;
    external->SetOutput(std::make_unique<KeptFrames>(shown));
    EXPECT_THAT(Engine().log, Contains("EngineUpdateDisplayList"));
    EXPECT_EQ(DisplayManager::Instance()->DisplayCount(), 2u);
    ASSERT_TRUE(KeltoDisplayAvailable(Handle(external)));
    DisplayConnection* display = DisplayManager::Instance()->Display(external);
    EXPECT_EQ(display->GetWindow(), nullptr) << "no window until the engine activates the display";
    EXPECT_EQ(display->GetSurface(), nullptr);

    int width = -1, height = -1;
    // Asking for the size is what activates the display: the window and the surface exist from
    // here on. The variables start at -1 so that an untouched output would show.
    KeltoGetDisplaySystemSize(Handle(external), &width, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 16);
    ASSERT_NE(display->GetWindow(), nullptr);
    EXPECT_EQ(display->GetWindow()->GetScreen(), external);
    EXPECT_FALSE(display->GetWindow()->IsHidden());
    m_Application->HandleTouch(0, ShellKit::TouchPhase::Began, ShellKit::Point{1, 1});
    EXPECT_EQ(Engine().touches.size(), 1u) << "the main view keeps the touches";
    KeltoRenderBuffer color = nullptr, depth = nullptr;
    KeltoGetDisplayRenderBuffers(Handle(external), &color, &depth);
    EXPECT_TRUE(IsLiveSurface(color));
    EXPECT_TRUE(IsLiveSurface(depth));
    KeltoDisplaySurfaceGLES* surface = SurfaceOf(external);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->allowScreenshot, 0) << "only the main display captures screenshots";
    const unsigned systemFB = surface->systemFB;
    // Both outputs may be null, which a caller can use to activate a display without wanting its
    // size.
    KeltoGetDisplaySystemSize(Handle(external), nullptr, nullptr);
    EXPECT_EQ(surface->systemFB, systemFB) << "a second activation rebuilds nothing";

    // Runs at the point where the engine would draw. It holds a reference to the surface, which
    // stays the same object through the rebuilds below.
    Engine().duringFrame = [&] { ClearDisplay(*surface, 0, 1, 0); };
    KeltoRepaint();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].width, 20);
    EXPECT_EQ(shown[0].height, 16);
    EXPECT_EQ(shown[0].rgba[1], 255);
    EXPECT_EQ(shown[0].rgba[0], 0);

    // A rendering size takes effect after the next present; the same size
    // afterwards rebuilds nothing.
    KeltoSetDisplayRenderingResolution(Handle(external), 5, 4);
    // The call only records the request. The frame in progress keeps its buffers, and the separate
    // target appears with the repaint that follows.
    EXPECT_EQ(surface->targetFB, 0u);
    KeltoRepaint();
    EXPECT_EQ(surface->targetW, 5u);
    EXPECT_EQ(surface->targetH, 4u);
    EXPECT_NE(surface->targetFB, 0u);
    EXPECT_EQ(display->GetRequestedRenderingSize().width, 5);
    const unsigned targetTexture = surface->targetColorRT;
    KeltoRepaint();
    EXPECT_EQ(surface->targetColorRT, targetTexture);
    EXPECT_EQ(shown.back().rgba[1], 255) << "the target is drawn over the screen";
    KeltoSetDisplayRenderingResolution(Handle(external), 0, -1);
    KeltoRepaint();
    EXPECT_EQ(surface->targetW, 20u) << "0 or less means the screen's size";
    // With the target as large as the screen no intermediate framebuffer is needed: the engine
    // draws straight into the screen's buffer, so that one has no separate engine handle either.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    // Must be cleared before the disconnect, since the repaint at the end would otherwise draw
    // through a reference to a surface that is gone.
    Engine().duringFrame = nullptr;

    // The handles are fetched again because the size changes may have replaced those read at the
    // start.
    KeltoGetDisplayRenderBuffers(Handle(external), &color, &depth);
    Engine().log.clear();
    ShellKit::Screen::Disconnect(external);
    EXPECT_THAT(Engine().log, Contains("EngineDisplayDisconnected(live)"));
    EXPECT_THAT(Engine().log, Contains("EngineUpdateDisplayList"));
    EXPECT_EQ(DisplayManager::Instance()->DisplayCount(), 1u);
    EXPECT_FALSE(IsLiveSurface(color)) << "the display's engine surfaces went with it";
    EXPECT_FALSE(IsLiveSurface(depth));

    // The scripts may still hold the screen: it answers zeros.
    KeltoGetDisplaySystemSize(Handle(external), &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    KeltoGetDisplayRenderBuffers(Handle(external), &color, &depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    KeltoSetDisplayRenderingResolution(Handle(external), 4, 4);
    KeltoRenderBuffer neverAScreen = nullptr;
    // The address of a local serves as a handle that was never registered, which must be turned
    // down by lookup, not by following the pointer.
    KeltoGetDisplayRenderBuffers(reinterpret_cast<KeltoScreen>(&neverAScreen), &color, nullptr);
    EXPECT_EQ(color, nullptr);
    const size_t frames = shown.size();
    KeltoRepaint();
    EXPECT_EQ(shown.size(), frames);
}

TEST_F(ShellTest, DisconnectingAnUnusedDisplayOnlyUpdatesTheList)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    ShellKit::Screen* external = ShellKit::Screen::Connect(3, ShellKit::Size{8, 8}, 1);
    Engine().log.clear();
    ShellKit::Screen::Disconnect(external);
    // The exact list matters: the display never had a surface, so the engine gets no
    // EngineDisplayDisconnected call.
    EXPECT_THAT(Engine().log, testing::ElementsAre("EngineUpdateDisplayList"));
    EXPECT_FALSE(KeltoDisplayAvailable(Handle(external)));
}

TEST_F(ShellTest, MainScreenIsRegisteredAndScriptsResizeItThroughTheEngine)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    ShellKit::Screen* main = ShellKit::Screen::Main();
    EXPECT_EQ(KeltoMainDisplay(), DisplayManager::Instance()->Display(main));
    EXPECT_EQ(KeltoMainDisplaySurface()->allowScreenshot, 1);
    Engine().log.clear();
    KeltoSetDisplayRenderingResolution(Handle(main), 8, 12);
    // For the main display the size goes to the engine as a request, whereas an external display's
    // surface is changed by the shell itself.
    EXPECT_THAT(Engine().log, Contains("EngineRequestResolution(8x12)"));
}

// Only what a changed setting needs is rebuilt: samples rebuild the
// rendering surface, the depth buffer and the engine's surfaces; a depth
// change only the depth buffer; the system buffer stays.
TEST_F(ShellTest, ChangedSettingsRebuildOnlyWhatTheyNeed)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    auto& r = *static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface());
    const unsigned systemFB = r.systemFB, systemRB = r.systemColorRB;
    const KeltoRenderBuffer engineColor = r.engineColorBuffer;

    // Settings are compared once per frame, so a change takes effect by running a single frame.
    Engine().antiAliasing = 2;
    RunFor(1.0 / 60);
    EXPECT_EQ(r.systemFB, systemFB);
    EXPECT_EQ(r.systemColorRB, systemRB);
    EXPECT_NE(r.msaaFB, 0u);
    // The pointer stays while the framebuffer behind it changes, so an engine that holds on to the
    // handle draws into the new multisample buffer without asking again.
    EXPECT_EQ(r.engineColorBuffer, engineColor) << "the engine's handle is remade in place";
    EXPECT_EQ(reinterpret_cast<FakeSurface*>(r.engineColorBuffer)->framebuffer, r.msaaFB);
    // Rendering now ends in a buffer other than the screen's, so the screen's buffer needs an
    // engine handle of its own.
    EXPECT_TRUE(IsLiveSurface(r.systemColorBuffer));

    const unsigned msaaFB = r.msaaFB;
    Engine().use24bitDepth = false;
    RunFor(1.0 / 60);
    // The unchanged name shows that the depth buffer was replaced without touching the multisample
    // framebuffer it is attached to.
    EXPECT_EQ(r.msaaFB, msaaFB);
    EXPECT_EQ(r.depthFormat, unsigned(GL_DEPTH_COMPONENT16));

    Engine().use32bitColor = false;
    const unsigned depthRB = r.depthRB;
    RunFor(1.0 / 60);
    EXPECT_EQ(r.depthRB, depthRB) << "a colour-depth change alone rebuilds nothing";
    EXPECT_EQ(r.use32bitColor, 0);
}

TEST_F(ShellTest, SurfaceThatCannotBeMadeIsDroppedWithALogAndRebuiltLater)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    auto& r = *static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface());
    GLint maxSamples = 0;
    {
        // A GL limit can only be read with a context current; the inner scope puts the previous
        // one back before the frame runs.
        EAGLContextSetCurrentAutoRestore scope(r.context.get());
        Gl().glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    // More samples than GL has: the multisample storage is refused and the
    // framebuffer is incomplete.
    Engine().antiAliasing = maxSamples + 1;
    const uint64_t presented = Controller().GetKeltoView()->GetLayer().GetPresentedFrameCount();
    RunFor(1.0 / 60);
    EXPECT_TRUE(Logged("Display surface: the multisample framebuffer is incomplete"));
    EXPECT_TRUE(Logged("Display surface could not be made"));
    // One failed part drops the whole surface, including the system framebuffer that could be
    // made, so no half-built surface is left for the engine to draw into.
    EXPECT_EQ(r.systemFB, 0u);
    EXPECT_EQ(r.msaaFB, 0u);
    EXPECT_EQ(r.engineColorBuffer, nullptr);
    EXPECT_EQ(Engine().mainColor, nullptr) << "the engine is not handed a surface that renders nothing";
    EXPECT_EQ(Controller().GetKeltoView()->GetLayer().GetPresentedFrameCount(), presented);

    Engine().antiAliasing = 0;
    // Nothing but the setting is corrected: the next frame notices it, builds the surface anew and
    // presents again.
    RunFor(1.0 / 60);
    EXPECT_NE(r.systemFB, 0u);
    EXPECT_TRUE(IsLiveSurface(r.engineColorBuffer));
    EXPECT_GT(Controller().GetKeltoView()->GetLayer().GetPresentedFrameCount(), presented);
}

TEST_F(ShellTest, RefusedDrawableStorageFailsTheSurface)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    Engine().log.clear();
    KeltoView& view = *Controller().GetKeltoView();
    // Empty bounds give the layer a 0x0 drawable once layout has run, which is why layout comes
    // before the rebuild.
    view.SetBounds(ShellKit::MakeRect(0, 0, 0, 0));
    view.LayoutIfNeeded();
    view.RecreateGLESSurface();
    EXPECT_TRUE(Logged("Display surface: the layer's drawable storage was refused (0x0)"));
    EXPECT_EQ(static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface())->systemFB, 0u);
    // The refusal is handled by the surface code itself and must not turn up in the engine's log
    // as a GL error too.
    EXPECT_THAT(Engine().log, Not(Contains(HasSubstr("OpenGLES error"))));
}

// A script screenshot is taken from the target before it is drawn over the
// screen, and only on the main display.
TEST_F(ShellTest, ScreenshotIsCapturedFromTheTargetBeforeTheBlit)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    // Set before the start so that the first surface is already built at 8x12. That differs from
    // the 16x24 screen, which gives the separate target needed here.
    Engine().requestedWidth = 8;
    Engine().requestedHeight = 12;
    StartGame();
    auto& r = *static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface());
    ASSERT_NE(r.targetFB, 0u);
    Engine().screenshotRequested = true;
    Engine().log.clear();
    KeltoRepaint();
    // The exact order is the point: the capture names the target's framebuffer and comes before
    // the blit, and the frame is shown last.
    EXPECT_THAT(Engine().log, testing::ElementsAre("frame", "EngineCaptureScreenshot(fb " + std::to_string(r.targetFB) + ")",
                                                   "EngineBlitTextureGLES", "shown"));
    EXPECT_FALSE(Engine().screenshotRequested);
}
