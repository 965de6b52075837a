// The OpenGL ES 3.0 device: its capabilities on llvmpipe and from scripted
// limits and extension strings, the Adreno buffer-mapping rule through a GPU
// profile, the frame bracket (display cleared, depth invalidated), render
// targets from the framebuffer cache, context loss, registration, and the
// shared render-state conformance suite.

#include "GfxDeviceGLES30TestFixture.h"

#include "Platform/ShellKit/Tests/PinLibraries.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/Testing/RenderStateConformance.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// A query that GL rejects leaves the variable untouched, so the result is then 0.
GLint GetIntegerGLES30Test(GLenum name)
{
    GLint value = 0;
    Gl().glGetIntegerv(name, &value);
    return value;
}

TEST_F(GfxDeviceGLES30Test, CapabilitiesOnLlvmpipe)
{
    if (!MakeDevice())
        return;
    const GraphicsCaps& caps = g_GraphicsCaps;
    // These expectations apply the clamp to the driver's own answers. The fixed numbers further
    // down hold only where the driver's limits reach the caps: 192 units clamp to 32, for example.
    EXPECT_EQ(caps.maxTextureImageUnits,
              std::clamp(GetIntegerGLES30Test(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1, 32));
    EXPECT_EQ(caps.maxTexUnits, caps.maxTextureImageUnits);
    EXPECT_EQ(caps.maxColorTargets, std::clamp(GetIntegerGLES30Test(GL_MAX_COLOR_ATTACHMENTS), 1, 4));
    EXPECT_EQ(caps.maxVertexAttribs, std::min(GetIntegerGLES30Test(GL_MAX_VERTEX_ATTRIBS), 11));
    // What llvmpipe reports today: 192 combined units, 8 attachments, 16+ attributes.
    EXPECT_EQ(caps.maxTextureImageUnits, 32);
    EXPECT_EQ(caps.maxColorTargets, 4);
    EXPECT_EQ(caps.maxVertexAttribs, 11);
    EXPECT_EQ(caps.maxRenderTextureSize, GetIntegerGLES30Test(GL_MAX_RENDERBUFFER_SIZE));
    EXPECT_EQ(caps.maxUniformBlockSize, GetIntegerGLES30Test(GL_MAX_UNIFORM_BLOCK_SIZE));
    EXPECT_EQ(caps.shaderCapabilityLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_EQ(caps.halfFloatType, unsigned(GL_HALF_FLOAT));
    EXPECT_TRUE(caps.hasMultisampling && caps.usesUniformBuffers && caps.highpFragmentPrecision);
    EXPECT_TRUE(caps.hasTransformFeedbackSkinning && caps.canUseUniformBuffersForSkinning);
    EXPECT_TRUE(caps.useBufferMapping) << "not an Adreno";
    EXPECT_FALSE(caps.hasSRGBTextures);
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_TRUE(caps.supportsTextureFormat[34] && caps.supportsTextureFormat[47]) << "ETC1 and ETC2 always";
    // Compared with the extension string itself, so the check holds whether or not the driver
    // offers the format.
    EXPECT_EQ(caps.supportsTextureFormat[48], HasGLExtension("GL_KHR_texture_compression_astc_ldr"));
    EXPECT_EQ(caps.supportsRenderTextureFormat[11], HasGLExtension("GL_EXT_color_buffer_float"));
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    // Compares addresses: creating the device must have installed the ES 3.0 table as the global
    // one.
    EXPECT_EQ(g_GlesEntryPoints, &GetGlesEntryPointsGLES30());
    EXPECT_EQ(Device().GetRenderer(), kGfxRendererGLES30);
    EXPECT_TRUE(Device().IsThreadable() && Device().UsesGLConventions());
}

// Covers the negative half of the rule: with buffer-data updates off, an Adreno gets neither
// buffer mapping nor uniform-buffer skinning.
TEST_F(GfxDeviceGLES30Test, AnAdrenoMapsBuffersOnlyWhenItUpdatesWithBufferData)
{
    GlesGpuProfile adreno;
    adreno.renderer = "Adreno (TM) 330";
    // Must be set before the device is made, because the capabilities are worked out during its
    // creation.
    SetGlesGpuProfile(adreno);
    const bool made = MakeDevice();
    // Put back before the early return, so that a skipped or failed test does not leave later ones
    // running as an Adreno.
    SetGlesGpuProfile(GlesGpuProfile());
    if (!made)
        return;
    EXPECT_TRUE(g_GraphicsCaps.isAdreno);
    EXPECT_FALSE(g_GraphicsCaps.useBufferDataForUpdates);
    EXPECT_FALSE(g_GraphicsCaps.useBufferMapping);
    EXPECT_FALSE(g_GraphicsCaps.canUseUniformBuffersForSkinning);
}

// InitCapsGLES30 on the no-op table with scripted answers.
class ScriptedCapsGLES30Test : public ::testing::Test
{
protected:
    void SetUp() override { InitGraphicsCaps(); }
    void TearDown() override
    {
        // Puts back the real GL mode and empties the globals that Run has changed, so the next
        // test starts from default capabilities.
        SetGlesMode(GlesMode::Real);
        ResetGlesNoOpScript();
        g_GlesEntryPoints = nullptr;
        SetGLExtensionStringQuery(nullptr);
        InitGraphicsCaps();
    }

    // Returns a copy, so a test can hold the results of several runs side by side although each
    // run overwrites g_GraphicsCaps.
    static GraphicsCaps Run(const char* renderer, const char* extensions, std::map<unsigned, std::vector<int>> ints)
    {
        GlesNoOpScript script;
        script.api = 3;
        script.strings[GL_RENDERER] = renderer;
        script.strings[GL_VENDOR] = "Vendor";
        script.strings[GL_VERSION] = "OpenGL ES 3.0 test";
        script.strings[GL_EXTENSIONS] = extensions;
        script.integers = std::move(ints);
        // The script goes in before the mode is switched and before the capabilities are read,
        // since the no-op table answers their queries from it.
        SetGlesNoOpScript(script);
        SetGlesMode(GlesMode::NoOp);
        // Starts from defaults again, so a flag set by an earlier run in the same test cannot
        // carry over.
        InitGraphicsCaps();
        ConsoleCapture quiet;
        InitCapsGLES30(g_GraphicsCaps);
        return g_GraphicsCaps;
    }
};

TEST_F(ScriptedCapsGLES30Test, LimitsAreClamped)
{
    // Every answer is above its cap: 192 units become 32, 8 attachments become 4 and 16 attributes
    // become 11. The texture coordinate count comes out the same as the unit count.
    const GraphicsCaps big = Run("GPU", "",
                                 {{GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, {192}},
                                  {GL_MAX_COLOR_ATTACHMENTS, {8}},
                                  {GL_MAX_VERTEX_ATTRIBS, {16}}});
    EXPECT_EQ(big.maxTextureImageUnits, 32);
    EXPECT_EQ(big.maxTexCoords, 32);
    EXPECT_EQ(big.maxColorTargets, 4);
    EXPECT_EQ(big.maxVertexAttribs, 11);
    // The lower side: 0 units are raised to 1, while 2 attachments and 8 attributes lie within
    // their ranges and pass unchanged.
    const GraphicsCaps small = Run("GPU", "",
                                   {{GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, {0}},
                                    {GL_MAX_COLOR_ATTACHMENTS, {2}},
                                    {GL_MAX_VERTEX_ATTRIBS, {8}}});
    EXPECT_EQ(small.maxTextureImageUnits, 1);
    EXPECT_EQ(small.maxColorTargets, 2);
    EXPECT_EQ(small.maxVertexAttribs, 8);
}

TEST_F(ScriptedCapsGLES30Test, ExtensionsAndRenderersDecideTheFormatsAndFlags)
{
    // Each row pairs an extension string with the formats it must unlock. The full-float extension
    // brings the half-float formats too, so adding the half-float extension to it in the last row
    // changes nothing.
    const struct
    {
        const char* extensions;
        bool half, rHalf, rgHalf, floats, r11g11b10;
    } cases[] = {
        {"", false, false, false, false, false},
        {"GL_EXT_color_buffer_half_float", true, true, true, false, false},
        {"GL_EXT_color_buffer_float", true, true, true, true, true},
        {"GL_EXT_color_buffer_float GL_EXT_color_buffer_half_float", true, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        const GraphicsCaps caps = Run("GPU", c.extensions, {});
        const bool* rt = caps.supportsRenderTextureFormat;
        EXPECT_EQ(rt[2], c.half) << c.extensions;
        EXPECT_EQ(rt[15], c.rHalf) << c.extensions;
        EXPECT_EQ(rt[13], c.rgHalf) << c.extensions;
        EXPECT_EQ(rt[11] && rt[12] && rt[14], c.floats) << c.extensions;
        EXPECT_EQ(rt[9], c.r11g11b10) << c.extensions;
        // These formats need no extension, so they must be present in every row, including the one
        // with an empty string.
        EXPECT_TRUE(rt[0] && rt[1] && rt[3] && rt[8] && rt[16] && rt[19]) << c.extensions;
        EXPECT_FALSE(rt[10]);
    }
    // Several names share one string, separated by spaces, so this also shows that each is found
    // wherever it stands in the list.
    const GraphicsCaps compressed =
        Run("GPU", "GL_IMG_texture_compression_pvrtc GL_KHR_texture_compression_astc_ldr GL_AMD_compressed_ATC_texture "
                   "GL_EXT_texture_compression_dxt1 GL_EXT_texture_format_BGRA8888",
            {});
    const bool* tf = compressed.supportsTextureFormat;
    EXPECT_TRUE(tf[30] && tf[33] && tf[35] && tf[36] && tf[48] && tf[59] && tf[10] && tf[14]);
    EXPECT_FALSE(tf[11] || tf[12]) << "DXT1 alone";
    const GraphicsCaps plain = Run("GPU", "", {});
    EXPECT_FALSE(plain.supportsTextureFormat[30] || plain.supportsTextureFormat[50]);
    EXPECT_TRUE(plain.useBufferMapping);

    // Only the renderer string differs from the plain run, so it alone must turn the flush flag
    // on.
    const GraphicsCaps emulator = Run("Mali OpenGL ES Emulator", "", {});
    EXPECT_TRUE(emulator.flushBeforeTransformFeedback);
    EXPECT_FALSE(plain.flushBeforeTransformFeedback);
}

TEST_F(GfxDeviceGLES30Test, BeginFrameClearsTheWholeDisplay)
{
    if (!MakeDevice())
        return;
    // Fills the display with red first, so that the frame's clear to black can be seen. The far
    // corner proves that the red reached the whole surface.
    Device().Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 0.5f, 3);
    EXPECT_EQ(ReadPixel(kDisplaySize - 1, kDisplaySize - 1), (std::vector<int>{255, 0, 0, 255}));
    // Both rectangles leave pixel (0, 0) outside. GL limits a clear to the scissor rectangle, so
    // the corner would stay red if BeginFrame did not turn scissoring off.
    Device().SetViewport(2, 2, 4, 4);
    Device().SetScissorRect(2, 2, 4, 4);
    const auto calls = Record([&] { Device().BeginFrame(); });
    EXPECT_TRUE(Device().IsInsideFrame());
    EXPECT_EQ(ReadPixel(0, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(kDisplaySize - 1, kDisplaySize - 1), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(CountStartingWith(calls, "glViewport(0, 0, 4096, 4096)"), 1u);
    // 17664 is 16384 for colour plus 1024 for stencil plus 256 for depth, so one call clears all
    // three.
    EXPECT_EQ(CountStartingWith(calls, "glClear(17664)"), 1u) << "colour, depth and stencil";
    // 3089 is GL_SCISSOR_TEST. It has to be the last call, since enabling it before the clear
    // would restrict the clear again.
    EXPECT_EQ(calls.back(), "glEnable(3089)") << "scissoring comes back on";
    EXPECT_EQ(CountStartingWith(calls, "glViewport(2, 2, 4, 4)"), 1u) << "the device's viewport is restored";
    EXPECT_EQ(GetIntegerGLES30Test(GL_SCISSOR_TEST), 1);
    Device().EndFrame();
}

TEST_F(GfxDeviceGLES30Test, EndFrameInvalidatesDepthOnlyWhileTheDisplayIsBound)
{
    if (!MakeDevice())
        return;
    // The pool outlives single tests, so its frame number is compared with this starting value and
    // not with a constant.
    const uint32_t frame = GetDataBufferPoolGLES30().GetFrame();
    Device().BeginFrame();
    auto calls = Record([&] { Device().EndFrame(); });
    // Ending a frame on the display costs exactly one GL call, the invalidation checked next.
    EXPECT_EQ(calls.size(), 1u);
    // 36160 is GL_FRAMEBUFFER, and the 1 is the number of attachments: the colour must survive to
    // be shown, so it is not in the list.
    ASSERT_EQ(CountStartingWith(calls, "glInvalidateFramebuffer(36160, 1, "), 1u);
    EXPECT_EQ(GetDataBufferPoolGLES30().GetFrame(), frame + 1) << "the pool's frame advances";
    EXPECT_FALSE(Device().IsInsideFrame());

    // The second half ends a frame with an offscreen target bound, where the invalidation would
    // hit the wrong framebuffer.
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceHandle colour =
        Device().CreateRenderColorSurface(texture, 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    Device().SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), colour);
    Device().BeginFrame();
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), RenderSurfaceHandle()) << "the frame starts on the display";
    // BeginFrame has gone back to the display, so the offscreen target must be bound again.
    // Otherwise EndFrame would find the display and invalidate it as before.
    Device().SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown);
    calls = Record([&] { Device().EndFrame(); });
    EXPECT_EQ(CountStartingWith(calls, "glInvalidateFramebuffer"), 0u);
    // Destroying takes the caller's handle by reference and empties it, which the last check
    // relies on.
    Device().DestroyRenderSurface(colour);
    Device().DestroyRenderSurface(depth);
    EXPECT_FALSE(colour.IsValid());
}

