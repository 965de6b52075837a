// Render plugins: what the shell tells the controller's render delegate and
// when, the array delegate's fan-out, plugins that answer only some calls,
// changed surface parameters and the lifecycle listeners.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/RenderPluginDelegate.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/NotificationCenter.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace
{
// Records render delegate calls as strings, so a test can compare both their content and their
// order. The plugins are handed to a controller subclass, which attaches them when the shell asks
// for a render delegate. Each plugin test therefore replaces the fixture's controller and
// application before StartGame, then drives repaints or posts notifications and reads what was
// heard. The last test keeps the fixture's own controller to cover the case of no delegate.
struct RecordingPlugin : RenderPluginDelegate
{
    std::vector<std::string> heard;
    int resizeTo = 0; // renderW/H set before the surface is rebuilt; 0 none

    void MainDisplayInited(KeltoDisplaySurfaceBase* surface) override
    {
        // The base call is needed because the test later reads mainDisplaySurface, which this
        // override does not set itself.
        RenderPluginDelegate::MainDisplayInited(surface);
        heard.push_back(surface == KeltoMainDisplaySurface() ? "inited(main)" : "inited(other)");
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        // Written before the size is changed, so the log shows the size the shell proposed, such
        // as 16x24, even when resizeTo is set.
        heard.push_back("before(" + std::to_string(params->renderW) + "x" + std::to_string(params->renderH) + ")");
        // The parameters are edited in place, and the surface is then built from the edited
        // values.
        if (resizeTo)
            params->renderW = params->renderH = resizeTo;
    }
    void OnAfterMainDisplaySurfaceRecreate() override { heard.push_back("after"); }
    void OnOrientationChange(int orientation) override { heard.push_back("orientation " + std::to_string(orientation)); }
    void OnFrameResolved() override { heard.push_back("resolved"); }
    void WillResignActive(const ShellKit::Notification&) override { heard.push_back("resign"); }
};

// Answers only onFrameResolved.
struct FrameOnlyPlugin : RenderPluginDelegate
{
    int frames = 0;
    void OnFrameResolved() override { ++frames; }
};

class PluginController : public KeltoAppController
{
public:
    // Must be set before the game starts, since the override below reads it when the shell asks
    // for a delegate.
    std::shared_ptr<RenderPluginDelegate> plugin;
    void ShouldAttachRenderDelegate() override { SetRenderDelegate(plugin); }
};
} // namespace

TEST_F(ShellTest, ArrayDelegateFansEveryCallOutInOrder)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    auto recorder = std::make_shared<RecordingPlugin>();
    auto frameOnly = std::make_shared<FrameOnlyPlugin>();
    auto array = std::make_shared<RenderPluginArrayDelegate>();
    // The null entry sits in the middle on purpose: frameOnly comes after it, so its count shows
    // that the fan-out skips the gap and carries on.
    array->delegateArray = {recorder, nullptr, frameOnly};
    // The application was built on the old controller, so it goes first; the controller is then
    // replaced and a new application made on top of it.
    m_Application.reset();
    m_Controller = std::make_unique<PluginController>();
    static_cast<PluginController&>(*m_Controller).plugin = array;
    m_Application = std::make_unique<ShellKit::Application>(*m_Controller);
    StartGame();

    EXPECT_EQ(array->mainDisplaySurface, KeltoMainDisplaySurface());
    EXPECT_EQ(recorder->mainDisplaySurface, KeltoMainDisplaySurface());
    // Graphics ready builds the surface; the engine takes the splash's
    // orientation and the game view its root's (each from the controller
    // and from the view); the game view rebuilds; only the shown frame is
    // resolved.
    EXPECT_THAT(recorder->heard, ElementsAre("inited(main)", "before(16x24)", "after", "orientation 1",
                                             "orientation 1", "orientation 1", "orientation 1", "before(16x24)",
                                             "after", "resolved"));
    EXPECT_EQ(frameOnly->frames, 1);

    recorder->heard.clear();
    KeltoRepaint();
    // A repaint with no change of size or orientation rebuilds nothing, so the resolved frame is
    // the only call.
    EXPECT_THAT(recorder->heard, ElementsAre("resolved"));
    EXPECT_EQ(frameOnly->frames, 2);

    recorder->heard.clear();
    ShellKit::NotificationCenter::Default().Post(ShellKit::kApplicationWillResignActiveNotification, nullptr);
    EXPECT_THAT(recorder->heard, ElementsAre("resign")) << "each member listens to the lifecycle once";
}

TEST_F(ShellTest, PluginMayChangeTheSurfaceParameters)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    auto recorder = std::make_shared<RecordingPlugin>();
    // Set before StartGame, because the surface is already built during start-up. The proposed
    // 16x24 becomes an 8x8 target.
    recorder->resizeTo = 8;
    m_Application.reset();
    m_Controller = std::make_unique<PluginController>();
    static_cast<PluginController&>(*m_Controller).plugin = recorder;
    m_Application = std::make_unique<ShellKit::Application>(*m_Controller);
    StartGame();
    EXPECT_EQ(KeltoMainDisplaySurface()->targetW, 8u);
    EXPECT_EQ(KeltoMainDisplaySurface()->targetH, 8u);
}

TEST_F(ShellTest, WithoutARenderDelegateNothingIsTold)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    StartGame();
    EXPECT_EQ(KeltoRenderDelegate(), nullptr);
    // The rotation forces a size change and a rebuild, taking the shell through the points where a
    // delegate would be called while there is none.
    Engine().screenOrientation = 3;
    Controller().Repaint();
    EXPECT_EQ(KeltoMainDisplaySurface()->systemW, 24u);
}
