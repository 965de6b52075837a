// The flat entry points the shell's Metal display surfaces call: records
// over the shell's textures, the frame hand-over and the completion report.

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/MetalBlitTexture.h"

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/RenderSurfaceMetal.h"
#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

namespace
{
// The shell's buffer handle is the record's address in disguise, so the cast costs nothing and
// null stays null. No ownership changes hands.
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

// The shell's two plain C functions, null until EngineSetMetalDisplayServices stores them. The
// adapters below give them the signatures the Metal hooks expect.
void (*s_ScreenSize)(int*, int*) = nullptr;
void* (*s_CommandQueue)(void) = nullptr;

// Leaves width and height as the caller set them when the shell gave no function.
void ShellScreenSize(int& width, int& height)
{
    if (s_ScreenSize)
        s_ScreenSize(&width, &height);
}

Mtl::CommandQueue* ShellCommandQueue()
{
    return s_CommandQueue ? static_cast<Mtl::CommandQueue*>(s_CommandQueue()) : nullptr;
}

MetalBlitTextureBinder s_BlitTextureBinder = nullptr;
// The binder's texture ID the shell's texture was last registered under.
TextureID s_BoundBlitTexture;
// Without a binder: an engine texture ID of our own.
TextureID s_OwnBlitTexture;

// The texture ID the shell's texture is drawn through: the screen manager's
// blit texture sized to the rendered frame when there is one.
TextureID BindBlitTextureMTL(GfxDeviceMetal& device, Mtl::Texture* source, int width, int height)
{
    // An invalid ID from the binder counts the same as having no binder, and the engine's own ID
    // is used instead.
    TextureID id = s_BlitTextureBinder ? s_BlitTextureBinder(width, height) : TextureID();
    // Remembered so that SetMetalBlitTextureBinder can unregister the texture when the binder
    // changes.
    if (id.IsValid())
        s_BoundBlitTexture = id;
    else
    {
        // Made once and then reused. Later frames only register another texture under the same ID,
        // so IDs do not pile up.
        if (!s_OwnBlitTexture.IsValid())
            s_OwnBlitTexture = device.CreateTextureID();
        id = s_OwnBlitTexture;
    }
    // Done at every blit, because the shell may pass a different texture each time.
    device.RegisterNativeTextureThreadable(id, NativeTextureHandle(source));
    device.SetTextureParams(id, kTexDim2D, 1, 1, 0, false, 0);
    return id;
}

// Draws source (rendered at sourceWidth x sourceHeight) over the whole
// current target (width x height pixels) as a fixed-function textured quad;
// Metal's texture rows start at the top.
void DrawTextureOverTargetMTL(GfxDeviceMetal& device, Mtl::Texture* source, int sourceWidth, int sourceHeight,
                              int width, int height)
{
    const TextureID texture = BindBlitTextureMTL(device, source, sourceWidth, sourceHeight);
    // The three matrices are copied here and put back at the end, as the draw replaces them. The
    // viewport and the render states are left changed; ResumeTargetsAfterBlitMTL deals with those.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    device.SetViewport(0, 0, width, height);
    // A scissor rectangle left over from the frame would cut the quad short.
    device.DisableScissor();
    device.Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    GfxDepthDesc depth;
    // The quad neither tests nor writes depth, so whatever the depth surface holds cannot hide it.
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendDesc()), 0.0f);
    GfxRasterDesc raster;
    // Without culling the quad shows whichever way its corners wind.
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    // (0, 0)..(1, 1) onto clip space.
    Matrix4x4f ortho = Matrix4x4f::Identity();
    // Scale 2 and offset -1 give 2x - 1 on both axes: 0 goes to -1, 0.5 to 0 and 1 to 1, so the
    // unit square fills the viewport.
    ortho.Get(0, 0) = ortho.Get(1, 1) = 2.0f;
    ortho.Get(0, 3) = ortho.Get(1, 3) = -1.0f;
    device.SetProjectionMatrix(ortho);
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);

    Shadewright::TextureStage stage;
    // Made for this one draw and deleted right after ImmediateEnd, since this function is its only
    // owner.
    TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, nullptr, false, false);
    TextureBindingRecord binding;
    binding.texture = texture;
    // One field carries both the texture's dimension and the mark that its matrix is the identity.
    binding.flags = uint16_t(kTexDim2D) | uint16_t(TextureBindingRecord::kIdentityMatrix);
    const Vector4f white(1, 1, 1, 1);
    device.SetTextureCombinersThreadable(combiners, &binding, &white);
    device.ImmediateBegin(kPrimitiveQuads);
    // Each row is x, y, u, v. The v coordinate runs against y: the bottom corners (y = 0) read v =
    // 1 and the top corners (y = 1) read v = 0, which keeps the image upright with row 0 at the
    // top.
    const float corners[4][4] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}};
    for (const float* c : corners)
    {
        // The coordinate goes before its vertex, because the vertex takes up the values current
        // when it is issued.
        device.ImmediateTexCoordAll(c[2], c[3], 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
    device.DeleteTextureCombiners(combiners);

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// Ending the encoder behind the device's back drops its pass and leaves its
// cached state naming an encoder that is gone: the targets are set again
// (the next draw opens a pass that loads what the blit left), the cache is
// dropped and the caller's viewport comes back.
void ResumeTargetsAfterBlitMTL(GfxDeviceMetal& device, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                               const RectInt& viewport)
{
    MetalEndEncoding();
    device.SetRenderTargets(1, &color, depth, 0, CubemapFace(0));
    device.InvalidateState();
    // Set last, so that neither the target change nor the dropped cache can undo it.
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}
} // namespace

// Fills a colour record over the shell's textures. The record may come from an earlier call or be
// null, and the shell has to go on with the returned handle, not with the one it passed in.
KeltoRenderBuffer EngineCreateColorSurfaceMTL(KeltoRenderBuffer existing, void* texture, void* resolveTexture,
                                              KeltoMetalSurfaceParams params)
{
    RenderSurfaceMetal* record = ToMetalSurface(existing);
    Mtl::Texture* colorTexture = static_cast<Mtl::Texture*>(texture);
    // The texture is registered while the record still has its earlier contents;
    // InitSurfaceRecordMetal then stores the resulting ID in it.
    const TextureID id = RegisterSurfaceTextureMetal(record, colorTexture);
    record = InitSurfaceRecordMetal(record, true, id, SizeOf(params), 0);
    // Strong references keep the textures alive for as long as the record names them, even if the
    // shell lets go of its own.
    record->texture = Mtl::Strong<Mtl::Texture>(colorTexture);
    record->resolveTexture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(resolveTexture));
    return ToMetalBuffer(record);
}

