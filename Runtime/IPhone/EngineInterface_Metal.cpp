// The flat entry points the shell's Metal display surfaces call: records
// over the shell's textures, the frame hand-over and the completion report.

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/RenderSurfaceMetal.h"

namespace
{
RenderSurfaceMetal* ToMetalSurface(KeltoRenderBuffer buffer)
{
    return reinterpret_cast<RenderSurfaceMetal*>(buffer);
}

KeltoRenderBuffer ToMetalBuffer(RenderSurfaceMetal* surface)
{
    return reinterpret_cast<KeltoRenderBuffer>(surface);
}

MetalSurfaceSize SizeOf(const KeltoMetalSurfaceParams& params)
{
    return MetalSurfaceSize{params.width, params.height, params.samples, params.displaySurface};
}
} // namespace

KeltoRenderBuffer EngineCreateColorSurfaceMTL(KeltoRenderBuffer existing, void* texture, void* resolveTexture,
                                              KeltoMetalSurfaceParams params)
{
    RenderSurfaceMetal* record = ToMetalSurface(existing);
    Mtl::Texture* colorTexture = static_cast<Mtl::Texture*>(texture);
    const TextureID id = RegisterSurfaceTextureMetal(record, colorTexture);
    record = InitSurfaceRecordMetal(record, true, id, SizeOf(params), 0);
    record->texture = Mtl::Strong<Mtl::Texture>(colorTexture);
    record->resolveTexture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(resolveTexture));
    return ToMetalBuffer(record);
}

KeltoRenderBuffer EngineCreateDepthSurfaceMTL(KeltoRenderBuffer existing, void* depthTexture, void* stencilTexture,
                                              KeltoMetalSurfaceParams params)
{
    RenderSurfaceMetal* record = InitSurfaceRecordMetal(ToMetalSurface(existing), false, TextureID(), SizeOf(params), 0);
    record->texture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(depthTexture));
    record->resolveTexture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(stencilTexture));
    return ToMetalBuffer(record);
}

KeltoRenderBuffer EngineCreateDummySurfaceMTL(KeltoRenderBuffer existing, bool isColor, KeltoMetalSurfaceParams params)
{
    return ToMetalBuffer(AllocNoStorageSurfaceMetal(ToMetalSurface(existing), isColor, SizeOf(params)));
}

void EngineDestroySurfaceMTL(KeltoRenderBuffer surface)
{
    RenderSurfaceMetal* record = ToMetalSurface(surface);
    if (!record)
        return;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (device && record->textureID.m_ID != 0)
        device->UnregisterNativeTexture(record->textureID);
    FreeSurfaceRecordMetal(record);
}

void EngineStartFrameMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth, int frameNumber)
{
    MetalBeginFrame(ToMetalSurface(color), ToMetalSurface(depth), uint32_t(frameNumber));
}

void* EngineTakeCommandBufferMTL(void)
{
    return MetalTakeCommandBuffer();
}

void EngineFrameCompletedMTL(int frameNumber)
{
    MetalFrameCompleted(uint32_t(frameNumber));
}

void EngineSetBackBufferSurfacesMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth)
{
    MetalSetBackBufferSurfaces(ToMetalSurface(color), ToMetalSurface(depth));
}

void EngineSetRenderTargetMTL(KeltoRenderBuffer color, KeltoRenderBuffer depth)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!device)
        return;
    RenderSurfaceHandle colorHandle(ToMetalSurface(color));
    device->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(ToMetalSurface(depth)), 0, CubemapFace(0));
}

void EngineBlitTextureMTL(void* texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    Mtl::CommandBuffer* buffer = MetalCurrentCommandBuffer();
    RenderSurfaceHandle target = device ? device->GetActiveRenderColorSurface(0) : RenderSurfaceHandle();
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(target.object);
    if (!buffer || !texture || !destination || !destination->texture || targetWidth != systemWidth ||
        targetHeight != systemHeight)
        return;
    MetalEndEncoding();
    auto blit = Mtl::Strong<Mtl::BlitCommandEncoder>::Adopt(buffer->MakeBlitCommandEncoder());
    blit->CopyFromTexture(static_cast<Mtl::Texture*>(texture), 0, 0, Mtl::Origin{}, Mtl::Size{targetWidth, targetHeight, 1},
                          destination->texture.get(), 0, 0, Mtl::Origin{});
    blit->EndEncoding();
}

void* GetCurrentMetalCommandBuffer(void)
{
    return MetalCurrentCommandBuffer();
}

void EngineSetMetalDisplayFrameStart(void (*startFrameRendering)(void))
{
    MetalShellHooks hooks = GetMetalShellHooks();
    hooks.startFrameRendering = startFrameRendering;
    SetMetalShellHooks(hooks);
}
