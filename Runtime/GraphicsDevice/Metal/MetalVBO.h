#pragma once
// MetalVBO: a mesh's vertex and index buffers on the Metal device, in
// shared-storage buffers written through their contents. A mesh with a
// dynamic stream keeps three copies of every stream and draws the one last
// mapped. Main thread.

#include "Platform/Metal/MetalObject.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstdint>

namespace Mtl
{
class Buffer;
}
class GfxDeviceMetal;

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
