// Render-target slots of the OpenGL ES 3.0 device: surface creation and
// destruction, target binding through the framebuffer cache, discards.

#include "GfxDeviceGLES30.h"

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
// Creates render surfaces and makes them the current target. The create methods pick a surface
// class from the flags, texture, sample count and dimension, and return it as a handle.
// SetRenderTargets turns a set of handles into a description, gets the framebuffer for it from the
// cache and records it in m_State->currentFramebuffer, where null stands for the display.
// Destroying a surface therefore has to take it out of the current target and the cache before it
// is deleted.
constexpr uint32_t kSurfacePlaceholderFlag = kSurfaceCreateNeverUsed;

// The result is at least 1 even if the caller or the caps say 0. Asking for 8 samples where
// maxSamples is 4 gives 4.
int ClampSamplesGLES30(int samples)
{
    return std::min(std::max(samples, 1), std::max(g_GraphicsCaps.maxSamples, 1));
}

// A texture surface is made only for a real texture with fewer than two samples; everything else
// gets a renderbuffer with the clamped sample count. Dimensions other than 2D and cube give null,
// which the callers turn into an empty handle.
RenderSurfaceGLES30* MakeTargetSurfaceGLES30(GfxDevice& device, TextureID texture, int width, int height, int samples,
                                       TextureDimension dim, uint32_t internalFormat)
{
    if (texture.m_ID != 0 && samples < 2)
    {
        if (dim == kTexDimCube)
            return new RenderTextureCubeGLES30(device, texture, internalFormat, width, height);
        if (dim == kTexDim2D)
            return new RenderTexture2DGLES30(device, texture, internalFormat, width, height, false);
        return nullptr;
    }
    samples = ClampSamplesGLES30(samples);
    if (dim == kTexDimCube)
        return new RenderBufferCubeGLES30(internalFormat, width, height, samples);
    if (dim == kTexDim2D)
        return new RenderBufferGLES30(internalFormat, width, height, samples, 0);
    return nullptr;
}
} // namespace

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dim, int format, uint32_t flags)
{
    RenderSurfaceGLES30* surface = nullptr;
    if (flags & kSurfacePlaceholderFlag)
        surface = new DummyRenderSurfaceGLES30(width, height);
    else
    {
        // The sRGB flag wins over format, which is then not looked at.
        const uint32_t internalFormat =
            (flags & kSurfaceCreateSRGB) ? uint32_t(GL_SRGB8_ALPHA8) : RenderTextureInternalFormatGLES30(format);
        surface = MakeTargetSurfaceGLES30(*this, texture, width, height, samples, dim, internalFormat);
    }
    if (!surface)
        return RenderSurfaceHandle();
    surface->isColor = true;
    surface->flags = flags;
    // The texture surfaces are given the ID in their constructor; for the other kinds it is noted
    // here.
    if (surface->kind != kSurfaceTexture2DGLES30 && surface->kind != kSurfaceTextureCubeGLES30)
        surface->textureID = texture;
    return RenderSurfaceHandle(surface);
}

