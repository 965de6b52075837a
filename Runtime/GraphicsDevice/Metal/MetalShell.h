#pragma once
// What the Metal device needs from the app shell, and the functions the
// shell's Metal helpers call. The shell owns the MTLDevice and the command
// queue; the device asks for them each time. All on the main thread.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace Mtl
{
class CommandBuffer;
class CommandQueue;
class Device;
class Texture;
}
class GfxDevice;
struct RenderSurfaceMetal;

struct MetalShellHooks
{
    // The screen size in pixels.
    void (*getScreenSize)(int& width, int& height) = nullptr;
    // The shell's device; absent: the system's (Mtl::GetMetalDevice()).
    Mtl::Device* (*getDevice)() = nullptr;
    Mtl::CommandQueue* (*getCommandQueue)() = nullptr;
    // The display manager's startFrameRendering (takes the drawables).
    void (*startFrameRendering)() = nullptr;
    // The shell's present routine (resolves, presentDrawable:).
    void (*presentFrame)() = nullptr;
    // The OS is 8.1 or later (face-specific stencil descriptors).
    bool (*isOS81OrLater)() = nullptr;
};
const MetalShellHooks& GetMetalShellHooks();
void SetMetalShellHooks(const MetalShellHooks& hooks);

// Registers the Metal device's factory for renderer 16 and its program maker
// (start-up list).
void RegisterGfxDeviceMetal();
// Null without a Metal device (then only the screen size is logged).
GfxDevice* CreateGfxDeviceMetal();

// --- Frames.
void MetalBeginFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, uint32_t frameNumber);
// The current command buffer, forgotten by the device (the caller owns the
// reference).
Mtl::CommandBuffer* MetalTakeCommandBuffer();
// Called from the completion handler, on a Metal thread.
void MetalFrameCompleted(uint32_t frameNumber);
// The current command buffer (not forgotten; no reference given).
Mtl::CommandBuffer* MetalCurrentCommandBuffer();
void MetalAcquireCommandBuffer();
uint32_t MetalCompletedFrame();

// --- Passes and display surfaces.
void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth);
void MetalEndEncoding();
void MetalEnsureRenderPass();
// Whether a pass is encoding.
bool MetalIsEncoding();
// size: width, height, samples, back-buffer flag.
struct MetalSurfaceSize
{
    int width = 0;
    int height = 0;
    int samples = 1;
    bool backBuffer = false;
};
RenderSurfaceMetal* InitSurfaceRecordMetal(RenderSurfaceMetal* record, bool isColor, TextureID textureID,
                                           const MetalSurfaceSize& size, uint32_t flags);
RenderSurfaceMetal* AllocNoStorageSurfaceMetal(RenderSurfaceMetal* record, bool isColor, const MetalSurfaceSize& size);
TextureID RegisterSurfaceTextureMetal(RenderSurfaceMetal* record, Mtl::Texture* texture);
void FreeSurfaceRecordMetal(RenderSurfaceMetal* record);
