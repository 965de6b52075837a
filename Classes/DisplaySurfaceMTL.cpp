/*
 * Keeps a display's Metal textures, the engine's surface records over them and the current frame's
 * drawable in step. Setup makes the colour and depth textures first and
 * CreateEngineRenderBuffersMTL last, because the records are built from those textures. In a frame
 * the number is raised, a drawable is taken and wired into a record, a separate target is scaled
 * onto it, presentation is put on the command buffer, and the buffer is committed. Drawing goes to
 * the engine pair of colour and depth records if it is complete, otherwise to the system pair.
 */
#include "Classes/DisplaySurfaceMTL.h"

#include "Classes/RenderPluginDelegate.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"

#include <algorithm>
#include <atomic>

namespace
{
// These are the numeric values of Metal's MTLPixelFormat. They go unconverted into descriptors and
// the layer, so they can't be renumbered.
const int kBGRA8Unorm = 80;
const int kDepth32Float = 252;
const int kStencil8 = 253;

// Holds 0 until the first frame starts. StartFrameRenderingMTL raises it and EndFrameRenderingMTL
// reads it back, so both see the same number within a frame.
std::atomic<int32_t> s_FrameCounter{0};

// The drawable's texture has one sample per pixel, so the count is fixed at 1 whatever msaaSamples
// says.
KeltoMetalSurfaceParams SystemParams(const KeltoDisplaySurfaceMTL& s)
{
    return KeltoMetalSurfaceParams{int(s.systemW), int(s.systemH), 1, true};
}

KeltoMetalSurfaceParams TargetParams(const KeltoDisplaySurfaceMTL& s)
{
    return KeltoMetalSurfaceParams{int(s.targetW), int(s.targetH), s.msaaSamples, true};
}

// Every texture descriptor here comes from the class found by name.
Mtl::Strong<Mtl::TextureDescriptor> NewTextureDescriptorMTL(int type, int width, int height, int pixelFormat,
                                                            int samples)
{
    // The static makes the lookup by name happen once; Adopt then takes over the reference that
    // make() hands out.
    static const Mtl::Class* s_DescriptorClass = Mtl::ClassNamed("MTLTextureDescriptor");
    auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(static_cast<Mtl::TextureDescriptor*>(s_DescriptorClass->make()));
    d->textureType = type;
    d->width = width;
    d->height = height;
    d->depth = 1;
    d->pixelFormat = pixelFormat;
    d->arrayLength = 1;
    d->mipmapLevelCount = 1;
    d->sampleCount = samples;
    return d;
}

Mtl::Strong<Mtl::Texture> NewTextureMTL(KeltoDisplaySurfaceMTL& s, const Mtl::TextureDescriptor& d)
{
    // Without a device the result is an empty handle, not an error, which is why labels are set
    // behind a test.
    return s.device ? Mtl::Strong<Mtl::Texture>::Adopt(s.device->NewTextureWithDescriptor(d))
                    : Mtl::Strong<Mtl::Texture>();
}

void DestroyEngineSurface(KeltoRenderBuffer& buffer)
{
    // The field comes in by reference and is nulled below, so destroying it twice is harmless.
    if (buffer)
        EngineDestroySurfaceMTL(buffer);
    buffer = nullptr;
}

bool HasEnginePair(const KeltoDisplaySurfaceMTL& s)
{
    // Both halves must exist. Frame start, back buffer and screenshot share this test, so they
    // agree on the pair in use.
    return s.engineColorBuffer && s.engineDepthBuffer;
}
} // namespace

KeltoDisplaySurfaceMTL::KeltoDisplaySurfaceMTL()
{
    api = kKeltoApiMetal;
}

KeltoDisplaySurfaceMTL::~KeltoDisplaySurfaceMTL() = default;

int32_t GetMetalFrameCounter()
{
    return s_FrameCounter.load();
}

bool CreateSystemRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* s)
{
    DestroySystemRenderingSurfaceMTL(s);
    if (Mtl::MetalLayer* layer = s->layer)
    {
        // Presentation goes through the command buffer in PresentMTL, not through a Core Animation
        // transaction.
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        const double black[4] = {0, 0, 0, 1};
        std::copy(black, black + 4, layer->backgroundColor);
        layer->device = s->device.get();
        layer->pixelFormat = kBGRA8Unorm;
        // With framebufferOnly set, Metal lets drawable textures serve as render targets only;
        // clearing it also permits reading and copying from them.
        layer->framebufferOnly = false;
    }
    s->colorFormat = kBGRA8Unorm;
    return true;
}

void DestroySystemRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* s)
{
    s->systemColorRB.reset();
}

