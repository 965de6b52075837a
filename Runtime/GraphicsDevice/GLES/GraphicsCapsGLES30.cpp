/*
 * Fills a GraphicsCaps for an OpenGL ES 3.0 context, where much of what ES 2.0 offers as
 * extensions is core and is simply switched on. InitCapsGLES30 calls InitCapsGLES30Base first,
 * then sets limits, texture formats, render-texture formats and buffer handling. Extension strings
 * decide only what the core leaves optional, such as vendor compression and float render targets.
 * No framebuffer is probed, so no GL binding changes in the code here.
 */
#include "GraphicsCapsGLES30.h"

#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/ProgramBinaryCacheGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
// An upper bound on the detected count, not a replacement: a driver with 16 attributes is held to
// 11.
constexpr int kMaxVertexAttribsGLES30 = 11;

// Starts from fallback because a failed glGetIntegerv writes nothing.
int GetIntegerGLES30(GLenum name, int fallback)
{
    GLint value = fallback;
    Gl().glGetIntegerv(name, &value);
    return value;
}
} // namespace

// Multisampled renderbuffers, half floats, program binaries and uniform buffers are core in ES
// 3.0, so no extension string is tested here. The attribute clamp must follow the shared
// detection, as it lowers the value then in caps.
void InitCapsGLES30Base(GraphicsCaps& caps)
{
    LoadES3EntryPoints();
    caps.hasMultisampling = true;
    DetectGraphicsCapsGLES(caps);
    caps.maxVertexAttribs = std::min(caps.maxVertexAttribs, kMaxVertexAttribsGLES30);
    caps.halfFloatType = GL_HALF_FLOAT;
    caps.hasProgramBinaryCache = InitProgramBinaryCacheGLES();
    caps.usesUniformBuffers = true;
    caps.highpFragmentPrecision = true;
}

void InitCapsGLES30(GraphicsCaps& caps)
{
    InitCapsGLES30Base(caps);

    caps.shaderCapabilityLevel = 30;
    caps.maxLights = 4;
    caps.hasAnisotropicFilter = HasGLExtension("GL_EXT_texture_filter_anisotropic");
    caps.maxAnisotropy = caps.hasAnisotropicFilter ? GetIntegerGLES30(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // An unanswered query counts as one unit here. Reported values are held between 1 and 32, so
    // 96 gives 32.
    const int units = std::clamp(GetIntegerGLES30(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 1), 1, 32);
    caps.maxTextureImageUnits = caps.maxTexCoords = caps.maxTexUnits = units;
    // At most four targets are used, even if the driver offers eight attachments.
    caps.maxColorTargets = std::clamp(GetIntegerGLES30(GL_MAX_COLOR_ATTACHMENTS, 1), 1, 4);
    caps.maxTextureSize = GetIntegerGLES30(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
    caps.maxCubeMapSize = GetIntegerGLES30(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
    caps.maxRenderTextureSize = GetIntegerGLES30(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
    caps.hasMipLodBias = caps.hasTextureMaxLevel = caps.hasBlendMinMax = true;
    // ES 3.0 supports textures of any size with mipmaps and repeat wrapping, hence the same 2 that
    // the ES 2.0 set-up gives with an extension.
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasRenderToTexture = true;
    // Multisampled renderbuffers resolve into textures by framebuffer blits.
    caps.hasMultisampledRenderTextures = caps.maxSamples > 1;

    bool* formats = caps.supportsTextureFormat;
    formats[14] = HasGLExtension("GL_APPLE_texture_format_BGRA8888") ||
                  HasGLExtension("GL_EXT_texture_format_BGRA8888") || HasGLExtension("GL_IMG_texture_format_BGRA8888");
    const bool s3tc = HasGLExtension("GL_EXT_texture_compression_s3tc");
    formats[10] = s3tc || HasGLExtension("GL_EXT_texture_compression_dxt1");
    formats[11] = s3tc || HasGLExtension("GL_CHROMIUM_texture_compression_dxt3") ||
                  HasGLExtension("GL_ANGLE_texture_compression_dxt3");
    formats[12] = s3tc || HasGLExtension("GL_CHROMIUM_texture_compression_dxt5") ||
                  HasGLExtension("GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = HasGLExtension("GL_IMG_texture_compression_pvrtc");
    // The end is exclusive, so this sets entries 30 to 33; the fills below cover 41 to 47 and 48
    // to 59 in the same way.
    std::fill(formats + 30, formats + 34, pvrtc);
    formats[35] = formats[36] =
        HasGLExtension("GL_AMD_compressed_ATC_texture") || HasGLExtension("GL_ATI_texture_compression_atitc");
    // ETC1 decodes as ETC2, and ETC2/EAC are core in ES 3.0.
    formats[34] = true;
    std::fill(formats + 41, formats + 48, true);
    std::fill(formats + 48, formats + 60, HasGLExtension("GL_KHR_texture_compression_astc_ldr"));

    bool* renderFormats = caps.supportsRenderTextureFormat;
    // These codes are reported on every ES 3.0 context without asking the driver.
    for (int code : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        renderFormats[code] = true;
    renderFormats[10] = false;
    const bool floatTargets = HasGLExtension("GL_EXT_color_buffer_float");
    // Considered only when the full float extension is absent, since that one already turns on the
    // whole list below.
    const bool halfTargets = !floatTargets && HasGLExtension("GL_EXT_color_buffer_half_float");
    // With GL_EXT_color_buffer_float all seven codes are true. With only the half-float extension
    // just 2, 13 and 15 are, and with neither none is.
    for (int code : {2, 9, 11, 12, 13, 14, 15})
        renderFormats[code] = floatTargets || (halfTargets && (code == 2 || code == 13 || code == 15));

    caps.hasPackedDepthStencil = caps.hasDepthStencilTexture = caps.hasDepthTextures = true;
    caps.hasDepthStencilRenderTexture = caps.hasShadowSamplers = caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
    caps.hasSRGBTextures = false;
    caps.flushBeforeTransformFeedback = caps.rendererString.find("Mali OpenGL ES Emulator") != std::string::npos;
    // Adreno follows the useBufferDataForUpdates value already in caps; other GPUs always get
    // true.
    caps.useBufferMapping = caps.isAdreno ? caps.useBufferDataForUpdates : true;
    caps.disableDynamicBufferMapping = false;
    caps.hasTransformFeedbackSkinning = true;
    caps.canUseUniformBuffersForSkinning = !caps.isAdreno;
    // The fallback of 0 marks a limit the driver did not report, here and for the next one.
    caps.maxUniformBlockSize = GetIntegerGLES30(GL_MAX_UNIFORM_BLOCK_SIZE, 0);
    caps.maxVertexUniformComponents = GetIntegerGLES30(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 0);
}
