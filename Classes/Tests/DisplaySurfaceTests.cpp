// The main display's GL ES surface on llvmpipe (and the Metal surfaces on
// the fake Metal device): every configuration of
// colour depth, depth buffer, multisampling and rendering size builds the
// objects it needs and no others, the engine renders into a complete
// framebuffer, and the presented pixels are the frame the engine drew.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/KeltoView.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Platform/ShellKit/Layer.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

namespace
{
// The cast is unchecked, so call this only after a GLES API has been selected; the parameterised
// test asserts the selected API first. The reference belongs to the shell and dies with its main
// surface.
KeltoDisplaySurfaceGLES& MainSurface()
{
    return *static_cast<KeltoDisplaySurfaceGLES*>(KeltoMainDisplaySurface());
}

// Leaves the given framebuffer bound in the surface's context, since nothing here binds the
// earlier one again. Code that runs afterwards must bind its own target, as the fake engine does
// at the start of each GLES draw.
GLenum FramebufferStatus(KeltoDisplaySurfaceGLES& surface, unsigned framebuffer)
{
    EAGLContextSetCurrentAutoRestore scope(surface.context.get());
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

GLint RenderbufferSamples(KeltoDisplaySurfaceGLES& surface, unsigned renderbuffer)
{
    EAGLContextSetCurrentAutoRestore scope(surface.context.get());
    GLint samples = 0;
    Gl().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The sample count can be queried in core GLES only from version 3. On an ES2 context the
    // answer stays 0, which suits the table, where the rows that expect samples are all ES3.
    if (surface.context->GetApi() >= 3)
        Gl().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    return samples;
}

// Every pixel of the frame within tolerance of rgb, alpha 255; the first
// mismatch otherwise.
std::string FrameMismatch(const ShellKit::FrameImage& frame, int r, int g, int b, int tolerance)
{
    // Without this check an empty frame would skip the loop and return the empty string, which
    // callers read as a match.
    if (frame.width == 0 || frame.height == 0)
        return "no frame";
    for (int i = 0; i < frame.width * frame.height; ++i)
    {
        // Four bytes a pixel in tightly packed rows: in a 16 pixel wide frame pixel 17 is row 1,
        // column 1 and starts at byte 68. The cast comes before the multiplication so the offset
        // is computed in size_t.
        const uint8_t* p = &frame.rgba[size_t(i) * 4];
        // The bytes promote to int, so a channel below the expected value gives a negative
        // difference for abs rather than wrapping. Alpha has no tolerance: a frame that is only
        // nearly opaque fails.
        if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance || std::abs(p[2] - b) > tolerance ||
            p[3] != 255)
            return "pixel " + std::to_string(i) + " is " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                   std::to_string(p[2]) + "," + std::to_string(p[3]);
    }
    return "";
}

// The rows below fill this by position, so a field added or moved here shifts the meaning of each
// row. Fields down to the rendering size are settings given to the fake engine; the rest is what
// the shell must have made of them.
struct SurfaceCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int api;
    bool use32bitColor;
    bool use24bitDepth;
    // What is asked for, not what is built: the ES2 row that asks for 4 samples expects 0.
    int antiAliasing;
    unsigned renderW, renderH; // 0: the screen's 16x24
    // Expected.
    int msaaSamples;
    // Whether a separate framebuffer and colour texture of the rendering size must exist. In the
    // table this is so exactly where a rendering size is given.
    bool target;
    unsigned depthFormat;
};

const SurfaceCase kSurfaceCases[] = {
    {"Es3ScreenSizeRendersStraightIntoTheSystemBuffer", 3, true, true, 0, 0, 0, 0, false, GL_DEPTH24_STENCIL8_OES},
    {"Es3SixteenBitColourAndDepth", 3, false, false, 0, 0, 0, 0, false, GL_DEPTH_COMPONENT16},
    {"Es3TwoSamplesResolveIntoTheSystemBuffer", 3, true, true, 2, 0, 0, 2, false, GL_DEPTH24_STENCIL8_OES},
    {"Es3FourSamplesResolveIntoTheSystemBuffer", 3, true, false, 4, 0, 0, 4, false, GL_DEPTH_COMPONENT16},
    {"Es3SmallerTargetIsBlittedOverTheScreen", 3, true, true, 0, 8, 12, 0, true, GL_DEPTH24_STENCIL8_OES},
    {"Es3FourSamplesResolveIntoTheTargetThenBlit", 3, true, true, 4, 8, 12, 4, true, GL_DEPTH24_STENCIL8_OES},
    {"Es3SixteenBitTargetWithSamples", 3, false, true, 2, 12, 16, 2, true, GL_DEPTH24_STENCIL8_OES},
    {"Es2ScreenSize", 2, true, true, 0, 0, 0, 0, false, GL_DEPTH24_STENCIL8_OES},
    {"Es2SixteenBit", 2, false, false, 0, 0, 0, 0, false, GL_DEPTH_COMPONENT16},
    {"Es2WithoutMultisampleExtensionHasNoSamples", 2, true, true, 4, 0, 0, 0, false, GL_DEPTH24_STENCIL8_OES},
    {"Es2SmallerTargetIsBlittedOverTheScreen", 2, true, true, 0, 8, 12, 0, true, GL_DEPTH24_STENCIL8_OES},
    {"Es2SixteenBitTarget", 2, false, false, 0, 8, 12, 0, true, GL_DEPTH_COMPONENT16},
};

