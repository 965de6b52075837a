// Copies between targets on the OpenGL ES 3.0 device (Mesa): a multisampled
// target resolved by blit and read back, one invalidate for a surface held
// twice, readback refused for float targets, and grabs by copy and by blit
// landing the right pixels (and refused between integer and other formats).

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TextureFormatsGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageReference.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The literal 8s in the expected GL calls, and the 4 x 4 corner that PaintRedWithGreenCorner
// fills, depend on this size.
constexpr int kSizeGLES30Test = 8;
const std::vector<int> kRedGLES30Test = {255, 0, 0, 255};
const std::vector<int> kGreenGLES30Test = {0, 255, 0, 255};

// Keeps every surface its helpers make and destroys them after the test, so the tests can return
// or fail at any point without cleaning up.
class RenderTargetsGLES30Test : public GfxDeviceGLES30Test
{
protected:
    // Runs even when a test returned early without a device, hence the check. The display becomes
    // the target first, so no surface is destroyed while active, and the base class comes last
    // because the surfaces need a working device.
    void TearDown() override
    {
        if (m_Device)
        {
            Device().SetRenderTargets(1, &m_DisplayColour, m_DisplayDepth, 0, kCubeFaceUnknown);
            for (RenderSurfaceHandle& surface : m_Surfaces)
                Device().DestroyRenderSurface(surface);
        }
        GfxDeviceGLES30Test::TearDown();
    }

    // An 8 x 8 colour surface of render format (samples 1: a texture).
    RenderSurfaceHandle Colour(int format, int samples = 1)
    {
        // The list holds one copy of the handle and the caller gets another, so later growth of
        // the list does not disturb the caller.
        m_Surfaces.push_back(Device().CreateRenderColorSurface(Device().CreateTextureID(), kSizeGLES30Test,
                                                               kSizeGLES30Test, samples, 1, kTexDim2D, format, 0));
        return m_Surfaces.back();
    }
    RenderSurfaceHandle Depth()
    {
        m_Surfaces.push_back(
            Device().CreateRenderDepthSurface(TextureID(), kSizeGLES30Test, kSizeGLES30Test, 1, kTexDim2D, 2, 0));
        return m_Surfaces.back();
    }
    void Target(RenderSurfaceHandle colour, RenderSurfaceHandle depth = RenderSurfaceHandle())
    {
        Device().SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown);
        Device().SetViewport(0, 0, kSizeGLES30Test, kSizeGLES30Test);
    }
    // Red everywhere, green in the 4 x 4 square from (4, 4).
    void PaintRedWithGreenCorner()
    {
        // Clears obey the scissor, which is how the second one is held to pixels 4 to 7 on both
        // axes. Switching it off first lets red cover everything; switching it off last keeps it
        // from clipping later clears and blits.
        Device().DisableScissor();
        Device().Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        Device().SetScissorRect(4, 4, 4, 4);
        Device().Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
        Device().DisableScissor();
    }
    // Reads from the device's current target. The pixel starts as zeros, so a failed read that
    // writes nothing matches neither red nor green, which both have alpha 255.
    std::vector<int> ReadThroughDevice(int x, int y)
    {
        uint8_t pixel[4] = {};
        EXPECT_TRUE(Device().ReadbackPixels(x, y, 1, 1, pixel));
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(RenderTargetsGLES30Test, AMultisampledTargetIsResolvedByBlitAndReadsBack)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle msaa = Colour(0, 4);
    ASSERT_EQ(SurfaceGLES30(msaa)->kind, kSurfaceRenderbufferGLES30) << "4 samples: a renderbuffer";
    RenderSurfaceHandle plain = Colour(0);
    Target(msaa);
    PaintRedWithGreenCorner();
    EXPECT_EQ(ReadThroughDevice(1, 1), kRedGLES30Test) << "read through a single-sample scratch copy";
    EXPECT_EQ(ReadThroughDevice(6, 6), kGreenGLES30Test);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), msaa) << "the target stays current";

    const auto calls = Record([&] { Device().ResolveColorSurface(msaa, plain); });
    // 16384 is GL_COLOR_BUFFER_BIT and 9728 GL_NEAREST. The two rectangles are the same, as ES 3.0
    // demands when the source is multisampled.
    EXPECT_EQ(CountStartingWith(calls, "glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, 16384, 9728)"), 1u);
    Target(plain);
    EXPECT_EQ(ReadThroughDevice(1, 1), kRedGLES30Test);
    EXPECT_EQ(ReadThroughDevice(6, 6), kGreenGLES30Test);

    // Into a 3-byte image at (1, 1): converted and placed.
    uint8_t rgb[3 * 3 * 3] = {};
    PixelFormat layout;
    ASSERT_TRUE(TexturePixelFormatGLES20(3, layout));
    ImageReference image(3, 3, 9, layout, rgb);
    // Reads 2 x 2 pixels from (3, 3), across the edge between red and green. Rows are 9 bytes and
    // pixels 3, so image pixel (1, 1) starts at byte 1 * 9 + 1 * 3 = 12 and (2, 2) at 2 * 9 + 2 *
    // 3 = 24.
    ASSERT_TRUE(Device().ReadbackImage(image, 3, 3, 2, 2, 1, 1));
    EXPECT_EQ(std::vector<int>(rgb + 12, rgb + 15), (std::vector<int>{255, 0, 0})) << "(3, 3) lands at (1, 1)";
    EXPECT_EQ(std::vector<int>(rgb + 24, rgb + 27), (std::vector<int>{0, 255, 0})) << "(4, 4) lands at (2, 2)";
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 0})) << "outside the rectangle: untouched";
    // Three pixels placed from 1 would end at 4, beyond the image's width and height of 3.
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 3, 3, 1, 1)) << "past the image";
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}

