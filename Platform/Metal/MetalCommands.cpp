/*
 * Models Metal's command objects on the CPU. Most encoder calls are only logged and draws produce
 * no pixels, but clears, resolves, mipmap generation and texture copies work on real texture
 * bytes. A command buffer hands out encoders and collects handlers and drawables; Commit shows the
 * drawables and puts the buffer in a process-wide queue. It stays there until WaitUntilCompleted
 * or CompleteCommittedBuffers takes it out and runs Complete, which calls the handlers. The mutex
 * guards that queue alone, not the buffers in it.
 */
#include "Platform/Metal/MetalCommands.h"

#include "Platform/ShellKit/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Mtl
{
namespace
{
std::mutex s_CommittedMutex;
// Oldest commit first. The pointers are bare, but Commit takes a reference for each entry and
// Complete gives it back.
std::deque<CommandBuffer*> s_Committed;

uint8_t UnitToByte(double v)
{
    // Clamping comes before rounding, so 1.2 gives 255 and not a wrapped byte; 0.5 becomes 127.5
    // and rounds to 128.
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The bytes of one pixel of a clear colour in format; 0 when the fake
// cannot express it (the image then keeps its contents).
size_t ClearPixel(int format, const ClearColor& c, uint8_t out[16])
{
    switch (format)
    {
    // These two formats put red first and the next two put blue first. Drawable::Show depends on
    // the same split.
    case 70: case 71:
        out[0] = UnitToByte(c.red), out[1] = UnitToByte(c.green), out[2] = UnitToByte(c.blue),
        out[3] = UnitToByte(c.alpha);
        return 4;
    case 80: case 81:
        out[0] = UnitToByte(c.blue), out[1] = UnitToByte(c.green), out[2] = UnitToByte(c.red),
        out[3] = UnitToByte(c.alpha);
        return 4;
    case 1: out[0] = UnitToByte(c.alpha); return 1;
    case 10: case 11: out[0] = UnitToByte(c.red); return 1;
    // Four floats, stored without clamping; they fill all 16 bytes of out.
    case 125:
    {
        const float f[4] = {float(c.red), float(c.green), float(c.blue), float(c.alpha)};
        std::memcpy(out, f, 16);
        return 16;
    }
    default: return 0;
    }
}

// A size of 0 means the colour could not be expressed in the texture's format, and the image is
// left alone.
void ClearAttachment(const RenderPassAttachmentDescriptor& a, const void* pixel, size_t bytes)
{
    if (a.texture && a.loadAction == kLoadActionClear && bytes)
        a.texture->FillImage(a.level, a.slice, pixel, bytes);
}
} // namespace

// Clears run here, when the pass begins. The descriptor is kept because EndEncoding reads its
// attachments again for the resolve.
RenderCommandEncoder::RenderCommandEncoder(const RenderPassDescriptor& pass)
    : Object("MTLRenderCommandEncoder"), m_Pass(const_cast<RenderPassDescriptor*>(&pass))
{
    for (int i = 0; i < RenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const auto& a = pass.colorAttachments[i];
        // Slots may be empty in between, so the log line carries the slot number.
        if (!a)
            continue;
        LogCallf("colorAttachment[%d] texture:%s level:%d slice:%d load:%d store:%d resolve:%s clear:(%g,%g,%g,%g)", i,
                 a->texture ? "yes" : "none", a->level, a->slice, a->loadAction, a->storeAction,
                 a->resolveTexture ? "yes" : "none", a->clearColor.red, a->clearColor.green, a->clearColor.blue,
                 a->clearColor.alpha);
        if (a->texture)
        {
            uint8_t pixel[16];
            // ClearPixel runs while the arguments are evaluated, so pixel is filled before
            // ClearAttachment reads it. When it returns 0, pixel stays unset and is not read.
            ClearAttachment(*a.get(), pixel, ClearPixel(a->texture->GetPixelFormat(), a->clearColor, pixel));
        }
    }
    if (const auto& d = pass.depthAttachment)
    {
        LogCallf("depthAttachment load:%d store:%d clear:%g", d->loadAction, d->storeAction, d->clearDepth);
        const float depth = float(d->clearDepth);
        // Only format 252 is cleared, as one 4-byte float per pixel; other formats pass size 0 and
        // keep their contents.
        ClearAttachment(*d.get(), &depth, d->texture && d->texture->GetPixelFormat() == 252 ? 4 : 0);
    }
    if (const auto& s = pass.stencilAttachment)
    {
        LogCallf("stencilAttachment load:%d store:%d clear:%u", s->loadAction, s->storeAction, s->clearStencil);
        // Keeps the low 8 bits, so a clear value of 256 becomes 0.
        const uint8_t stencil = uint8_t(s->clearStencil);
        ClearAttachment(*s.get(), &stencil, s->texture && s->texture->GetPixelFormat() == 253 ? 1 : 0);
    }
}

RenderCommandEncoder::~RenderCommandEncoder() = default;

void RenderCommandEncoder::SetViewport(const Viewport& v)
{
    m_Viewport = v;
    LogCallf("setViewport: %g %g %g %g %g %g", v.originX, v.originY, v.width, v.height, v.znear, v.zfar);
}

void RenderCommandEncoder::SetScissorRect(const ScissorRect& r)
{
    m_Scissor = r;
    LogCallf("setScissorRect: %d %d %d %d", r.x, r.y, r.width, r.height);
}

void RenderCommandEncoder::SetRenderPipelineState(RenderPipelineState* state)
{
    m_Pipeline = Strong<RenderPipelineState>(state);
    LogCallf("setRenderPipelineState: %s", state ? state->label.c_str() : "nil");
}

void RenderCommandEncoder::SetDepthStencilState(DepthStencilState* state)
{
    m_DepthStencil = Strong<DepthStencilState>(state);
    LogCallf("setDepthStencilState: %s", state ? state->label.c_str() : "nil");
}

// This and the cull, winding, bias and fill setters leave nothing behind but their log line.
void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value) { LogCallf("setStencilReferenceValue: %u", value); }
void RenderCommandEncoder::SetCullMode(int mode) { LogCallf("setCullMode: %d", mode); }
void RenderCommandEncoder::SetFrontFacingWinding(int winding) { LogCallf("setFrontFacingWinding: %d", winding); }
void RenderCommandEncoder::SetDepthBias(float bias, float slope, float clamp)
{
    LogCallf("setDepthBias: %g slopeScale: %g clamp: %g", bias, slope, clamp);
}
void RenderCommandEncoder::SetTriangleFillMode(int mode) { LogCallf("setTriangleFillMode: %d", mode); }
void RenderCommandEncoder::SetVertexBuffer(Buffer* buffer, size_t offset, int index)
{
    // Logged before the range check, so a call with an index out of range shows in the log yet
    // binds nothing.
    LogCallf("setVertexBuffer: %s offset: %zu atIndex: %d", buffer ? buffer->label.c_str() : "nil", offset, index);
    if (index >= 0 && index < kMaxBufferIndex)
        m_VertexBuffers[index] = BufferBinding{Strong<Buffer>(buffer), offset};
}
void RenderCommandEncoder::SetFragmentBuffer(Buffer* buffer, size_t offset, int index)
{
    LogCallf("setFragmentBuffer: %s offset: %zu atIndex: %d", buffer ? buffer->label.c_str() : "nil", offset, index);
    if (index >= 0 && index < kMaxBufferIndex)
        m_FragmentBuffers[index] = BufferBinding{Strong<Buffer>(buffer), offset};
}
void RenderCommandEncoder::SetVertexTexture(Texture* texture, int index)
{
    // Unlike buffers, textures and samplers are not stored in a binding table here.
    LogCallf("setVertexTexture: %s atIndex: %d", texture ? texture->GetLabel().c_str() : "nil", index);
}
void RenderCommandEncoder::SetFragmentTexture(Texture* texture, int index)
{
    LogCallf("setFragmentTexture: %s atIndex: %d", texture ? texture->GetLabel().c_str() : "nil", index);
}
void RenderCommandEncoder::SetVertexSamplerState(SamplerState* sampler, int index)
{
    LogCallf("setVertexSamplerState: %s atIndex: %d", sampler ? sampler->descriptor.label.c_str() : "nil", index);
}
void RenderCommandEncoder::SetFragmentSamplerState(SamplerState* sampler, int index)
{
    LogCallf("setFragmentSamplerState: %s atIndex: %d", sampler ? sampler->descriptor.label.c_str() : "nil", index);
}
void RenderCommandEncoder::DrawPrimitives(int type, size_t start, size_t count)
{
    LogCallf("drawPrimitives: %d vertexStart: %zu vertexCount: %zu", type, start, count);
}

void RenderCommandEncoder::DrawIndexedPrimitives(int type, size_t indexCount, int indexType, Buffer* indexBuffer,
                                                 size_t offset)
{
    LogCallf("drawIndexedPrimitives: %d indexCount: %zu indexType: %d indexBuffer: %s offset: %zu", type, indexCount,
             indexType, indexBuffer ? indexBuffer->label.c_str() : "nil", offset);
}

void RenderCommandEncoder::EndEncoding()
{
    LogCall("endEncoding");
    // A repeated call is logged, but the resolve is done just once.
    if (m_Ended)
        return;
    m_Ended = true;
    for (const auto& a : m_Pass->colorAttachments)
    {
        // Resolving needs both textures and the resolve store action; other attachments are passed
        // over.
        if (!a || !a->texture || !a->resolveTexture || a->storeAction != kStoreActionMultisampleResolve)
            continue;
        Texture& from = *a->texture.get();
        Texture& to = *a->resolveTexture.get();
        // The byte count is taken from the source alone, so format and level size must match
        // before the copy. The resolve copies bytes and averages no samples.
        if (from.GetPixelFormat() == to.GetPixelFormat() && from.LevelWidth(a->level) == to.LevelWidth(a->level) &&
            from.LevelHeight(a->level) == to.LevelHeight(a->level) && a->level < to.GetMipmapLevelCount())
            std::memcpy(to.ImageData(a->level, a->slice), from.ImageData(a->level, a->slice),
                        ImageBytes(from.GetPixelFormat(), from.LevelWidth(a->level), from.LevelHeight(a->level)));
    }
}

void BlitCommandEncoder::GenerateMipmapsForTexture(Texture* texture)
{
    LogCall("generateMipmapsForTexture:");
    if (texture)
        texture->GenerateMipmaps();
}

void BlitCommandEncoder::CopyFromTexture(Texture* source, int sourceSlice, int sourceLevel, Origin sourceOrigin,
                                         Size size, Texture* destination, int destinationSlice, int destinationLevel,
                                         Origin destinationOrigin)
{
    LogCallf("copyFromTexture: %d %d %dx%d", sourceOrigin.x, sourceOrigin.y, size.width, size.height);
    if (!source || !destination || source->GetPixelFormat() != destination->GetPixelFormat())
        return;
    const PixelFormatInfo info = GetPixelFormatInfo(source->GetPixelFormat());
    // The arithmetic below counts bytes per pixel, so formats with wider blocks are refused, as
    // are levels and slices past the end.
    if (info.blockWidth != 1 || info.bytesPerBlock == 0 || sourceLevel >= source->GetMipmapLevelCount() ||
        destinationLevel >= destination->GetMipmapLevelCount() || sourceSlice >= source->GetSliceCount() ||
        destinationSlice >= destination->GetSliceCount())
        return;
    std::vector<uint8_t> rows(size_t(size.width) * size_t(size.height) * size_t(info.bytesPerBlock));
    // Rows are packed without padding: a 4x2 region at 4 bytes per pixel has 16-byte rows and 32
    // bytes in all. Going through this copy also lets both regions lie in the same texture.
    const size_t row = size_t(size.width) * size_t(info.bytesPerBlock);
    const Region from{sourceOrigin, size};
    if (sourceOrigin.x + size.width > source->LevelWidth(sourceLevel) ||
        sourceOrigin.y + size.height > source->LevelHeight(sourceLevel))
        return;
    source->GetBytes(rows.data(), row, from, sourceLevel, sourceSlice);
    destination->ReplaceRegion(Region{destinationOrigin, size}, destinationLevel, destinationSlice, rows.data(), row, 0);
}

void BlitCommandEncoder::EndEncoding()
{
    LogCall("endEncoding");
}

RenderCommandEncoder* CommandBuffer::RenderCommandEncoderWithDescriptor(RenderPassDescriptor* pass)
{
    LogCall("renderCommandEncoderWithDescriptor:");
    return pass ? new RenderCommandEncoder(*pass) : nullptr;
}

BlitCommandEncoder* CommandBuffer::MakeBlitCommandEncoder()
{
    LogCall("blitCommandEncoder");
    return new BlitCommandEncoder();
}

void CommandBuffer::AddCompletedHandler(CompletedHandler handler)
{
    LogCall("addCompletedHandler:");
    // Handlers run in the order they were added, and not before Complete.
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::PresentDrawable(Drawable* drawable)
{
    LogCall("presentDrawable:");
    // Nothing is shown yet; Commit does that.
    m_Presented.emplace_back(drawable);
}

void Drawable::Show() const
{
    if (!m_Layer || !m_Texture)
        return;
    const int format = m_Texture->GetPixelFormat();
    const bool bgra = format == 80 || format == 81;
    // Only the four 8-bit colour formats can be turned into the layer's RGBA frame; a drawable in
    // another format shows nothing.
    if (!bgra && format != 70 && format != 71)
        return;
    ShellKit::FrameImage frame;
    frame.width = m_Texture->GetWidth();
    frame.height = m_Texture->GetHeight();
    frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
    m_Texture->GetBytes(frame.rgba.data(), size_t(frame.width) * 4,
                        Region{{0, 0, 0}, {frame.width, frame.height, 1}}, 0);
    // Swaps blue and red and leaves green and alpha: 10, 20, 30, 255 becomes 30, 20, 10, 255.
    if (bgra)
        for (size_t i = 0; i < frame.rgba.size(); i += 4)
            std::swap(frame.rgba[i], frame.rgba[i + 2]);
    m_Layer->PresentFrame(std::move(frame));
}

void CommandBuffer::Commit()
{
    LogCall("commit");
    // A second commit does nothing, so a buffer is queued and retained once at most.
    if (m_Status != kNotEnqueued)
        return;
    // Drawables are shown on the committing thread, without waiting for the buffer to complete.
    for (const Strong<Drawable>& drawable : m_Presented)
        drawable->Show();
    m_Status = kCommitted;
    // The reference must be taken before the push, because another thread may complete and release
    // the buffer as soon as it is in the queue.
    Retain(); // held until completed
    std::lock_guard<std::mutex> lock(s_CommittedMutex);
    s_Committed.push_back(this);
}

void CommandBuffer::WaitUntilCompleted()
{
    LogCall("waitUntilCompleted");
    // An uncommitted buffer is committed first so that the search below can find it.
    if (m_Status == kNotEnqueued)
        Commit();
    {
        // The lock ends with this block. Handlers run on another thread while this one waits for
        // it, so a handler that commits a buffer would deadlock if the mutex were still held.
        std::lock_guard<std::mutex> lock(s_CommittedMutex);
        auto found = std::find(s_Committed.begin(), s_Committed.end(), this);
        // Already taken out for completion; completing it again would release a reference that is
        // no longer held.
        if (found == s_Committed.end())
            return;
        s_Committed.erase(found);
    }
    Complete();
}

void CommandBuffer::Complete()
{
    // Set before the handlers run, so they see the buffer as completed.
    m_Status = kCompleted;
    // Handlers run on a separate thread, as with Metal, so they must not assume the caller's
    // thread. The join makes them finish before Complete returns.
    std::thread metalThread([this] {
        for (CompletedHandler& handler : m_Handlers)
            handler(this);
    });
    metalThread.join();
    // Frees what the handlers captured, which breaks a cycle if one of them holds this buffer.
    m_Handlers.clear();
    // Must stay last, since this may be the final reference and destroy the buffer.
    Release();
}

// Completes up to count buffers from the oldest on: with three queued and a count of 2, one
// remains. The queue is read again on each turn, so a buffer committed by a handler can be
// completed in the same call.
void CompleteCommittedBuffers(size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        CommandBuffer* next = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_CommittedMutex);
            if (s_Committed.empty())
                return;
            next = s_Committed.front();
            s_Committed.pop_front();
        }
        next->Complete();
    }
}

// A buffer whose handlers are running has already left the queue and is not counted.
size_t CommittedBufferCount()
{
    std::lock_guard<std::mutex> lock(s_CommittedMutex);
    return s_Committed.size();
}

CommandBuffer* CommandQueue::MakeCommandBuffer()
{
    LogCall("commandBuffer");
    // The new buffer is unknown to the queue until it is committed.
    return new CommandBuffer();
}
} // namespace Mtl
