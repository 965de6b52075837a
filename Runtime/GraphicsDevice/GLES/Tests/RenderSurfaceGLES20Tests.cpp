// Render surfaces and framebuffers of the OpenGL ES 2.0 device on Mesa:
// deferred binding, clears that really land in the texture, the framebuffer
// cache when a surface goes, discards and the fall-back to the display.

#include "GfxDeviceGLES20TestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using CallList = std::vector<std::string>;

// True when a recorded call starts with prefix: rfind with position 0 can match only at the start
// of the string. The entries carry their arguments too, so a bare function name matches a call
// with any arguments.
bool Contains(const CallList& calls, const std::string& prefix)
{
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// Asks GL itself and not the device, so a test sees what is really bound. If the query writes
// nothing, the -1 remains, which no expected framebuffer name equals.
int BoundFramebuffer()
{
    GLint binding = -1;
    Gl().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

// Every discard the device asks of GL, with its attachment list.
std::vector<std::vector<unsigned>> s_Discards;

// Takes the place of GL's discard entry point: it notes the attachments and discards nothing. The
// list is copied because the array belongs to the caller. A plain function pointer carries no
// state, hence the file-wide s_Discards, which a test clears right before the step it measures.
void GL_APIENTRY CaptureDiscard(GLenum, GLsizei count, const GLenum* attachments)
{
    s_Discards.emplace_back(attachments, attachments + count);
}

class RenderSurfaceGLES20Test : public GfxDeviceGLES20Test
{
protected:
    // Each call makes a fresh texture ID, so two surfaces never share a texture. The test that
    // calls this destroys the surface itself; format is the index that supportsRenderTextureFormat
    // uses as well.
    RenderSurfaceHandle Colour(int format = 0)
    {
        GfxDevice& device = Device();
        return device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, format, 0);
    }
    // Passes a default TextureID; the depth-only test at the end passes a created one to get a
    // depth texture instead.
    RenderSurfaceHandle Depth()
    {
        return Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    }
    // Changes only what the device holds as its targets. GL follows at the next Clear,
    // BeforeDrawCall or readback, so a test that inspects the GL binding has to make one of these
    // calls first.
    void SetTargets(RenderSurfaceHandle colour, RenderSurfaceHandle depth)
    {
        Device().SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown);
    }
    // Tests go back to the display before they destroy a surface that is the current target;
    // otherwise the device logs a warning and switches by itself.
    void Display() { SetTargets(Device().GetBackBufferColorSurface(), Device().GetBackBufferDepthSurface()); }
};

TEST_F(RenderSurfaceGLES20Test, TargetsReachGLOnlyAtTheNextClearAndRepeatsAreIgnored)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle colour = Colour();
    RenderSurfaceHandle depth = Depth();
    ASSERT_TRUE(colour.IsValid() && depth.IsValid());
    // The counter runs on, so the test compares it with its value before the change: two identical
    // SetTargets calls may add only 1.
    const int before = Device().GetFrameStats().draw.renderTargetSwitches;
    const CallList setting = Record([&] {
        SetTargets(colour, depth);
        SetTargets(colour, depth);
    });
    EXPECT_EQ(Device().GetFrameStats().draw.renderTargetSwitches, before + 1) << "the same targets count once";
    EXPECT_FALSE(Contains(setting, "glBindFramebuffer")) << "nothing is bound before it is needed";
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), colour);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(3), colour) << "the first colour whatever the index";

    const CallList clearing = Record([&] { Device().Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0); });
    EXPECT_TRUE(Contains(clearing, "glBindFramebuffer")) << "the clear binds the pending targets";
    EXPECT_NE(BoundFramebuffer(), int(m_DisplayFramebuffer));
    // Looks at the first GL call of the second clear. Had the targets been bound again,
    // glBindFramebuffer would have come ahead of the depth function.
    EXPECT_EQ(Record([&] { Device().Clear(kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0); }).front(),
              Call("glDepthFunc", {GL_NEVER}))
        << "bound targets are not bound again";
    // The display comes first so that neither surface is the active target when destroyed.
    // Destroying also resets the handle passed in, which the last check relies on.
    Display();
    Device().DestroyRenderSurface(colour);
    Device().DestroyRenderSurface(depth);
    EXPECT_FALSE(colour.IsValid());
}

