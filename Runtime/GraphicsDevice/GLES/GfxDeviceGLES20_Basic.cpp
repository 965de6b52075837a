// The OpenGL ES 2.0 device's transforms, fixed-function values, programs,
// buffers, targets, frames and context loss. Values are stored here and in
// the built-in values; the draw preparation sends them
// (DrawPreparationGLES.cpp).

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"
#include "Runtime/GraphicsDevice/GLES/TextureCombinersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES20.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/SubProgram.h"

#include "Platform/Gles/GlesFunctions.h"

void GfxDeviceGLES20::CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode)
{
    CreateShaderParametersGLES(program, fogMode);
}

// Pending targets are bound first, so that the preparation and the draw after it work with the
// framebuffer the caller asked for. ImmediateEnd calls this too, once its vertex attributes are
// set.
void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    BindPendingTargetsGLES20();
    PrepareDrawGLES(*this, *m_State, 200);
}

// Runs the shared list drawing with this device's own types. Buffers in the records are taken as
// GLES2VBO, the type CreateVBO makes.
void GfxDeviceGLES20::DrawPrepared(const GfxPreparedDraw* draws, size_t count)
{
    DrawPreparedListGLES<GfxDeviceGLES20, DeviceStateGLES20, GLES2VBO>(*this, *m_State, draws, count);
}

// The buffer is linked into the device's list so that a context loss can be announced to it. Give
// it back through DeleteVBO, which unlinks it and frees it under the same memory label.
VBO* GfxDeviceGLES20::CreateVBO()
{
    GLES2VBO* vbo = KELTO_NEW(GLES2VBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    // Must come before the delete, or the list would keep a pointer to freed memory for the next
    // context loss notice.
    UnlinkVBO(*vbo);
    KELTO_DELETE(vbo, kMemGfxDevice);
}

// The device keeps ownership and returns the same object on later calls. A context loss drops its
// chunk buffers but not the object, so the pointer stays valid until the device goes.
DynamicVBO* GfxDeviceGLES20::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicGLES2VBO>(*this);
    return m_DynamicVBO.get();
}

// The volume depth is ignored.
RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dim, int format, uint32_t flags)
{
    return RenderSurfaceHandle(CreateColorSurfaceGLES20(texture, 0, width, height, dim, flags, format, samples));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension, int depthFormat, uint32_t flags)
{
    return RenderSurfaceHandle(CreateDepthSurfaceGLES20(texture, 0, width, height, flags, depthFormat, samples));
}

// The handle is reset only when its surface is really destroyed; for an empty handle or a back
// buffer it stays as it was.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceGLES20* record = SurfaceRecordGLES20(surface);
    if (!record || record->isBackBuffer)
        return;
    DestroySurfaceGLES20(record);
    surface.Reset();
    // GL drops its bindings to deleted objects by itself, so cached values could otherwise claim
    // bindings that no longer exist.
    InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                       int mipLevel, CubemapFace face)
{
    // Slots without a requested surface stay null: a count of 2 fills the first two and leaves the
    // others empty.
    RenderSurfaceGLES20* records[4] = {nullptr, nullptr, nullptr, nullptr};
    // A null array is accepted and gives null records; entries past the fourth are not read.
    for (int i = 0; i < count && i < 4; ++i)
        records[i] = colors ? SurfaceRecordGLES20(colors[i]) : nullptr;
    SetRenderTargetsGLES20(count, records, SurfaceRecordGLES20(depth), mipLevel, face);
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    ResolveColorSurfaceGLES20(SurfaceRecordGLES20(source), SurfaceRecordGLES20(destination));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    MarkDiscardContentsGLES20(SurfaceRecordGLES20(surface));
}

// The index is ignored, so every index yields the same colour surface.
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int) const
{
    return RenderSurfaceHandle(GetActiveRenderColorSurfaceGLES20());
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(GetActiveRenderDepthSurfaceGLES20());
}

// Reports a format only if the capability record supports it for render textures, and 0 otherwise.
int GfxDeviceGLES20::GetCurrentTargetFormat() const
{
    const int format = GetCurrentTargetFormatGLES20();
    // The range tests come first because they guard the array access: a negative format falls
    // through to 0 without reading the table.
    return format >= 0 && format < kRenderTextureFormatCapsCount && g_GraphicsCaps.supportsRenderTextureFormat[format]
               ? format
               : 0;
}

