// Render passes and render surfaces of the Metal device: a pass begins at
// the first draw or clear after a target change, clears become load actions,
// and the encoder ends at present, readback or the next target change.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Render-texture format -> colour pixel format, linear and sRGB.
const int kColorPixelFormats[21][2] = {
    {80, 81}, {0, 0},   {115, 115}, {0, 0},   {40, 40},   {42, 42},   {41, 41},
    {70, 71}, {90, 90}, {92, 92},   {0, 0},   {125, 125}, {105, 105}, {65, 65},
    {55, 55}, {25, 25}, {10, 11},   {123, 123}, {103, 103}, {53, 53}, {80, 81},
};
// Depth and stencil are kept as two textures, each with its own format, rather than one combined
// texture. A depth surface holds the stencil one in resolveTexture.
const int kDepth32Float = 252;
const int kStencil8 = 253;

RenderSurfaceMetal* AllocSurfaceRecord()
{
    return KELTO_NEW(RenderSurfaceMetal, kMemGfxDevice)();
}

RenderSurfaceMetal* AsMetal(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceMetal*>(handle.object);
}

// Makes the record's texture; returns the descriptor for further copies.
Mtl::Strong<Mtl::TextureDescriptor> MakeSurfaceTextureMetal(RenderSurfaceMetal& record, TextureDimension dimension,
                                                            int pixelFormat)
{
    // The cube type is chosen before the sample count is looked at; otherwise fewer than two
    // samples give a plain 2D texture and more give a multisampled one.
    auto d = NewMetalObject<Mtl::TextureDescriptor>(kMtlTextureDescriptor);
    d->textureType = dimension == kTexDimCube ? Mtl::kTextureTypeCube
                     : record.samples < 2     ? Mtl::kTextureType2D
                                              : Mtl::kTextureType2DMultisample;
    d->width = record.width;
    d->height = record.height;
    d->depth = 1;
    d->pixelFormat = pixelFormat;
    d->arrayLength = 1;
    // A full mip chain is allocated only when the surface asks for mipmaps; otherwise there is one
    // level.
    d->mipmapLevelCount = (record.flags & kSurfaceCreateMipmap) ? CalculateMipCount(record.width, record.height, 1) : 1;
    d->sampleCount = std::min(record.samples, 4);
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    record.texture = Mtl::Strong<Mtl::Texture>::Adopt(device->GetMetalDeviceObject()->NewTextureWithDescriptor(*d.get()));
    // Makes the engine's texture ID refer to the new texture. A surface without an ID, or a failed
    // allocation, registers nothing.
    if (record.textureID.m_ID != 0 && record.texture)
        device->RegisterNativeTextureThreadable(record.textureID, NativeTextureHandle(record.texture.get()));
    return d;
}

Mtl::Strong<Mtl::Texture> NewTextureFromCopy(const Mtl::TextureDescriptor& copy)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    return Mtl::Strong<Mtl::Texture>::Adopt(device->GetMetalDeviceObject()->NewTextureWithDescriptor(copy));
}

// A clear wins over the hint, since it overwrites the old contents anyway. Without a clear, the
// contents are loaded unless the surface was marked as not needing them.
int LoadActionFor(bool clear, uint8_t loadAction)
{
    if (clear)
        return Mtl::kLoadActionClear;
    return loadAction == kSurfaceLoadNotNeeded ? Mtl::kLoadActionDontCare : Mtl::kLoadActionLoad;
}

// Replays the rectangles kept in the module state. They may have been set before an encoder
// existed, and a new encoder knows nothing of what an earlier one was given.
void ApplyViewportAndScissor(Mtl::RenderCommandEncoder& encoder)
{
    const MetalModuleState& m = GetMetalModule();
    encoder.SetViewport({double(m.viewport[0]), double(m.viewport[1]), double(m.viewport[2]), double(m.viewport[3]),
                         0.0, 1.0});
    encoder.SetScissorRect({m.scissor[0], m.scissor[1], m.scissor[2], m.scissor[3]});
}
} // namespace

bool MetalIsEncoding()
{
    return GetMetalModule().passState == kMetalPassEncoding;
}

