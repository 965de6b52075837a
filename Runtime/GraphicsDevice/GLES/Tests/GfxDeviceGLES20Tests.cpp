// The OpenGL ES 2.0 device on Mesa: capabilities against the driver's
// extension string and scripted limits, construction and InvalidateState,
// the GL calls of render-state application (recorded), generated
// fixed-function programs drawing into its render texture, and the shared
// render-state conformance suite.

#include "GfxDeviceGLES20TestFixture.h"

#include "Platform/ShellKit/Tests/PinLibraries.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionShadersGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES20.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RenderStateConformance.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace
{
using CallList = std::vector<std::string>;

bool Ext(const char* name)
{
    return HasGLExtension(name);
}

TEST_F(GfxDeviceGLES20Test, CapabilitiesOnLlvmpipeFollowItsExtensionString)
{
    // A gtest skip or fatal failure only leaves the function it happens in, so the test has to
    // return by itself.
    if (!MakeDevice())
        return;
    const GraphicsCaps& caps = g_GraphicsCaps;
    // The expected column is computed from the extension string of the running driver, so the
    // table holds for whatever that driver offers. A row with || accepts either extension, a row
    // with && needs both; npot counts as present only at level 2.
    const struct
    {
        const char* field;
        bool value;
        bool expected;
    } flags[] = {
        {"hasMultisampling", caps.hasMultisampling,
         Ext("GL_APPLE_framebuffer_multisample") || Ext("GL_IMG_multisampled_render_to_texture") ||
             Ext("GL_EXT_multisampled_render_to_texture")},
        {"hasShadowSamplers", caps.hasShadowSamplers, Ext("GL_EXT_shadow_samplers")},
        {"hasBlendMinMax", caps.hasBlendMinMax, Ext("GL_EXT_blend_minmax")},
        {"hasAnisotropicFilter", caps.hasAnisotropicFilter, Ext("GL_EXT_texture_filter_anisotropic")},
        {"hasPackedDepthStencil", caps.hasPackedDepthStencil, Ext("GL_OES_packed_depth_stencil")},
        {"hasTwoSidedStencil", caps.hasTwoSidedStencil, Ext("GL_OES_packed_depth_stencil")},
        {"hasDepthTextures", caps.hasDepthTextures, Ext("GL_OES_depth_texture") || Ext("GL_GOOGLE_depth_texture")},
        {"hasDepth24", caps.hasDepth24, Ext("GL_OES_depth24")},
        {"hasVertexHalfFloat", caps.hasVertexHalfFloat, Ext("GL_OES_vertex_half_float")},
        {"hasDiscardFramebuffer", caps.hasDiscardFramebuffer, Ext("GL_EXT_discard_framebuffer")},
        {"hasMapBuffer", caps.hasMapBuffer, Ext("GL_OES_mapbuffer")},
        {"hasDrawBuffers", caps.hasDrawBuffers, Ext("GL_NV_draw_buffers") && Ext("GL_NV_fbo_color_attachments")},
        {"hasSRGBTextures", caps.hasSRGBTextures, Ext("GL_EXT_sRGB") && Ext("GL_NV_sRGB_formats")},
        {"npot", caps.npotSupport == 2, Ext("GL_OES_texture_npot") || Ext("GL_ARB_texture_non_power_of_two")},
        {"R8 render textures", caps.supportsRenderTextureFormat[16], Ext("GL_EXT_texture_rg")},
        {"ETC1", caps.supportsTextureFormat[34], Ext("GL_OES_compressed_ETC1_RGB8_texture")},
        {"DXT1", caps.supportsTextureFormat[10],
         Ext("GL_EXT_texture_compression_s3tc") || Ext("GL_EXT_texture_compression_dxt1")},
    };
    // EXPECT instead of ASSERT lets one run report each flag that differs, by its name in the
    // table.
    for (const auto& f : flags)
        EXPECT_EQ(f.value, f.expected) << f.field;
    // Float formats are probed, and only with both extensions of their kind.
    EXPECT_TRUE(!caps.supportsRenderTextureFormat[2] ||
                (Ext("GL_OES_texture_half_float") && Ext("GL_EXT_color_buffer_half_float")));
    // Written as an implication: an unsupported format passes whatever the extensions say, because
    // the probe may still fail with both present. Only a supported format that lacks one of its
    // extensions is an error.
    EXPECT_TRUE(!caps.supportsRenderTextureFormat[11] ||
                (Ext("GL_OES_texture_float") && Ext("GL_EXT_color_buffer_float")));
    // From here on the values are fixed, not derived from the extension string. Together with the
    // table above this one also requires that none of the three multisampling extensions is
    // offered, so a driver that gains one fails here while its table row still passes.
    EXPECT_FALSE(caps.hasMultisampling) << "llvmpipe's ES 2 extensions offer no multisampling";
    EXPECT_FALSE(caps.hasShadowSamplers);
    EXPECT_FALSE(caps.usesUniformBuffers);
    EXPECT_EQ(caps.shaderCapabilityLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_TRUE(caps.hasRenderToTexture && caps.clearDiscardedSurfaces);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]) << "565 colour completes a framebuffer on Mesa";
    EXPECT_EQ(caps.maxTexUnits, caps.maxTextureImageUnits);
    EXPECT_EQ(caps.halfFloatType, unsigned(GL_HALF_FLOAT_OES));
    EXPECT_TRUE(caps.hasGrabPass) << "the switches of renderer 8 are set too";
    EXPECT_EQ(Device().GetRenderer(), kGfxRendererGLES20);
    EXPECT_TRUE(Device().IsThreadable() && Device().UsesGLConventions());
    // The device starts with the display bound: the surface it hands out as back buffer is the
    // very one that is active for rendering.
    EXPECT_EQ(Device().GetBackBufferColorSurface().object, GetActiveRenderColorSurfaceGLES20());
}

