#pragma once
// Module-wide Metal state shared by the device and the shell's helpers: the
// command buffer and encoder of the frame, the current pass, the back-buffer
// records and the classes looked up by name. One per process, main thread,
// except the completed-frame number, which the completion handler writes.

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/GraphicsDevice/Metal/RenderSurfaceMetal.h"

#include <atomic>
#include <cstdint>

class GfxDeviceMetal;

// The classes the device looks up, in lookup order.
enum MetalClassIndex
{
    kMtlDepthStencilDescriptor,
    kMtlStencilDescriptor,
    kMtlRenderPipelineDescriptor,
    kMtlRenderPipelineColorAttachmentDescriptor,
    kMtlRenderPassDescriptor,
    kMtlRenderPassAttachmentDescriptor,
    kMtlRenderPassColorAttachmentDescriptor,
    kMtlRenderPassDepthAttachmentDescriptor,
    kMtlRenderPassStencilAttachmentDescriptor,
    kMtlSamplerDescriptor,
    kMtlVertexDescriptor,
    kMtlVertexAttributeDescriptor,
    kMtlVertexBufferLayoutDescriptor,
    kMtlTextureDescriptor,
    kMtlClassCount,
};

// The current pass, compared as bytes (unused entries stay null).
struct RenderPassMetal
{
    RenderSurfaceMetal* color[4] = {};
    RenderSurfaceMetal* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t face = 0;
    uint32_t zero = 0;
};

enum MetalPassState
{
    kMetalPassTargetsSet = 0,
    kMetalPassEncoding = 1,
    kMetalPassEnded = 2,
};

struct MetalModuleState
{
    GfxDeviceMetal* device = nullptr;
    Mtl::Strong<Mtl::CommandBuffer> commandBuffer;
    Mtl::Strong<Mtl::CommandQueue> ownQueue; // when the shell gives none
    Mtl::Strong<Mtl::RenderCommandEncoder> encoder;
    int passState = kMetalPassTargetsSet;
    RenderPassMetal pass;
    int viewport[4] = {};
    int scissor[4] = {};
    RenderSurfaceMetal backBufferColor;
    RenderSurfaceMetal backBufferDepth;
    const Mtl::Class* classes[kMtlClassCount] = {};
    std::atomic<uint32_t> completedFrame{0};
    uint32_t currentFrame = 0;
};

MetalModuleState& GetMetalModule();

// A new descriptor of a looked-up class (one reference, held by the result).
template<class T>
Mtl::Strong<T> NewMetalObject(MetalClassIndex index)
{
    const Mtl::Class* c = GetMetalModule().classes[index];
    return Mtl::Strong<T>::Adopt(c && c->make ? static_cast<T*>(c->make()) : nullptr);
}

// Pass begin with clear flags (bit 0 colour, 1 depth, 2 stencil).
void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int stencil);
// Makes a pass description current (ends encoding; viewport and scissor
// become colour surface 0's level size).
void MetalSetRenderPass(const RenderPassMetal& pass);

// MTLPrimitiveType of a topology (quads: triangles).
int MetalPrimitiveType(int topology);
// Draws on the current pass's encoder (beginning a pass when none is
// encoding); topology is a GfxPrimitiveType, indices 16-bit.
void MetalDrawPrimitives(int topology, uint32_t vertexCount);
void MetalDrawIndexed(int topology, uint32_t indexCount, Mtl::Buffer* indices, uint64_t offset);