// Works like the colour variant, except that a depth format of 0 also gives a placeholder, so a
// target without depth still has a surface to name.
RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat, uint32_t flags)
{
    RenderSurfaceGLES30* surface = nullptr;
    if (depthFormat == 0 || (flags & kSurfacePlaceholderFlag))
        surface = new DummyRenderSurfaceGLES30(width, height);
    else
    {
        const bool shadow = (flags & kSurfaceCreateShadowmap) != 0;
        const uint32_t internalFormat =
            shadow ? ShadowDepthInternalFormatGLES30(depthFormat) : DepthInternalFormatGLES30(depthFormat);
        surface = MakeTargetSurfaceGLES30(*this, texture, width, height, samples, dim, internalFormat);
        if (surface && shadow &&
            (surface->kind == kSurfaceTexture2DGLES30 || surface->kind == kSurfaceTextureCubeGLES30))
        {
            const GLenum target = surface->kind == kSurfaceTextureCubeGLES30 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            GlesFunctions& gl = Gl();
            // Comparison makes the shader's shadow sampler return the result of a depth test
            // instead of the depth. The setting goes to the texture bound to this target on the
            // active unit, so the new texture has to be bound there at this point.
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    if (!surface)
        return RenderSurfaceHandle();
    surface->isColor = false;
    surface->flags = flags;
    return RenderSurfaceHandle(surface);
}

// Deletes the surface and empties the caller's handle. An empty handle is accepted and left as it
// is.
void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = SurfaceGLES30(handle);
    if (!surface)
        return;
    // The device's own placeholders and the shell's surfaces are not the
    // caller's to destroy.
    if (surface->isBackBuffer)
    {
        handle.Reset();
        return;
    }
    DeviceStateGLES30& state = *m_State;
    // The display is made current first, as currentFramebuffer would otherwise still refer to a
    // framebuffer that holds the deleted surface.
    if (state.currentFramebuffer && SurfaceSetContains(state.currentFramebuffer->description, surface))
        MakeDisplayCurrent(false);
    // The cache finds its framebuffers by surface pointer, so this must run before the delete.
    if (m_FramebufferCache)
        ForgetSurfaceFramebuffersGLES30(*m_FramebufferCache, surface);
    delete surface;
    handle.Reset();
    InvalidateState();
}

// Binds up to four colours and a depth surface, and counts a switch only when the target really
// changes.
void GfxDeviceGLES30::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int,
                                       CubemapFace face)
{
    DeviceStateGLES30& state = *m_State;
    count = std::clamp(count, 0, 4);
    // The back buffer pair means the display, which is bound without going through the framebuffer
    // cache.
    if (count > 0 && colors && colors[0] == m_BackBufferColor && depth == m_BackBufferDepth)
    {
        if (state.currentFramebuffer)
        {
            MakeDisplayCurrent(false);
            ++m_Stats.draw.renderTargetSwitches;
        }
        return;
    }
    RenderTargetSetGLES30 description;
    description.colourCount = colors ? count : 0;
    for (int i = 0; i < description.colourCount; ++i)
        description.colour[i] = SurfaceGLES30(colors[i]);
    description.depth = SurfaceGLES30(depth);
    description.cubeFace = int32_t(face);
    FramebufferGLES30* framebuffer = GetFramebufferGLES30(GetFramebufferCache(), description);
    // The same set of surfaces gives the same cached framebuffer, so comparing pointers is enough
    // to skip a repeated bind.
    if (framebuffer == state.currentFramebuffer)
        return;
    state.currentFramebuffer = framebuffer;
    BindFramebufferGLES30(*framebuffer);
    ++m_Stats.draw.renderTargetSwitches;
}

void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = SurfaceGLES30(handle);
    if (!surface)
        return;
    if (const FramebufferGLES30* current = m_State->currentFramebuffer)
    {
        // Room for four colours and one depth-stencil entry, the most that the code below can add.
        GLenum attachments[5];
        GLsizei count = 0;
        for (int i = 0; i < current->description.colourCount && i < 4; ++i)
        {
            if (current->description.colour[i] == surface)
                attachments[count++] = GL_COLOR_ATTACHMENT0 + i;
        }
        if (current->description.depth == surface)
            attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (count > 0)
        {
            Gl().glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
            return;
        }
    }
    // A surface outside the current target cannot be invalidated through the bound framebuffer, so
    // the discard is only noted on the surface.
    surface->surfaceFlags |= kSurfaceInvalidatePendingGLES30;
}

// Gives an empty handle for the display and for an index beyond the bound colours, so callers must
// be ready for one.
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index) const
{
    const FramebufferGLES30* current = m_State->currentFramebuffer;
    if (!current || index < 0 || index >= current->description.colourCount || index >= 4)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(current->description.colour[index]);
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface() const
{
    const FramebufferGLES30* current = m_State->currentFramebuffer;
    return current ? RenderSurfaceHandle(current->description.depth) : RenderSurfaceHandle();
}