// InitCapsGLES20 on the no-op table with scripted answers.
class ScriptedCapsGLES20Test : public ::testing::Test
{
protected:
    void SetUp() override { InitGraphicsCaps(); }
    // Mode, script, entry points and extension query are all global. Left in place, the scripted
    // answers would reach whichever test runs next in the process. Recording is stopped here too,
    // which covers a test that returns early.
    void TearDown() override
    {
        StopGlesRecording();
        SetGlesMode(GlesMode::Real);
        ResetGlesNoOpScript();
        g_GlesEntryPoints = nullptr;
        SetGLExtensionStringQuery(nullptr);
        InitGraphicsCaps();
    }

    // Fills the capabilities from one scripted driver and returns them. A query of 0 leaves the
    // integer limits unscripted and ignores the answer. The script is installed and the no-op mode
    // chosen before InitCapsGLES20, which asks its questions through that table.
    static GraphicsCaps Run(const char* renderer, const char* extensions, GLenum query, std::vector<int> answer)
    {
        GlesNoOpScript script;
        script.api = 2;
        script.strings[GL_RENDERER] = renderer;
        script.strings[GL_VENDOR] = "Vendor";
        script.strings[GL_VERSION] = "OpenGL ES 2.0 test";
        script.strings[GL_EXTENSIONS] = extensions;
        if (query)
            script.integers[query] = std::move(answer);
        SetGlesNoOpScript(script);
        SetGlesMode(GlesMode::NoOp);
        // The capabilities are global and a test calls Run several times, so they are reset before
        // each run to keep flags of the previous script out of the result.
        InitGraphicsCaps();
        ConsoleCapture quiet;
        InitCapsGLES20(g_GraphicsCaps);
        // Returned by value, so a result kept by the caller is not changed by a later run.
        return g_GraphicsCaps;
    }
};

TEST_F(ScriptedCapsGLES20Test, LimitsAreClamped)
{
    // The unit count is held within 1 to 32: 0 and -1 rise to 1, 40 drops to 32, and 8 passes
    // through unchanged.
    const struct
    {
        int answer;
        int units;
    } units[] = {{0, 1}, {-1, 1}, {40, 32}, {8, 8}};
    for (const auto& c : units)
        EXPECT_EQ(Run("GPU", "", GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, {c.answer}).maxTexUnits, c.units) << c.answer;
    EXPECT_EQ(Run("GPU", "", 0, {}).maxTextureImageUnits, 32) << "an unanswered query counts as 32";

    const char* drawBuffers = "GL_NV_draw_buffers GL_NV_fbo_color_attachments";
    // Colour targets are held within 1 to 4: 0 rises to 1, 8 drops to 4 and 2 stays. The
    // draw-buffers flag comes from the two extensions and stays set even when the driver answers
    // 0.
    const struct
    {
        int answer;
        int targets;
    } targets[] = {{0, 1}, {8, 4}, {2, 2}};
    for (const auto& c : targets)
    {
        const GraphicsCaps caps = Run("GPU", drawBuffers, GL_MAX_DRAW_BUFFERS_NV, {c.answer});
        EXPECT_TRUE(caps.hasDrawBuffers);
        EXPECT_EQ(caps.maxColorTargets, c.targets) << c.answer;
    }
}