bool CreateRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* s)
{
    DestroyRenderingSurfaceMTL(s);
    const int width = int(s->targetW), height = int(s->targetH);
    // A system size of 2048x1536 with a target of 1024x768 needs its own texture. With equal sizes
    // and no texture cache targetColorRT stays empty, and that emptiness later tells the frame
    // code to use the drawable directly.
    const bool needTarget = s->targetW != s->systemW || s->targetH != s->systemH || s->useCVTextureCache;
    if (needTarget)
    {
        // No video texture cache here: a plain texture stands in for it.
        auto d = NewTextureDescriptorMTL(Mtl::kTextureType2D, width, height, kBGRA8Unorm, 1);
        s->targetColorRT = NewTextureMTL(*s, *d.get());
        if (s->targetColorRT)
            s->targetColorRT->SetLabel("targetColorRT");
    }
    // With 4 samples this texture is what gets drawn into, and it resolves into targetColorRT or,
    // when that is empty, into the drawable. With 0 or 1 it isn't made.
    if (s->msaaSamples >= 2)
    {
        auto d = NewTextureDescriptorMTL(Mtl::kTextureType2DMultisample, width, height, kBGRA8Unorm, s->msaaSamples);
        s->targetAAColorRT = NewTextureMTL(*s, *d.get());
        if (s->targetAAColorRT)
            s->targetAAColorRT->SetLabel("targetAAColorRT");
    }
    return true;
}

void DestroyRenderingSurfaceMTL(KeltoDisplaySurfaceMTL* s)
{
    s->targetColorRT.reset();
    s->targetAAColorRT.reset();
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;
}

bool CreateSharedDepthbufferMTL(KeltoDisplaySurfaceMTL* s)
{
    DestroySharedDepthbufferMTL(s);
    // Metal wants the same sample count on the attachments of a pass, so this follows the colour
    // texture: msaaSamples 4 gives a multisample type with 4, while 0 and 1 both give a plain 2D
    // texture with 1.
    const bool multisampled = s->msaaSamples > 1;
    const int type = multisampled ? Mtl::kTextureType2DMultisample : Mtl::kTextureType2D;
    const int samples = multisampled ? s->msaaSamples : 1;
    auto depth = NewTextureDescriptorMTL(type, int(s->targetW), int(s->targetH), kDepth32Float, samples);
    s->depthRB = NewTextureMTL(*s, *depth.get());
    auto stencil = NewTextureDescriptorMTL(type, int(s->targetW), int(s->targetH), kStencil8, samples);
    s->stencilRB = NewTextureMTL(*s, *stencil.get());
    return true;
}

void DestroySharedDepthbufferMTL(KeltoDisplaySurfaceMTL* s)
{
    s->depthRB.reset();
    s->stencilRB.reset();
}

void CreateEngineRenderBuffersMTL(KeltoDisplaySurfaceMTL* s)
{
    // The resolve texture may be null here; StartDisplayFrameRenderingMTL then supplies the
    // drawable's texture. With neither texture present a dummy holds the place until a drawable
    // arrives.
    if (s->targetAAColorRT)
        s->engineColorBuffer = EngineCreateColorSurfaceMTL(s->engineColorBuffer, s->targetAAColorRT.get(),
                                                           s->targetColorRT.get(), TargetParams(*s));
    else if (s->targetColorRT)
        s->engineColorBuffer =
            EngineCreateColorSurfaceMTL(s->engineColorBuffer, s->targetColorRT.get(), nullptr, TargetParams(*s));
    else
        s->engineColorBuffer = EngineCreateDummySurfaceMTL(s->engineColorBuffer, true, SystemParams(*s));
    s->engineDepthBuffer =
        EngineCreateDepthSurfaceMTL(s->engineDepthBuffer, s->depthRB.get(), s->stencilRB.get(), TargetParams(*s));
    // With a separate target the system pair receives the scaled image. Its colour dummy is
    // replaced per drawable, its depth stays a dummy. Without a target the pair is removed, which
    // also turns off the blit in PreparePresentMTL.
    if (s->targetColorRT)
    {
        s->systemColorBuffer = EngineCreateDummySurfaceMTL(s->systemColorBuffer, true, SystemParams(*s));
        s->systemDepthBuffer = EngineCreateDummySurfaceMTL(s->systemDepthBuffer, false, SystemParams(*s));
    }
    else
    {
        DestroyEngineSurface(s->systemColorBuffer);
        DestroyEngineSurface(s->systemDepthBuffer);
    }
}

void DestroyEngineRenderBuffersMTL(KeltoDisplaySurfaceMTL* s)
{
    DestroyEngineSurface(s->engineColorBuffer);
    DestroyEngineSurface(s->engineDepthBuffer);
    DestroyEngineSurface(s->systemColorBuffer);
    DestroyEngineSurface(s->systemDepthBuffer);
}

