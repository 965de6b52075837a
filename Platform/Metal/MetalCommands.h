#pragma once
// Fake Metal command submission. Render passes act on texture memory when
// they begin (clear load actions) and end (multisample resolves); draws and
// state changes are recorded in the call log, not rasterised. Blits (mipmap
// generation, copies) are real. Committed buffers wait until the test
// completes them (CompleteCommittedBuffers), so frames can be held in flight;
// their completion handlers then run on another thread.

#include "Platform/Metal/MetalDescriptors.h"
#include "Platform/Metal/MetalResources.h"

#include <functional>
#include <vector>

namespace ShellKit
{
class Layer;
}

namespace Mtl
{
class CommandBuffer;

struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct ScissorRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

class RenderCommandEncoder : public Object
{
public:
    explicit RenderCommandEncoder(const RenderPassDescriptor& pass);
    ~RenderCommandEncoder() override;

    void SetViewport(const Viewport& viewport);
    void SetScissorRect(const ScissorRect& rect);
    void SetRenderPipelineState(RenderPipelineState* state);
    void SetDepthStencilState(DepthStencilState* state);
    void SetStencilReferenceValue(uint32_t value);
    void SetCullMode(int mode);
    void SetFrontFacingWinding(int winding);
    void SetDepthBias(float bias, float slopeScale, float clamp);
    void SetTriangleFillMode(int mode);
    void SetVertexBuffer(Buffer* buffer, size_t offset, int index);
    void SetFragmentBuffer(Buffer* buffer, size_t offset, int index);
    void SetVertexTexture(Texture* texture, int index);
    void SetFragmentTexture(Texture* texture, int index);
    void SetVertexSamplerState(SamplerState* sampler, int index);
    void SetFragmentSamplerState(SamplerState* sampler, int index);
    void DrawPrimitives(int type, size_t start, size_t count);
    // Index type 0: 16-bit indices.
    void DrawIndexedPrimitives(int type, size_t indexCount, int indexType, Buffer* indexBuffer, size_t offset);
    // Applies the pass's multisample resolves.
    void EndEncoding();

    bool IsEnded() const { return m_Ended; }
    const Viewport& GetViewport() const { return m_Viewport; }
    const ScissorRect& GetScissorRect() const { return m_Scissor; }
    RenderPipelineState* GetPipelineState() const { return m_Pipeline.get(); }
    DepthStencilState* GetDepthStencilState() const { return m_DepthStencil.get(); }
    // What is bound at a buffer index (tests read the bytes a draw sees).
    struct BufferBinding
    {
        Strong<Buffer> buffer;
        size_t offset = 0;
    };
    static const int kMaxBufferIndex = 31;
    const BufferBinding& GetVertexBufferBinding(int index) const { return m_VertexBuffers[index]; }
    const BufferBinding& GetFragmentBufferBinding(int index) const { return m_FragmentBuffers[index]; }

private:
    BufferBinding m_VertexBuffers[kMaxBufferIndex];
    BufferBinding m_FragmentBuffers[kMaxBufferIndex];
    Strong<RenderPassDescriptor> m_Pass;
    Viewport m_Viewport;
    ScissorRect m_Scissor;
    Strong<RenderPipelineState> m_Pipeline;
    Strong<DepthStencilState> m_DepthStencil;
    bool m_Ended = false;
};

class BlitCommandEncoder : public Object
{
public:
    BlitCommandEncoder() : Object("MTLBlitCommandEncoder") {}
    void GenerateMipmapsForTexture(Texture* texture);
    // One image region between textures of the same pixel format.
    void CopyFromTexture(Texture* source, int sourceSlice, int sourceLevel, Origin sourceOrigin, Size size,
                         Texture* destination, int destinationSlice, int destinationLevel, Origin destinationOrigin);
    void EndEncoding();
};

// What the shell presents: a texture of the layer. A committed command
// buffer shows its presented drawables on their layers (8-bit BGRA or RGBA
// textures), as the screen would.
class Drawable : public Object
{
public:
    // layer: where the drawable is shown (not owned; may be null).
    explicit Drawable(Texture* texture, ShellKit::Layer* layer = nullptr)
        : Object("CAMetalDrawable"), m_Texture(texture), m_Layer(layer)
    {
    }
    Texture* GetTexture() const { return m_Texture.get(); }
    void Show() const;

private:
    Strong<Texture> m_Texture;
    ShellKit::Layer* m_Layer;
};

class CommandBuffer : public Object
{
public:
    enum Status
    {
        kNotEnqueued = 0,
        kCommitted = 2,
        kCompleted = 4,
    };
    using CompletedHandler = std::function<void(CommandBuffer*)>;

    CommandBuffer() : Object("MTLCommandBuffer") {}

    // Made with one reference owned by the caller.
    RenderCommandEncoder* RenderCommandEncoderWithDescriptor(RenderPassDescriptor* pass);
    BlitCommandEncoder* MakeBlitCommandEncoder();
    void AddCompletedHandler(CompletedHandler handler);
    void PresentDrawable(Drawable* drawable);
    void Commit();
    // Completes the buffer now (when committed; an uncommitted buffer is
    // committed first).
    void WaitUntilCompleted();

    Status GetStatus() const { return m_Status; }
    const std::vector<Strong<Drawable>>& GetPresentedDrawables() const { return m_Presented; }

private:
    friend void CompleteCommittedBuffers(size_t count);
    void Complete();

    Status m_Status = kNotEnqueued;
    std::vector<CompletedHandler> m_Handlers;
    std::vector<Strong<Drawable>> m_Presented;
};

class CommandQueue : public Object
{
public:
    CommandQueue() : Object("MTLCommandQueue") {}
    // "commandBuffer": a new buffer, one reference owned by the caller.
    CommandBuffer* MakeCommandBuffer();
};

// Completes the oldest committed buffers, at most count of them, in commit
// order: each runs its completion handlers on a thread of its own, which is
// joined before the next.
void CompleteCommittedBuffers(size_t count = size_t(-1));
// Buffers committed and not completed yet.
size_t CommittedBufferCount();
} // namespace Mtl