TEST_F(ScriptedCapsGLES20Test, VendorAndExtensionRules)
{
    // Float render textures need both extensions before anything is probed.
    StartGlesRecording();
    // Offers the float texture extension without GL_EXT_color_buffer_float, so one half of the
    // required pair is absent.
    Run("GPU", "GL_OES_texture_float GL_EXT_texture_rg", 0, {});
    for (const GlesCall& call : GetGlesCalls())
    {
        if (std::string(call.name) == "glTexImage2D")
        {
            // Recorded arguments are text with enums in decimal, and 5126 is GL_FLOAT. The type is
            // the last but one argument of glTexImage2D, so the separators on both sides match it
            // as a whole number and not as part of a longer one.
            EXPECT_EQ(call.arguments.find(", 5126, "), std::string::npos) << "probed GL_FLOAT: " << call.arguments;
        }
    }
    StopGlesRecording();

    // The three Adreno checks hang on the renderer string. Both runs offer packed depth-stencil
    // and depth textures, and only the cube map extension added in the second one turns the
    // combined depth-stencil formats on.
    GraphicsCaps caps = Run("Adreno (TM) 320", "GL_OES_packed_depth_stencil GL_OES_depth_texture", 0, {});
    EXPECT_TRUE(caps.hasPackedDepthStencil && caps.hasDepthTextures);
    EXPECT_FALSE(caps.hasDepthStencilTexture) << "Adreno without GL_OES_depth_texture_cube_map";
    EXPECT_FALSE(caps.hasDepthStencilRenderTexture);
    EXPECT_TRUE(caps.ignoreTinyAlphaGreater && caps.highpFragmentPrecision);
    caps = Run("Adreno (TM) 320", "GL_OES_packed_depth_stencil GL_OES_depth_texture GL_OES_depth_texture_cube_map",
               0, {});
    EXPECT_TRUE(caps.hasDepthStencilTexture && caps.hasDepthStencilRenderTexture);
    // The APPLE extension resolves explicitly, so multisampling is on while multisampled render
    // textures stay off. The sample limit must be asked for with the enum of that extension; the
    // script answers only this one, with 4.
    caps = Run("GPU", "GL_EXT_discard_framebuffer GL_APPLE_framebuffer_multisample", GL_MAX_SAMPLES_APPLE, {4});
    EXPECT_TRUE(caps.hasDiscardFramebuffer && caps.hasMultisampleResolveAPPLE && caps.hasMultisampling);
    EXPECT_FALSE(caps.hasMultisampledRenderTextures);
    EXPECT_EQ(caps.maxSamplesQuery, unsigned(GL_MAX_SAMPLES_APPLE));
    EXPECT_EQ(caps.maxSamples, 4);
}

TEST_F(GfxDeviceGLES20Test, InvalidateStateIssuesTheSameDepthCallsEachTime)
{
    if (!MakeDevice())
        return;
    // The complete list in its exact order: front face, then the vertex arrays from 0 to
    // maxVertexAttribs - 1, then the depth state. It is built after MakeDevice because the
    // attribute count comes from the capabilities the device filled in.
    CallList expected = {Call("glFrontFace", {GL_CW})};
    // Every vertex array is disabled, so the next draw enables what it uses.
    for (int i = 0; i < g_GraphicsCaps.maxVertexAttribs; ++i)
        expected.push_back(Call("glDisableVertexAttribArray", {i}));
    for (const std::string& call : {Call("glDepthFunc", {GL_NEVER}), Call("glDisable", {GL_DEPTH_TEST}),
                                    Call("glDepthMask", {GL_FALSE})})
        expected.push_back(call);
    EXPECT_EQ(Record([&] { Device().InvalidateState(); }), expected);
    // The second call must give the same list. If invalidation were filtered through cached
    // values, a repeat would come out shorter and could leave GL out of step with the device.
    EXPECT_EQ(Record([&] { Device().InvalidateState(); }), expected);
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFMatDiffuse).x, 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFFAlphaTestRef).x, 0.0f);
    // Real colour masks run from 0 to 15, so -1 equals none of them and a comparison with the next
    // mask finds a difference.
    EXPECT_EQ(Device().GetState().colorMask, -1);
}

