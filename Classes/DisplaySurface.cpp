// The API-neutral surface operations: GL ES records go to the GL ES forms;
// Metal records have no surfaces until the Metal back end lands, so every
// operation skips them.
#include "Classes/DisplaySurface.h"

#include "Classes/DisplaySurfaceGLES.h"

bool discardSupported = false;
bool msaaSupported = false;
bool packedDepthStencilSupported = false;

namespace
{
KeltoDisplaySurfaceGLES* AsGLES(KeltoDisplaySurfaceBase* surface)
{
    return surface && surface->api != kKeltoApiMetal ? static_cast<KeltoDisplaySurfaceGLES*>(surface) : nullptr;
}
} // namespace

bool CreateSystemRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateSystemRenderingSurfaceGLES(gles);
}

bool CreateRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateRenderingSurfaceGLES(gles);
}

bool CreateSharedDepthbuffer(KeltoDisplaySurfaceBase* surface)
{
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateSharedDepthbufferGLES(gles);
}

void CreateEngineRenderBuffers(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        CreateEngineRenderBuffersGLES(gles);
}

void DestroySystemRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroySystemRenderingSurfaceGLES(gles);
}

void DestroyRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroyRenderingSurfaceGLES(gles);
}

void DestroySharedDepthbuffer(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroySharedDepthbufferGLES(gles);
}

void DestroyEngineRenderBuffers(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroyEngineRenderBuffersGLES(gles);
}

void PreparePresent(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        PreparePresentGLES(gles);
}

void Present(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        PresentGLES(gles);
}

// The GL ES frame hooks per display and at the frame's end do nothing.
void StartDisplayFrameRendering(KeltoDisplaySurfaceBase*) {}

void EndDisplayFrameRendering(KeltoDisplaySurfaceBase*) {}

void StartFrameRendering()
{
    if (KeltoSelectedRenderingAPI() != kKeltoApiMetal)
        StartFrameRenderingGLES();
}

void EndFrameRendering() {}

bool HasSystemRenderingSurface(const KeltoDisplaySurfaceBase* surface)
{
    if (!surface || surface->api == kKeltoApiMetal)
        return false;
    return static_cast<const KeltoDisplaySurfaceGLES*>(surface)->systemFB != 0;
}

void ResetDisplayCapabilities() { discardSupported = msaaSupported = packedDepthStencilSupported = false; }