TEST_F(RenderSurfaceGLES20Test, ClearedRenderTextureReadsBackItsColour)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle colour = Colour();
    RenderSurfaceHandle depth = Depth();
    SetTargets(colour, depth);
    Device().Clear(kGfxClearAll, ColorRGBA(0.25f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    uint8_t pixels[8 * 8 * 4];
    ASSERT_TRUE(Device().ReadbackPixels(0, 0, 8, 8, pixels));
    // 0.25 * 255 = 63.75 and 0.5 * 255 = 127.5, so a tolerance of 1 covers either way of rounding.
    // The last byte of the array is the alpha of pixel (7, 7), which shows that the readback
    // reached the end of the rectangle.
    EXPECT_NEAR(pixels[0], 64, 1);
    EXPECT_NEAR(pixels[1], 128, 1);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[8 * 8 * 4 - 1], 255);

    // The texture itself holds it, seen through a framebuffer of our own.
    const GLuint texture = GLuint(FindNativeTexture(static_cast<RenderSurfaceGLES20*>(colour.object)->textureID));
    ASSERT_NE(texture, 0u);
    GLuint own = 0;
    // These calls go straight to GL, past the device. With the texture attached to a separate
    // framebuffer, the pixel read cannot come from some other storage the device might have
    // cleared. Binding 0 before the delete leaves no deleted name in use.
    Gl().glGenFramebuffers(1, &own);
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, own);
    Gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(ReadPixel(7, 7), (std::vector<int>{64, 128, 255, 255}));
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Gl().glDeleteFramebuffers(1, &own);

    // Back on the display, which was marked for clearing when it became current.
    Display();
    // Performs the deferred bind of the display, and the pending clear with it; the opaque black
    // read below is the result of that clear.
    Device().BeforeDrawCall(false);
    EXPECT_EQ(BoundFramebuffer(), int(m_DisplayFramebuffer));
    EXPECT_EQ(ReadPixel(3, 3), (std::vector<int>{0, 0, 0, 255}));
    Device().DestroyRenderSurface(colour);
    Device().DestroyRenderSurface(depth);
}

TEST_F(RenderSurfaceGLES20Test, DestroyingASurfaceDeletesEveryFramebufferUsingIt)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle shared = Colour();
    RenderSurfaceHandle other = Colour();
    RenderSurfaceHandle depthA = Depth();
    RenderSurfaceHandle depthB = Depth();
    // Three pairs make three framebuffers, two of which hold the shared colour. BeforeDrawCall is
    // needed in each round: without it the next SetTargets would replace the pair before a
    // framebuffer was made for it.
    for (auto [colour, depth] : {std::pair{shared, depthA}, std::pair{shared, depthB}, std::pair{other, depthA}})
    {
        SetTargets(colour, depth);
        Device().BeforeDrawCall(false);
    }
    // Binds the display, so that the destroy below meets no active target and there is a known
    // binding to come back to.
    Display();
    Device().BeforeDrawCall(false);
    // Counted after the display is bound, and compared only as a difference, so framebuffers
    // cached for other reasons do not matter.
    const size_t cached = GetFramebufferCountGLES20();
    const CallList calls = Record([&] { Device().DestroyRenderSurface(shared); });
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("glDeleteFramebuffers", 0) == 0; }),
              2);
    EXPECT_EQ(GetFramebufferCountGLES20(), cached - 2) << "the framebuffer of the other colour stays";
    EXPECT_EQ(BoundFramebuffer(), int(m_DisplayFramebuffer)) << "the saved binding comes back";

    // Destroying a display surface through the device does nothing.
    RenderSurfaceHandle display = Device().GetBackBufferColorSurface();
    // An empty call list means that GL was not touched at all; the handle passed in also stays
    // valid, unlike that of an ordinary surface.
    EXPECT_EQ(Record([&] { Device().DestroyRenderSurface(display); }), CallList());
    EXPECT_TRUE(display.IsValid());
    for (RenderSurfaceHandle* s : {&other, &depthA, &depthB})
        Device().DestroyRenderSurface(*s);
}

TEST_F(RenderSurfaceGLES20Test, DestroyingTheActiveTargetFallsBackToTheDisplay)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle colour = Colour();
    SetTargets(colour, RenderSurfaceHandle());
    // Makes the surface's framebuffer the one bound in GL, so the destroy has to move the GL
    // binding as well as the device's own record of its targets.
    Device().BeforeDrawCall(false);
    ConsoleCapture console;
    Device().DestroyRenderSurface(colour);
    EXPECT_NE(console.Text().find("RenderTexture warning: Destroying active render texture. Switching to main "
                                  "context."),
              std::string::npos)
        << console.Text();
    // The test sets no targets after the destroy: the device's record, the GL binding and the
    // readback must all have returned to the display through DestroyRenderSurface alone.
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), Device().GetBackBufferColorSurface());
    EXPECT_EQ(BoundFramebuffer(), int(m_DisplayFramebuffer));
    uint8_t pixel[4];
    EXPECT_TRUE(Device().ReadbackPixels(0, 0, 1, 1, pixel)) << "the display is readable again";
}