TEST_F(GfxDeviceGLES20Test, RedundantStateSetsIssueNothing)
{
    if (!MakeDevice())
        return;
    GfxBlendDesc blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    GfxStencilDesc stencil;
    stencil.stencilEnable = true;
    GfxRasterDesc raster;
    raster.cullMode = kCullFront;
    raster.depthBias = 1;
    GfxDepthDesc depth;
    depth.depthFunc = kFuncLEqual;
    GfxDevice& device = Device();
    // The lambdas capture the descriptions by reference, so these have to outlive the loop. Each
    // call creates its state object again, so silence on the second run also needs equal
    // descriptions to be recognised, not just the same pointer passed twice.
    const struct
    {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"blend", [&] { device.SetBlendState(device.CreateBlendState(blend), 0.5f); }},
        {"depth", [&] { device.SetDepthState(device.CreateDepthState(depth)); }},
        {"stencil", [&] { device.SetStencilState(device.CreateStencilState(stencil), 2); }},
        {"raster", [&] { device.SetRasterState(device.CreateRasterState(raster)); }},
        {"user backface", [&] { device.SetUserBackfaceMode(true); }},
        {"scissor off", [&] { device.DisableScissor(); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Record(c.set).empty()) << c.name << ": the first set reaches GL";
        EXPECT_EQ(Record(c.set), CallList()) << c.name << ": the second issues nothing";
    }
    // A raster object equal in what GL sees is filtered by the caches too.
    GfxRasterDesc same = raster;
    // -0.0f compares equal to 0.0f but has other bits, so a bytewise comparison would take this
    // description for a new one. Whichever object comes back, GL must see no call.
    same.slopeScaledDepthBias = -0.0f;
    EXPECT_EQ(Record([&] { device.SetRasterState(device.CreateRasterState(same)); }), CallList());
}

TEST_F(GfxDeviceGLES20Test, BlendApplication)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    // The display's first clear left the colour mask at 15.
    GfxBlendDesc alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    // The expected list holds no glColorMask, because the mask in GL already matches the default
    // write mask.
    EXPECT_EQ(Record([&] { device.SetBlendState(device.CreateBlendState(alpha), 0); }),
              (CallList{Call("glBlendFuncSeparate", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                                  GL_ONE_MINUS_SRC_ALPHA}),
                     Call("glBlendEquationSeparate", {GL_FUNC_ADD, GL_FUNC_ADD}), Call("glEnable", {GL_BLEND})}));
    // (one, zero, one, zero) is blending off: no function call.
    EXPECT_EQ(Record([&] { device.SetBlendState(device.CreateBlendState(GfxBlendDesc()), 0); }),
              CallList{Call("glDisable", {GL_BLEND})});

    // Only the colour half changes, to factor one and the MAX operation; the alpha half keeps its
    // factors and its ADD.
    GfxBlendDesc max = alpha;
    max.srcBlend = kBlendOne;
    max.blendOp = kBlendOpMax;
    // The device consults the global capabilities when a state is applied, so changing the flag
    // here takes effect on the live device.
    g_GraphicsCaps.hasBlendMinMax = false;
    EXPECT_EQ(Record([&] { device.SetBlendState(device.CreateBlendState(max), 0); }),
              (CallList{Call("glBlendFuncSeparate", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                                  GL_ONE_MINUS_SRC_ALPHA}),
                     Call("glEnable", {GL_BLEND})}))
        << "MIN/MAX without the extension keep the previous equation";
    g_GraphicsCaps.hasBlendMinMax = true;
    // The same description was applied just before with the flag off. Without forgetting the
    // cached state, the next set could be filtered as a repeat and the new flag would go untested.
    device.InvalidateState();
    const CallList withExtension = Record([&] { device.SetBlendState(device.CreateBlendState(max), 0); });
    // Searched for instead of comparing whole lists, since other state is sent again after the
    // invalidation. MAX applies to colour and ADD to alpha.
    EXPECT_NE(std::find(withExtension.begin(), withExtension.end(),
                        Call("glBlendEquationSeparate", {GL_MAX_EXT, GL_FUNC_ADD})),
              withExtension.end());

    GfxBlendDesc masked = alpha;
    // Red and alpha alone give the arguments 1, 0, 0, 1.
    masked.renderTargetWriteMask = kColorWriteR | kColorWriteA;
    const CallList maskCalls = Record([&] { device.SetBlendState(device.CreateBlendState(masked), 0); });
    // Fatal on purpose: front() on an empty vector is undefined.
    ASSERT_FALSE(maskCalls.empty());
    // The mask has to come first, ahead of whatever blend calls the state makes.
    EXPECT_EQ(maskCalls.front(), Call("glColorMask", {1, 0, 0, 1}));
}