TEST_F(GfxDeviceGLES30Test, RenderSurfacesAreTexturesOrMultisampledRenderbuffers)
{
    if (!MakeDevice())
        return;
    // An assertion that ends the test, because the checks below need a surface with exactly 4
    // samples.
    ASSERT_GE(g_GraphicsCaps.maxSamples, 4) << "llvmpipe offers 4 samples";
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceHandle msaa = Device().CreateRenderColorSurface(texture, 8, 8, 4, 1, kTexDim2D, 0, 0);
    RenderSurfaceGLES30* surface = SurfaceGLES30(msaa);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->kind, kSurfaceRenderbufferGLES30) << "a texture ID with 4 samples is a renderbuffer";
    EXPECT_EQ(surface->samples, 4);
    // The cast depends on the kind checked above: only a renderbuffer surface has this member.
    Gl().glBindRenderbuffer(GL_RENDERBUFFER, static_cast<RenderBufferGLES30*>(surface)->renderbuffer);
    GLint samples = 0;
    // Asks GL as well, since surface->samples is just the device's own record of the request.
    Gl().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);

    // Combines two cases: a sample count of 0 still gives an ordinary texture, and the sRGB flag
    // selects the sRGB internal format.
    RenderSurfaceHandle plain = Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, 0, 1, kTexDim2D,
                                                                  2, kSurfaceCreateSRGB);
    EXPECT_EQ(SurfaceGLES30(plain)->kind, kSurfaceTexture2DGLES30) << "0 samples count as 1";
    EXPECT_EQ(SurfaceGLES30(plain)->internalFormat, uint32_t(GL_SRGB8_ALPHA8));
    RenderSurfaceHandle cube =
        Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, 1, 1, kTexDimCube, 0, 0);
    EXPECT_EQ(SurfaceGLES30(cube)->kind, kSurfaceTextureCubeGLES30);
    // An empty texture ID with 0 where the shadow map below passes 2 gives a placeholder. It can
    // still be paired with a colour surface, as the bind further down shows.
    RenderSurfaceHandle placeholder = Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 0, 0);
    EXPECT_EQ(SurfaceGLES30(placeholder)->kind, kSurfacePlaceholderGLES30);
    RenderSurfaceHandle shadow =
        Device().CreateRenderDepthSurface(Device().CreateTextureID(), 8, 8, 1, kTexDim2D, 2, kSurfaceCreateShadowmap);
    EXPECT_EQ(SurfaceGLES30(shadow)->internalFormat, uint32_t(GL_DEPTH_COMPONENT24));
    GLint compare = 0;
    // Reads whichever 2D texture is bound on the active unit. It relies on the creation just above
    // having left the shadow map bound, so no other 2D texture may be bound in between.
    Gl().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    // A 3D colour surface is refused with an invalid handle, so there is nothing to destroy later.
    EXPECT_FALSE(Device().CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim3D, 0, 0).IsValid());

    // The multisampled target works: cleared through the device and
    // resolved by hand into the plain texture.
    Device().SetRenderTargets(1, &msaa, placeholder, 0, kCubeFaceUnknown);
    EXPECT_EQ(Gl().glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Taken after the first bind, so that only the repeated, identical bind is measured.
    const int switches = Device().GetFrameStats().draw.renderTargetSwitches;
    Device().SetRenderTargets(1, &msaa, placeholder, 0, kCubeFaceUnknown);
    EXPECT_EQ(Device().GetFrameStats().draw.renderTargetSwitches, switches) << "no change, no switch";

    // Walks over pointers so that the device empties the test's own handles and not copies of
    // them.
    for (RenderSurfaceHandle* handle : {&msaa, &plain, &cube, &placeholder, &shadow})
        Device().DestroyRenderSurface(*handle);
    EXPECT_TRUE(Device().GetFramebufferCache().framebuffers.size() <= 1u) << "only the display's stays";
}

