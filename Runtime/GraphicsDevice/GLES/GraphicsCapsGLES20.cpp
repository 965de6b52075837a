/*
 * Fills a GraphicsCaps for an OpenGL ES 2.0 context from extension strings, integer limits and
 * trial framebuffers. InitCapsGLES20 runs InitCapsGLES20Base first, because the later steps use
 * the entry points, GPU flags and half-float type that are in place by then. Extension functions
 * go into the shared g_GlesEntryPoints, and several capabilities are reported only if both the
 * extension string and its function pointers are there. Render-texture formats that an extension
 * string alone does not settle are tried on one FormatProbeGLES20, whose Begin and End must
 * enclose every probe.
 */
#include "GraphicsCapsGLES20.h"

#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
bool Has(const char* name)
{
    return HasGLExtension(name);
}

// Preloads the result with fallback, because glGetIntegerv leaves its output untouched when it
// raises an error such as an unknown enum. The caller then gets fallback instead of an undefined
// number.
int GetInteger(GLenum name, int fallback)
{
    GLint value = fallback;
    Gl().glGetIntegerv(name, &value);
    return value;
}

// The cast checks nothing, so callers test the pointer before they report a capability that
// depends on it.
template<class Function>
Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(LoadGLEntryPoint(name));
}

// Indices into GraphicsCaps::supportsRenderTextureFormat, so the values must stay as they are. The
// numbering has gaps at 7, 9 and 10, and entry 10 is written by plain number further down.
enum RenderTextureFormatCode
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefaultHDR = 8,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
};

// Probes the four-, one- and two-channel formats of one component type; rgba, red and rg are
// indices into the caps table. Needs a probe between Begin and End. Without GL_EXT_texture_rg the
// red and rg entries are not written and keep the value they had.
void SetFloatRenderFormats(GraphicsCaps& caps, FormatProbeGLES20& probe, GLenum type, int rgba, int red, int rg)
{
    // ES 2.0 takes unsized internal formats that must equal the pixel format, so type alone
    // selects half or full float storage.
    caps.supportsRenderTextureFormat[rgba] = ProbeRenderTextureFormatGLES20(probe, GL_RGBA, GL_RGBA, type);
    if (Has("GL_EXT_texture_rg"))
    {
        caps.supportsRenderTextureFormat[red] = ProbeRenderTextureFormatGLES20(probe, GL_RED_EXT, GL_RED_EXT, type);
        caps.supportsRenderTextureFormat[rg] = ProbeRenderTextureFormatGLES20(probe, GL_RG_EXT, GL_RG_EXT, type);
    }
}
} // namespace

