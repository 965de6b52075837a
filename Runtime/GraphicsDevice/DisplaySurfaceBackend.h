#pragma once
// What the shell's display surfaces need of a GL ES device: engine render
// surfaces over the shell's GL objects, the framebuffer that owns a pair,
// and a pair as render target. Each GL ES device registers its table when it
// is created and removes it when it goes; while none is registered for an
// API the shell's surface entries answer null and do nothing.
//
// Thread: main thread.

#include "Runtime/GraphicsDevice/RenderSurface.h"

struct DisplaySurfaceBackend
{
    // existing (may be invalid) is remade in place; shellOwned surfaces are
    // left alone by the device's own surface destruction.
    RenderSurfaceHandle (*createColorSurface)(RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer,
                                              int width, int height, bool use32bitColor, int samples,
                                              bool shellOwned) = nullptr;
    RenderSurfaceHandle (*createDepthSurface)(RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer,
                                              int width, int height, bool use24bitDepth, int samples,
                                              bool shellOwned) = nullptr;
    void (*destroyColorSurface)(RenderSurfaceHandle surface) = nullptr;
    void (*destroyDepthSurface)(RenderSurfaceHandle surface) = nullptr;
    void (*setSurfaceFramebuffer)(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned framebuffer) = nullptr;
    void (*setRenderTarget)(RenderSurfaceHandle color, RenderSurfaceHandle depth) = nullptr;
};

// api 2 (1 counts as 2) or 3; null removes the table. Other APIs are ignored.
void RegisterDisplaySurfaceBackend(int api, const DisplaySurfaceBackend* backend);
// The table for api (1 and 2 the GL ES 2.0 one, any other the 3.0 one), or null.
const DisplaySurfaceBackend* GetDisplaySurfaceBackend(int api);