TEST_F(GfxDeviceGLES20Test, CullingAndPolygonOffset)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    // Returns the calls of one raster change. The device keeps its state between uses, so each
    // expected list is the difference from the previous call and the order of the checks below
    // matters.
    auto raster = [&](int cull, int bias, float slope) {
        GfxRasterDesc desc;
        desc.cullMode = cull;
        desc.depthBias = bias;
        desc.slopeScaledDepthBias = slope;
        return Record([&] { device.SetRasterState(device.CreateRasterState(desc)); });
    };
    // glPolygonOffset takes the slope factor first and the constant units second, so a depth bias
    // of 2 with no slope arrives as 0, 2.
    EXPECT_EQ(raster(kCullFront, 2, 0),
              (CallList{Call("glCullFace", {GL_FRONT}), Call("glEnable", {GL_CULL_FACE}),
                     Call("glPolygonOffset", {0, 2}), Call("glEnable", {GL_POLYGON_OFFSET_FILL})}));
    // Switching culling off sends no glCullFace, since the face has no effect while culling is
    // disabled.
    EXPECT_EQ(raster(kCullOff, 0, 0), (CallList{Call("glDisable", {GL_CULL_FACE}), Call("glPolygonOffset", {0, 0}),
                                             Call("glDisable", {GL_POLYGON_OFFSET_FILL})}));
    // A slope of 1 with a bias of 0 is enough to enable the offset; it is disabled only when both
    // are zero.
    EXPECT_EQ(raster(kCullBack, 0, 1),
              (CallList{Call("glCullFace", {GL_BACK}), Call("glEnable", {GL_CULL_FACE}),
                     Call("glPolygonOffset", {1, 0}), Call("glEnable", {GL_POLYGON_OFFSET_FILL})}));
    // Bias and slope repeat the previous call, so the cull mode is the only difference and the
    // empty list shows that it alone was ignored.
    EXPECT_EQ(raster(7, 0, 1), CallList()) << "an unknown cull mode issues nothing";
}