// Like the colour version, but with an empty texture ID: nothing is registered with the device for
// a depth surface.
KeltoRenderBuffer EngineCreateDepthSurfaceMTL(KeltoRenderBuffer existing, void* depthTexture, void* stencilTexture,
                                              KeltoMetalSurfaceParams params)
{
    RenderSurfaceMetal* record = InitSurfaceRecordMetal(ToMetalSurface(existing), false, TextureID(), SizeOf(params), 0);
    record->texture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(depthTexture));
    // For a depth record the resolveTexture field holds the stencil texture. Code that reads this
    // field must know which kind of record it has.
    record->resolveTexture = Mtl::Strong<Mtl::Texture>(static_cast<Mtl::Texture*>(stencilTexture));
    return ToMetalBuffer(record);
}

KeltoRenderBuffer EngineCreateDummySurfaceMTL(KeltoRenderBuffer existing, bool isColor, KeltoMetalSurfaceParams params)
{
    return ToMetalBuffer(AllocNoStorageSurfaceMetal(ToMetalSurface(existing), isColor, SizeOf(params)));
}

// Null is ignored. The texture is unregistered before the record is freed, because the ID is read
// from the record. The record is freed even when the device is already gone.
void EngineDestroySurfaceMTL(KeltoRenderBuffer surface)
{
    RenderSurfaceMetal* record = ToMetalSurface(surface);
    if (!record)
        return;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    // An ID of 0 means there is no registered texture, as with depth records.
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
    // Converted to unsigned just as in EngineStartFrameMTL, so a completion report matches the
    // number its frame began with.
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

// Brings the rendered frame (target size) onto the current colour surface (system size). Rendering
// at 960 x 540 for a 1920 x 1080 display takes the quad, which scales; equal sizes with equal
// pixel formats take the plain copy.
void EngineBlitTextureMTL(void* texture, int targetWidth, int targetHeight, int systemWidth, int systemHeight)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    Mtl::CommandBuffer* buffer = MetalCurrentCommandBuffer();
    // Without a device the handle stays empty, so destination is null and the check below returns.
    // That is what makes the later uses of device valid.
    RenderSurfaceHandle target = device ? device->GetActiveRenderColorSurface(0) : RenderSurfaceHandle();
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(target.object);
    Mtl::Texture* source = static_cast<Mtl::Texture*>(texture);
    if (!buffer || !source || !destination || !destination->texture || targetWidth <= 0 || targetHeight <= 0 ||
        systemWidth <= 0 || systemHeight <= 0)
        return;
    // Depth surface and viewport are noted before either path runs, as both disturb the device's
    // state and these values are needed to restore it.
    const RenderSurfaceHandle depth = device->GetActiveRenderDepthSurface();
    RectInt viewport;
    device->GetViewport(viewport);
    // Metal's texture copy neither scales nor converts, so the sizes and the formats must all
    // agree.
    if (targetWidth == systemWidth && targetHeight == systemHeight &&
        source->GetPixelFormat() == destination->texture->GetPixelFormat())
    {
        // A Metal command buffer allows one open encoder at a time, so the render encoder has to
        // end before the blit encoder is made, and the blit encoder before the next pass.
        MetalEndEncoding();
        auto blit = Mtl::Strong<Mtl::BlitCommandEncoder>::Adopt(buffer->MakeBlitCommandEncoder());
        blit->CopyFromTexture(source, 0, 0, Mtl::Origin{}, Mtl::Size{targetWidth, targetHeight, 1},
                              destination->texture.get(), 0, 0, Mtl::Origin{});
        blit->EndEncoding();
    }
    else
        DrawTextureOverTargetMTL(*device, source, targetWidth, targetHeight, systemWidth, systemHeight);
    ResumeTargetsAfterBlitMTL(*device, target, depth, viewport);
}