// Closes the open encoder, then regenerates mipmaps where asked, and forgets the main targets.
// Outside an encoding pass it does nothing, so repeated calls are harmless.
void MetalEndEncoding()
{
    MetalModuleState& m = GetMetalModule();
    if (m.passState != kMetalPassEncoding)
        return;
    // The render encoder has to end before the blit encoder below is made, because a Metal command
    // buffer allows one open encoder at a time.
    if (m.encoder)
        m.encoder->EndEncoding();
    m.encoder.reset();
    RenderSurfaceMetal* color0 = m.pass.color[0];
    const uint32_t regenerate = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    // Both flags must be set: one provides the levels, the other asks for them to be refilled.
    // Only the first colour target is handled.
    if (color0 && color0->texture && (color0->flags & regenerate) == regenerate && m.commandBuffer)
    {
        auto blit = Mtl::Strong<Mtl::BlitCommandEncoder>::Adopt(m.commandBuffer->MakeBlitCommandEncoder());
        blit->GenerateMipmapsForTexture(color0->texture.get());
        blit->EndEncoding();
    }
    m.passState = kMetalPassEnded;
    // Clearing these makes the comparison in SetRenderTargets see a difference, so setting the
    // same targets again starts a new pass instead of being skipped.
    m.pass.color[0] = nullptr;
    m.pass.depth = nullptr;
}

// Only records the targets; the encoder is made by the first clear or draw. The wait is what lets
// Clear become a load action. The old pass must end first, because MetalEndEncoding reads and
// clears the pass that is replaced here.
void MetalSetRenderPass(const RenderPassMetal& pass)
{
    MetalEndEncoding();
    MetalModuleState& m = GetMetalModule();
    m.pass = pass;
    m.passState = kMetalPassTargetsSet;
    const RenderSurfaceMetal* color0 = pass.color[0];
    // The rectangles cover the chosen mip level: a target 256 wide at level 2 gives 64. Viewport
    // and scissor go back to the full level, so a caller's own rectangles have to be set after the
    // targets.
    const int width = color0 ? color0->width >> pass.mipLevel : 0;
    const int height = color0 ? color0->height >> pass.mipLevel : 0;
    const int rect[4] = {0, 0, width, height};
    std::memcpy(m.viewport, rect, sizeof(rect));
    std::memcpy(m.scissor, rect, sizeof(rect));
}

// Turns the recorded targets into a pass descriptor and opens the encoder. Each surface's load and
// store hints apply to one pass only and return to normal once read. Colour, depth and stencil
// values matter only for the parts named in clearFlags.
void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    MetalModuleState& m = GetMetalModule();
    auto descriptor = NewMetalObject<Mtl::RenderPassDescriptor>(kMtlRenderPassDescriptor);
    for (int i = 0; i < m.pass.colorCount && i < 4; ++i)
    {
        RenderSurfaceMetal* surface = m.pass.color[i];
        // An empty slot is skipped without shifting the others, so attachment numbers still match
        // the target slots.
        if (!surface || !surface->texture)
            continue;
        auto a = NewMetalObject<Mtl::RenderPassColorAttachmentDescriptor>(kMtlRenderPassColorAttachmentDescriptor);
        a->texture = surface->texture;
        a->slice = m.pass.face;
        a->clearColor = {color[0], color[1], color[2], color[3]};
        a->level = m.pass.mipLevel;
        a->loadAction = LoadActionFor(clearFlags & kGfxClearColor, surface->loadAction);
        if (surface->storeAction == kSurfaceStoreNotNeeded)
            a->storeAction = Mtl::kStoreActionDontCare;
        else if (surface->samples <= 1)
            a->storeAction = Mtl::kStoreActionStore;
        if (surface->samples >= 2)
        {
            // A multisampled surface always resolves, whatever its hint.
            a->storeAction = Mtl::kStoreActionMultisampleResolve;
            a->resolveTexture = surface->resolveTexture;
        }
        descriptor->colorAttachments[i] = a;
        surface->loadAction = kSurfaceLoadNormal;
        surface->storeAction = kSurfaceStoreNormal;
    }
    RenderSurfaceMetal* depthSurface = m.pass.depth;
    if (depthSurface)
    {
        // Multisampled depth is never kept after the pass, because nothing here resolves it.
        // Single-sampled depth is stored unless its hint says otherwise.
        const int store = depthSurface->storeAction == kSurfaceStoreNotNeeded || depthSurface->samples > 1
                              ? Mtl::kStoreActionDontCare
                              : Mtl::kStoreActionStore;
        if (depthSurface->texture)
        {
            auto a = NewMetalObject<Mtl::RenderPassDepthAttachmentDescriptor>(kMtlRenderPassDepthAttachmentDescriptor);
            a->texture = depthSurface->texture;
            a->slice = m.pass.face;
            a->clearDepth = depth;
            a->loadAction = LoadActionFor(clearFlags & kGfxClearDepth, depthSurface->loadAction);
            a->storeAction = store;
            descriptor->depthAttachment = a;
        }
        // For a depth surface this field is the stencil texture, not a resolve target. It shares
        // the depth's load hint but has its own clear flag.
        if (depthSurface->resolveTexture)
        {
            auto a =
                NewMetalObject<Mtl::RenderPassStencilAttachmentDescriptor>(kMtlRenderPassStencilAttachmentDescriptor);
            a->texture = depthSurface->resolveTexture;
            a->slice = m.pass.face;
            a->clearStencil = uint32_t(stencil);
            a->loadAction = LoadActionFor(clearFlags & kGfxClearStencil, depthSurface->loadAction);
            a->storeAction = store;
            descriptor->stencilAttachment = a;
        }
        depthSurface->loadAction = kSurfaceLoadNormal;
        depthSurface->storeAction = kSurfaceStoreNormal;
    }
    if (!m.commandBuffer)
        MetalAcquireCommandBuffer();
    // Without a command buffer no encoder is made and passState stays as it was, so
    // MetalIsEncoding does not report a pass that was never opened.
    if (!m.commandBuffer)
        return;
    m.encoder = Mtl::Strong<Mtl::RenderCommandEncoder>::Adopt(
        m.commandBuffer->RenderCommandEncoderWithDescriptor(descriptor.get()));
    m.passState = kMetalPassEncoding;
    ApplyViewportAndScissor(*m.encoder.get());
}