class DisplaySurfaceTest : public ShellTest, public ::testing::WithParamInterface<SurfaceCase>
{
};
} // namespace

TEST_P(DisplaySurfaceTest, BuildsTheConfigurationAndPresentsWhatTheEngineDrew)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    const SurfaceCase& test = GetParam();
    // The settings must be in place before StartGame, because the surfaces are built from them
    // during start-up. With a highest API of 2 the fake engine refuses 3 and accepts 2, which
    // brings the shell to ES2.
    Engine().highestSupportedApi = test.api;
    Engine().use32bitColor = test.use32bitColor;
    Engine().use24bitDepth = test.use24bitDepth;
    Engine().antiAliasing = test.antiAliasing;
    Engine().requestedWidth = test.renderW;
    Engine().requestedHeight = test.renderH;
    StartGame();
    // An assertion rather than an expectation, because the unchecked cast in MainSurface would be
    // undefined behaviour on a surface of another API.
    ASSERT_EQ(KeltoSelectedRenderingAPI(), test.api);

    KeltoDisplaySurfaceGLES& r = MainSurface();
    EXPECT_EQ(r.systemW, 16u);
    EXPECT_EQ(r.systemH, 24u);
    EXPECT_EQ(r.targetW, test.renderW ? test.renderW : 16u);
    EXPECT_EQ(r.targetH, test.renderH ? test.renderH : 24u);
    EXPECT_EQ(r.msaaSamples, test.msaaSamples);
    EXPECT_EQ(r.colorFormat, test.use32bitColor ? unsigned(GL_RGBA8_OES) : unsigned(GL_RGB565));
    EXPECT_EQ(r.depthFormat, test.depthFormat);
    EXPECT_NE(r.systemFB, 0u);
    EXPECT_NE(r.depthRB, 0u);
    // Comparing presence with a bool checks both directions: a missing target fails, and so does
    // one built when the screen-sized buffer would do.
    EXPECT_EQ(r.targetFB != 0, test.target);
    EXPECT_EQ(r.targetColorRT != 0, test.target);
    EXPECT_EQ(r.msaaFB != 0, test.msaaSamples > 1);
    EXPECT_EQ(r.systemColorBuffer != nullptr, test.target || test.msaaSamples > 1)
        << "system surfaces exist exactly beside a target or multisample buffer";
    if (test.msaaSamples > 1)
    {
        // GL may allocate more samples than were requested, so only the lower bound can be
        // checked.
        EXPECT_GE(RenderbufferSamples(r, r.msaaColorRB), test.msaaSamples);
        EXPECT_GE(RenderbufferSamples(r, r.depthRB), test.msaaSamples) << "the depth buffer is multisampled too";
    }

    // The engine renders into the framebuffer of the colour surface it was
    // handed, which is complete and carries the depth buffer.
    ASSERT_TRUE(IsLiveSurface(r.engineColorBuffer));
    // Surface handles are pointers to the fake engine's own objects, so they can be compared by
    // address. The liveness check comes first because the framebuffer is read through this pointer
    // next.
    ASSERT_EQ(Engine().mainColor, reinterpret_cast<FakeSurface*>(r.engineColorBuffer));
    const unsigned renderFB = Engine().mainColor->framebuffer;
    // The multisample buffer wins over the target, and the target over the system buffer. With 4
    // samples and an 8x12 target the engine draws into msaaFB, and targetFB only receives the
    // resolve.
    EXPECT_EQ(renderFB, r.msaaFB ? r.msaaFB : r.targetFB ? r.targetFB : r.systemFB);
    EXPECT_EQ(FramebufferStatus(r, renderFB), GLenum(GL_FRAMEBUFFER_COMPLETE));

    Engine().clearColor[0] = 0.25f;
    Engine().clearColor[1] = 0.5f;
    Engine().clearColor[2] = 0.75f;
    // Frames drawn during start-up may have blitted already, so only the difference over one
    // repaint counts.
    const int blits = Engine().blits;
    KeltoRepaint();
    EXPECT_EQ(Engine().blits - blits, test.target ? 1 : 0);
    const ShellKit::FrameImage& frame = Controller().GetKeltoView()->GetLayer().GetLastPresentedFrame();
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 24);
    // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25, hence 64, 128, 191. A 565 buffer has
    // coarser steps: 0.25 of 31 rounds to 8, which reads back as about 66, and 0.75 rounds to 23,
    // about 189. The tolerance of 6 covers that.
    EXPECT_EQ(FrameMismatch(frame, 64, 128, 191, test.use32bitColor ? 1 : 6), "");

    // Pure red is exact in 565 as well, so this second frame needs no wider tolerance. It fails if
    // a present shows the previous frame again.
    Engine().clearColor[0] = 1.0f;
    Engine().clearColor[1] = 0.0f;
    Engine().clearColor[2] = 0.0f;
    KeltoRepaint();
    EXPECT_EQ(FrameMismatch(Controller().GetKeltoView()->GetLayer().GetLastPresentedFrame(), 255, 0, 0, 1), "")
        << "the next frame shows the next drawing";
    for (const std::string& line : Engine().log)
        EXPECT_EQ(line.find("OpenGLES error"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Shell, DisplaySurfaceTest, ::testing::ValuesIn(kSurfaceCases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) { return info.param.name; });

// A steady frame makes no GL objects, and every present discards what is no
// longer needed: depth and stencil everywhere, colour of the multisample and
// target buffers once resolved or drawn.
TEST_F(ShellTest, SteadyFramesMakeNoObjectsAndDiscardWhatIsDone)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    struct Case
    {
        const char* what;
        int antiAliasing;
        unsigned renderW, renderH;
        std::vector<std::string> invalidations; // target and attachment count of each, in order
    };
    const std::string kRead = "(36008, ", kDraw = "(36160, ";
    // A count of 2 is depth and stencil; 3 adds colour. With samples and a target, the multisample
    // buffer drops depth and stencil, then its colour too after the resolve, then the target goes
    // once drawn, and the system buffer comes last. The vectors are compared whole, so the order
    // counts.
    const Case kCases[] = {
        {"screen size", 0, 0, 0, {kDraw + "2"}},
        {"target", 0, 8, 12, {kDraw + "3", kDraw + "2"}},
        {"samples", 4, 0, 0, {kRead + "2", kRead + "3", kDraw + "2"}},
        {"samples and target", 2, 8, 12, {kRead + "2", kRead + "3", kDraw + "3", kDraw + "2"}},
    };
    for (const Case& test : kCases)
    {
        // Each case needs a newly started shell, so the fixture's own set-up is undone first. The
        // last case is left for the framework to tear down.
        TearDown();
        SetUp();
        Engine().antiAliasing = test.antiAliasing;
        Engine().requestedWidth = test.renderW;
        Engine().requestedHeight = test.renderH;
        StartGame();
        // Recording begins after start-up, so the objects made there do not count against the
        // steady frame.
        StartGlesRecording();
        Controller().Repaint();
        std::vector<std::string> invalidations;
        // Nine characters hold the opening bracket, the five digit target, the comma, the space
        // and a one digit attachment count.
        for (const GlesCall& call : GetGlesCalls())
            if (std::string(call.name) == "glInvalidateFramebuffer")
                invalidations.push_back(call.arguments.substr(0, 9));
        const size_t made = CountGlesCalls("glGenFramebuffers") + CountGlesCalls("glGenRenderbuffers") +
                            CountGlesCalls("glGenTextures");
        StopGlesRecording();
        ClearGlesCalls();
        EXPECT_EQ(made, 0u) << test.what;
        EXPECT_EQ(invalidations, test.invalidations) << test.what;
    }
}