// Prefers format 2 where it is supported and otherwise falls back to the format of the current
// target.
int GfxDeviceGLES20::GetDefaultHDRTargetFormat() const
{
    return g_GraphicsCaps.supportsRenderTextureFormat[2] ? 2 : GetCurrentTargetFormat();
}

void GfxDeviceGLES20::BeginFrame()
{
    // Set before the surfaces begin their frame and cleared after they end it, so the flag holds
    // during both calls.
    m_InsideFrame = true;
    BeginFrameSurfacesGLES20(true);
}

void GfxDeviceGLES20::EndFrame()
{
    // Rearms the glFinish that precedes the first update of a live texture in the next frame.
    m_FinishedBeforeTextureUpdate = false;
    EndFrameSurfacesGLES20();
    m_InsideFrame = false;
}

// Presenting is left to the shell; without its hook the call does nothing.
void GfxDeviceGLES20::PresentFrame()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.presentFrameToShell)
        services.presentFrameToShell(*this);
}

// Blocks until GL has completed all commands issued so far.
void GfxDeviceGLES20::FinishRendering()
{
    Gl().glFinish();
}

void GfxDeviceGLES20::AcquireThreadOwnership()
{
    AcquireGraphicsContextIfHooked();
}

void GfxDeviceGLES20::ReleaseThreadOwnership()
{
    ReleaseGraphicsContextIfHooked();
}


void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    // Binds a target change that is still pending, so that the copy reads from the target the
    // caller last set. The depth handle is ignored.
    BindPendingTargetsGLES20();
    CopyIntoRenderTextureGLES20(SurfaceRecordGLES20(color), x, y, width, height);
}

// Returns false only when the platform reports 0, and then touches no GL state. A result of 2
// rebuilds the resources first; any other value just invalidates the cached state and carries on.
bool GfxDeviceGLES20::HandleInvalidState()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without the hook the context counts as intact, which is the same as a result of 1.
    const int context = services.checkGraphicsContext ? services.checkGraphicsContext() : 1;
    if (context == 0)
        return false;
    if (context == 2)
        RecreateResourcesAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::RecreateResourcesAfterContextLoss()
{
    // Every GL name the device holds belongs to the lost context: forget
    // them without GL calls; owners rebuild their buffers when they see the
    // loss, everything else is made again on next use.
    NotifyVBOsOfContextLoss();
    // If the dynamic buffer was never used there is nothing to forget, and it is not created just
    // for this.
    if (m_DynamicVBO)
        m_DynamicVBO->FreeChunkBuffers();
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.reuploadAllTextures)
        services.reuploadAllTextures(true, true, 0);
    if (services.reloadAllShaders)
        services.reloadAllShaders();
    if (services.releaseAllRenderTextures)
        services.releaseAllRenderTextures();
    // False because the names belong to the lost context; the destructor passes true while the
    // context is alive.
    ClearFixedFunctionCachesGLES20(false);
    // Zero makes the next quad batch in ImmediateEnd build the index buffer again.
    m_Immediate->quadIndexBuffer = 0;
    ForgetFramebuffersGLES20();
    // Clearing the names keeps the destructor from deleting objects of the new context that happen
    // to have received the same numbers.
    m_State->resolveFramebuffers[0] = m_State->resolveFramebuffers[1] = 0;
    // Has to be last: it binds pending targets and issues GL calls, so the old framebuffer names
    // must be forgotten by then.
    InvalidateState();
}

// The combiners depend on the stages alone; the property sheet and both flags are ignored.
TextureCombinersHandle GfxDeviceGLES20::CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                               const Shadewright::PropertySheet*, bool, bool)
{
    return CreateTextureCombinersGLES(count, stages);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    DeleteTextureCombinersGLES(combiners);
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle handle, const Shadewright::PropertySheet* sheet)
{
    SetTextureCombinersGLES(*this, handle, sheet);
}

// Takes bindings and colours that are already worked out, where SetTextureCombiners starts from a
// property sheet.
void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle handle,
                                                    const TextureBindingRecord* bindings, const Vector4f* colours)
{
    ApplyTextureCombinersGLES(*this, *m_State, handle, bindings, colours);
}
