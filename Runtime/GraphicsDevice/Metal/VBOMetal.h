#pragma once
// Metal vertex and index buffers: MetalVBO (one per mesh), DynamicMetalVBO
// (the device's streamed geometry buffer) and the per-frame rings of shared
// buffers they stream through. Buffers are shared-storage MTLBuffers written
// through their contents; memory the GPU may still read is never rewritten
// through a ring (a slot whose frame has not completed gets a new buffer).
// Main thread.

#include "Platform/Metal/MetalObject.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/Shaders/DynamicVBO.h"

#include <cstddef>
#include <cstdint>

namespace Mtl
{
class Buffer;
}
class GfxDeviceMetal;
struct ImmediateVertexMetal;

struct DynamicRingSlotMetal
{
    Mtl::Strong<Mtl::Buffer> buffer;
    uint64_t capacity = 0;
    uint64_t used = 0; // next free byte
    int32_t frame = 0; // frame that last selected the slot
};

struct DynamicRingMetal
{
    static const int kSlotCount = 3;
    DynamicRingSlotMetal slots[kSlotCount];
    int current = 0;

    DynamicRingSlotMetal& Current() { return slots[current]; }
};

// Reservations advance by their size rounded up to 64 bytes.
uint64_t RoundRingBytesMetal(uint64_t bytes);
// Frame start of a ring: the frame's slot becomes current and empty; a slot
// still in flight (completed frame before its frame) gets a new buffer at
// the next reservation.
void BeginDynamicRingFrameMetal(DynamicRingMetal& ring, int32_t frame, int32_t completedFrame);
// Room for bytes after used (a new buffer of exactly what is needed when
// there is not; used then restarts at 0).
void EnsureRingCapacityMetal(DynamicRingSlotMetal& slot, uint64_t bytes);
// Room for indexCount 16-bit indices in the current slot; the pointer at
// used and the bytes reserved (the caller advances used).
uint8_t* ReserveDynamicIndicesMetal(DynamicRingMetal& ring, uint32_t indexCount, uint64_t& bytes);
// Rewrites buffer in place when it has length bytes and force is false;
// otherwise a new buffer (with bytes when given) replaces it.
Mtl::Buffer* UpdateBufferMetal(Mtl::Strong<Mtl::Buffer>& buffer, bool force, const void* bytes, size_t length);

class MetalVBO : public VBO
{
public:
    explicit MetalVBO(GfxDeviceMetal& device);
    ~MetalVBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
              uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                         uint32_t vertexCount) override;
    bool MapVertexStream(MappedStream& out, int stream) override;
    void UnmapVertexStream(int) override {}
    bool VertexDataLost() const override { return false; }
    uint32_t GetGpuMemorySize() const override;

    Mtl::Buffer* GetVertexBuffer(int copy, int stream) const { return m_VertexBuffers[copy][stream].get(); }
    Mtl::Buffer* GetIndexBuffer() const { return m_IndexBuffer.get(); }
    int GetCurrentCopy() const { return m_CurrentCopy; }

private:
    bool BindForDraw(const ChannelBindings& channels);

    GfxDeviceMetal& m_Device;
    Mtl::Strong<Mtl::Buffer> m_VertexBuffers[3][kMaxVertexStreams];
    Mtl::Strong<Mtl::Buffer> m_IndexBuffer;
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint64_t m_IndexBytes = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_Strides = 0; // stride of stream s in bits 8s..8s+7
    int m_CurrentCopy = 0;
};

class DynamicMetalVBO : public DynamicVBO
{
public:
    static const uint32_t kQuadIndexCount = 98280;

    explicit DynamicMetalVBO(GfxDeviceMetal& device);
    ~DynamicMetalVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;

    void BeginFrame(int32_t frame, int32_t completedFrame);
    // Immediate geometry: count 76-byte vertices of topology (0 triangles,
    // 1 strip, 2 quads, 3 lines).
    void DrawImmediate(int topology, int unitCount, const ChannelBindings& channels, uint32_t count,
                       const ImmediateVertexMetal* vertices);
    const DynamicRingMetal& GetVertexRing() const { return m_VertexRing; }
    const DynamicRingMetal& GetIndexRing() const { return m_IndexRing; }

private:
    Mtl::Buffer* QuadIndexBuffer();

    GfxDeviceMetal& m_Device;
    DynamicRingMetal m_IndexRing;
    DynamicRingMetal m_VertexRing;
    uint64_t m_VertexOffset = 0;
    uint64_t m_IndexOffset = 0;
    Mtl::Strong<Mtl::Buffer> m_QuadIndices;
};

// MTLPrimitiveType of a topology (quads: triangles).
int MetalPrimitiveType(int topology);
