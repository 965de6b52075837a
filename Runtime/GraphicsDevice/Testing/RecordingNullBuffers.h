#pragma once
// The recording null device's vertex buffers. RecordingNullVBO keeps a CPU
// copy of every stream (so streams can be mapped) and its own copy of the
// indices; RecordingNullDynamicVBO hands out chunks of CPU memory sized
// exactly to each request (so that a write past a chunk shows under the
// address sanitizer) and keeps the last drawn chunk for tests to read. Both
// write their calls into the device's call log.

#include "Runtime/GraphicsDevice/BufferedVBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class RecordingNullGfxDevice;

class RecordingNullVBO : public BufferedVBO
{
public:
    explicit RecordingNullVBO(RecordingNullGfxDevice& device);

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
              GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                         uint32_t vertexCount) override;
    bool MapVertexStream(MappedStream& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool VertexDataLost() const override { return false; }
    void ForgetLostBuffers() override;

    // Every mapping fails while set (a lost or busy buffer).
    void SetMapFails(bool fails) { m_MapFails = fails; }
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }
    // The indices of the last DrawWithIndices.
    const std::vector<uint16_t>& GetLastDrawnIndices() const { return m_LastDrawnIndices; }

private:
    RecordingNullGfxDevice& m_Device;
    std::vector<uint16_t> m_Indices;
    std::vector<uint16_t> m_LastDrawnIndices;
    bool m_MapFails = false;
};

class RecordingNullDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingNullDynamicVBO(RecordingNullGfxDevice& device);

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;

    // GetChunk refuses while set.
    void SetRefuseChunks(bool refuse) { m_RefuseChunks = refuse; }
    // Quiet chunks log nothing and keep no copy of what was drawn
    // (benchmarks).
    void SetQuiet(bool quiet) { m_Quiet = quiet; }
    // The vertex bytes and indices of the last drawn chunk (not while quiet).
    const std::vector<uint8_t>& GetDrawnVertices() const { return m_DrawnVertices; }
    // The same bytes as records of the caller's vertex layout.
    template<class Vertex>
    std::vector<Vertex> GetDrawnVerticesAs() const
    {
        std::vector<Vertex> vertices(m_DrawnVertices.size() / sizeof(Vertex));
        std::memcpy(vertices.data(), m_DrawnVertices.data(), vertices.size() * sizeof(Vertex));
        return vertices;
    }
    const std::vector<uint16_t>& GetDrawnIndices() const { return m_DrawnIndices; }

private:
    int ChunkPrimitiveCount() const;

    RecordingNullGfxDevice& m_Device;
    std::unique_ptr<uint8_t[]> m_Vertices;
    std::unique_ptr<uint16_t[]> m_Indices;
    size_t m_VertexBytes = 0;
    uint32_t m_IndexCount = 0;
    std::vector<uint8_t> m_DrawnVertices;
    std::vector<uint16_t> m_DrawnIndices;
    bool m_RefuseChunks = false;
    bool m_Quiet = false;
};
