/*
 * Plays the part of the app around the Metal device. The constructor installs the hooks and a
 * clear service and then creates the device; BeginFrame makes the device call back into
 * StartFrameRendering for a drawable, and EndFrame presents, takes the command buffer and commits
 * it. The hooks are static functions without a context argument, so they find the instance through
 * s_Shell, and one shell can be in use at a time.
 */
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

namespace
{
MetalTestShell* s_Shell = nullptr;
}

MetalTestShell::MetalTestShell(bool withDevice)
{
    s_Shell = this;
    Mtl::ClearCallLog();
    if (withDevice)
    {
        m_Device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device("Test GPU"));
        m_Queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    }
    MetalShellHooks hooks;
    hooks.getScreenSize = &ScreenSize;
    hooks.getDevice = &GetDevice;
    hooks.getCommandQueue = &GetQueue;
    hooks.startFrameRendering = &StartFrameRendering;
    hooks.presentFrame = &Present;
    SetMetalShellHooks(hooks);
    m_PreviousServices = GetGfxDeviceServices();
    GfxDeviceServices services = m_PreviousServices;
    services.clearWithQuad = &ClearQuad;
    SetGfxDeviceServices(services);
    // The hooks and services are installed by now, because the device gets its MTLDevice and queue
    // through them.
    m_Gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    InitSurfaceRecordMetal(&m_ColorRecord, true, TextureID(), MetalSurfaceSize{kWidth, kHeight, 1, true}, 0);
    AllocNoStorageSurfaceMetal(&m_DepthRecord, false, MetalSurfaceSize{kWidth, kHeight, 1, true});
}

MetalTestShell::~MetalTestShell()
{
    if (m_Gfx)
        KELTO_DELETE(static_cast<GfxDevice*>(m_Gfx), kMemGfxDevice);
    // Adopts a command buffer that no EndFrame took, so that the temporary releases it at once.
    Mtl::Strong<Mtl::CommandBuffer>::Adopt(MetalTakeCommandBuffer());
    // Runs the outstanding completion handlers while the hooks and Metal objects still exist.
    Mtl::CompleteCommittedBuffers();
    m_ColorRecord.texture.reset();
    SetMetalShellHooks(MetalShellHooks());
    SetGfxDeviceServices(m_PreviousServices);
    s_Shell = nullptr;
}

void MetalTestShell::BeginFrame()
{
    ++m_Frame;
    MetalBeginFrame(&m_ColorRecord, &m_DepthRecord, m_Frame);
    m_Gfx->BeginFrame();
}

void MetalTestShell::BeginFrameAgain()
{
    MetalBeginFrame(&m_ColorRecord, &m_DepthRecord, m_Frame);
}

void MetalTestShell::EndFrame()
{
    m_Gfx->PresentFrame();
    m_Gfx->EndFrame();
    auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(MetalTakeCommandBuffer());
    ASSERT_TRUE(buffer);
    // Copied by value, because the handler may run after m_Frame has moved on to a later frame.
    const uint32_t frame = m_Frame;
    // A completion handler has to be added before the buffer is committed.
    buffer->AddCompletedHandler([frame](Mtl::CommandBuffer*) { MetalFrameCompleted(frame); });
    buffer->Commit();
}

void MetalTestShell::ScreenSize(int& w, int& h)
{
    w = kWidth;
    h = kHeight;
}

Mtl::Device* MetalTestShell::GetDevice()
{
    return s_Shell->m_Device.get();
}

Mtl::CommandQueue* MetalTestShell::GetQueue()
{
    return s_Shell->m_Queue.get();
}

// The display manager takes a drawable and hands it to the device.
void MetalTestShell::StartFrameRendering()
{
    MetalTestShell& shell = *s_Shell;
    ++shell.startFrameCalls;
    // A fresh texture per frame, as with a real drawable; the shell and the colour record both
    // hold it.
    auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(Mtl::TextureDescriptor::Texture2D(80, kWidth, kHeight, false));
    shell.m_DrawableTexture = Mtl::Strong<Mtl::Texture>::Adopt(shell.m_Device->NewTextureWithDescriptor(*d.get()));
    shell.m_ColorRecord.texture = shell.m_DrawableTexture;
    MetalSetBackBufferSurfaces(&shell.m_ColorRecord, &shell.m_DepthRecord);
}

void MetalTestShell::Present()
{
    MetalTestShell& shell = *s_Shell;
    ++shell.presentCalls;
    // Without a current command buffer the call is counted but nothing is presented.
    if (Mtl::CommandBuffer* buffer = MetalCurrentCommandBuffer())
    {
        auto drawable = Mtl::Strong<Mtl::Drawable>::Adopt(new Mtl::Drawable(shell.m_DrawableTexture.get()));
        buffer->PresentDrawable(drawable.get());
    }
}

void MetalTestShell::ClearQuad(uint32_t flags, const ColorRGBA&)
{
    s_Shell->clearQuads.emplace_back(flags, 1);
}
