/*
 * Builds and tears down the OpenGL ES 3.0 device and carries it through frames, display binding
 * and the loss of its GL context. Creation makes the shell's context current, fills the capability
 * record and only then constructs the device, whose constructor already issues GL calls.
 * DeviceStateGLES30 is the shared record of what GL holds, and a null currentFramebuffer in it
 * means that the display is current. InvalidateState brings that record and GL back to a known
 * start after construction, plugin events and context checks. After a context loss, the old GL
 * names are forgotten before resources are rebuilt.
 */
#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DisplaySurfacesGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
// The display is cleared whole at the start of a frame, whatever its size.
constexpr int kFrameClearSize = 4096;
} // namespace

GfxDeviceGLES30::GfxDeviceGLES30()
    : m_State(std::make_unique<DeviceStateGLES30>()), m_Immediate(std::make_unique<ImmediateGeometryGLES30>())
{
    // Points into the same state record, so the pointer stays valid for as long as the state does.
    m_State->constantBuffers = &m_State->ownConstantBuffers;
    m_State->ownConstantBuffers.SetStreaming(true); // where the context can
    // The state becomes the active one before any of the calls below that reach GL or the shared
    // helpers.
    SetActiveDeviceStateGLES(m_State.get());
    ConsolePrintf("Creating OpenGL ES 3.0 graphics device\n");
    ResetBaseState();
    AttachSharedStateGLES(*m_State);
    InvalidateState();
    m_Renderer = kGfxRendererGLES30;
    m_IsThreadable = true;
    m_GLConventions = true;
    m_RendersToFlippedTargets = true; // render textures share the textures' bottom-up rows
    m_SecondConventionFlag = false;
    // With no current state objects recorded, the first ones set cannot be mistaken for those
    // already in place.
    m_State->currentBlend = nullptr;
    m_State->currentStencil = nullptr;
    m_State->currentRaster = nullptr;
    AttachDisplaySurfacesGLES30(this);
    SetBackBufferColorSurface(CreateDummyColorSurfaceGLES30());
    SetBackBufferDepthSurface(CreateDummyDepthSurfaceGLES30());
}

// The display functions are detached first, so the shell cannot call into a device that is half
// gone. GL objects are released while m_State is still there, and the framebuffer pointers in it
// are cleared because the records they point to go with the cache.
GfxDeviceGLES30::~GfxDeviceGLES30()
{
    DetachDisplaySurfacesGLES30(this);
    m_DynamicVBO.reset();
    if (m_Immediate->quadIndexBuffer)
        m_Immediate->quadIndexBuffer->Release();
    ClearFixedFunctionCachesGLES20(true);
    ReleaseSkinningProgramsTF();
    m_State->ownConstantBuffers.Clear();
    if (m_FramebufferCache)
        DestroyAllFramebuffersGLES30(*m_FramebufferCache);
    m_FramebufferCache.reset();
    m_State->framebufferCache = nullptr;
    m_State->currentFramebuffer = m_State->displayFramebuffer = nullptr;
    DestroyDummySurfacesGLES30();
    // Cleared only when this device's state is still the active one, so that another device's
    // record is left in place.
    if (GetActiveDeviceStateGLES() == m_State.get())
        SetActiveDeviceStateGLES(nullptr);
}

FramebufferCacheGLES30& GfxDeviceGLES30::GetFramebufferCache()
{
    if (!m_FramebufferCache)
    {
        m_FramebufferCache = std::make_unique<FramebufferCacheGLES30>();
        // The state gets a plain pointer and the device keeps ownership; the destructor has to
        // null this copy when the cache goes.
        m_State->framebufferCache = m_FramebufferCache.get();
    }
    return *m_FramebufferCache;
}

void GfxDeviceGLES30::SetDisplayFramebuffer(FramebufferGLES30* framebuffer)
{
    m_State->displayFramebuffer = framebuffer;
}

// Chooses in order: the framebuffer given, else the display record the shell has set, else the
// display with no record. It does not touch currentFramebuffer, which the caller maintains.
void GfxDeviceGLES30::BindCurrentFramebuffer(FramebufferGLES30* framebuffer)
{
    if (framebuffer)
        BindFramebufferGLES30(*framebuffer);
    else if (m_State->displayFramebuffer)
        BindFramebufferGLES30(*m_State->displayFramebuffer);
    else
        BindDisplayFramebufferGLES30(nullptr);
}

// Without force, a null currentFramebuffer returns at once, as the display is already current.
// Force is for when GL's binding may differ from the record.
void GfxDeviceGLES30::MakeDisplayCurrent(bool force)
{
    if (!force && !m_State->currentFramebuffer)
        return;
    m_State->currentFramebuffer = nullptr;
    BindCurrentFramebuffer(nullptr);
}