void StartFrameRenderingMTL(KeltoDisplaySurfaceMTL* main)
{
    // fetch_add returns the old value, so adding 1 gives this frame's number: 0 becomes 1 on the
    // first call. The count advances even when main is null.
    const int32_t frame = s_FrameCounter.fetch_add(1) + 1;
    if (!main)
        return;
    if (HasEnginePair(*main))
        EngineStartFrameMTL(main->engineColorBuffer, main->engineDepthBuffer, frame);
    else
        EngineStartFrameMTL(main->systemColorBuffer, main->systemDepthBuffer, frame);
}

void StartDisplayFrameRenderingMTL(KeltoDisplaySurfaceMTL* s)
{
    // The old drawable is let go before the next is requested, because a layer has a small pool
    // and NextDrawable can wait for a free one.
    s->drawable.reset();
    s->drawable = Mtl::Strong<Mtl::Drawable>::Adopt(s->layer ? s->layer->NextDrawable() : nullptr);
    if (!s->drawable)
        return; // the surfaces keep their last textures; nothing is presented
    s->systemColorRB = Mtl::Strong<Mtl::Texture>(s->drawable->GetTexture());
    // The drawable takes one of three roles: destination of the later blit, resolve target of the
    // multisample texture, or the texture the engine draws into.
    if (s->targetColorRT)
        s->systemColorBuffer =
            EngineCreateColorSurfaceMTL(s->systemColorBuffer, s->systemColorRB.get(), nullptr, SystemParams(*s));
    else if (s->targetAAColorRT)
        s->engineColorBuffer = EngineCreateColorSurfaceMTL(s->engineColorBuffer, s->targetAAColorRT.get(),
                                                           s->systemColorRB.get(), TargetParams(*s));
    else
        s->engineColorBuffer =
            EngineCreateColorSurfaceMTL(s->engineColorBuffer, s->systemColorRB.get(), nullptr, TargetParams(*s));
    if (HasEnginePair(*s))
        EngineSetBackBufferSurfacesMTL(s->engineColorBuffer, s->engineDepthBuffer);
    else
        EngineSetBackBufferSurfacesMTL(s->systemColorBuffer, s->systemDepthBuffer);
}

void PreparePresentMTL(KeltoDisplaySurfaceMTL* s)
{
    // Captured before the blit, so with an engine pair the picture is read from the engine's own
    // surface, not the scaled one.
    if (s->allowScreenshot && EngineIsCaptureScreenshotRequested())
    {
        if (HasEnginePair(*s))
            EngineSetRenderTargetMTL(s->engineColorBuffer, s->engineDepthBuffer);
        else
            EngineSetRenderTargetMTL(s->systemColorBuffer, s->systemDepthBuffer);
        EngineCaptureScreenshot();
    }
    if (s->targetColorRT && s->systemColorBuffer && s->systemDepthBuffer)
    {
        // The blit call names no destination, so the system pair has to be made current first. It
        // then scales, say, 1024x768 up to 2048x1536.
        EngineSetBackBufferSurfacesMTL(s->systemColorBuffer, s->systemDepthBuffer);
        EngineSetRenderTargetMTL(s->systemColorBuffer, s->systemDepthBuffer);
        EngineBlitTextureMTL(s->targetColorRT.get(), int(s->targetW), int(s->targetH), int(s->systemW),
                             int(s->systemH));
    }
    CallRenderPluginMethod(&RenderPluginDelegate::OnFrameResolved);
}

void PresentMTL(KeltoDisplaySurfaceMTL* s)
{
    // Must run before EndDisplayFrameRenderingMTL clears the drawable and before
    // EndFrameRenderingMTL takes the buffer away. If either is absent nothing is presented.
    auto* buffer = static_cast<Mtl::CommandBuffer*>(GetCurrentMetalCommandBuffer());
    if (s->drawable && buffer)
        buffer->PresentDrawable(s->drawable.get());
}

void EndDisplayFrameRenderingMTL(KeltoDisplaySurfaceMTL* s)
{
    s->systemColorRB.reset();
    s->drawable.reset();
}

void EndFrameRenderingMTL()
{
    auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(static_cast<Mtl::CommandBuffer*>(EngineTakeCommandBufferMTL()));
    if (!buffer)
        return;
    // Captured by value, since the counter may have moved on by the time the GPU finishes.
    const int32_t frame = s_FrameCounter.load();
    // Metal accepts completion handlers only before Commit, so these two steps can't be swapped.
    buffer->AddCompletedHandler([frame](Mtl::CommandBuffer*) { EngineFrameCompletedMTL(frame); });
    buffer->Commit();
}
