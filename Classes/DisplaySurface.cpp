// The API-neutral surface operations: GL ES records go to the GL ES forms,
// Metal records to the Metal forms.
#include "Classes/DisplaySurface.h"

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"

// While this flag is false, PreparePresentGLES skips its closing discards. On ES 3 the depth and
// stencil discard before the resolve does not depend on it.
bool discardSupported = false;
// Gates multisampling together with the record's msaaSamples: a record asking for 4 samples still
// gets ordinary single-sample storage in the GL ES forms while this is false. InitRenderingGLES
// therefore has to run before any surface is created.
bool msaaSupported = false;
bool packedDepthStencilSupported = false;

namespace
{
// Every api value except Metal counts as GL ES here, kKeltoApiNone included. The static_cast
// checks nothing at run time, so a record whose api is not Metal must really be a
// KeltoDisplaySurfaceGLES.
KeltoDisplaySurfaceGLES* AsGLES(KeltoDisplaySurfaceBase* surface)
{
    return surface && surface->api != kKeltoApiMetal ? static_cast<KeltoDisplaySurfaceGLES*>(surface) : nullptr;
}

// Needs both the api value and the dynamic type to match. A record marked Metal that is of another
// type gives null here and null from AsGLES too, so the operations below pass it by.
KeltoDisplaySurfaceMTL* AsMTL(KeltoDisplaySurfaceBase* surface)
{
    return surface && surface->api == kKeltoApiMetal ? dynamic_cast<KeltoDisplaySurfaceMTL*>(surface) : nullptr;
}
} // namespace

// The create operations answer false when the record is null or fits neither form, so a caller
// cannot mistake a skipped record for a built surface.
bool CreateSystemRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        return CreateSystemRenderingSurfaceMTL(mtl);
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateSystemRenderingSurfaceGLES(gles);
}

bool CreateRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        return CreateRenderingSurfaceMTL(mtl);
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateRenderingSurfaceGLES(gles);
}

bool CreateSharedDepthbuffer(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        return CreateSharedDepthbufferMTL(mtl);
    KeltoDisplaySurfaceGLES* gles = AsGLES(surface);
    return gles && CreateSharedDepthbufferGLES(gles);
}

// Operations without a result simply do nothing for a null record or one that fits neither form.
void CreateEngineRenderBuffers(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        CreateEngineRenderBuffersGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        CreateEngineRenderBuffersMTL(mtl);
}

void DestroySystemRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroySystemRenderingSurfaceGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        DestroySystemRenderingSurfaceMTL(mtl);
}

void DestroyRenderingSurface(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroyRenderingSurfaceGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        DestroyRenderingSurfaceMTL(mtl);
}

void DestroySharedDepthbuffer(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroySharedDepthbufferGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        DestroySharedDepthbufferMTL(mtl);
}

void DestroyEngineRenderBuffers(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        DestroyEngineRenderBuffersGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        DestroyEngineRenderBuffersMTL(mtl);
}

void PreparePresent(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        PreparePresentGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        PreparePresentMTL(mtl);
}

void Present(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceGLES* gles = AsGLES(surface))
        PresentGLES(gles);
    else if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        PresentMTL(mtl);
}

// The GL ES frame hooks per display and at the frame's end do nothing.
void StartDisplayFrameRendering(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        StartDisplayFrameRenderingMTL(mtl);
}

void EndDisplayFrameRendering(KeltoDisplaySurfaceBase* surface)
{
    if (KeltoDisplaySurfaceMTL* mtl = AsMTL(surface))
        EndDisplayFrameRenderingMTL(mtl);
}

// There is no record to dispatch on, so the branch follows the selected API instead. The Metal
// form receives the main display's record, which AsMTL turns into null when that display has no
// Metal record.
void StartFrameRendering()
{
    if (KeltoSelectedRenderingAPI() != kKeltoApiMetal)
        StartFrameRenderingGLES();
    else
        StartFrameRenderingMTL(AsMTL(KeltoMainDisplaySurface()));
}

void EndFrameRendering()
{
    if (KeltoSelectedRenderingAPI() == kKeltoApiMetal)
        EndFrameRenderingMTL();
}

// The test differs by API: a GL ES record counts once systemFB is non-zero, a Metal record once
// its colorFormat is. A null record, or a Metal one of another type, counts as having none.
bool HasSystemRenderingSurface(const KeltoDisplaySurfaceBase* surface)
{
    if (!surface)
        return false;
    if (surface->api == kKeltoApiMetal)
    {
        const auto* mtl = dynamic_cast<const KeltoDisplaySurfaceMTL*>(surface);
        return mtl && mtl->colorFormat != 0;
    }
    return static_cast<const KeltoDisplaySurfaceGLES*>(surface)->systemFB != 0;
}

void ResetDisplayCapabilities() { discardSupported = msaaSupported = packedDepthStencilSupported = false; }