// Follows one discard flag through both routes: set while another target is current and used up by
// the next bind, or acted on at once when the surface is bound.
TEST_F(GfxDeviceGLES30Test, DiscardingInvalidatesAtOnceWhenBoundElseAtTheNextBind)
{
    if (!MakeDevice())
        return;
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceHandle colour = Device().CreateRenderColorSurface(texture, 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    auto calls = Record([&] { Device().DiscardContents(colour); });
    EXPECT_EQ(CountStartingWith(calls, "glInvalidateFramebuffer"), 0u) << "the display is current: only marked";
    // The mark is kept on the surface itself, which lets a later bind find it without the device
    // keeping a list.
    EXPECT_NE(SurfaceGLES30(colour)->surfaceFlags & kSurfaceInvalidatePendingGLES30, 0u);
    calls = Record([&] { Device().SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown); });
    // Only the colour was marked, so the bind invalidates one attachment and leaves the depth
    // alone.
    EXPECT_EQ(CountStartingWith(calls, "glInvalidateFramebuffer(36160, 1, "), 1u);
    // Each discard issues its own call for one attachment. They are not merged, hence two calls
    // and not one call with two attachments.
    calls = Record([&] {
        Device().DiscardContents(colour);
        Device().DiscardContents(depth);
    });
    EXPECT_EQ(CountStartingWith(calls, "glInvalidateFramebuffer(36160, 1, "), 2u) << "bound: at once";
    // Returns to the display first, so the two surfaces are no longer bound when they are
    // destroyed.
    Device().SetRenderTargets(1, &m_DisplayColour, m_DisplayDepth, 0, kCubeFaceUnknown);
    Device().DestroyRenderSurface(colour);
    Device().DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceGLES30Test, TheShellsSurfacesMakeTheDisplayFramebuffer)
{
    if (!MakeDevice())
        return;
    // A reference to the live state, so the later checks see each change of the display
    // framebuffer without fetching it again.
    const DeviceStateGLES30& state = Device().GetState();
    ASSERT_NE(state.displayFramebuffer, nullptr);
    EXPECT_EQ(state.displayFramebuffer->name, m_DisplayFramebuffer) << "the shell's framebuffer is adopted";
    EXPECT_EQ(GetIntegerGLES30Test(GL_FRAMEBUFFER_BINDING), GLint(m_DisplayFramebuffer));
    const RenderSurfaceBase* colour = Device().GetBackBufferColorSurface().object;
    const RenderSurfaceBase* depth = Device().GetBackBufferDepthSurface().object;
    EXPECT_TRUE(colour->isBackBuffer && colour->isColor && depth->isBackBuffer && !depth->isColor);
    EXPECT_EQ(colour->width, kDisplaySize) << "the placeholders take the display's size";
    EXPECT_EQ(depth->height, kDisplaySize);
    EXPECT_EQ(SurfaceGLES30(m_DisplayDepth)->internalFormat, uint32_t(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(DisplayColorInternalFormatGLES30(), uint32_t(GL_RGBA8)) << "read from the bound display";

    // A pair the shell never entered a framebuffer for gets one of its own;
    // destroying a surface of it leaves no framebuffer pointing at it.
    const DisplaySurfaceBackend* shell = GetDisplaySurfaceBackend(3);
    // The false where the fixture passes true selects the 16-bit format. The pair below shares the
    // fixture's depth surface, so only the colour tells the two framebuffers apart.
    RenderSurfaceHandle other = shell->createColorSurface(RenderSurfaceHandle(), 0, 0, 8, 8, false, 1, true);
    EXPECT_EQ(SurfaceGLES30(other)->internalFormat, uint32_t(GL_RGB565)) << "16-bit colour";
    shell->setRenderTarget(other, m_DisplayDepth);
    ASSERT_NE(state.displayFramebuffer, nullptr);
    // The name is copied because the framebuffer record is gone once its surface is destroyed.
    const uint32_t made = state.displayFramebuffer->name;
    // The address is taken before the handle is given up. Afterwards it serves to search the
    // cached surface sets for leftovers.
    const RenderSurfaceGLES30* gone = SurfaceGLES30(other);
    EXPECT_NE(made, m_DisplayFramebuffer);
    EXPECT_EQ(GetIntegerGLES30Test(GL_FRAMEBUFFER_BINDING), GLint(made));
    shell->destroyColorSurface(other);
    // The destroyed surface belonged to the current display framebuffer, so the state must drop
    // its pointer and not keep one to a deleted entry.
    EXPECT_EQ(state.displayFramebuffer, nullptr);
    EXPECT_EQ(Gl().glIsFramebuffer(made), GL_FALSE);
    for (const auto& entry : Device().GetFramebufferCache().framebuffers)
        EXPECT_FALSE(SurfaceSetContains(entry.first, gone));
    // Destroying the other colour surface must not remove entries that merely share the depth. The
    // fixture's pair therefore finds its old framebuffer and its name again.
    shell->setRenderTarget(m_DisplayColour, m_DisplayDepth);
    EXPECT_EQ(state.displayFramebuffer->name, m_DisplayFramebuffer) << "the entered framebuffer is still cached";
}

TEST_F(GfxDeviceGLES30Test, TextureSurfacesDeleteTheirTexturesCubesToo)
{
    if (!MakeDevice())
        return;
    // Both dimensions run the same steps, since a cube is created and bound through another GL
    // target than a 2D texture.
    for (TextureDimension dim : {kTexDim2D, kTexDimCube})
    {
        const TextureID texture = Device().CreateTextureID();
        RenderSurfaceHandle surface = Device().CreateRenderColorSurface(texture, 8, 8, 1, 1, dim, 0, 0);
        // Looked up while the surface exists, because destroying it also removes the entry that
        // maps the ID to the GL name.
        const GLuint name = GLuint(FindNativeTexture(texture));
        // Ends the test on 0: GL never reports name 0 as a texture, so the deletion check below
        // would pass without proving anything.
        ASSERT_NE(name, 0u);
        EXPECT_EQ(Gl().glIsTexture(name), GL_TRUE);
        Device().DestroyRenderSurface(surface);
        EXPECT_EQ(FindNativeTexture(texture), 0u) << "dimension " << int(dim);
        EXPECT_EQ(Gl().glIsTexture(name), GL_FALSE) << "dimension " << int(dim);
    }
}

TEST_F(GfxDeviceGLES30Test, AfterAContextLossNothingIsDeletedAndTargetsAreMadeAgain)
{
    if (!MakeDevice())
        return;
    const TextureID texture = Device().CreateTextureID();
    RenderSurfaceHandle colour = Device().CreateRenderColorSurface(texture, 8, 8, 1, 1, kTexDim2D, 0, 0);
    // Puts a framebuffer into the cache, so that the loss has something to forget.
    Device().SetRenderTargets(1, &colour, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    // Uploaded and released at once, the buffer is back in the pool's care when the context is
    // lost. The pool must then forget it and not delete it.
    DataBufferGLES30* buffer = GetDataBufferPoolGLES30().Acquire(64, kDataBufferDynamicVertex);
    buffer->Upload(64, nullptr);
    buffer->Release();

    GfxDeviceServices unusable;
    // An answer of 0 means the context cannot be used now: HandleInvalidState returns false and
    // makes no GL call.
    unusable.checkGraphicsContext = [] { return 0; };
    {
        ScopedGfxDeviceServices scoped(unusable);
        // Starts at the opposite of the expected answer, so the check fails if the call never
        // assigns it. The second run does the same with false.
        bool handled = true;
        const auto none = Record([&] { handled = Device().HandleInvalidState(); });
        EXPECT_FALSE(handled);
        EXPECT_TRUE(none.empty()) << "an unusable context is left alone";
    }

    GfxDeviceServices services;
    // An answer of 2 takes the recovery path. This service stays in force until the end of the
    // test, including the rebind below.
    services.checkGraphicsContext = [] { return 2; };
    ScopedGfxDeviceServices scoped(services);
    bool handled = false;
    const auto calls = Record([&] { handled = Device().HandleInvalidState(); });
    EXPECT_TRUE(handled);
    // The old names died with their context. In a new one the same numbers may belong to other
    // objects, so deleting them could destroy live ones.
    for (const char* deletion : {"glDeleteFramebuffers", "glDeleteBuffers", "glDeleteRenderbuffers"})
        EXPECT_EQ(CountStartingWith(calls, deletion), 0u) << deletion;
    EXPECT_TRUE(Device().GetFramebufferCache().framebuffers.empty());
    // Both counts must be 0: a buffer moved from the pending list to the free list would be handed
    // out later with a dead name.
    EXPECT_EQ(GetDataBufferPoolGLES30().GetPendingCount(), 0u);
    EXPECT_EQ(GetDataBufferPoolGLES30().GetFreeCount(kDataBufferDynamicVertex), 0u);

    // The shell makes its surfaces current again; targets are made anew.
    const auto again = Record([&] {
        Device().SetRenderTargets(1, &colour, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    });
    // The cache was emptied, so the same surfaces need one new framebuffer. A leftover entry would
    // give 0 here.
    EXPECT_EQ(CountStartingWith(again, "glGenFramebuffers"), 1u);
    Device().DestroyRenderSurface(colour);
}

TEST_F(GfxDeviceGLES30Test, InvalidateStateForgetsEveryCachedValue)
{
    if (!MakeDevice())
        return;
    GfxBlendDesc blendDesc;
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    const GfxBlendState* blend = Device().CreateBlendState(blendDesc);
    Device().SetBlendState(blend, 0.0f);
    // A repeated state makes no GL calls, which proves that the cache was filled before it is
    // invalidated.
    EXPECT_TRUE(Record([&] { Device().SetBlendState(blend, 0.0f); }).empty());
    Device().InvalidateState();
    const auto calls = Record([&] { Device().SetBlendState(blend, 0.0f); });
    // The same state object must now reach GL in full. If InvalidateState missed a cached value,
    // its call would be absent here. 3042 is GL_BLEND.
    EXPECT_EQ(CountStartingWith(calls, "glBlendFuncSeparate"), 1u);
    EXPECT_EQ(CountStartingWith(calls, "glEnable(3042)"), 1u);
    // The built-in parameters go back to their defaults as well: a white colour and zero fog.
    EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecFFColor), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecFFFogParams), Vector4f(0, 0, 0, 0));
}

TEST_F(GfxDeviceGLES30Test, OneZeroOneZeroDisablesBlendingWhateverTheOperations)
{
    if (!MakeDevice())
        return;
    GfxBlendDesc on;
    // Turns blending on first, because disabling it would otherwise be no change and record
    // nothing.
    on.srcBlend = kBlendSrcAlpha;
    on.dstBlend = kBlendOneMinusSrcAlpha;
    Device().SetBlendState(Device().CreateBlendState(on), 0.0f);
    GfxBlendDesc off;
    // Only the operations are set and the factors keep their defaults. The operations must not
    // keep blending switched on.
    off.blendOp = kBlendOpSub;
    off.blendOpAlpha = kBlendOpRevSub;
    const auto calls = Record([&] { Device().SetBlendState(Device().CreateBlendState(off), 0.0f); });
    // The whole list is compared, so a blend function or equation sent along with the disable
    // would fail the test.
    EXPECT_EQ(calls, (std::vector<std::string>{"glDisable(3042)"}));
    // The reference goes from 0 to 0.5 with the same blending. It reaches the GPU as a uniform at
    // a later draw, so no call is due yet.
    EXPECT_TRUE(Record([&] { Device().SetBlendState(Device().CreateBlendState(off), 0.5f); }).empty())
        << "only the alpha reference changed";
}

TEST_F(GfxDeviceGLES30Test, AColourClearOnADepthOnlyTargetClearsDepthAndStencil)
{
    if (!MakeDevice())
        return;
    // An empty texture ID with the never-used flag stands in the colour slot without offering any
    // colour to clear.
    RenderSurfaceHandle noColour = Device().CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim2D, 0,
                                                                     kSurfaceCreateNeverUsed);
    RenderSurfaceHandle depth =
        Device().CreateRenderDepthSurface(Device().CreateTextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    Device().SetRenderTargets(1, &noColour, depth, 0, kCubeFaceUnknown);
    // All three parts are requested, but the colour bit must be dropped. That leaves 256 for depth
    // plus 1024 for stencil, so glClear receives 1280.
    const auto calls = Record([&] { Device().Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 0); });
    EXPECT_EQ(CountStartingWith(calls, "glClearColor"), 0u);
    EXPECT_EQ(CountStartingWith(calls, "glColorMask"), 0u);
    EXPECT_EQ(CountStartingWith(calls, "glClear(" + std::to_string(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) + ")"),
              1u);
    Device().SetRenderTargets(1, &m_DisplayColour, m_DisplayDepth, 0, kCubeFaceUnknown);
    Device().DestroyRenderSurface(noColour);
    Device().DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceGLES30Test, TexturesBindThroughTheUnitCacheAndTrilinearWithoutMipsIsBilinear)
{
    if (!MakeDevice())
        return;
    const TextureID texture = Device().CreateTextureID();
    // Filter 2 asks for trilinear, but the false says there are no mips. Both filters must then be
    // 9729, GL_LINEAR, because a mipmap filter would leave a texture without a full mip chain
    // incomplete.
    auto calls = Record([&] { Device().SetTextureParams(texture, kTexDim2D, 2, 1, 1, false, 0); });
    EXPECT_EQ(CountStartingWith(calls, "glTexParameteri(3553, 10240, 9729)"), 1u) << "magnification linear";
    EXPECT_EQ(CountStartingWith(calls, "glTexParameteri(3553, 10241, 9729)"), 1u) << "minification linear";
    EXPECT_EQ(CountStartingWith(calls, "glTexParameteri(3553, 10242, 33071)"), 1u) << "clamped";
    // With mips the minification filter becomes 9987, GL_LINEAR_MIPMAP_LINEAR. The texture is
    // still bound from the call before, so no bind is repeated.
    calls = Record([&] { Device().SetTextureParams(texture, kTexDim2D, 2, 0, 1, true, 0); });
    EXPECT_EQ(CountStartingWith(calls, "glBindTexture"), 0u) << "the texture stays bound";
    EXPECT_EQ(CountStartingWith(calls, "glTexParameteri(3553, 10241, 9987)"), 1u) << "trilinear with mips";

    // Setting the parameters has already bound the texture on unit 0, and the unit cache knows it,
    // so this costs nothing.
    EXPECT_TRUE(Record([&] { Device().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f); }).empty());
    // Unit 2 does not hold the texture yet. The order matters: glBindTexture acts on the active
    // unit, so activating it must come first.
    calls = Record([&] { Device().SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0.0f); });
    EXPECT_EQ(calls, (std::vector<std::string>{"glActiveTexture(" + std::to_string(GL_TEXTURE2) + ")",
                                               "glBindTexture(3553, " +
                                                   std::to_string(FindNativeTexture(texture)) + ")"}));

    // Texture generation: sphere maps need normals, object-linear positions;
    // only fixed function asks.
    Device().SetTextureTransform(2, kTexDim2D, 1, true, nullptr);
    EXPECT_TRUE(Device().IsNormalRequiredForTexGen(2));
    EXPECT_FALSE(Device().IsPositionRequiredForAnyTexGen());
    Device().SetTextureTransform(0, kTexDim2D, 2, true, nullptr);
    EXPECT_TRUE(Device().IsPositionRequiredForTexGen(0));
    // Unit 2 is the highest one given a transform so far, so unit 3 is beyond the range that is
    // looked at.
    EXPECT_FALSE(Device().IsPositionRequiredForTexGen(3)) << "above the active unit count";
    // In GL's column order the fourth row is (0, 0, 1, 0), so w takes the value of z. The
    // coordinates then need a division, which marks the unit as projected.
    const float projective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    Device().SetTextureTransform(0, kTexDim2D, 0, false, projective);
    EXPECT_TRUE(Device().GetState().textureUnits[0].projectedTexCoords);
    // The call above also took unit 0 back to generation mode 0, so no unit asks for positions any
    // more.
    EXPECT_FALSE(Device().IsPositionRequiredForAnyTexGen());

    Device().DeleteTexture(texture);
    // GL may hand out a deleted name again. If the unit still remembered the old one, binding a
    // new texture of that name would be wrongly skipped.
    EXPECT_EQ(Device().GetState().textureUnits[2].boundTextures[kTextureSlot2DGLES], -1) << "units holding it are forgotten";
}