// The same configurations on the fake Metal device: the shell makes the
// Metal surfaces, the engine's Metal device (made on the main display, with
// its screen size) clears what it was handed, and the drawable shown on the
// view's layer is that frame. Targets of another size are drawn over the
// drawable as a textured quad, which the fake does not rasterise: there the
// target itself holds the frame.
namespace
{
struct MetalSurfaceCase
{
    const char* name;
    int antiAliasing;
    unsigned renderW, renderH;
    int msaaSamples;
    bool target;
};

const MetalSurfaceCase kMetalSurfaceCases[] = {
    {"MetalScreenSizeRendersStraightIntoTheDrawable", 0, 0, 0, 0, false},
    {"MetalFourSamplesResolveIntoTheDrawable", 4, 0, 0, 4, false},
    {"MetalSmallerTargetIsDrawnOverTheScreen", 0, 8, 12, 0, true},
    {"MetalFourSamplesResolveIntoTheTargetThenDraw", 4, 8, 12, 4, true},
};

class MetalDisplaySurfaceTest : public ShellTest, public ::testing::WithParamInterface<MetalSurfaceCase>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The framework runs TearDown even after a fatal failure here, and that copes with a
        // device that was never made.
        if (IsSkipped() || HasFatalFailure())
            return;
        ShellKit::DeviceProfile profile = ShellKit::GetDeviceProfile();
        profile.hasMetal = true;
        ShellKit::SetDeviceProfile(profile);
        // Adopt takes over the reference that new created, so m_Device is the owner and the global
        // setter gets a plain pointer.
        m_Device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device());
        Mtl::SetMetalDevice(m_Device.get());
    }
    void TearDown() override
    {
        // The shell goes first, while its device still exists. Then the global pointer is cleared
        // before the reference behind it is dropped.
        ShellTest::TearDown();
        Mtl::SetMetalDevice(nullptr);
        m_Device.reset();
    }
    Mtl::Strong<Mtl::Device> m_Device;
};