TEST_F(RenderSurfaceGLES20Test, DiscardsNameTheFlaggedAttachments)
{
    if (!MakeDevice())
        return;
    // With the capability on and the entry point replaced, the discards end up in s_Discards and
    // never reach Mesa.
    g_GraphicsCaps.hasDiscardFramebuffer = true;
    g_GlesEntryPoints->discardFramebuffer = &CaptureDiscard;
    RenderSurfaceHandle colour = Colour();
    RenderSurfaceHandle depth = Depth();
    RenderSurfaceHandle elsewhere = Colour();
    // Which surfaces are flagged, and the attachments expected for them in this exact order. A
    // flagged depth surface stands for two attachments, depth and stencil.
    const struct
    {
        const char* name;
        bool colour;
        bool depth;
        std::vector<unsigned> attachments;
    } cases[] = {
        {"colour", true, false, {GL_COLOR_ATTACHMENT0}},
        {"depth", false, true, {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
        {"both", true, true, {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}},
    };
    for (const auto& c : cases)
    {
        SetTargets(colour, depth);
        Device().BeforeDrawCall(false);
        if (c.colour)
            Device().DiscardContents(colour);
        if (c.depth)
            Device().DiscardContents(depth);
        // Cleared after the surfaces are flagged and before the targets change, so the single list
        // counted below is the one sent on leaving the framebuffer. One call must name all flagged
        // attachments: the "both" case expects one list of three, not two lists.
        s_Discards.clear();
        SetTargets(elsewhere, RenderSurfaceHandle());
        ASSERT_EQ(s_Discards.size(), 1u) << c.name;
        EXPECT_EQ(s_Discards[0], c.attachments) << c.name;
    }

    // Frame end discards the display's depth; on the system framebuffer
    // (binding 0) under the EXT names.
    Device().BeginFrame();
    // Binds the display, a framebuffer object of the fixture with a name other than 0; that is why
    // the first frame expects the attachment names. Colour is missing from the list, as the
    // finished picture has to outlive the frame.
    Device().BeforeDrawCall(false);
    s_Discards.clear();
    Device().EndFrame();
    ASSERT_EQ(s_Discards.size(), 1u);
    EXPECT_EQ(s_Discards[0], (std::vector<unsigned>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));
    Device().BeginFrame();
    Device().BeforeDrawCall(false);
    // Bound behind the device's back and after BeforeDrawCall, so that EndFrame finds binding 0.
    // The EXT names expected next show that it goes by the real GL binding.
    Gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s_Discards.clear();
    Device().EndFrame();
    ASSERT_EQ(s_Discards.size(), 1u);
    EXPECT_EQ(s_Discards[0], (std::vector<unsigned>{GL_DEPTH_EXT, GL_STENCIL_EXT}));
    for (RenderSurfaceHandle* s : {&colour, &depth, &elsewhere})
        Device().DestroyRenderSurface(*s);
}

TEST_F(RenderSurfaceGLES20Test, GrabCopiesTheCurrentTargetIntoARenderTexture)
{
    if (!MakeDevice())
        return;
    // No targets were set, so this paints the display of the new device. It is red all over, so
    // any pixel of the copy must be red whatever the grab's offset.
    Device().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    RenderSurfaceHandle copy = Colour();
    Device().GrabIntoRenderTexture(copy, RenderSurfaceHandle(), 2, 2, 8, 8);
    EXPECT_EQ(BoundFramebuffer(), int(m_DisplayFramebuffer)) << "the display stays the target";
    // Readback works on the current target, so the copy has to become the target first. No draw or
    // clear is needed in between: the readback binds pending targets itself.
    SetTargets(copy, RenderSurfaceHandle());
    uint8_t pixel[4];
    ASSERT_TRUE(Device().ReadbackPixels(5, 5, 1, 1, pixel));
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{255, 0, 0, 255}));
    Display();
    Device().DestroyRenderSurface(copy);
}

