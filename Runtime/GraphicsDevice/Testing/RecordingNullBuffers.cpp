/*
 * Turns vertex-buffer calls into log lines and CPU copies that a test can read back. A draw runs
 * the device's BeforeDrawCall, logs itself, then adds to the frame statistics, which therefore
 * move even while nothing is logged. A dynamic chunk goes through GetChunk, ReleaseChunk and
 * DrawChunk in that order: the first lends memory, the second copies what was written, the third
 * works from the sizes and mode the base class holds.
 */
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"

#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <cstring>

RecordingNullVBO::RecordingNullVBO(RecordingNullGfxDevice& device) : m_Device(device)
{
}

void RecordingNullVBO::SetVertexData(const VertexBufferData& data)
{
    m_Device.Record("SetVertexData", "%u vertices, %u bytes", data.vertexCount, data.bufferSize);
    CopyAllStreams(data);
}

void RecordingNullVBO::SetIndexData(const IndexBufferData& data)
{
    m_Device.Record("SetIndexData", "%u, 0x%x", data.count, data.topologyMask);
    // A null pointer gives an empty range whatever count says, so the old copy is simply dropped.
    m_Indices.assign(data.indices, data.indices ? data.indices + data.count : data.indices);
}

void RecordingNullVBO::Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                            GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    m_Device.BeforeDrawCall(false);
    m_Device.Record("Draw", "0x%x, %u, %u, %d, %u, %u", channels.targetMask, firstIndexByte, indexCount,
                    int(topology), firstVertex, vertexCount);
    m_Device.GetFrameStats().AddDrawCall(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

void RecordingNullVBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                                       GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                                       uint32_t vertexCount)
{
    m_Device.BeforeDrawCall(false);
    m_Device.Record("DrawWithIndices", "0x%x, %u, %d, %u, %u, %u", channels.targetMask, indexCount, int(topology),
                    rangeBegin, rangeEnd, vertexCount);
    // The array belongs to the caller, hence the copy; it must hold indexCount entries even with
    // recording off.
    m_LastDrawnIndices.assign(indices, indices + indexCount);
    m_Device.GetFrameStats().AddDrawCall(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

bool RecordingNullVBO::MapVertexStream(MappedStream& out, int stream)
{
    if (m_MapFails)
        return false;
    return BufferedVBO::MapVertexStream(out, stream);
}

void RecordingNullVBO::UnmapVertexStream(int stream)
{
    m_Device.Record("UnmapVertexStream", "%d", stream);
    BufferedVBO::UnmapVertexStream(stream);
}

void RecordingNullVBO::ForgetLostBuffers()
{
    // Only logged: the streams and indices live in CPU memory, and VertexDataLost always answers
    // false.
    m_Device.Record("ForgetLostBuffers", "vbo#%u", GetOwnerFlag());
}

RecordingNullDynamicVBO::RecordingNullDynamicVBO(RecordingNullGfxDevice& device) : m_Device(device)
{
}

// Modes without indices are counted from the vertices, the rest from the indices; a plain
// four-vertex strip would otherwise count from 0.
int RecordingNullDynamicVBO::ChunkPrimitiveCount() const
{
    const int vertices = int(GetChunkVertices());
    const int indices = int(GetChunkIndices());
    switch (GetChunkRenderMode())
    {
    case kDrawTriangleStrip:
        return GetPrimitiveCount(vertices, kPrimitiveTriangleStrip);
    case kDrawQuads:
        return GetPrimitiveCount(vertices, kPrimitiveQuads);
    case kDrawIndexedTriangleStrip:
        return GetPrimitiveCount(indices, kPrimitiveTriangleStrip);
    case kDrawIndexedLines:
        return GetPrimitiveCount(indices, kPrimitiveLines);
    case kDrawIndexedPoints:
        return GetPrimitiveCount(indices, kPrimitivePoints);
    default:
        return GetPrimitiveCount(indices, kPrimitiveTriangles);
    }
}

bool RecordingNullDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                                       RenderMode mode, void** outVertices, uint16_t** outIndices)
{
    if (!m_Quiet)
        m_Device.Record("GetChunk", "0x%x, %u, %u, %d", channelMask, maxVertices, maxIndices, int(mode));
    // The request is already logged, so a refused one still shows; the out pointers are not
    // written, and a locked chunk keeps its memory.
    if (m_RefuseChunks || IsLocked())
        return false;
    // Exactly the size asked for, so that the sanitizer sees any write past
    // it; kept while the same sizes are asked for again.
    const size_t vertexBytes = size_t(maxVertices) * GetVertexStride(channelMask);
    // A smaller request reallocates too: 60 vertices after 100, at 12 bytes each, swap 1200 bytes
    // for 720. Nothing is zeroed, and a reused array still holds its earlier bytes.
    if (!m_Vertices || vertexBytes != m_VertexBytes)
        m_Vertices.reset(new uint8_t[vertexBytes]);
    if (!m_Indices || maxIndices != m_IndexCount)
        m_Indices.reset(new uint16_t[maxIndices]);
    m_VertexBytes = vertexBytes;
    m_IndexCount = maxIndices;
    *outVertices = m_Vertices.get();
    if (outIndices)
        *outIndices = maxIndices ? m_Indices.get() : nullptr;
    MarkChunkTaken(channelMask, mode);
    return true;
}

void RecordingNullDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Quiet)
        m_Device.Record("ReleaseChunk", "%u, %u", actualVertices, actualIndices);
    if (!IsLocked())
        return;
    // Done before the quiet test, since DrawChunk needs the final sizes even when no copy is kept.
    MarkChunkReleased(actualVertices, actualIndices);
    if (m_Quiet)
        return;
    const uint8_t* vertices = m_Vertices.get();
    // Only the used part is copied: 4 vertices of 24 bytes give 96 bytes. The actual counts must
    // not exceed those given to GetChunk, or this reads past the arrays.
    m_DrawnVertices.assign(vertices, vertices + size_t(actualVertices) * GetChunkStride());
    m_DrawnIndices.assign(m_Indices.get(), m_Indices.get() + actualIndices);
}

void RecordingNullDynamicVBO::DrawChunk(const ChannelBindings& channels)
{
    // Leaves before BeforeDrawCall, so a draw without chunk channels neither empties the pending
    // property block nor reaches the statistics.
    if (GetChunkChannels() == 0)
        return;
    m_Device.BeforeDrawCall(false);
    if (!m_Quiet)
        m_Device.Record("DrawChunk", "0x%x, 0x%x, %u, %u, %d", channels.targetMask, GetChunkChannels(),
                        GetChunkVertices(), GetChunkIndices(), int(GetChunkRenderMode()));
    m_Device.GetFrameStats().AddDrawCall(ChunkPrimitiveCount(), int(GetChunkVertices()));
}