// Reads a single pixel at 1,1 of level 0. BGRA bytes read as a little-endian integer give alpha,
// red, green, blue from the top: ff, 40, 80, bf is opaque 64, 128, 191.
uint32_t TexturePixel(Mtl::Texture* texture)
{
    uint32_t pixel = 0;
    texture->GetBytes(&pixel, 4, Mtl::Region{{1, 1, 0}, {1, 1, 1}}, 0);
    return pixel;
}
} // namespace

TEST_P(MetalDisplaySurfaceTest, BuildsTheConfigurationAndPresentsWhatTheEngineDrew)
{
    const MetalSurfaceCase& test = GetParam();
    Engine().antiAliasing = test.antiAliasing;
    Engine().requestedWidth = test.renderW;
    Engine().requestedHeight = test.renderH;
    ConsoleCapture console;
    Mtl::ClearCallLog();
    StartGame();
    ASSERT_EQ(KeltoSelectedRenderingAPI(), kKeltoApiMetal);
    ASSERT_NE(Engine().metalDevice, nullptr);
    EXPECT_TRUE(console.Contains("Init: screen size 16x24\n")) << "the shell's screen size:\n" << console.Text();

    auto& r = *dynamic_cast<KeltoDisplaySurfaceMTL*>(KeltoMainDisplaySurface());
    EXPECT_EQ(r.systemW, 16u);
    EXPECT_EQ(r.systemH, 24u);
    EXPECT_EQ(r.targetW, test.renderW ? test.renderW : 16u);
    EXPECT_EQ(r.targetH, test.renderH ? test.renderH : 24u);
    EXPECT_EQ(r.msaaSamples, test.msaaSamples);
    EXPECT_EQ(bool(r.targetColorRT), test.target);
    EXPECT_EQ(bool(r.targetAAColorRT), test.msaaSamples > 1);
    // Unlike on GLES, multisampling alone makes no system colour surface here; only a separate
    // target does.
    EXPECT_EQ(r.systemColorBuffer != nullptr, test.target);
    EXPECT_EQ(Mtl::CountCalls("newCommandQueue"), 1) << "the main display's";

    Engine().clearColor[0] = 0.25f;
    Engine().clearColor[1] = 0.5f;
    Engine().clearColor[2] = 0.75f;
    // The log is emptied again so that the counts below cover one repaint and not the queue made
    // at start-up.
    Mtl::ClearCallLog();
    KeltoRepaint();
    EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 1);
    EXPECT_EQ(Mtl::CountCalls("newCommandQueue"), 0) << "the device draws on the main display's queue";
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 6"), test.target ? 1 : 0);
    const ShellKit::FrameImage& frame = Controller().GetKeltoView()->GetLayer().GetLastPresentedFrame();
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 24);
    if (test.target)
        EXPECT_EQ(TexturePixel(r.targetColorRT.get()), 0xff4080bfu) << "BGRA of the clear in the target";
    else
        EXPECT_EQ(FrameMismatch(frame, 64, 128, 191, 1), "");

    Engine().clearColor[0] = 1.0f;
    Engine().clearColor[1] = 0.0f;
    Engine().clearColor[2] = 0.0f;
    KeltoRepaint();
    if (!test.target)
    {
        EXPECT_EQ(FrameMismatch(Controller().GetKeltoView()->GetLayer().GetLastPresentedFrame(), 255, 0, 0, 1), "")
            << "the next frame shows the next drawing";
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, MetalDisplaySurfaceTest, ::testing::ValuesIn(kMetalSurfaceCases),
                         [](const ::testing::TestParamInfo<MetalSurfaceCase>& info) { return info.param.name; });