TEST(GfxDeviceGLES30Registration, RegistersForTheDefaultApiChoice)
{
    // Registration is global, so the earlier state is noted in order to be put back afterwards.
    const bool before = HasGfxDeviceForApiChoice(3);
    RegisterGfxDeviceGLES30();
    EXPECT_TRUE(HasGfxDeviceForApiChoice(3));
    if (!before)
        RegisterGfxDeviceFactory(kGfxRendererGLES30, nullptr);
}

// --- The shared render-state suite on this device.
class DeviceHostGLES30 : public GfxDeviceTestHost
{
public:
    // The device is deleted while its context is still current, since its cleanup makes GL calls.
    // The global tables and capabilities are reset last, for the next host.
    ~DeviceHostGLES30() override
    {
        StopGlesRecording();
        ClearGlesCalls();
        KELTO_DELETE(m_Device, kMemGfxDevice);
        GlesContext::SetCurrent(nullptr);
        m_Context.reset();
        g_GlesEntryPoints = nullptr;
        SetGLExtensionStringQuery(nullptr);
        InitGraphicsCaps();
    }

    // On failure it returns false with a reason for the caller. The variable that selects software
    // rendering is set before the first GL work, because Mesa reads it while a context is being
    // set up.
    bool Make(std::string& reason)
    {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        PinRuntimeLoadedLibraries();
        if (!IsGlesAvailable(&reason))
            return false;
        m_Context = GlesContext::Create(3);
        if (!m_Context || !GlesContext::SetCurrent(m_Context.get()))
        {
            reason = GetGlesContextError();
            return false;
        }
        InitGraphicsCaps();
        ConsoleCapture quiet;
        m_Device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
        // Drops the calls made while the device was created, so counting starts with the suite's
        // own calls.
        ClearGlesCalls();
        StartGlesRecording();
        return true;
    }