// Without display surfaces from the shell, the first target change takes
// whatever framebuffer GL has bound as the display, with its format.
TEST_F(RenderSurfaceGLES20Test, WithoutShellSurfacesTheBoundFramebufferIsTheDisplay)
{
    // Does by hand what the other tests leave to MakeDevice, because the framebuffer must exist
    // and be bound before the device is created. It has an RGB565 colour buffer and nothing else,
    // so both its format and its lack of depth can be recognised later.
    m_Context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(m_Context);
    GlesFunctions& gl = Gl();
    gl.glGenRenderbuffers(1, m_DisplayRenderbuffers);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kDisplaySize, kDisplaySize);
    gl.glGenFramebuffers(1, &m_DisplayFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_DisplayFramebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_DisplayRenderbuffers[0]);
    {
        ConsoleCapture quiet;
        m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    }
    RenderSurfaceHandle colour = Colour();
    // This is the first target change, at which the bound framebuffer is taken as the display. No
    // draw follows, so that framebuffer is still bound in GL when the format is asked for below,
    // and RGB565 gives 4, the same number Colour takes for it.
    SetTargets(colour, RenderSurfaceHandle());
    EXPECT_EQ(Device().GetBackBufferDepthFormat(), 0) << "the display has no depth buffer";
    RenderSurfaceHandle none;
    Device().SetRenderTargets(1, &none, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    EXPECT_EQ(Device().GetCurrentTargetFormat(), 4) << "no colour surface: the bits of the framebuffer GL has bound";
    Display();
    Device().BeforeDrawCall(false);
    EXPECT_EQ(BoundFramebuffer(), int(m_DisplayFramebuffer));
    Device().DestroyRenderSurface(colour);
}

TEST_F(RenderSurfaceGLES20Test, IncompleteFramebufferIsLoggedOnceAndKept)
{
    if (!MakeDevice())
        return;
    // A depth-format colour surface has no storage: its framebuffer has no
    // attachment at all.
    g_GraphicsCaps.supportsRenderTextureFormat[1] = true;
    RenderSurfaceHandle empty = Colour(1);
    ConsoleCapture console;
    // Going to the display in between makes the second round bind the incomplete framebuffer anew.
    // The message must still appear once, so the second search starts just behind the first match.
    for (int i = 0; i < 2; ++i)
    {
        SetTargets(empty, RenderSurfaceHandle());
        Device().BeforeDrawCall(false);
        Display();
        Device().BeforeDrawCall(false);
    }
    const std::string text = console.Text();
    const size_t first = text.find("is incomplete");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("is incomplete", first + 1), std::string::npos) << "logged once: " << text;
    Device().DestroyRenderSurface(empty);
}

TEST_F(RenderSurfaceGLES20Test, CurrentTargetFormatAndUnsupportedSurfaces)
{
    if (!MakeDevice())
        return;
    EXPECT_EQ(Device().GetCurrentTargetFormat(), 0) << "the display is RGBA8";
    RenderSurfaceHandle rgb565 = Colour(4);
    ASSERT_TRUE(rgb565.IsValid());
    // No draw follows: with a valid colour surface the format comes from the targets set, not from
    // what GL has bound.
    SetTargets(rgb565, RenderSurfaceHandle());
    EXPECT_EQ(Device().GetCurrentTargetFormat(), 4);
    // Switched off by hand, so the result does not depend on what Mesa supports. Refusal shows as
    // an invalid handle.
    g_GraphicsCaps.supportsRenderTextureFormat[11] = false;
    EXPECT_FALSE(Colour(11).IsValid()) << "an unsupported format makes no surface";
    EXPECT_FALSE(Colour(99).IsValid());
    Display();
    Device().DestroyRenderSurface(rgb565);
}
// A depth texture drawn with no colour (how the pre-pass makes its depth
// texture here): its framebuffer is complete, and a default-format texture
// made meanwhile takes the display's colour format, not the depth format.
TEST_F(RenderSurfaceGLES20Test, DepthOnlyTargetIsCompleteAndLendsTheDisplayFormat)
{
    if (!MakeDevice())
        return;
    // Colour format 1 has to be marked as supported, or the surface could be refused like format
    // 11 in the test above.
    g_GraphicsCaps.supportsRenderTextureFormat[1] = true;
    GfxDevice& device = Device();
    RenderSurfaceHandle colour = Colour(1);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(device.CreateTextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    ASSERT_TRUE(colour.IsValid() && depth.IsValid());
    SetTargets(colour, depth);
    // The status check below looks at whatever GL has bound, so the pending targets must be bound
    // first.
    device.BeforeDrawCall(false);
    EXPECT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(device.GetCurrentTargetFormat(), 0) << "the display's RGBA8, not the depth format";
    Display();
    device.DestroyRenderSurface(colour);
    device.DestroyRenderSurface(depth);
}
} // namespace