// Saves the caller's framebuffer and renderbuffer bindings before replacing them, then leaves its
// own framebuffer bound, which the probes rely on. The 2D texture binding is not among the saved
// state: each probe leaves it at 0.
void FormatProbeGLES20::Begin()
{
    GlesFunctions& gl = Gl();
    GLint binding = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    savedFramebuffer = uint32_t(binding);
    // Reset so that an unanswered second query gives 0 and not the framebuffer name read just
    // before.
    binding = 0;
    gl.glGetIntegerv(GL_RENDERBUFFER_BINDING, &binding);
    savedRenderbuffer = uint32_t(binding);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenRenderbuffers(1, &depthRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
    // The same 8x8 size as the probed texture, since ES 2.0 calls a framebuffer with attachments
    // of different sizes incomplete.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    // Only a name is made here; each probe gives the texture its storage.
    gl.glGenTextures(1, &texture);
}

// Must run while the probe's framebuffer is still bound: the two detaching calls act on whichever
// framebuffer is current, so they come before the saved one is bound again.
void FormatProbeGLES20::End()
{
    GlesFunctions& gl = Gl();
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    // Bound back before the delete, because deleting the bound framebuffer would switch the
    // binding to 0. The renderbuffer below follows the same order.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, savedFramebuffer);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, savedRenderbuffer);
    gl.glDeleteRenderbuffers(1, &depthRenderbuffer);
    gl.glDeleteTextures(1, &texture);
    framebuffer = depthRenderbuffer = texture = 0;
}

// One texture serves all formats, since each call defines level 0 anew. The probe's framebuffer
// must already be bound by Begin; the attachments stay in place until the next probe or End.
bool ProbeRenderTextureFormatGLES20(FormatProbeGLES20& probe, uint32_t internalFormat, uint32_t format,
                                    uint32_t type)
{
    GlesFunctions& gl = Gl();
    gl.glBindTexture(GL_TEXTURE_2D, probe.texture);
    // The default minification filter expects mipmaps, and this texture has only level 0. Nearest
    // filtering also avoids depending on linear filtering of float formats, which is a separate
    // extension.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer allocates the storage without uploading pixels; the contents do not matter to
    // the completeness check.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probe.texture, 0);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, probe.depthRenderbuffer);
    // The answer covers the colour format together with a 16-bit depth buffer, not the colour
    // format alone.
    const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

// Both flags are reset first, but samplesQuery is written only when a complete pair of functions
// is found, so otherwise the caller's value stays. The IMG/EXT block runs second, and its
// sample-count enum replaces the APPLE one when both succeed.
void SetupMultisampleGLES20(bool& hasResolveAPPLE, bool& hasRenderToTexture, uint32_t& samplesQuery)
{
    GlesEntryPoints& entry = *g_GlesEntryPoints;
    hasResolveAPPLE = false;
    hasRenderToTexture = false;
    if (Has("GL_APPLE_framebuffer_multisample"))
    {
        entry.renderbufferStorageMultisample =
            Lookup<decltype(entry.renderbufferStorageMultisample)>("glRenderbufferStorageMultisampleAPPLE");
        entry.resolveMultisampleFramebuffer =
            Lookup<decltype(entry.resolveMultisampleFramebuffer)>("glResolveMultisampleFramebufferAPPLE");
        if (entry.renderbufferStorageMultisample && entry.resolveMultisampleFramebuffer)
        {
            hasResolveAPPLE = true;
            samplesQuery = GL_MAX_SAMPLES_APPLE;
        }
        else
        {
            entry.renderbufferStorageMultisample = nullptr;
            entry.resolveMultisampleFramebuffer = nullptr;
        }
    }
    // IMG wins when both strings are present. The same flag picks both function names and the
    // limit enum, so the three always come from one extension.
    const bool img = Has("GL_IMG_multisampled_render_to_texture");
    if (img || Has("GL_EXT_multisampled_render_to_texture"))
    {
        entry.renderbufferStorageMultisample = Lookup<decltype(entry.renderbufferStorageMultisample)>(
            img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        entry.framebufferTexture2DMultisample = Lookup<decltype(entry.framebufferTexture2DMultisample)>(
            img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (entry.renderbufferStorageMultisample && entry.framebufferTexture2DMultisample)
        {
            hasRenderToTexture = true;
            samplesQuery = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
        }
        else
        {
            entry.renderbufferStorageMultisample = nullptr;
            entry.framebufferTexture2DMultisample = nullptr;
        }
    }
}

void InitCapsGLES20Base(GraphicsCaps& caps)
{
    LoadEntryPointsGLES20();
    SetupMultisampleGLES20(caps.hasMultisampleResolveAPPLE, caps.hasMultisampledRenderToTexture,
                           caps.maxSamplesQuery);
    // Only render-to-texture counts for multisampled render textures. With the APPLE resolve alone
    // this stays false while hasMultisampling below becomes true.
    caps.hasMultisampledRenderTextures = caps.hasMultisampledRenderToTexture;
    caps.hasMultisampling = caps.hasMultisampleResolveAPPLE || caps.hasMultisampledRenderToTexture;
    DetectGraphicsCapsGLES(caps);
    caps.halfFloatType = GL_HALF_FLOAT_OES;
    // The cache is initialised only if the extension is present, since && stops at the first
    // false.
    caps.hasProgramBinaryCache = Has("GL_OES_get_program_binary") && InitProgramBinaryCacheGLES();
    caps.usesUniformBuffers = false;
    caps.highpFragmentPrecision = caps.isTegra || caps.isAdreno;
}

void InitCapsGLES20(GraphicsCaps& caps)
{
    InitCapsGLES20Base(caps);
    GlesEntryPoints& entry = *g_GlesEntryPoints;

    caps.shaderCapabilityLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisotropicFilter = Has("GL_EXT_texture_filter_anisotropic");
    // An anisotropy of 1 means no anisotropic filtering, so it serves both as the value without
    // the extension and as the fallback.
    caps.maxAnisotropy = caps.hasAnisotropicFilter ? GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // A driver that leaves the query unanswered gets the full 32.
    const int units = std::clamp(GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32), 1, 32);
    // All three limits share the clamped count: a driver reporting 96 units gives 32, one
    // reporting 8 gives 8.
    caps.maxTextureImageUnits = caps.maxTexCoords = caps.maxTexUnits = units;
    // The fallback is the value already in caps, so an unanswered query changes nothing; the next
    // two limits work alike.
    caps.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    caps.maxRenderTextureSize = GetInteger(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
    caps.hasMipLodBias = Has("GL_EXT_texture_lod_bias");
    caps.hasTextureMaxLevel = Has("GL_APPLE_texture_max_level");
    caps.hasBlendMinMax = Has("GL_EXT_blend_minmax");
    // The || binds tighter than ?:, so either extension gives 2 and neither gives 1.
    caps.npotSupport = Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasRenderToTexture = true;

    bool* formats = caps.supportsTextureFormat;
    formats[14] = Has("GL_APPLE_texture_format_BGRA8888") || Has("GL_EXT_texture_format_BGRA8888") ||
                  Has("GL_IMG_texture_format_BGRA8888");
    formats[2] = formats[5] = formats[8] = formats[9] = false;
    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    // The s3tc extension covers DXT1, DXT3 and DXT5 at once; the narrower extensions each switch
    // on a single entry.
    formats[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    formats[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3") || Has("GL_ANGLE_texture_compression_dxt3");
    formats[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5") || Has("GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    formats[34] = Has("GL_OES_compressed_ETC1_RGB8_texture");
    formats[35] = formats[36] = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");

    bool* renderFormats = caps.supportsRenderTextureFormat;
    renderFormats[kRTFormatARGB32] = true;
    renderFormats[kRTFormatR8] = Has("GL_EXT_texture_rg");
    FormatProbeGLES20 probe;
    probe.Begin();
    renderFormats[kRTFormatRGB565] = ProbeRenderTextureFormatGLES20(probe, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    renderFormats[kRTFormatARGB4444] =
        ProbeRenderTextureFormatGLES20(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    renderFormats[kRTFormatARGB1555] =
        ProbeRenderTextureFormatGLES20(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    // Two extensions are needed, one to create float textures and one to render to them. Even then
    // each format must pass its probe.
    if (Has("GL_OES_texture_float") && Has("GL_EXT_color_buffer_float"))
        SetFloatRenderFormats(caps, probe, GL_FLOAT, kRTFormatARGBFloat, kRTFormatRFloat, kRTFormatRGFloat);
    // Uses the half-float enum stored by InitCapsGLES20Base, which has a different value from the
    // ES 3.0 one.
    if (Has("GL_OES_texture_half_float") && Has("GL_EXT_color_buffer_half_float"))
        SetFloatRenderFormats(caps, probe, caps.halfFloatType, kRTFormatARGBHalf, kRTFormatRHalf, kRTFormatRGHalf);
    probe.End();

    caps.hasPackedDepthStencil = caps.hasTwoSidedStencil = Has("GL_OES_packed_depth_stencil");
    // An Adreno with packed depth-stencil but no cube map depth textures gets false here, while
    // hasPackedDepthStencil stays true.
    caps.hasDepthStencilTexture =
        caps.hasPackedDepthStencil && !(caps.isAdreno && !Has("GL_OES_depth_texture_cube_map"));
    caps.hasDepthTextures = Has("GL_OES_depth_texture") || Has("GL_GOOGLE_depth_texture");
    caps.hasShadowSamplers = Has("GL_EXT_shadow_samplers");
    renderFormats[kRTFormatDepth] = caps.hasDepthTextures;
    renderFormats[kRTFormatShadowMap] = caps.hasShadowSamplers;
    renderFormats[kRTFormatDefaultHDR] = renderFormats[10] = false;
    caps.hasDepthStencilRenderTexture = caps.hasDepthStencilTexture && caps.hasDepthTextures;
    caps.hasDepth24 = Has("GL_OES_depth24");
    caps.hasVertexHalfFloat = Has("GL_OES_vertex_half_float");
    caps.hasSRGBTextures = Has("GL_EXT_sRGB") && Has("GL_NV_sRGB_formats");
    caps.clearDiscardedSurfaces = true;
    caps.hasNonLinearDepth = Has("GL_NV_depth_nonlinear");
    // The string alone is not enough: the function pointers must have loaded too. Both ways of
    // mapping share unmapBuffer.
    caps.hasMapBuffer = Has("GL_OES_mapbuffer") && entry.mapBuffer && entry.unmapBuffer;
    caps.hasMapBufferRange = Has("GL_EXT_map_buffer_range") && entry.mapBufferRange && entry.unmapBuffer;
    caps.hasDrawBuffers = Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments") && entry.drawBuffers;
    // Without draw buffers maxColorTargets keeps its earlier value. With them a reported 8 becomes
    // 4.
    if (caps.hasDrawBuffers)
        caps.maxColorTargets = std::clamp(GetInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);
    // Only the second-generation iPad of system 4.3 to 5.0 needs it; no such
    // device runs this build.
    caps.partialColorMaskWorkaround = false;
    caps.ignoreTinyAlphaGreater = caps.isPowerVR || caps.isAdreno;
    caps.mapDynamicBuffers = false;
    caps.useClientArraysForDynamic = caps.isPowerVR || caps.isAdreno || caps.isMali;
    caps.useClientIndicesForDynamic = true;
    // The version string limits this to Adreno contexts that report ES 2; an Adreno context
    // reporting ES 3 does not get it.
    caps.finishBeforeTextureUpdate = caps.isAdreno && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    caps.hasDiscardFramebuffer = Has("GL_EXT_discard_framebuffer") && entry.discardFramebuffer;
    caps.hasHalfFloatLinearFilter = Has("GL_OES_texture_half_float_linear");
    caps.emulateZeroColorMask = false;
}