// Called ahead of drawing. When no clear has opened the pass, it starts one with no clear flags,
// so the old contents are loaded unless a surface hint says they are not needed.
void MetalEnsureRenderPass()
{
    if (GetMetalModule().passState == kMetalPassEncoding)
        return;
    const float transparent[4] = {0, 0, 0, 0};
    MetalBeginRenderPass(0, transparent, 1.0f, 0);
}

// Copies into the module's own records instead of pointing at the caller's, so a pass that refers
// to those records sees the new textures. A null argument leaves that record alone.
void MetalSetBackBufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth)
{
    MetalModuleState& m = GetMetalModule();
    if (color)
    {
        // Assigns the shared base fields first; the texture references are outside the base and
        // are copied one by one.
        static_cast<RenderSurfaceBase&>(m.backBufferColor) = *color;
        m.backBufferColor.texture = color->texture;
        m.backBufferColor.resolveTexture = color->resolveTexture;
    }
    if (depth)
    {
        static_cast<RenderSurfaceBase&>(m.backBufferDepth) = *depth;
        m.backBufferDepth.texture = depth->texture;
        m.backBufferDepth.resolveTexture = depth->resolveTexture;
    }
}

// --- Device slots.

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    MetalModuleState& m = GetMetalModule();
    if (m.passState == kMetalPassTargetsSet)
    {
        const float values[4] = {color.r, color.g, color.b, color.a};
        MetalBeginRenderPass(clearFlags, values, depth, stencil);
        return;
    }
    if (const auto clearWithQuad = GetGfxDeviceServices().clearWithQuad)
        clearWithQuad(clearFlags, color);
}

// Remembers the rectangle and sends it at once only if an encoder is open. Otherwise
// ApplyViewportAndScissor sends it when the next pass begins.
void GfxDeviceMetal::SetViewport(int x, int y, int width, int height)
{
    m_Viewport = RectInt{x, y, width, height};
    MetalModuleState& m = GetMetalModule();
    const int rect[4] = {x, y, width, height};
    std::memcpy(m.viewport, rect, sizeof(rect));
    if (m.passState == kMetalPassEncoding && m.encoder)
        m.encoder->SetViewport({double(x), double(y), double(width), double(height), 0.0, 1.0});
}

