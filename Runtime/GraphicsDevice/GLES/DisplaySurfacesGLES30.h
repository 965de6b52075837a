#pragma once
// The display's surfaces on the OpenGL ES 3.0 device: the two placeholders
// that stand for the display as the device's back-buffer surfaces, and the
// shell's side (its GL texture or renderbuffer as an engine surface, the
// framebuffer that owns a pair, a pair made current). The live device
// attaches itself at construction; the shell's functions are registered for
// API 3 while it lives (DisplaySurfaceBackend.h).
//
// GL thread only.

#include "Runtime/GraphicsDevice/RenderSurface.h"

#include <cstdint>

class GfxDeviceGLES30;
class RenderSurfaceGLES30;

void AttachDisplaySurfacesGLES30(GfxDeviceGLES30* device);
// Removes the shell's functions when they are this device's.
void DetachDisplaySurfacesGLES30(GfxDeviceGLES30* device);

// Placeholders of size 0 until the shell sets its surfaces; remembered for
// the shell side and freed by DestroyDummySurfacesGLES30 (the device's end).
RenderSurfaceHandle CreateDummyColorSurfaceGLES30();
RenderSurfaceHandle CreateDummyDepthSurfaceGLES30();
void DestroyDummySurfacesGLES30();

// A surface over the shell's GL texture (not 0) or renderbuffer (either may
// be 0: it attaches nothing then). A record made here is refilled in place,
// keeping its address and TextureID, and the framebuffers cached for it are
// dropped; any other record (null included) gives a new one. The shell owns
// the GL objects: the surface never deletes them.
RenderSurfaceGLES30* CreateDisplayColorSurfaceGLES30(RenderSurfaceGLES30* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool rgba8,
                                                     int samples, bool isBackBuffer);
RenderSurfaceGLES30* CreateDisplayDepthSurfaceGLES30(RenderSurfaceGLES30* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool depth24,
                                                     int samples, bool isBackBuffer);
// Drops the framebuffers holding it (without deleting the shell's), then
// frees the record.
void DestroyDisplaySurfaceGLES30(RenderSurfaceGLES30* surface);
// The shell's framebuffer name for the pair, entered in the cache (a refill
// of either surface dropped the pair's earlier one).
void SetDisplayFramebufferGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth, uint32_t glFramebuffer);
// The pair's framebuffer (made when the shell entered none) becomes the
// display framebuffer; the placeholders take the pair's sizes.
void SetBackBufferSurfacesGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth);
void MakeDisplaySurfacesCurrentGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth);
