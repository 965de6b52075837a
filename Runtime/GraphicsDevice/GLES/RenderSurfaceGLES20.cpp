// Render surface records of the OpenGL ES 2.0 device: creation with their GL
// storage, destruction (with every framebuffer that used them), and the
// display records the shell hands over.

#include "RenderSurfaceGLES20.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20_Local.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <vector>

namespace
{
struct GLPixelFormat
{
    GLenum format;
    GLenum type;
};

// Gives one format used as both the internal and the external format, since ES 2.0 texture uploads
// need the two to match. Only code 0 has an sRGB form; the flag changes nothing for the others.
// Codes without a case give {0, 0}.
GLPixelFormat ColourTextureFormat(int format, bool srgb)
{
    // The half-float type comes from the caps because the ES 2.0 extension and core GL use
    // different enum values for it.
    const GLenum half = g_GraphicsCaps.halfFloatType;
    switch (format)
    {
    case 0: return {GLenum(srgb ? GL_SRGB_ALPHA_EXT : GL_RGBA), GL_UNSIGNED_BYTE};
    case 2: return {GL_RGBA, half};
    case 4: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case 5: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case 6: return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case 11: return {GL_RGBA, GL_FLOAT};
    case 12: return {GL_RG_EXT, GL_FLOAT};
    case 13: return {GL_RG_EXT, half};
    case 14: return {GL_RED_EXT, GL_FLOAT};
    case 15: return {GL_RED_EXT, half};
    case 16: return {GL_RED_EXT, GL_UNSIGNED_BYTE};
    default: return {0, 0};
    }
}

// Only codes 0 and 4 have a renderbuffer format here; any other code gives 0.
GLenum ColourRenderbufferFormat(int format)
{
    return format == 0 ? GL_RGBA8_OES : format == 4 ? GL_RGB565 : 0;
}

// One choice described for both kinds of storage, so a depth renderbuffer and a depth texture made
// from the same request agree on depth size and stencil.
struct DepthStorage
{
    GLenum renderbufferFormat;
    GLenum textureFormat;
    GLenum textureType;
    bool stencil;
};

// Falls back in steps: format 2 becomes packed 24/8 if the caps allow it, else plain 24-bit
// without stencil, else 16-bit. With neither cap, a request for 2 therefore ends as 16-bit with
// stencil false, the same as a request for 1.
DepthStorage ChooseDepthStorage(int depthFormat)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    if (depthFormat == 2 && caps.hasPackedDepthStencil)
        return {GL_DEPTH24_STENCIL8_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, true};
    if (depthFormat == 2 && caps.hasDepth24)
        return {GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false};
    // The non-linear variant changes only the renderbuffer format; a 16-bit depth texture uses the
    // same format and type either way.
    return {GLenum(caps.hasNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16),
            GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false};
}