void SetMetalBlitTextureBinder(MetalBlitTextureBinder binder)
{
    // The blit texture goes with its binder: the device's record of it holds
    // the shell's texture, which only the device can release.
    if (binder != s_BlitTextureBinder && s_BoundBlitTexture.IsValid())
    {
        if (GfxDeviceMetal* device = GetGfxDeviceMetal())
            device->UnregisterNativeTexture(s_BoundBlitTexture);
        // Forgotten even without a device to unregister it from, so a stale ID is not used with a
        // later binder.
        s_BoundBlitTexture = TextureID();
    }
    s_BlitTextureBinder = binder;
}

void EngineSetMetalDisplayServices(void (*screenSize)(int* width, int* height), void* (*commandQueue)(void))
{
    s_ScreenSize = screenSize;
    s_CommandQueue = commandQueue;
    // The hooks are read, changed and written back, so the frame-start hook set by
    // EngineSetMetalDisplayFrameStart survives, and the two calls may come in either order.
    MetalShellHooks hooks = GetMetalShellHooks();
    // A missing shell function leaves its hook null instead of installing an adapter with nothing
    // behind it.
    hooks.getScreenSize = screenSize ? &ShellScreenSize : nullptr;
    hooks.getCommandQueue = commandQueue ? &ShellCommandQueue : nullptr;
    SetMetalShellHooks(hooks);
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