void GfxDeviceMetal::SetScissorRect(int x, int y, int width, int height)
{
    m_Scissor = RectInt{x, y, width, height};
    MetalModuleState& m = GetMetalModule();
    const int rect[4] = {x, y, width, height};
    std::memcpy(m.scissor, rect, sizeof(rect));
    if (m.passState == kMetalPassEncoding && m.encoder)
        m.encoder->SetScissorRect({x, y, width, height});
}

// The scissor test of a Metal encoder cannot be switched off, so it is lifted with a rectangle the
// size of the first colour surface, or an empty one when there is none.
void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceMetal* color0 = GetMetalModule().pass.color[0];
    SetScissorRect(0, 0, color0 ? color0->width : 0, color0 ? color0->height : 0);
}

// Makes the record and its texture, plus a single-sampled twin when multisampled. With 4 samples,
// drawing goes to the 4-sample texture and the end of the pass resolves into the twin.
RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                             int, TextureDimension dim, int format, uint32_t flags)
{
    // A format outside the table gives 0 instead of reading past it. The sRGB flag picks the
    // second column, which repeats the first for some formats.
    const int pixelFormat =
        format >= 0 && format <= 20 ? kColorPixelFormats[format][(flags & kSurfaceCreateSRGB) ? 1 : 0] : 0;
    RenderSurfaceMetal* record =
        InitSurfaceRecordMetal(nullptr, true, texture, MetalSurfaceSize{width, height, samples, false}, flags);
    // A surface marked as never used gets a record but no texture; the pass code skips records
    // without one.
    if (!record || (flags & kSurfaceCreateNeverUsed))
        return RenderSurfaceHandle(record);
    auto descriptor = MakeSurfaceTextureMetal(*record, dim, pixelFormat);
    record->resolveTexture.reset();
    if (record->samples > 1)
    {
        // Changing a copy of the descriptor keeps size, format and mip count equal, which a
        // resolve target needs to match its source.
        auto copy = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(descriptor->Copy());
        copy->sampleCount = 1;
        copy->textureType = Mtl::kTextureType2D;
        record->resolveTexture = NewTextureFromCopy(*copy.get());
    }
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dim, int depthFormat, uint32_t flags)
{
    // The non-zero depth formats share one 32-bit float format; they differ only in whether a
    // stencil texture is added below.
    const int pixelFormat = depthFormat != 0 ? kDepth32Float : 0;
    RenderSurfaceMetal* record =
        InitSurfaceRecordMetal(nullptr, false, texture, MetalSurfaceSize{width, height, samples, false}, flags);
    if (!record || (flags & kSurfaceCreateNeverUsed))
        return RenderSurfaceHandle(record);
    auto descriptor = MakeSurfaceTextureMetal(*record, dim, pixelFormat);
    // Only format 2 has stencil. The copied descriptor keeps the depth texture's size and sample
    // count, since attachments of one pass must agree in their samples.
    if (depthFormat == 2)
    {
        auto copy = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(descriptor->Copy());
        copy->pixelFormat = kStencil8;
        record->resolveTexture = NewTextureFromCopy(*copy.get());
    }
    return RenderSurfaceHandle(record);
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceMetal* record = AsMetal(surface);
    // Back-buffer records belong to the display side and are not freed here; the caller's handle
    // is left as it was.
    if (!record || record->isBackBuffer)
        return;
    // The texture ID is read from the record, so this has to come before the record is freed. The
    // handle is reset last so that the caller is not left with a dangling pointer.
    if (record->textureID.m_ID != 0)
    {
        DeleteTexture(record->textureID);
        UnregisterNativeTexture(record->textureID);
    }
    FreeSurfaceRecordMetal(record);
    surface.Reset();
}

// Builds the requested pass and switches only if it differs from the current one. The count is cut
// to four slots, and a face outside 0 to 5 is brought back into range.
void GfxDeviceMetal::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      int mipLevel, CubemapFace face)
{
    RenderPassMetal pass;
    count = std::clamp(count, 0, 4);
    for (int i = 0; i < count; ++i)
        pass.color[i] = AsMetal(colors[i]);
    pass.depth = AsMetal(depth);
    pass.colorCount = count;
    pass.mipLevel = mipLevel;
    pass.face = std::clamp(int(face), 0, 5);
    // A needless switch would end the encoder and split the pass, which costs a store and a load
    // of the targets.
    if (std::memcmp(&pass, &GetMetalModule().pass, sizeof(pass)) == 0)
        return;
    ++m_Stats.draw.renderTargetSwitches;
    // The next encoder starts without the pipeline state and bindings of the last one, so cached
    // state must not suppress setting them again.
    InvalidateState();
    MetalSetRenderPass(pass);
}

