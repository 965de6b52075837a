/*
 * Creates the Metal device object and carries its frames from start to presentation. Device and
 * free functions share one static module state, which holds the command buffer, the back buffer
 * records and the frame counters, while optional shell hooks can supply the device, queue and
 * presentation. MetalBeginFrame gets a command buffer, binds the back buffer and starts the frame,
 * and MetalTakeCommandBuffer later hands the buffer out. MetalFrameCompleted publishes a finished
 * frame number, which StartFrame passes on to the ring buffers. The hooks have to be set before
 * CreateGfxDeviceMetal, which already reads the screen size and device through them.
 */
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"

#include <cstring>

namespace
{
MetalShellHooks s_ShellHooks;
MetalModuleState s_Module;

// The constructor looks these up by index into the module's classes array, so their order has to
// match the class enumeration.
const char* const kMetalClassNames[kMtlClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

const size_t kFogBufferSize = 32768;

Mtl::Device* ShellMetalDevice()
{
    // A hook that is set has the last word: if it returns null there is no fallback to the system
    // device, and device creation fails.
    return s_ShellHooks.getDevice ? s_ShellHooks.getDevice() : Mtl::GetMetalDevice();
}

// Apart from the renderer string, the values are constants and not queried, so they come out the
// same for whichever device is passed.
void FillMetalCaps(GraphicsCaps& caps, const Mtl::Device& device)
{
    ConsolePrintf("Initializing Metal device caps\n");
    caps.rendererString = device.GetName();
    caps.vendorString = "Apple";
    caps.versionString = caps.fixedVersionString = caps.driverVersionString = "Metal";
    caps.shaderCapabilityLevel = 30;
    caps.videoMemoryMB = 128.0f;
    caps.maxLights = 8;
    caps.hasAnisotropicFilter = true;
    caps.maxAnisotropy = 16;
    caps.maxTextureImageUnits = caps.maxTexCoords = caps.maxTexUnits = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxColorTargets = 4;
    caps.hasMipLodBias = caps.hasTextureMaxLevel = caps.hasMultisampling = caps.hasBlendMinMax = true;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGBTextures = caps.hasRenderToTexture = caps.hasPackedDepthStencil = true;
    caps.hasDepthStencilTexture = caps.hasDepthTextures = caps.hasDepthStencilRenderTexture = true;
    caps.hasShadowSamplers = caps.clearDiscardedSurfaces = caps.hasTwoSidedStencil = true;
    caps.hasVertexHalfFloat = true;
    caps.supportsTextureFormat[14] = true;
    for (int format : {30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.supportsTextureFormat[format] = true;
    caps.supportsTextureFormat[9] = false;
    // Render texture formats are on by default here, with 7, 9 and 10 as the exceptions; a format
    // added to the enumeration counts as supported unless it is excluded too.
    for (int format = 0; format < kRenderTextureFormatCapsCount; ++format)
        caps.supportsRenderTextureFormat[format] = format != 7 && format != 9 && format != 10;
}
} // namespace

MetalModuleState& GetMetalModule()
{
    return s_Module;
}

const MetalShellHooks& GetMetalShellHooks()
{
    return s_ShellHooks;
}

void SetMetalShellHooks(const MetalShellHooks& hooks)
{
    // Replaces the whole set, so a hook left null in the new one is gone even if it was set
    // before.
    s_ShellHooks = hooks;
}

GfxDeviceMetal* GetGfxDeviceMetal()
{
    return s_Module.device;
}

GfxDeviceMetal::GfxDeviceMetal(Mtl::Device* device) : m_Device(device)
{
    ResetBaseState();
    for (int i = 0; i < kMtlClassCount; ++i)
        s_Module.classes[i] = Mtl::ClassNamed(kMetalClassNames[i]);
    s_Module.device = this;
    // A new device starts at frame 0: nothing of it is in flight yet.
    s_Module.completedFrame.store(0);
    // Reset together with the completed number, as the module state is static and would otherwise
    // keep the counts of an earlier device.
    s_Module.currentFrame = 0;
    RenderSurfaceMetal& color = s_Module.backBufferColor;
    color.samples = 1;
    color.isColor = true;
    color.isBackBuffer = true;
    RenderSurfaceMetal& depth = s_Module.backBufferDepth;
    depth.samples = 1;
    depth.isColor = false;
    depth.isBackBuffer = true;
    // The surfaces are records inside the static module state, so these pointers stay valid for
    // the device's whole life. Only their flags are set here; no texture is attached yet.
    SetBackBufferColorSurface(&color);
    SetBackBufferDepthSurface(&depth);
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_GLConventions = false;
    m_SecondConventionFlag = false;
    m_IsThreadable = true;
    m_ReservedValue = -1;
    m_BackBufferDepthFormat = 2;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributes = Mtl::Strong<Mtl::Buffer>::Adopt(m_Device->NewBufferWithBytes(ones, sizeof(ones), 0));
    m_FogBuffer = Mtl::Strong<Mtl::Buffer>::Adopt(m_Device->NewBufferWithLength(kFogBufferSize, 0));
    m_FogBuffer->label = "FogConstantBuffer";
    for (float& value : m_FogValues)
        value = -1.0f;
    m_ConstantRing = std::make_unique<ConstantBufferRingMetal>(m_Device.get());
    // The dynamic vertex buffer is not created along with the rings, which is why StartFrame tests
    // it for null.
    m_IndexRing = std::make_unique<DynamicRingMetal>();
    m_FF.ResetUnits();
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Metal requires an encoder to be ended before it is released, so this comes ahead of the
    // resets below.
    MetalEndEncoding();
    s_Module.encoder.reset();
    s_Module.commandBuffer.reset();
    // This queue was made from this device. If it stayed, MetalAcquireCommandBuffer would find it
    // set and go on using it for the next device.
    s_Module.ownQueue.reset();
    // The drawable's textures go with the device that rendered into them.
    s_Module.backBufferColor.texture.reset();
    s_Module.backBufferColor.resolveTexture.reset();
    s_Module.backBufferDepth.texture.reset();
    s_Module.backBufferDepth.resolveTexture.reset();
    s_Module.pass = RenderPassMetal();
    s_Module.passState = kMetalPassTargetsSet;
    // Clears the pointer only if it still names this object, so a newer device that has already
    // registered itself is kept.
    if (s_Module.device == this)
        s_Module.device = nullptr;
    // Textures still registered by this device are released with it.
    while (!m_RegisteredTextures.empty())
        UnregisterNativeTexture(TextureID(*m_RegisteredTextures.begin()));
}

GfxDevice* CreateGfxDeviceMetal()
{
    // Without the hook the size stays 0x0, and the window rectangle is set to that.
    int width = 0, height = 0;
    if (s_ShellHooks.getScreenSize)
        s_ShellHooks.getScreenSize(width, height);
    ConsolePrintf("Init: screen size %ix%i\n", width, height);
    if (const auto setWindowRect = GetGfxDeviceServices().setWindowRect)
        setWindowRect(RectInt{0, 0, width, height});
    Mtl::Device* device = ShellMetalDevice();
    // On this path the global caps have not been touched, though the window rectangle has already
    // been set.
    if (!device)
        return nullptr;
    // Filled before the device object is constructed, and before the switches, which take the
    // filled caps as input.
    FillMetalCaps(g_GraphicsCaps, *device);
    SetGraphicsCapsSwitches(g_GraphicsCaps, kGfxRendererMetal);
    return KELTO_NEW(GfxDeviceMetal, kMemGfxDevice)(device);
}

void RegisterGfxDeviceMetal()
{
    // Only function addresses are handed over; no Metal object is made until the factory is
    // called.
    RegisterGfxDeviceFactory(kGfxRendererMetal, &CreateGfxDeviceMetal);
    RegisterGpuProgramFactory(kGfxRendererMetal, &CreateGpuProgramMetal);
}

// --- Frames.

void MetalAcquireCommandBuffer()
{
    // Makes repeated calls harmless: MetalBeginFrame and BeginFrame both call this, and the second
    // call keeps the buffer of the first.
    if (s_Module.commandBuffer)
        return;
    Mtl::CommandQueue* queue = s_ShellHooks.getCommandQueue ? s_ShellHooks.getCommandQueue() : nullptr;
    // Also reached when the hook exists but returns null. With neither a hook queue nor a device,
    // the command buffer simply stays null.
    if (!queue && s_Module.device)
    {
        // A shell without a queue of its own: the device's.
        if (!s_Module.ownQueue)
            s_Module.ownQueue =
                Mtl::Strong<Mtl::CommandQueue>::Adopt(s_Module.device->GetMetalDeviceObject()->NewCommandQueue());
        queue = s_Module.ownQueue.get();
    }
    if (queue)
        s_Module.commandBuffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(queue->MakeCommandBuffer());
}

void MetalBeginFrame(RenderSurfaceMetal* color, RenderSurfaceMetal* depth, uint32_t frameNumber)
{
    MetalAcquireCommandBuffer();
    MetalSetBackBufferSurfaces(color, depth);
    // The frame starts without loading what the back buffer held before. Both actions are set
    // ahead of SetRenderTargets, which receives these surfaces.
    s_Module.backBufferColor.loadAction = kSurfaceLoadNotNeeded;
    s_Module.backBufferDepth.loadAction = kSurfaceLoadNotNeeded;
    GfxDeviceMetal* device = s_Module.device;
    if (!device)
        return;
    // The handles point at the module's own records, not at the color and depth arguments, which
    // the caller keeps.
    RenderSurfaceHandle colorHandle(&s_Module.backBufferColor);
    device->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(&s_Module.backBufferDepth), 0, CubemapFace(0));
    device->StartFrame(frameNumber);
}

void GfxDeviceMetal::StartFrame(uint32_t frameNumber)
{
    m_FrameNumber = frameNumber;
    s_Module.currentFrame = frameNumber;
    // Runs before the constant ring begins its frame, so that the ring already knows which frames
    // are finished. The index ring and the dynamic vertex buffer get the same number as an
    // argument instead.
    SyncCompletedFrameMetal();
    const int32_t completed = int32_t(MetalCompletedFrame());
    m_ConstantRing->BeginFrame(int32_t(frameNumber));
    BeginDynamicRingFrameMetal(*m_IndexRing, int32_t(frameNumber), completed);
    if (m_DynamicVBO)
        m_DynamicVBO->BeginFrame(int32_t(frameNumber), completed);
}

void GfxDeviceMetal::SyncCompletedFrameMetal()
{
    m_ConstantRing->SetCompletedFrame(int32_t(MetalCompletedFrame()));
}

Mtl::CommandBuffer* MetalTakeCommandBuffer()
{
    Mtl::CommandBuffer* buffer = s_Module.commandBuffer.get();
    // The extra reference outlives the reset below and passes to the caller, who has to release
    // it. The result is null if no buffer was open, and the next acquire makes a new one.
    if (buffer)
        buffer->Retain();
    s_Module.commandBuffer.reset();
    return buffer;
}

void MetalFrameCompleted(uint32_t frameNumber)
{
    // The release store pairs with the acquire load in MetalCompletedFrame, so completion may be
    // reported from another thread. The number is stored as given, without a maximum: reporting 7
    // and then 6 leaves 6, so calls have to come in rising order.
    s_Module.completedFrame.store(frameNumber, std::memory_order_release);
}

uint32_t MetalCompletedFrame()
{
    return s_Module.completedFrame.load(std::memory_order_acquire);
}

Mtl::CommandBuffer* MetalCurrentCommandBuffer()
{
    // A borrowed pointer: no reference is added, and it is null between MetalTakeCommandBuffer and
    // the next acquire.
    return s_Module.commandBuffer.get();
}

void GfxDeviceMetal::BeginFrame()
{
    // The shell is told once per frame number: two BeginFrame calls during frame 5 run the hook
    // once. The flag covers the first call, when no number has been announced yet.
    if (!m_HasAnnouncedFrame || m_AnnouncedFrame != m_FrameNumber)
    {
        if (s_ShellHooks.startFrameRendering)
            s_ShellHooks.startFrameRendering();
        // Read after the hook has run, so if the hook itself starts frame 6, it is 6 that is
        // recorded as announced.
        m_AnnouncedFrame = m_FrameNumber;
        m_HasAnnouncedFrame = true;
    }
    m_InsideFrame = true;
    // Needed when the buffer was taken since the last acquire; otherwise it changes nothing.
    MetalAcquireCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    // Neither ends the encoder nor gives up the command buffer; the encoder is ended in
    // PresentFrame.
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame()
{
    // Metal does not allow a command buffer to be committed while an encoder on it is open, so
    // encoding ends before the shell takes over. The shell hook wins over the service, and with
    // neither set nothing is presented.
    MetalEndEncoding();
    if (s_ShellHooks.presentFrame)
        s_ShellHooks.presentFrame();
    else if (const auto present = GetGfxDeviceServices().presentFrameToShell)
        present(*this);
    // A new Metal encoder inherits no bindings or state from the previous one, so state remembered
    // from this frame must not suppress setting it again.
    InvalidateState();
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return m_Device.get();
}

bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    // The stage is used as an index without a range check, so it has to be a real shader stage.
    return m_CallerProgram[stage] != nullptr;
}

void GfxDeviceMetal::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // The object must come from plain new; null is accepted and does nothing.
    delete parameters;
}