GLenum TextureTarget(int dimension)
{
    return dimension == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Binds on unit 0 through the device. The glTexImage2D and glTexParameteri calls that follow name
// only a target, so they act on the texture bound here. Without a device nothing is bound.
void BindSurfaceTexture(TextureID texture, int dimension)
{
    GfxDeviceGLES20* device = SurfacesGLES20().device;
    if (device)
        device->SetTexture(kShaderFragment, 0, 0, texture, TextureDimension(dimension), 0.0f);
}

// A renderbuffer of the format; multisampled when asked for and possible.
uint32_t MakeRenderbuffer(GLenum format, int width, int height, int samples)
{
    GlesFunctions& gl = Gl();
    GLuint renderbuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GlesEntryPoints* entry = g_GlesEntryPoints;
    if (samples >= 2 && g_GraphicsCaps.hasMultisampling && entry && entry->renderbufferStorageMultisample)
        entry->renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return renderbuffer;
}

// Zeroed record with the fields every surface has; samples at least 1 even
// when the driver reports no multisampling.
void FillRecord(RenderSurfaceGLES20& record, TextureID texture, uint32_t renderbuffer, int width, int height,
                uint32_t flags, int format, int samples, bool isColor)
{
    // Wipes a reused display record as well, so whatever must survive has to be read before this
    // call, and fields not set below (dimension, hasStencil, isBackBuffer) have to be set after
    // it.
    record = RenderSurfaceGLES20();
    record.isColor = isColor;
    record.textureID = texture;
    record.renderbuffer = renderbuffer;
    record.width = width;
    record.height = height;
    record.flags = flags;
    record.format = format;
    // The lower bound is applied last: 8 requested with a maximum of 4 gives 4, while 4 requested
    // with a maximum of 0 gives 0 and then 1.
    record.samples = std::max(1, std::min(samples, g_GraphicsCaps.maxSamples));
}

// A texture ID without a GL texture gets one.
void EnsureGLTexture(TextureID texture, uint32_t renderbuffer)
{
    // A surface backed by a caller's renderbuffer needs no texture name, and a name already mapped
    // to the ID is kept.
    if (!texture.IsValid() || renderbuffer != 0 || FindNativeTexture(texture) != 0)
        return;
    GLuint name = 0;
    Gl().glGenTextures(1, &name);
    SetNativeTexture(texture, name);
}

// Describes GL objects that already exist and makes no storage. A null record gets a new one, with
// a fresh texture ID if there is a device; a reused record keeps its ID, which is then mapped to
// the new GL texture.
RenderSurfaceGLES20* FillDisplayRecord(RenderSurfaceGLES20* record, uint32_t glTexture, uint32_t glRenderbuffer,
                                       int width, int height, int format, int samples, bool isBackBuffer,
                                       bool isColor)
{
    TextureID texture;
    if (record)
        texture = record->textureID;
    else
    {
        record = new RenderSurfaceGLES20;
        GfxDeviceGLES20* device = SurfacesGLES20().device;
        if (device)
            texture = device->CreateTextureID();
    }
    if (texture.IsValid())
        SetNativeTexture(texture, glTexture);
    FillRecord(*record, texture, glRenderbuffer, width, height, 0, format, samples, isColor);
    if (isColor)
        record->dimension = kTexDim2D;
    record->isBackBuffer = isBackBuffer;
    return record;
}

// Takes every cached framebuffer that uses surface apart and deletes it.
void DeleteFramebuffersUsing(const RenderSurfaceGLES20* surface)
{
    RenderSurfaceModuleGLES20& m = SurfacesGLES20();
    GlesFunctions& gl = Gl();
    GLint saved = 0;
    // The loop binds each framebuffer it takes apart, so the current binding is read first and put
    // back after each one.
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    for (auto it = m.framebuffers.begin(); it != m.framebuffers.end();)
    {
        if (!SetHoldsSurfaceGLES20(it->first, surface))
        {
            ++it;
            continue;
        }
        GLuint name = it->second;
        gl.glBindFramebuffer(GL_FRAMEBUFFER, name);
        // Attaching texture 0 detaches whatever is at that point, a renderbuffer included, so the
        // kind of colour surface need not be known.
        for (int i = 0; i < it->first.colourCount; ++i)
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved));
        gl.glDeleteFramebuffers(1, &name);
        // The entry must go with the framebuffer: its key holds raw surface pointers, and a later
        // record allocated at the same address could otherwise match it.
        it = m.framebuffers.erase(it);
    }
}

// Frees the GL side of a surface while its record is still alive, because the set tests compare
// its address and the renderbuffer name is read from it.
void ReleaseSurfaceObjects(RenderSurfaceGLES20* surface)
{
    RenderSurfaceModuleGLES20& m = SurfacesGLES20();
    if (surface->textureID.IsValid() && m.device)
        m.device->DeleteTexture(surface->textureID);
    DeleteFramebuffersUsing(surface);
    if (SetHoldsSurfaceGLES20(m.active, surface))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // The default set is bound right here instead of being left to BindPendingTargetsGLES20,
        // which is why targetsBound becomes true.
        m.active = m.defaultSet;
        m.bound = m.defaultSet;
        m.targetsBound = true;
        BindSetFramebufferGLES20(m.active);
    }
    else if (SetHoldsSurfaceGLES20(m.bound, surface))
    {
        m.bound = m.defaultSet;
        BindSetFramebufferGLES20(m.active);
    }
    // A renderbuffer passed in by the creator is deleted just like one made here, so creating a
    // surface around it hands over ownership.
    if (surface->renderbuffer)
    {
        GLuint renderbuffer = surface->renderbuffer;
        Gl().glDeleteRenderbuffers(1, &renderbuffer);
    }
}
} // namespace

