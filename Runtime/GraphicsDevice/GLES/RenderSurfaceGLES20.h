#pragma once
// Render surfaces and framebuffers of the OpenGL ES 2.0 device: the surface
// records behind its RenderSurfaceHandles, the targets the engine asked for
// (active) and the ones GL has bound, one cached framebuffer per distinct
// set of targets, deferred binding with pending discards and clears,
// multisample resolve, copies into render textures, and the display
// surfaces the shell hands over. One instance of this state per process.
//
// Targets are bound lazily: SetRenderTargetsGLES20 only records the set;
// BindPendingTargetsGLES20 (before each draw, clear or read) reaches GL.
//
// Main thread (the thread owning the GL context); nothing is locked.

#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstddef>
#include <cstdint>

class GfxDeviceGLES20;

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    uint32_t renderbuffer = 0; // GL renderbuffer; 0 none
    // Colour: render-texture format code. Depth: 0 none, 1 16-bit, 2 24-bit.
    int32_t format = 0;
    int32_t dimension = 0;     // colour: TextureDimension (2 or cube)
    bool hasStencil = false;   // depth: packed depth-stencil storage
};

// One binding: colour entries past colourCount are null.
struct RenderTargetSetGLES20
{
    RenderSurfaceGLES20* colour[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceGLES20* depth = nullptr;
    int32_t colourCount = 1;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;

    bool operator==(const RenderTargetSetGLES20&) const = default;
};

// --- Device side. The device is needed for texture binding, texture
// deletion, clears, texture IDs and statistics.

// Resets the placeholders, the display records, the default/active/bound
// sets and the framebuffer cache (framebuffer 0 for the default set); returns
// the display records.
void InitRenderSurfacesGLES20(GfxDeviceGLES20* device, RenderSurfaceGLES20*& displayColour,
                              RenderSurfaceGLES20*& displayDepth);
// Forgets the device (its destruction); the cache's names are dropped
// without GL calls.
void ShutdownRenderSurfacesGLES20();

// Null when render textures or the format are unsupported. renderbuffer 0
// makes GL storage of its own.
RenderSurfaceGLES20* CreateColorSurfaceGLES20(TextureID texture, uint32_t renderbuffer, int width, int height,
                                              int dimension, uint32_t flags, int format, int samples);
RenderSurfaceGLES20* CreateDepthSurfaceGLES20(TextureID texture, uint32_t renderbuffer, int width, int height,
                                              uint32_t flags, int depthFormat, int samples);
// Display records are left alone; otherwise the GL objects and the record go
// and the slot becomes null.
void DestroySurfaceGLES20(RenderSurfaceGLES20*& surface);

// True when the active set changed (one render-target change counted).
bool SetRenderTargetsGLES20(int count, RenderSurfaceGLES20* const* colours, RenderSurfaceGLES20* depth,
                            int mipLevel, int cubeFace);
void BindPendingTargetsGLES20();
void ResolveColorSurfaceGLES20(RenderSurfaceGLES20* source, RenderSurfaceGLES20* destination);
void MarkDiscardContentsGLES20(RenderSurfaceGLES20* surface);
void CopyIntoRenderTextureGLES20(RenderSurfaceGLES20* destination, int x, int y, int width, int height);

// The first colour surface of the active set (whatever index the device
// was asked for) and its depth surface.
RenderSurfaceGLES20* GetActiveRenderColorSurfaceGLES20();
RenderSurfaceGLES20* GetActiveRenderDepthSurfaceGLES20();
int GetCurrentTargetFormatGLES20();
int GetSurfaceFormatGLES20(const RenderSurfaceGLES20* surface);
bool HasColorTargetGLES20();
bool IsActiveMultisampledGLES20();
void SetViewportGLES20(int x, int y, int width, int height);
void SetScissorGLES20(int x, int y, int width, int height);
// Reads the display framebuffer and colour format from GL once (unless the
// shell made its display surfaces current).
void QueryFramebufferInfoGLES20();
void BeginFrameSurfacesGLES20(bool clear);
void EndFrameSurfacesGLES20();
// After a context loss: the cache is emptied without GL calls.
void ForgetFramebuffersGLES20();
// Cached framebuffers (tests and statistics).
size_t GetFramebufferCountGLES20();

// --- Shell side. A null record makes a new one.
RenderSurfaceGLES20* CreateDisplayColorSurfaceGLES20(RenderSurfaceGLES20* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool rgba8,
                                                     int samples, bool isBackBuffer);
RenderSurfaceGLES20* CreateDisplayDepthSurfaceGLES20(RenderSurfaceGLES20* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool depth24,
                                                     int samples, bool isBackBuffer);
// Frees the record only; the shell owns the GL objects.
void DestroyDisplaySurfaceGLES20(RenderSurfaceGLES20* record);
void SetDisplayFramebufferGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth, uint32_t glFramebuffer);
void SetBackBufferSurfacesGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth);
void MakeDisplaySurfacesCurrentGLES20(RenderSurfaceGLES20* colour, RenderSurfaceGLES20* depth);

// The device's record behind a surface handle.
inline RenderSurfaceGLES20* SurfaceRecordGLES20(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES20*>(handle.object);
}