TEST_F(GfxDeviceGLES20Test, DepthAndStencilApplication)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    // The default description: depth test by GL_LESS with writing on, as the calls below show.
    GfxDepthDesc less;
    EXPECT_EQ(Record([&] { device.SetDepthState(device.CreateDepthState(less)); }),
              (CallList{Call("glEnable", {GL_DEPTH_TEST}), Call("glDepthFunc", {GL_LESS})}))
        << "the display's clear left depth writing on";
    // The function is unchanged, so the write mask is the only call.
    less.depthWrite = false;
    EXPECT_EQ(Record([&] { device.SetDepthState(device.CreateDepthState(less)); }),
              CallList{Call("glDepthMask", {GL_FALSE})});
    GfxDepthDesc equal = less;
    equal.depthFunc = kFuncEqual;
    EXPECT_EQ(Record([&] { device.SetDepthState(device.CreateDepthState(equal)); }),
              CallList{Call("glDepthFunc", {GL_EQUAL})})
        << "the test stays enabled between two real functions";

    GfxStencilDesc stencil;
    stencil.stencilEnable = true;
    // The two masks differ so that they cannot be swapped unnoticed: 0x0F must reach the stencil
    // function and 0xF0 glStencilMask.
    stencil.readMask = 0x0F;
    stencil.writeMask = 0xF0;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = kStencilOpReplace;
    // Without two-sided support the front settings are sent through the calls that apply to both
    // faces, four in all.
    g_GraphicsCaps.hasTwoSidedStencil = false;
    EXPECT_EQ(Record([&] { device.SetStencilState(device.CreateStencilState(stencil), 3); }),
              (CallList{Call("glEnable", {GL_STENCIL_TEST}), Call("glStencilFunc", {GL_EQUAL, 3, 0x0F}),
                     Call("glStencilOp", {GL_KEEP, GL_KEEP, GL_REPLACE}), Call("glStencilMask", {0xF0})}));
    // The reference moves from 3 to 4 along with the flag, so this set is not an exact repeat of
    // the one before.
    g_GraphicsCaps.hasTwoSidedStencil = true;
    const CallList twoSided = Record([&] { device.SetStencilState(device.CreateStencilState(stencil), 4); });
    // The size is fatal because the checks below index into the list.
    ASSERT_EQ(twoSided.size(), 6u);
    EXPECT_EQ(twoSided[1], Call("glStencilFuncSeparate", {GL_FRONT, GL_EQUAL, 4, 0x0F}));
    // The description changed only the front function, so the back keeps GL_ALWAYS. Reference 4
    // and read mask 0x0F are shared by both faces.
    EXPECT_EQ(twoSided[3], Call("glStencilFuncSeparate", {GL_BACK, GL_ALWAYS, 4, 0x0F}));
}

TEST_F(GfxDeviceGLES20Test, ClearWithoutAColourTargetStillClears)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    // Set by hand before the surface is created, in place of what the driver reported.
    g_GraphicsCaps.supportsRenderTextureFormat[1] = true;
    RenderSurfaceHandle depthColour =
        device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 1, 0);
    ASSERT_TRUE(depthColour.IsValid());
    device.SetRenderTargets(1, &depthColour, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    ConsoleCapture incomplete; // its framebuffer has no attachment
    const CallList calls = Record([&] { device.Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0); });
    ASSERT_FALSE(calls.empty());
    // The colour bit is dropped from the mask because there is nothing to clear, yet glClear is
    // still issued, as the last call and with 0. The loop below checks that no clear colour is
    // sent for it.
    EXPECT_EQ(calls.back(), Call("glClear", {0}));
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("glClearColor"), std::string::npos) << call;
    // The display is bound again before the surface is destroyed, so the device is not left
    // rendering to a dead target, and the clear below gets its colour target back.
    RenderSurfaceHandle display = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.DestroyRenderSurface(depthColour);

    // With a colour target every requested buffer is cleared.
    const CallList all = Record([&] { device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0); });
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), Call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}));
}

// The device's generated fixed-function program draws into its render
// texture: the current colour lands, and an alpha test that rejects it
// leaves the cleared colour.
TEST_F(GfxDeviceGLES20Test, GeneratedProgramsDrawIntoARenderTexture)
{
    if (!MakeDevice())
        return;
    GfxDevice& device = Device();
    RenderSurfaceHandle target = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    device.SetRenderTargets(1, &target, RenderSurfaceHandle(), 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, 8, 8);
    UseFixedFunction();
    // The drawn colour has alpha 0.5. It passes with the test off and passes greater than 0.25,
    // but fails greater than 0.75, where the blue of the clear remains. A channel of 0.5 is 127.5
    // in eight bits and may land on 127 or 128, hence the tolerance of 1.
    const struct
    {
        int alphaTest;
        float reference;
        std::vector<int> expected;
    } cases[] = {
        {kFuncDisabled, 0.0f, {255, 127, 0, 127}},
        {kFuncGreater, 0.25f, {255, 127, 0, 127}},
        {kFuncGreater, 0.75f, {0, 0, 255, 255}},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case; otherwise the triangle of the previous case would show through
        // when the alpha test rejects this one.
        device.Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
        // The default factors leave blending off, so the drawn colour replaces the blue, alpha
        // included, instead of mixing with it.
        GfxBlendDesc blend;
        blend.alphaTest = c.alphaTest;
        device.SetBlendState(device.CreateBlendState(blend), c.reference);
        device.SetColor(ColorRGBA(1.0f, 0.5f, 0.0f, 0.5f));
        device.ImmediateBegin(kPrimitiveTriangles);
        // One oversized triangle covers the whole target: its long edge runs along x + y = 2 and
        // meets the clip square, which spans -1 to 1, only at the corner (1, 1).
        device.ImmediateVertex(-1, -1, 0);
        device.ImmediateVertex(3, -1, 0);
        device.ImmediateVertex(-1, 3, 0);
        device.ImmediateEnd();

        uint8_t pixel[4];
        // Fatal because the pixel is uninitialised when the readback fails. Pixel (4, 4) has its
        // centre at 0.125 in clip space, well inside the triangle.
        ASSERT_TRUE(device.ReadbackPixels(4, 4, 1, 1, pixel));
        const std::vector<int> got = {pixel[0], pixel[1], pixel[2], pixel[3]};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << "alpha test " << c.alphaTest << " reference " << c.reference;
    }
    RenderSurfaceHandle display = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.DestroyRenderSurface(target);
}

