#pragma once
// Render surfaces of the OpenGL ES 3.0 device: a small class family whose
// members attach themselves to the framebuffer bound to GL_FRAMEBUFFER. A
// RenderSurfaceHandle on this device points at the RenderSurfaceBase part
// (SurfaceGLES30 converts back). Surfaces belong to whoever created them and
// are destroyed through the device, which first drops every cached
// framebuffer that uses them (FramebufferCacheGLES30.h).
//
// GL thread only.

#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstdint>

class GfxDevice;

enum RenderSurfaceKindGLES30 : int32_t
{
    kSurfaceTexture2DGLES30 = 0,
    kSurfaceTextureCubeGLES30 = 1,
    kSurfaceRenderbufferGLES30 = 2,
    kSurfaceRenderbufferCubeGLES30 = 3,
    kSurfacePlaceholderGLES30 = 4,
};

// Bits of RenderSurfaceGLES30::surfaceFlags.
enum : uint32_t
{
    // Set by DiscardContents while the surface is not bound; the next bind
    // of a framebuffer holding it invalidates it and clears the bit.
    kSurfaceInvalidatePendingGLES30 = 1u << 0,
};

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    virtual ~RenderSurfaceGLES30() = default;
    // As GL_COLOR_ATTACHMENT0 + index; cubeFace -1 none, else 0..5.
    virtual void AttachAsColor(int index, int cubeFace) = 0;
    // As GL_DEPTH_ATTACHMENT, and GL_STENCIL_ATTACHMENT too for packed
    // depth-stencil formats.
    virtual void AttachAsDepth(int cubeFace) = 0;

    int32_t kind = kSurfacePlaceholderGLES30;
    uint32_t internalFormat = 0; // GL sized internal format
    uint32_t surfaceFlags = 0;

protected:
    RenderSurfaceGLES30(int32_t surfaceKind, uint32_t format, int width, int height, int samples);
    void AttachDepthName(uint32_t target, uint32_t name, bool renderbuffer) const;
};

// A 2D texture (its TextureID's GL texture). Unless adoptOnly, makes the GL
// name when the texture has none, binds it through the device (unit 0) and
// gives level 0 storage. Destruction deletes the texture through the device.
class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTexture2DGLES30(GfxDevice& device, TextureID texture, uint32_t internalFormat, int width, int height,
                          bool adoptOnly);
    ~RenderTexture2DGLES30() override;
    void AttachAsColor(int index, int cubeFace) override;
    void AttachAsDepth(int cubeFace) override;

private:
    GfxDevice* m_Device;
};

// A cube texture with six faces of level 0. Destruction deletes the texture
// through the device, as the 2D surface does.
class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(GfxDevice& device, TextureID texture, uint32_t internalFormat, int width, int height);
    ~RenderTextureCubeGLES30() override;
    void AttachAsColor(int index, int cubeFace) override;
    void AttachAsDepth(int cubeFace) override;

private:
    GfxDevice* m_Device;
};

// A renderbuffer: existingRenderbuffer (not 0) is adopted without GL calls;
// otherwise one is made, multisampled when samples is 2 or more.
class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferGLES30(uint32_t internalFormat, int width, int height, int samples, uint32_t existingRenderbuffer);
    ~RenderBufferGLES30() override;
    void AttachAsColor(int index, int cubeFace) override;
    void AttachAsDepth(int cubeFace) override;

    uint32_t renderbuffer = 0;
};

// Six renderbuffers, one per cube face.
class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(uint32_t internalFormat, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachAsColor(int index, int cubeFace) override;
    void AttachAsDepth(int cubeFace) override;

    RenderBufferGLES30* faces[6];
};

// Stands for the display's colour or depth: attaches nothing.
class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height);
    void AttachAsColor(int, int) override {}
    void AttachAsDepth(int) override {}
};

// The object behind a handle of this device (null for an invalid handle).
inline RenderSurfaceGLES30* SurfaceGLES30(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES30*>(handle.object);
}

// --- Format lookups (0 when there is none).
// Render-texture format code to sized internal format; codes above 19 give
// GL_RGBA8.
uint32_t RenderTextureInternalFormatGLES30(int format);
// Depth format 1 GL_DEPTH_COMPONENT16, 2 GL_DEPTH_COMPONENT24.
uint32_t ShadowDepthInternalFormatGLES30(int depthFormat);
// Depth format 0 GL_STENCIL_INDEX8, 1 and 2 GL_DEPTH24_STENCIL8.
uint32_t DepthInternalFormatGLES30(int depthFormat);
// The first (format, type) pair ES 3.0 accepts for a sized internal format;
// (0, 0) outside its table.
void PixelFormatForInternalFormatGLES30(uint32_t internalFormat, uint32_t& format, uint32_t& type);
// From the colour bit depths of the bound framebuffer: GL_RGBA4, GL_RGB5_A1,
// GL_RGB565, GL_RGB8, GL_RGBA8, else 0.
uint32_t DisplayColorInternalFormatGLES30();
