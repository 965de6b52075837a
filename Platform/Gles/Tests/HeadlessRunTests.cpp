// A whole headless run through Application::Main: a delegate that renders
// with GL ES on display-link ticks, frames written as PNG files every N
// frames, and an input script that ends the run on the virtual clock.
#include "GlesTestFixture.h"

#include "Platform/Gles/GlesLayer.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DisplayLink.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace ShellKit;

namespace
{
// Supplies a GlesLayer as the view's layer; the delegate's static_cast of GetLayer() relies on
// this override.
class RenderingView : public View
{
public:
    using View::View;

protected:
    std::unique_ptr<Layer> MakeLayer() override { return std::make_unique<GlesLayer>(*this); }
};

// Sets up the context, window and framebuffer at launch, draws on each display-link tick once
// active, and takes everything down at termination. The test reads its two public fields after the
// run.
class RenderingDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(Application&, const PropertyValue&) override
    {
        // Returning false here, or when the layer gives no storage below, reports to the
        // application that the launch failed.
        m_Context = GlesContext::Create(2);
        if (!m_Context || !GlesContext::SetCurrent(m_Context.get()))
            return false;
        m_Window = std::make_shared<Window>(Screen::Main()->GetBounds());
        m_View = std::make_shared<RenderingView>(m_Window->GetBounds());
        // Set before the renderbuffer takes its storage from the layer: 375 points * 0.25 = 93.75,
        // which the test expects as a frame 93 pixels wide.
        m_View->SetContentScaleFactor(0.25); // small frames keep the test quick
        m_Window->AddSubview(m_View);
        m_Window->MakeKeyAndVisible();
        GlesFunctions& gl = Gl();
        gl.glGenRenderbuffers(1, &m_Renderbuffer);
        // This binding and the framebuffer's stay in place for the whole run; the tick clears and
        // presents without binding anything again.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        if (!m_Context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, static_cast<GlesLayer*>(&m_View->GetLayer())))
            return false;
        gl.glGenFramebuffers(1, &m_Framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
        return true;
    }

    void DidBecomeActive(Application&) override
    {
        // Becoming active a second time keeps the existing link; a second one would count and draw
        // extra frames.
        if (m_Link)
            return;
        m_Link = std::make_unique<DisplayLink>([this](DisplayLink&) {
            // Counted before drawing, so the first frame is number 1 with red 0.05, and the colour
            // in a captured file tells which frame it holds.
            ++frames;
            Gl().glClearColor(float(frames) / 20, 0, 0, 1); // frame n has red n/20
            Gl().glClear(GL_COLOR_BUFFER_BIT);
            m_Context->PresentRenderbuffer(GL_RENDERBUFFER);
        });
        m_Link->AddToRunLoop(RunLoop::Main());
    }

    void WillTerminate(Application&) override
    {
        // Read from the run loop's clock, so the test can compare it with the time in the script.
        terminatedAt = RunLoop::Main().Now();
        // The order matters: the link goes first so that no tick draws during teardown, the GL
        // names are deleted while their context is still current, and the context itself goes
        // last.
        m_Link.reset();
        Gl().glDeleteFramebuffers(1, &m_Framebuffer);
        Gl().glDeleteRenderbuffers(1, &m_Renderbuffer);
        m_View.reset();
        m_Window.reset();
        GlesContext::SetCurrent(nullptr);
        m_Context.reset();
    }

    int frames = 0;
    // Stays -1 when WillTerminate is not called, which the test's check against 0.26 would catch.
    double terminatedAt = -1;

private:
    std::unique_ptr<GlesContext> m_Context;
    std::shared_ptr<Window> m_Window;
    std::shared_ptr<RenderingView> m_View;
    std::unique_ptr<DisplayLink> m_Link;
    GLuint m_Renderbuffer = 0;
    GLuint m_Framebuffer = 0;
};

// A folder that cannot be opened gives an empty set. Names starting with a dot are skipped, which
// covers "." and "..", and the set's ordering makes the comparison independent of readdir's.
std::set<std::string> ListFiles(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

class HeadlessRunTest : public GlesTest
{
};

TEST_F(HeadlessRunTest, RunWritesEveryNthFrameAndEndsOnScriptedQuit)
{
    if (IsSkipped())
        return;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/kelto-run-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string script = folder + "/input.jsonl";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Main reads it.
    std::ofstream(script) << "{\"t\": 0.26, \"type\": \"quit\"}\n";

    ApplicationConfiguration configuration;
    // A subfolder of its own keeps input.jsonl out of the file listing compared below.
    configuration.captureFolder = folder + "/frames";
    configuration.captureEvery = 2;
    configuration.inputScript = script;
    RenderingDelegate delegate;
    // Refresh 15 falls at 15 / 60 = 0.25 s and refresh 16 at about 0.267 s, so a quit at 0.26 s
    // lies clearly between two ticks.
    EXPECT_EQ(Application::Main(delegate, configuration), 0);

    // Refreshes 1 to 15 of a 60 Hz screen come before the quit at 0.26 s.
    EXPECT_EQ(delegate.frames, 15);
    EXPECT_NEAR(delegate.terminatedAt, 0.26, 1e-9);
    const std::set<std::string> expected = {"frame_000002.png", "frame_000004.png", "frame_000006.png", "frame_000008.png",
                                            "frame_000010.png", "frame_000012.png", "frame_000014.png"};
    EXPECT_EQ(ListFiles(configuration.captureFolder), expected);
    FrameImage frame;
    std::string error;
    ASSERT_TRUE(ReadPngFile(configuration.captureFolder + "/frame_000004.png", frame, error)) << error;
    EXPECT_EQ(frame.width, 93); // 375 points at a quarter pixel per point
    // 4 / 20 * 255 = 51. For frame 14 the product is 178.5, so the tolerance of 1 accepts rounding
    // either way.
    EXPECT_NEAR(frame.rgba[0], 51, 1) << "frame 4 is red 0.2";
    ASSERT_TRUE(ReadPngFile(configuration.captureFolder + "/frame_000014.png", frame, error)) << error;
    EXPECT_NEAR(frame.rgba[0], 178, 1) << "frame 14 is red 0.7";
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Uses plain TEST and a base ApplicationDelegate: no GL context is needed to check the exit
// status. The first run names a script that does not exist, the second one whose event type is not
// accepted.
TEST(HeadlessRunScriptTest, BadInputScriptEndsTheRunWithStatusOne)
{
    char pattern[] = "/tmp/kelto-run-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ApplicationConfiguration configuration;
    configuration.inputScript = folder + "/missing.jsonl";
    ApplicationDelegate delegate;
    EXPECT_EQ(Application::Main(delegate, configuration), 1);
    std::ofstream(folder + "/bad.jsonl") << "{\"t\": 1, \"type\": \"dance\"}\n";
    configuration.inputScript = folder + "/bad.jsonl";
    EXPECT_EQ(Application::Main(delegate, configuration), 1);
    std::system(("rm -rf '" + folder + "'").c_str());
}
} // namespace