RenderSurfaceGLES20* CreateColorSurfaceGLES20(TextureID texture, uint32_t renderbuffer, int width, int height,
                                              int dimension, uint32_t flags, int format, int samples)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    // The range test has to come before the lookup, since format indexes the caps array. Nothing
    // is allocated yet when this returns null.
    if (!caps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCapsCount ||
        !caps.supportsRenderTextureFormat[format])
        return nullptr;
    RenderSurfaceGLES20* record = new RenderSurfaceGLES20;
    FillRecord(*record, texture, renderbuffer, width, height, flags, format, samples, true);
    record->dimension = dimension;
    EnsureGLTexture(texture, renderbuffer);
    // A depth format code gets its record, and a texture name if it lacked one, but no image
    // storage from this function.
    if (IsDepthFormatGLES20(format))
        return record;

    GlesFunctions& gl = Gl();
    const GLPixelFormat pixels = ColourTextureFormat(format, (flags & kSurfaceCreateSRGB) != 0);
    BindSurfaceTexture(renderbuffer ? TextureID() : texture, dimension);
    if (dimension == kTexDimCube)
    {
        // The face targets are consecutive enum values, so +X plus 0 to 5 reaches all six. A cube
        // map is complete only when every face has the same size and format.
        for (int face = 0; face < 6; ++face)
            gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(pixels.format), width, height, 0,
                            pixels.format, pixels.type, nullptr);
    }
    else if (texture.IsValid() && !renderbuffer)
    {
        const GLenum target = TextureTarget(dimension);
        // The default minification filter of GL expects mipmaps, so a texture with level 0 alone
        // would be incomplete without this. Clamping is likewise required by core ES 2.0 for sizes
        // that are not powers of two.
        gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(target, 0, GLint(pixels.format), width, height, 0, pixels.format, pixels.type, nullptr);
    }
    else if (!renderbuffer)
    {
        // Uses the clamped count from the record, not the requested one: 8 samples with a maximum
        // of 4 allocates 4.
        record->renderbuffer = MakeRenderbuffer(ColourRenderbufferFormat(format), width, height, record->samples);
        return record;
    }
    // Must follow the uploads, as the smaller levels are computed from level 0 of the texture
    // still bound. A 2D surface on a caller's renderbuffer also gets here and is excluded by the
    // second condition.
    if ((flags & kSurfaceCreateMipmap) && (dimension == kTexDimCube || (texture.IsValid() && !renderbuffer)))
        gl.glGenerateMipmap(TextureTarget(dimension));
    return record;
}

// A texture with a GL name takes the storage; failing that, a renderbuffer is made, unless the
// caller gave one or depthFormat is 0. In those last cases the record gets no new storage.
RenderSurfaceGLES20* CreateDepthSurfaceGLES20(TextureID texture, uint32_t renderbuffer, int width, int height,
                                              uint32_t flags, int depthFormat, int samples)
{
    if (!g_GraphicsCaps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES20* record = new RenderSurfaceGLES20;
    FillRecord(*record, texture, renderbuffer, width, height, flags, depthFormat, samples, false);
    EnsureGLTexture(texture, renderbuffer);
    const DepthStorage storage = ChooseDepthStorage(depthFormat);
    // Reflects the storage chosen, not the one requested: format 2 without packed depth-stencil
    // support records false.
    record->hasStencil = storage.stencil;
    GlesFunctions& gl = Gl();
    if (texture.IsValid() && GetGLTextureGLES20(texture) != 0)
    {
        BindSurfaceTexture(texture, kTexDim2D);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(storage.textureFormat), width, height, 0, storage.textureFormat,
                        storage.textureType, nullptr);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, sampling returns the result of reference <= stored depth: against a
        // stored 0.5, a reference of 0.4 passes and 0.6 fails.
        if (flags & kSurfaceCreateShadowmap)
        {
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        // Left on the unit, the texture could be sampled while it is also the depth target, which
        // GL leaves undefined.
        BindSurfaceTexture(TextureID(), kTexDim2D);
    }
    else if (depthFormat != 0 && !renderbuffer)
        record->renderbuffer = MakeRenderbuffer(storage.renderbufferFormat, width, height, record->samples);
    return record;
}

// For a back buffer the caller's pointer stays as it was; it is nulled only when the record is
// really freed.
void DestroySurfaceGLES20(RenderSurfaceGLES20*& surface)
{
    if (!surface || surface->isBackBuffer)
        return;
    ReleaseSurfaceObjects(surface);
    delete surface;
    surface = nullptr;
}

RenderSurfaceGLES20* CreateDisplayColorSurfaceGLES20(RenderSurfaceGLES20* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool rgba8,
                                                     int samples, bool isBackBuffer)
{
    // Codes 0 and 4 are the RGBA 8-bit and RGB 5-6-5 entries of ColourTextureFormat.
    return FillDisplayRecord(record, glTexture, glRenderbuffer, width, height, rgba8 ? 0 : 4, samples, isBackBuffer,
                             true);
}

RenderSurfaceGLES20* CreateDisplayDepthSurfaceGLES20(RenderSurfaceGLES20* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool depth24,
                                                     int samples, bool isBackBuffer)
{
    // The display depth record keeps hasStencil false, whichever depth size is given.
    return FillDisplayRecord(record, glTexture, glRenderbuffer, width, height, depth24 ? 2 : 1, samples,
                             isBackBuffer, false);
}

void DestroyDisplaySurfaceGLES20(RenderSurfaceGLES20* record)
{
    if (!record)
        return;
    // The shell deletes its framebuffers; only the entries naming the record go.
    RenderSurfaceModuleGLES20& m = SurfacesGLES20();
    std::erase_if(m.framebuffers, [record](const auto& entry) { return SetHoldsSurfaceGLES20(entry.first, record); });
    // Drops only the mapping from ID to GL name; the GL texture itself is not deleted.
    if (record->textureID.IsValid())
        RemoveNativeTexture(record->textureID);
    delete record;
}