// --- The shared render-state suite on this device.
class DeviceHostGLES20 : public GfxDeviceTestHost
{
public:
    // The order matters: the device is deleted while its context is still current, since releasing
    // GL objects needs one, then the context is unbound and destroyed. The globals are reset last,
    // so that the next test starts without pointers into this context.
    ~DeviceHostGLES20() override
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

    // Prepares context and device, and writes the reason only when it returns false. The
    // environment variable asks Mesa for its software renderer, so it is set before the first
    // availability check can bring the driver up.
    bool Make(std::string& reason)
    {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        PinRuntimeLoadedLibraries();
        if (!IsGlesAvailable(&reason))
            return false;
        m_Context = GlesContext::Create(2);
        if (!m_Context || !GlesContext::SetCurrent(m_Context.get()))
        {
            reason = GetGlesContextError();
            return false;
        }
        // The capabilities are reset before the device is created on the current context.
        InitGraphicsCaps();
        ConsoleCapture quiet;
        m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        // Recording starts from an empty list after construction, so the calls that build the
        // device do not enter the apply count.
        ClearGlesCalls();
        StartGlesRecording();
        return true;
    }

    // Valid only after Make has returned true; until then the pointer is null.
    GfxDevice& GetDevice() override { return *m_Device; }
    // Asks GL itself and not the device's cached state. A query made this way can land in the
    // recording, which is why the count below leaves out names that begin with glIs.
    bool IsDepthTestEnabled() override { return Gl().glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }
    // GL calls that set state, plus each new alpha reference: without the
    // QCOM extension it reaches the GPU as a uniform at the next draw.
    uint64_t GetStateApplyCount() override
    {
        const float reference = m_Device->GetState().alphaReference;
        // The reference is sampled only when the count is asked for, so several changes between
        // two calls count as one, and a change that is undone in between counts as none.
        if (reference != m_LastReference)
            ++m_ReferenceChanges;
        m_LastReference = reference;
        uint64_t count = m_ReferenceChanges;
        // rfind with position 0 matches only at the start of the name, so the comparison adds 1
        // for each call that is not a glIs query. The whole recording is counted again each time,
        // which makes the result a running total: callers should compare two readings.
        for (const GlesCall& call : GetGlesCalls())
            count += std::string(call.name).rfind("glIs", 0) != 0;
        return count;
    }

private:
    // Owns the context the device lives on; the destructor resets it by hand, after the device is
    // gone.
    std::unique_ptr<GlesContext> m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    // Starts at -1, outside the 0 to 1 range of alpha references, so the first reading already
    // counts one change.
    float m_LastReference = -1.0f;
    uint64_t m_ReferenceChanges = 0;
};

// Returns null with the reason filled in when Make fails; the half-built host is destroyed on the
// way out, and its destructor puts the globals back.
std::unique_ptr<GfxDeviceTestHost> MakeHostGLES20(std::string& reason)
{
    auto host = std::make_unique<DeviceHostGLES20>();
    if (!host->Make(reason))
        return nullptr;
    return host;
}
} // namespace

// Registration stores just a name and a pointer to the factory, so no context is created until a
// test of the suite calls it.
INSTANTIATE_TEST_SUITE_P(GLES20, RenderStateConformance,
                         ::testing::Values(GfxDeviceTestTarget{"GfxDeviceGLES20", &MakeHostGLES20}),
                         RenderStateConformanceName);