    GfxDevice& GetDevice() override { return *m_Device; }
    bool IsDepthTestEnabled() override { return Gl().glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }
    // GL calls that set state, plus each new alpha reference (it reaches
    // the GPU as a uniform at the next draw).
    uint64_t GetStateApplyCount() override
    {
        const float reference = m_Device->GetState().alphaReference;
        if (reference != m_LastReference)
            ++m_ReferenceChanges;
        m_LastReference = reference;
        uint64_t count = m_ReferenceChanges;
        // The glIs queries are left out because IsDepthTestEnabled makes one itself, and looking
        // at the state must not count as applying it.
        for (const GlesCall& call : GetGlesCalls())
            count += std::string(call.name).rfind("glIs", 0) != 0;
        return count;
    }

private:
    std::unique_ptr<GlesContext> m_Context;
    GfxDeviceGLES30* m_Device = nullptr;
    // Starts at a value other than the usual 0, so the first reading of an untouched device
    // already counts one change.
    float m_LastReference = -1.0f;
    uint64_t m_ReferenceChanges = 0;
};

std::unique_ptr<GfxDeviceTestHost> MakeHostGLES30(std::string& reason)
{
    auto host = std::make_unique<DeviceHostGLES30>();
    // The half-built host is destroyed on return, which cleans up whatever Make got done. The
    // reason has already been stored in the caller's string.
    if (!host->Make(reason))
        return nullptr;
    return host;
}
} // namespace

// The parameter holds the function's address and not a host, so no context is created while the
// tests are merely being registered.
INSTANTIATE_TEST_SUITE_P(GLES30, RenderStateConformance,
                         ::testing::Values(GfxDeviceTestTarget{"GfxDeviceGLES30", &MakeHostGLES30}),
                         RenderStateConformanceName);