// A surface the current framebuffer holds as colour 1 and as depth is
// discarded with one call naming both attachments.
TEST_F(RenderTargetsGLES30Test, ASurfaceHeldTwiceIsDiscardedInOneCall)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle first = Colour(0);
    RenderSurfaceHandle twice = Depth();
    const RenderSurfaceHandle colours[2] = {first, twice};
    {
        ConsoleCapture quiet; // such a framebuffer is incomplete, which discards do not care about
        Device().SetRenderTargets(2, colours, twice, 0, kCubeFaceUnknown);
    }
    // Drops the calls made while the targets were set, so only the discard itself is counted. It
    // must reach GL at once, with no change of targets.
    ClearGlesCalls();
    StartGlesRecording();
    Device().DiscardContents(twice);
    StopGlesRecording();
    std::vector<std::string> calls = RecordedArgumentsOf("glInvalidateFramebuffer");
    ASSERT_EQ(calls.size(), 1u);
    // 36160 is GL_FRAMEBUFFER and the number after it the count of attachments: 2 for the surface
    // held twice, 1 for the other one further down.
    EXPECT_EQ(calls[0].rfind("(36160, 2, ", 0), 0u) << "colour 1 and depth-stencil: " << calls[0];
    EXPECT_EQ(SurfaceGLES30(twice)->surfaceFlags & kSurfaceInvalidatePendingGLES30, 0u) << "nothing left pending";
    ClearGlesCalls();
    StartGlesRecording();
    Device().DiscardContents(first);
    StopGlesRecording();
    calls = RecordedArgumentsOf("glInvalidateFramebuffer");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("(36160, 1, ", 0), 0u) << calls[0];
}

TEST_F(RenderTargetsGLES30Test, ReadbackAndGrabsRefuseWhatCannotBeConverted)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle half = Colour(2);
    RenderSurfaceHandle integer = Colour(17);
    ASSERT_EQ(SurfaceGLES30(half)->internalFormat, uint32_t(GL_RGBA16F));
    ASSERT_EQ(SurfaceGLES30(integer)->internalFormat, uint32_t(GL_RGBA32I));
    // The float surface becomes the current target and thus the source of the readback and of both
    // grabs below.
    Target(half);
    ConsoleCapture console;
    uint8_t pixel[4] = {};
    EXPECT_FALSE(Device().ReadbackPixels(0, 0, 1, 1, pixel));
    EXPECT_EQ(console.Count("Active FBO is not compatible with screenshots"), 1);

    const auto calls = Record([&] { Device().GrabIntoRenderTexture(integer, RenderSurfaceHandle(), 0, 0, 4, 4); });
    EXPECT_EQ(console.Count("GrabIntoRenderTexture(): Conversion between integer and non-integer RenderSurfaces is "
                            "not supported"),
              1);
    // Neither way of copying may have started: the grab is refused before any pixels move.
    EXPECT_EQ(CountStartingWith(calls, "glBlitFramebuffer") + CountStartingWith(calls, "glCopyTexSubImage2D"), 0u);

    // Format 0 is no integer format, so here the sample count alone is the reason for the refusal.
    RenderSurfaceHandle msaa = Colour(0, 4);
    Device().GrabIntoRenderTexture(msaa, RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_EQ(console.Count("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"), 1);
}

// From the single-sample display into a 2D texture by copy; from a render
// texture by blit; a 4 x 4 grab at (4, 4) lands at (0, 0) of the target.
TEST_F(RenderTargetsGLES30Test, GrabsByCopyAndByBlitReadBackRight)
{
    if (!MakeDevice())
        return;
    RenderSurfaceHandle copied = Colour(0);
    // No target was set, so this paints the display; creating the surface above did not make it
    // current.
    PaintRedWithGreenCorner();
    auto calls = Record([&] { Device().GrabIntoRenderTexture(copied, RenderSurfaceHandle(), 4, 4, 4, 4); });
    // 3553 is GL_TEXTURE_2D; then come level 0, the place (0, 0) in the texture, the source corner
    // (4, 4) and the size 4 x 4.
    EXPECT_EQ(CountStartingWith(calls, "glCopyTexSubImage2D(3553, 0, 0, 0, 4, 4, 4, 4)"), 1u);
    EXPECT_EQ(CountStartingWith(calls, "glBlitFramebuffer"), 0u);

    RenderSurfaceHandle source = Colour(0);
    RenderSurfaceHandle blitted = Colour(0);
    Target(source);
    PaintRedWithGreenCorner();
    calls = Record([&] { Device().GrabIntoRenderTexture(blitted, RenderSurfaceHandle(), 4, 4, 4, 4); });
    // A blit takes corners, not sizes: the same grab runs from (4, 4) to (8, 8) and lands between
    // (0, 0) and (4, 4).
    EXPECT_EQ(CountStartingWith(calls, "glBlitFramebuffer(4, 4, 8, 8, 0, 0, 4, 4, 16384, 9728)"), 1u);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), source);
    EXPECT_EQ(ReadThroughDevice(5, 5), kGreenGLES30Test) << "the source is bound again";

    // Both pixels come from the green corner, (4, 4) and (7, 7) of the source. A grab that ignored
    // its offset would bring red to both.
    for (RenderSurfaceHandle grabbed : {copied, blitted})
    {
        Target(grabbed);
        EXPECT_EQ(ReadThroughDevice(0, 0), kGreenGLES30Test);
        EXPECT_EQ(ReadThroughDevice(3, 3), kGreenGLES30Test);
    }
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