// No pixels are copied: the destination takes a shared reference to the source's resolve texture,
// and its ID is pointed there. Metal fills that texture when the source's pass ends.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceMetal* from = AsMetal(source);
    RenderSurfaceMetal* to = AsMetal(destination);
    if (!from || !to)
        return;
    to->texture = from->resolveTexture;
    if (to->textureID.m_ID != 0)
        RegisterNativeTextureThreadable(to->textureID, NativeTextureHandle(to->texture.get()));
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    // Only leaves a hint, which MetalBeginRenderPass uses up when this surface is next a target. A
    // clear at that point takes precedence.
    if (RenderSurfaceMetal* record = AsMetal(surface))
        record->loadAction = kSurfaceLoadNotNeeded;
}

// An index outside 0 to 3 gives an empty handle. After MetalEndEncoding closes a pass, slot 0 is
// empty too, until targets are set again.
RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < 4 ? RenderSurfaceHandle(GetMetalModule().pass.color[index]) : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(GetMetalModule().pass.depth);
}

int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    const RenderSurfaceMetal* color0 = GetMetalModule().pass.color[0];
    return color0 ? color0->width : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    const RenderSurfaceMetal* color0 = GetMetalModule().pass.color[0];
    return color0 ? color0->height : 0;
}

// --- The shell's display records.

RenderSurfaceMetal* InitSurfaceRecordMetal(RenderSurfaceMetal* record, bool isColor, TextureID textureID,
                                           const MetalSurfaceSize& size, uint32_t flags)
{
    // Passing a record reuses it in place, so pointers to it stay valid; passing null allocates a
    // new one.
    if (!record)
        record = AllocSurfaceRecord();
    // Resets the base fields and drops both texture references, so nothing from the record's
    // previous use survives.
    static_cast<RenderSurfaceBase&>(*record) = RenderSurfaceBase();
    record->texture.reset();
    record->resolveTexture.reset();
    record->isColor = isColor;
    record->width = size.width;
    record->height = size.height;
    record->isBackBuffer = size.backBuffer;
    // A record without storage counts as single-sampled and keeps none of the other flags. The
    // given texture ID is not stored either.
    if (flags & kSurfaceCreateNeverUsed)
    {
        record->samples = 1;
        record->flags = kSurfaceCreateNeverUsed;
        return record;
    }
    record->flags = flags;
    // Requests are brought into the 1 to 4 range: 0 becomes 1 and 8 becomes 4.
    record->samples = std::clamp(size.samples, 1, 4);
    record->textureID = textureID;
    return record;
}

RenderSurfaceMetal* AllocNoStorageSurfaceMetal(RenderSurfaceMetal* record, bool isColor, const MetalSurfaceSize& size)
{
    return InitSurfaceRecordMetal(record, isColor, TextureID(), size, kSurfaceCreateNeverUsed);
}

// With a record, its own ID is pointed at the texture. Without one, a new ID is made, provided
// there is both a texture and a device. A zero ID is returned without registering anything.
TextureID RegisterSurfaceTextureMetal(RenderSurfaceMetal* record, Mtl::Texture* texture)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    TextureID id = record ? record->textureID : TextureID();
    if (!record && texture && device)
        id = device->CreateTextureID();
    if (device && id.m_ID != 0)
        device->RegisterNativeTextureThreadable(id, NativeTextureHandle(texture));
    return id;
}

void FreeSurfaceRecordMetal(RenderSurfaceMetal* record)
{
    if (!record)
        return;
    // The current pass must not keep pointing at a freed record (the shell
    // frees its records while they may still be the last targets it set).
    MetalModuleState& m = GetMetalModule();
    // All colour slots are searched without stopping at the first match, since one record may sit
    // in several.
    for (RenderSurfaceMetal*& color : m.pass.color)
        if (color == record)
            color = nullptr;
    if (m.pass.depth == record)
        m.pass.depth = nullptr;
    KELTO_DELETE(record, kMemGfxDevice);
}