void GfxDeviceGLES30::InvalidateState()
{
    DeviceStateGLES30& state = *m_State;
    // Here and below, -1 stands for unknown: real fog settings do not take it, so the next
    // comparison fails and the values are sent again.
    state.fog.mode = -1;
    std::fill(std::begin(state.fog.color), std::end(state.fog.color), -1.0f);
    state.fog.start = state.fog.end = state.fog.density = -1.0f;
    ResetGLStateCacheGLES20(state);
    state.matrixDirty = kAllMatricesDirtyGLES20;
    state.ownConstantBuffers.ForgetBindingPoints();

    GfxDepthDesc depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    // Depth is not left unknown: the record says no writes and no test, and the calls below put GL
    // into that state. The two must stay in agreement, or a later depth state could be skipped
    // wrongly. GL_NEVER rejects nothing while the test is disabled.
    state.currentDepth = static_cast<const DepthStateGLES20*>(CreateDepthState(depth));
    GlesFunctions& gl = Gl();
    gl.glDepthFunc(GL_NEVER);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);

    // The fixed-function run: the colour, the eight combiner colours, the
    // five material values, alpha reference and fog.
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector4f one(1, 1, 1, 1);
    const Vector4f zero(0, 0, 0, 0);
    // One index runs through 1 + 8 + 5 + 3 = 17 vectors, so the enum values from kShaderVecFFColor
    // on must stay consecutive and in this order.
    int index = kShaderVecFFColor;
    values.SetVectorParam(BuiltinShaderVectorParam(index++), one);
    for (int i = 0; i < 8; ++i)
        values.SetVectorParam(BuiltinShaderVectorParam(index++), zero);
    for (int i = 0; i < 5; ++i)
        values.SetVectorParam(BuiltinShaderVectorParam(index++), one);
    for (int i = 0; i < 3; ++i)
        values.SetVectorParam(BuiltinShaderVectorParam(index++), zero);
}

void GfxDeviceGLES30::EndPluginEvent()
{
    // A plugin may have made GL calls of its own, after which nothing the cache holds can be
    // relied on.
    InvalidateState();
}

bool GfxDeviceGLES30::HandleInvalidState()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without the service the context counts as intact, 1. For 0 the method gives up and leaves
    // the state untouched; 2 means a new context, whose resources are rebuilt before the state is
    // reset.
    const int context = services.checkGraphicsContext ? services.checkGraphicsContext() : 1;
    if (context == 0)
        return false;
    if (context == 2)
        RecreateResourcesAfterContextLoss();
    InvalidateState();
    return true;
}

// Names from the lost context mean nothing in the new one and could match objects created there,
// so they are dropped rather than deleted through GL. This comes before RebuildVBOs and the
// reload, which must not be given stale buffers from the pool. InvalidateState comes last because
// the reload itself changes GL state.
void GfxDeviceGLES30::RecreateResourcesAfterContextLoss()
{
    if (m_DynamicVBO)
        m_DynamicVBO->ForgetChunkBuffers();
    // The reference binds to the member itself, so setting it to null below clears m_Immediate's
    // pointer and a new index buffer can be made later. The name is forgotten first so that the
    // deletion does not act on it.
    if (DataBufferGLES30*& quads = m_Immediate->quadIndexBuffer)
    {
        quads->ForgetName();
        KELTO_DELETE(quads, kMemGfxDevice);
        quads = nullptr;
    }
    GetDataBufferPoolGLES30().ForgetAll();
    ClearFixedFunctionCachesGLES20(false);
    ReleaseSkinningProgramsTF(false);
    m_State->ownConstantBuffers.Forget(); // its mapped rings went too
    RebuildVBOs();
    ReloadResourcesAfterContextLoss(kGfxReloadTextures | kGfxReloadShaders | kGfxReloadRenderTextures);
    if (m_FramebufferCache)
        ForgetAllFramebuffersGLES30(*m_FramebufferCache);
    // The display record went with the cache; the shell's surfaces stay and
    // make it again when they are next made current.
    m_State->currentFramebuffer = m_State->displayFramebuffer = nullptr;
    InvalidateState();
}

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!g_GraphicsCaps.clearDiscardedSurfaces)
        return;
    DeviceStateGLES30& state = *m_State;
    if (state.currentFramebuffer)
        MakeDisplayCurrent(false);
    GlesFunctions& gl = Gl();
    // Scissoring would limit glClear to its rectangle. It is switched off with a direct GL call
    // that leaves the record alone, so it must be switched on again below, as the viewport must be
    // restored from the record.
    const bool scissor = state.scissorEnabled == 1;
    if (scissor)
        gl.glDisable(GL_SCISSOR_TEST);
    gl.glViewport(0, 0, kFrameClearSize, kFrameClearSize);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.glClearStencil(0);
    gl.glClearDepthf(1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    if (scissor)
        gl.glEnable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    // The invalidation acts on the bound framebuffer, hence only when the display is current. Its
    // depth is undefined afterwards, which spares a tiled GPU from writing it to memory. The
    // pool's frame advances in either case.
    if (!m_State->currentFramebuffer)
    {
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        Gl().glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    GetDataBufferPoolGLES30().EndFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::PresentFrame()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without the service nothing is presented and no error is raised.
    if (services.presentFrameToShell)
        services.presentFrameToShell(*this);
}

void GfxDeviceGLES30::FinishRendering()
{
    Gl().glFinish();
}

void GfxDeviceGLES30::AcquireThreadOwnership()
{
    AcquireGraphicsContextIfHooked();
}

void GfxDeviceGLES30::ReleaseThreadOwnership()
{
    ReleaseGraphicsContextIfHooked();
}

GfxDevice* CreateGfxDeviceGLES30()
{
    // The shell's context becomes current and the window takes its size.
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // A missing service is no failure: the context is then taken to be current already. Only a
    // service that reports failure stops creation, before any GL query is made.
    if (services.initGraphicsContext && !services.initGraphicsContext(2))
    {
        ErrorString("OpenGL ES 3.0: the shell has no GL context to render with");
        return nullptr;
    }
    InitCapsGLES30(g_GraphicsCaps);
    SetGraphicsCapsSwitches(g_GraphicsCaps, kGfxRendererGLES30);
    return KELTO_NEW(GfxDeviceGLES30, kMemGfxDevice)();
}

void RegisterGfxDeviceGLES30()
{
    RegisterGfxDeviceFactory(kGfxRendererGLES30, &CreateGfxDeviceGLES30);
}
