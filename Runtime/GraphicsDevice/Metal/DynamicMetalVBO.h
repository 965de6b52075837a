#pragma once
// DynamicMetalVBO: the Metal device's streamed geometry buffer (chunks and
// immediate geometry), on a vertex ring and an index ring that rotate at
// frame start; quads draw through one shared index buffer. Main thread.

#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <cstdint>

class GfxDeviceMetal;
struct ImmediateVertexMetal;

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
