#pragma once
// The recording client's vertex buffers. A ThreadedVBO stands for a real
// buffer of the real device: while the client serializes its calls it sends
// commands that the render worker performs on the real buffer (held in a
// cell the worker fills); while the client calls the real device directly it
// forwards each call to the real buffer itself. ThreadedDynamicVBO stages a
// chunk's vertices and indices and sends them when the chunk is released.
// Used on the client's thread only.

#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/BufferedVBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <cstdint>
#include <vector>

class GfxDeviceClient;

class ThreadedVBO : public BufferedVBO
{
public:
    // With a render thread the worker makes the real buffer (the cell holds
    // null until then); without one it is made now.
    explicit ThreadedVBO(GfxDeviceClient& client);
    // The real buffer goes with it (by the worker, in stream order).
    ~ThreadedVBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
              GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                         uint32_t vertexCount) override;
    void RecreateGpuBuffers() override;
    bool MapVertexStream(MappedStream& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool VertexDataLost() const override;
    bool IndexDataLost() const override;
    void SetNoVertexCopy(bool noCopy) override { m_NoVertexCopy = noCopy; }
    void SetStreamMode(int stream, StreamMode mode) override;
    void SetDynamicIndices(bool dynamic) override;
    // 0 until the worker has made the real buffer.
    uint32_t GetGpuMemorySize() const override;
    void ForgetLostBuffers() override;
    void MarkSkinningTarget() override;
    // A dynamic stream's data does not survive: the owner sets it again.
    void MarkDynamicDataLost();

    // The real buffer: the one made directly, else the cell's (which the
    // ownership hand-over guarantees is filled on the client's thread).
    VBO* GetRealVBO() const;
    ThreadedVBOCell* GetRealVBOCell() const { return m_Cell; }
    uint32_t GetVertexDataSize() const { return m_VertexDataSize; }
    uint32_t GetIndexDataSize() const { return m_IndexDataSize; }

private:
    bool Serializing() const;

    GfxDeviceClient* m_Client;
    ThreadedVBOCell* m_Cell;
    VBO* m_RealVBO = nullptr;
    uint32_t m_VertexDataSize = 0;
    uint32_t m_IndexDataSize = 0;
    bool m_NoVertexCopy = false;
    bool m_VertexDataLost = false;
    bool m_IndexDataLost = false;
};

// The client's one dynamic buffer in threaded mode; every chunk is sent.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(&client) {}

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, uint16_t** outIndices) override;
    // Nothing is sent for 0 vertices, nor for 0 indices when indices were
    // asked for; such a chunk is not drawn.
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    bool IsChunkValid() const { return m_ChunkValid; }

private:
    GfxDeviceClient* m_Client;
    std::vector<uint8_t> m_VertexStaging;
    std::vector<uint16_t> m_IndexStaging;
    bool m_IndicesRequested = false;
    bool m_ChunkValid = false;
};
