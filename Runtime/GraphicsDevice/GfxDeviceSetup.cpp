/*
 * Chooses a renderer from the shell's API choice, decides between a direct device and a recording
 * client, and creates it through registered factories. Factories must be registered before
 * InitializeGfxDevice, which installs the result as the current device. The real device is tracked
 * apart from the current one, so both can exist when a client fronts it. All this state is plain
 * statics without locks.
 */
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Jobs/ProcessorCount.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cassert>

namespace
{
const int kFactorySlots = 32;
const size_t kDefaultClientStreamSize = 0x800000;
// Renderer codes that may be fronted by a client when the threading mode asks
// for it: 0, 1, 2, 6, 12, 13 and 14.
const uint32_t kClientCapableRenderers = 0x7047;
// Reported by GetGfxThreadingMode until InitializeGfxDevice replaces it with the override or 0.
const int kThreadingModeAtStart = 3;

GfxDeviceFactory s_DeviceFactories[kFactorySlots] = {};
GfxDeviceClientFactory s_ClientFactory = nullptr;

GfxDevice* s_CurrentDevice = nullptr;
GfxDevice* s_RealDevice = nullptr;
Thread::ThreadID s_RenderThread{};
int s_ClientMode = kGfxClientNone;
int s_ThreadingMode = kThreadingModeAtStart;
// Negative means no override for this and the processor count; 0 is a real override.
int s_ThreadingModeOverride = -1;
int s_ProcessorCountOverride = -1;
bool s_ClientForEveryRenderer = false;

bool IsValidRenderer(int renderer)
{
    return renderer >= 0 && renderer < kFactorySlots;
}

int RendererFromApiChoice(int api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererGLES20;
    case 3:
        return kGfxRendererGLES30;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}
} // namespace

void RegisterGfxDeviceFactory(int renderer, GfxDeviceFactory factory)
{
    if (IsValidRenderer(renderer))
        s_DeviceFactories[renderer] = factory;
}

void SetGfxDeviceClientFactory(GfxDeviceClientFactory factory)
{
    s_ClientFactory = factory;
}

bool InitializeGfxDevice()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();

    // Without an override the mode is 0, which keeps the direct flag below whatever the processor
    // count.
    s_ThreadingMode = s_ThreadingModeOverride >= 0 ? s_ThreadingModeOverride : 0;
    const int processors = s_ProcessorCountOverride >= 0 ? s_ProcessorCountOverride : GetProcessorCount();
    // Mode 1 forces threading and mode 2 rules it out; other modes need more than one processor
    // and a human in control.
    const bool threaded =
        s_ThreadingMode == 1 || (processors > 1 && IsHumanControllingUs() && s_ThreadingMode != 2);
    const uint32_t threadedFlags = threaded ? uint32_t(kGfxCreateThreaded) : 0u;
    const uint32_t directFlags = threadedFlags | kGfxCreateDirect;

    const int renderer = RendererFromApiChoice(services.getGraphicsApiChoice ? services.getGraphicsApiChoice() : 0);
    uint32_t flags = directFlags;
    // The mask is tested by shifting the renderer's bit down to bit 0: for renderer 6, 0x7047 >> 6
    // is 0x1C1, whose low bit is set. Metal passes only through the test switch.
    const bool clientCapable =
        s_ClientForEveryRenderer ||
        (renderer != kGfxRendererMetal && ((kClientCapableRenderers >> renderer) & 1) != 0);
    // Dropping the direct bit is what sends CreateClientGfxDevice to the client factory.
    if (clientCapable && s_ThreadingMode != 0)
        flags = threadedFlags;

    // Size 0 selects the default stream size. A failed creation installs null, which the return
    // value reports.
    SetGfxDevice(CreateClientGfxDevice(renderer, flags, 0));
    // Must follow creation, because the device fills the capability record this reads.
    if (services.updatePrePassSupport)
        services.updatePrePassSupport(g_GraphicsCaps);
    return s_CurrentDevice != nullptr;
}

GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags, size_t bufferSize)
{
    // The direct bit wins over the threaded bit, so with both set the client factory is never
    // consulted.
    if (flags & kGfxCreateDirect)
        return CreateRealGfxDevice(renderer);
    if (!s_ClientFactory)
    {
        ErrorString("The recording graphics device client is not available");
        return nullptr;
    }
    return s_ClientFactory(renderer, flags, bufferSize ? bufferSize : kDefaultClientStreamSize);
}

bool HasGfxDeviceForApiChoice(int api)
{
    const int renderer = RendererFromApiChoice(api);
    // The null renderer is excluded even if it has a factory, since every unknown choice maps to
    // it.
    return renderer != kGfxRendererNull && s_DeviceFactories[renderer] != nullptr;
}

GfxDevice* CreateRealGfxDevice(int renderer)
{
    // The range check comes before the array access; an invalid or unregistered renderer yields
    // null.
    GfxDeviceFactory factory = IsValidRenderer(renderer) ? s_DeviceFactories[renderer] : nullptr;
    return factory ? factory() : nullptr;
}

GfxDevice& GetGfxDevice()
{
    assert(s_CurrentDevice && "no graphics device exists");
    return *s_CurrentDevice;
}

GfxDevice* GetGfxDeviceNoCheck()
{
    return s_CurrentDevice;
}

GfxDevice& GetRealGfxDevice()
{
    // Falls back to the current device when no separate real device was set.
    GfxDevice* device = s_RealDevice ? s_RealDevice : s_CurrentDevice;
    assert(device && "no graphics device exists");
    return *device;
}

bool IsGfxDeviceCreated()
{
    return s_CurrentDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
    // The calling thread becomes the render thread, so call this on the thread that will drive the
    // device; passing null records it too.
    SetRenderThread();
}

void SetRenderThread()
{
    s_RenderThread = Thread::GetCurrentThreadID();
}

Thread::ThreadID GetRenderThreadID()
{
    return s_RenderThread;
}

void DestroyRealGfxDevice()
{
    if (!s_RealDevice)
        return;
    KELTO_DELETE(s_RealDevice, kMemGfxDevice);
    // Cleared so that a second call returns early instead of deleting twice.
    s_RealDevice = nullptr;
}

void SetClientMode(int mode)
{
    s_ClientMode = mode;
}

int GetClientMode()
{
    return s_ClientMode;
}

void SetGfxThreadingModeForTests(int mode)
{
    // Takes effect at the next InitializeGfxDevice; a negative mode removes the override.
    s_ThreadingModeOverride = mode;
}

void SetGfxClientForEveryRendererForTests(bool enable)
{
    s_ClientForEveryRenderer = enable;
}

void SetGfxProcessorCountForTests(int count)
{
    s_ProcessorCountOverride = count;
}

int GetGfxThreadingMode()
{
    return s_ThreadingMode;
}
