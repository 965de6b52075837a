#pragma once
// GLES3VBO: a mesh's vertex and index buffer on the OpenGL ES 3.0 device.
// All GPU storage comes from the device's buffer pool and goes back to it.
// Each stream keeps a CPU shadow of its bytes (for the non-mapping write
// path and the rebuild after a lost context) and three buffer slots: a
// stream rewritten through MapVertexStream moves to the next slot while the
// GPU may still read the current one. The indices are kept too, for quad
// conversion and rebuilds.
//
// GL thread only.

#include "Runtime/GraphicsDevice/VBO.h"

#include <vector>

class DataBufferGLES30;
class GfxDeviceGLES30;

class GLES3VBO : public VBO
{
public:
    explicit GLES3VBO(GfxDeviceGLES30& device);
    ~GLES3VBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
              uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                         uint32_t vertexCount) override;
    void RecreateGpuBuffers() override;
    bool MapVertexStream(MappedStream& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool VertexDataLost() const override { return false; }
    bool ReadsMeshVertices() const override { return false; }
    bool ReadsMeshIndices() const override { return true; }
    uint32_t GetGpuMemorySize() const override;
    // Hands every buffer back to the pool and frees the shadow copies.
    void ReleaseGpuBuffers();
    // Stream 0's current buffer as a transform-feedback target (moving to
    // the next slot while the current one is in use), stamped updated.
    uint32_t GetSkinningOutputBuffer();

    int GetCurrentSlot(int stream) const { return m_StreamBuffers[stream & 3].slot; }
    const DataBufferGLES30* GetStreamBuffer(int stream, int slot) const
    {
        return m_StreamBuffers[stream & 3].buffers[slot % 3];
    }

private:
    struct StreamBuffersGLES30
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int32_t slot = 0;
        DataBufferGLES30* buffers[3] = {nullptr, nullptr, nullptr};
        std::vector<uint8_t> shadow;
    };

    uint32_t StreamSize(int stream) const;
    uint32_t StreamKind(int stream) const;
    void ReleaseStreamBuffers(StreamBuffersGLES30& stream);
    void DrawIndexBuffer(const ChannelBindings& channels, DataBufferGLES30& indexBuffer, uint32_t firstIndexByte,
                         uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount);

    GfxDeviceGLES30& m_Device;
    StreamBuffersGLES30 m_StreamBuffers[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint32_t m_VertexCount = 0;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};
