/*
 * Turns vertex buffer calls into commands for the render worker, or passes them straight to the
 * real buffer when the client is not serializing. Commands name a buffer by its cell, because the
 * real buffer may not exist yet when they are written. Sizes, modes and lost flags are kept on the
 * client's side, so they can be answered without waiting for the worker. Dynamic chunks follow a
 * fixed order: GetChunk hands out staging memory, ReleaseChunk sends what was filled, and
 * DrawChunk draws it if the release left a valid chunk.
 */
#include "Runtime/GraphicsDevice/Client/ThreadedVBO.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
// The record of VBO Draw and DrawWithIndices: the cell, the bindings and five
// draw values.
struct ThreadedVBODrawRecord
{
    ThreadedVBOCell* cell;
    ChannelBindings channels;
    // The order depends on the command. Draw stores first index byte, index count, topology, first
    // vertex and vertex count; DrawWithIndices stores index count, topology, range begin, range
    // end and vertex count.
    uint32_t values[5];
    // Fills the tail after the five 4-byte values, so the record has no indeterminate bytes at its
    // end when it is written out whole.
    uint32_t pad;
};
static_assert(sizeof(ThreadedVBODrawRecord) == 72);

struct ThreadedVBOStreamRecord
{
    ThreadedVBOCell* cell;
    int32_t stream;
    // The data size in bytes when unmapping, the mode when setting a stream mode, and 0 for the
    // index flag, which travels in the stream field.
    int32_t value;
};
static_assert(sizeof(ThreadedVBOStreamRecord) == 16);

struct ThreadedChunkRecord
{
    uint32_t channelMask, stride, vertices, indices, renderMode;
};
static_assert(sizeof(ThreadedChunkRecord) == 20);
} // namespace

// Without a render thread the real buffer is made at once and also stored in the cell, so both
// ways of finding it agree. Otherwise the cell stays null until the worker performs the create
// command.
ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : m_Client(&client), m_Cell(new ThreadedVBOCell(nullptr))
{
    if (!client.IsThreaded())
    {
        m_RealVBO = client.GetRealDevice()->CreateVBO();
        m_Cell->store(m_RealVBO, std::memory_order_release);
        return;
    }
    const void* values[] = {&m_Cell};
    client.WriteMainCommand(kGfxCmdCreateVBO, values);
}

ThreadedVBO::~ThreadedVBO()
{
    // Tests for threaded mode rather than for serializing: even while the client holds the device,
    // earlier commands may refer to the cell, so the deletion must take its place in the stream.
    if (!m_Client->IsThreaded())
    {
        if (m_RealVBO)
            m_Client->GetRealDevice()->DeleteVBO(m_RealVBO);
        delete m_Cell;
    }
    else
    {
        // The worker deletes the real buffer and the cell in stream order.
        const void* values[] = {&m_Cell};
        m_Client->WriteMainCommand(kGfxCmdDeleteVBO, values);
    }
    m_Cell = nullptr;
    m_RealVBO = nullptr;
}

// Asked anew in each call, since acquiring or releasing the device changes the answer during a
// buffer's life.
bool ThreadedVBO::Serializing() const
{
    return m_Client->IsSerializing();
}

VBO* ThreadedVBO::GetRealVBO() const
{
    // m_RealVBO is set only by the constructor without a render thread. The acquire load pairs
    // with a release store into the cell, so whoever sees the pointer also sees the buffer built
    // behind it. Null means it is not made yet.
    return m_RealVBO ? m_RealVBO : m_Cell->load(std::memory_order_acquire);
}

void ThreadedVBO::SetVertexData(const VertexBufferData& data)
{
    // Size and lost flag are updated before the paths split, so they hold in either case.
    m_VertexDataSize = data.bufferSize;
    m_VertexDataLost = false;
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetVertexData(data);
        return;
    }
    GfxCommandWriter& writer = m_Client->GetWriter();
    writer.WriteCommand(kGfxCmdVBOSetVertexData);
    writer.WriteValue(&m_Cell, 8, 8);
    writer.WriteValue(&data, sizeof(data), 8);
    // The vertex bytes follow the description when there are any; without them the command is
    // submitted as it stands.
    if (data.buffer)
        writer.WriteBufferData(data.buffer, data.bufferSize);
    else
        writer.Submit();
    // The copy serves later stream mapping while serializing. With copying switched off, an older
    // copy is freed so that it cannot outlive the data it matched.
    if (m_NoVertexCopy)
        FreeCPUCopy();
    else
        CopyMappableStreams(data);
}

void ThreadedVBO::SetIndexData(const IndexBufferData& data)
{
    // Indices are 16-bit, so 6 of them make 12 bytes.
    m_IndexDataSize = data.count * 2u;
    m_IndexDataLost = false;
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetIndexData(data);
        return;
    }
    GfxCommandWriter& writer = m_Client->GetWriter();
    // A null index pointer is sent as a count of 0, so the worker expects no index bytes after the
    // header.
    const int32_t count = data.indices ? int32_t(data.count) : 0;
    const int32_t mask = int32_t(data.topologyMask);
    writer.WriteCommand(kGfxCmdVBOSetIndexData);
    writer.WriteValue(&m_Cell, 8, 8);
    writer.WriteValue(&count, 4, 4);
    writer.WriteValue(&mask, 4, 4);
    writer.WriteBufferData(data.indices, uint32_t(count) * 2u);
}

void ThreadedVBO::Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // Comes before either path is chosen, so whatever it sends precedes the draw.
    m_Client->BeforeDrawCall(false);
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->Draw(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    const ThreadedVBODrawRecord record = {
        m_Cell, channels, {firstIndexByte, indexCount, uint32_t(topology), firstVertex, vertexCount}, 0};
    const void* values[] = {&record};
    m_Client->WriteCommand(kGfxCmdVBODraw, values);
}

void ThreadedVBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                                  GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                                  uint32_t vertexCount)
{
    m_Client->BeforeDrawCall(false);
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->DrawWithIndices(channels, indices, indexCount, topology, rangeBegin, rangeEnd, vertexCount);
        return;
    }
    // Null indices are recorded as a count of 0, which keeps the record in step with the empty
    // data behind it.
    const uint32_t count = indices ? indexCount : 0;
    const ThreadedVBODrawRecord record = {
        m_Cell, channels, {count, uint32_t(topology), rangeBegin, rangeEnd, vertexCount}, 0};
    const void* values[] = {&record};
    m_Client->WriteCommand(kGfxCmdVBODrawWithIndices, values);
    // The index bytes come right after the record, whose first value gives their count: 3 indices
    // mean 6 bytes.
    m_Client->GetWriter().WriteStreamingData(indices, count * 2u);
}

void ThreadedVBO::RecreateGpuBuffers()
{
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->RecreateGpuBuffers();
        return;
    }
    const void* values[] = {&m_Cell};
    m_Client->WriteCommand(kGfxCmdVBORecreateGpuBuffers, values);
}

bool ThreadedVBO::MapVertexStream(MappedStream& out, int stream)
{
    if (!Serializing())
    {
        VBO* real = GetRealVBO();
        const bool mapped = real && real->MapVertexStream(out, stream);
        // The result is noted here as well, so that IsStreamMapped is right on the direct path
        // too. An invalid stream must not index the array.
        if (IsValidStream(stream))
            m_StreamMapped[stream] = mapped;
        return mapped;
    }
    // Maps the client's own copy, not the real buffer, so no wait is needed. The answer is taken
    // from the stream's flag.
    BufferedVBO::MapVertexStream(out, stream);
    return IsValidStream(stream) && m_StreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(int stream)
{
    if (!IsValidStream(stream))
        return;
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->UnmapVertexStream(stream);
        m_StreamMapped[stream] = false;
        return;
    }
    BufferedVBO::UnmapVertexStream(stream);
    const StreamInfo& copy = m_CopyStreams[stream];
    // The whole stream is sent back, whatever part was changed: a stride of 12 with 3 vertices
    // gives 36 bytes. Without a copy the size is 0 and the data pointer is null.
    const uint32_t size = m_CPUCopy ? uint32_t(copy.stride) * m_VertexCount : 0u;
    const ThreadedVBOStreamRecord record = {m_Cell, stream, int32_t(size)};
    const void* values[] = {&record};
    m_Client->WriteCommand(kGfxCmdVBOUnmapVertexStream, values);
    m_Client->GetWriter().WriteStreamingData(size ? m_CPUCopy + copy.offset : nullptr, size);
    m_StreamMapped[stream] = false;
}

bool ThreadedVBO::VertexDataLost() const
{
    // A real buffer made directly knows its own state. With a render thread m_RealVBO stays null,
    // and the client's flag answers without asking the worker.
    return m_RealVBO ? m_RealVBO->VertexDataLost() : m_VertexDataLost;
}

bool ThreadedVBO::IndexDataLost() const
{
    return m_RealVBO ? m_RealVBO->IndexDataLost() : m_IndexDataLost;
}

void ThreadedVBO::SetStreamMode(int stream, StreamMode mode)
{
    // The range test has to come first, because it guards the array access beside it. An unchanged
    // mode sends nothing.
    if (!IsValidStream(stream) || m_StreamModes[stream] == mode)
        return;
    m_StreamModes[stream] = mode;
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetStreamMode(stream, mode);
        return;
    }
    const ThreadedVBOStreamRecord record = {m_Cell, stream, int32_t(mode)};
    const void* values[] = {&record};
    m_Client->WriteCommand(kGfxCmdVBOSetStreamMode, values);
}

void ThreadedVBO::SetDynamicIndices(bool dynamic)
{
    if (m_DynamicIndices == dynamic)
        return;
    m_DynamicIndices = dynamic;
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetDynamicIndices(dynamic);
        return;
    }
    // The flag is carried in the record's stream field, as 1 or 0.
    const ThreadedVBOStreamRecord record = {m_Cell, dynamic ? 1 : 0, 0};
    const void* values[] = {&record};
    m_Client->WriteCommand(kGfxCmdVBOSetDynamicIndices, values);
}

uint32_t ThreadedVBO::GetGpuMemorySize() const
{
    const VBO* real = GetRealVBO();
    return real ? real->GetGpuMemorySize() : 0;
}

void ThreadedVBO::ForgetLostBuffers()
{
    // The flags last until SetVertexData and SetIndexData clear them, each its own.
    m_VertexDataLost = true;
    m_IndexDataLost = true;
}

void ThreadedVBO::MarkSkinningTarget()
{
    if (!Serializing())
    {
        if (VBO* real = GetRealVBO())
            real->MarkSkinningTarget();
        return;
    }
    const void* values[] = {&m_Cell};
    m_Client->WriteCommand(kGfxCmdVBOMarkSkinningTarget, values);
}

void ThreadedVBO::MarkDynamicDataLost()
{
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamModes[s] == kStreamModeDynamic)
            m_VertexDataLost = true;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                                  void** outVertices, uint16_t** outIndices)
{
    // The chunk's stride must be settled before the staging memory is sized: 4 vertices of 12
    // bytes need 48 bytes.
    MarkChunkTaken(channelMask, mode);
    m_LastChunkVertices = maxVertices;
    m_LastChunkIndices = maxIndices;
    m_VertexStaging.resize(size_t(m_LastChunkStride) * maxVertices);
    m_IndexStaging.resize(maxIndices);
    // These pointers lead into the staging vectors, so they hold only until the next GetChunk,
    // which may reallocate them.
    if (outVertices)
        *outVertices = m_VertexStaging.data();
    // Remembered for the release, where 0 indices is an error if they were requested and normal if
    // they were not.
    m_IndicesRequested = outIndices != nullptr;
    if (outIndices)
        *outIndices = m_IndexStaging.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_IsLocked = false;
    // Counts are cut to what was reserved, so the send never reads beyond the staging memory: 9
    // vertices released from a chunk of 4 become 4.
    actualVertices = std::min<uint32_t>(actualVertices, m_LastChunkVertices);
    actualIndices = m_IndicesRequested ? std::min<uint32_t>(actualIndices, m_LastChunkIndices) : 0u;
    if (actualVertices == 0)
    {
        // Clears the state left by an earlier chunk, so that DrawChunk does not draw that one
        // again.
        m_ChunkValid = false;
        return;
    }
    m_ChunkValid = !m_IndicesRequested || actualIndices != 0;
    if (!m_ChunkValid)
        return;
    // Holds the clamped counts, which tell the reader how many vertex and index bytes follow.
    const ThreadedChunkRecord record = {m_LastChunkChannels, m_LastChunkStride, actualVertices, actualIndices,
                                        uint32_t(m_LastRenderMode)};
    GfxCommandWriter& writer = m_Client->GetWriter();
    writer.WriteCommand(kGfxCmdDynamicVBOChunkRelease);
    writer.WriteValue(&record, sizeof(record), 4);
    writer.WriteStreamingData(m_VertexStaging.data(), m_LastChunkStride * actualVertices);
    if (actualIndices)
        writer.WriteStreamingData(m_IndexStaging.data(), actualIndices * 2u);
    writer.Submit();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelBindings& channels)
{
    // Leaves before BeforeDrawCall too, so an invalid chunk causes no draw work at all.
    if (!m_ChunkValid)
        return;
    m_Client->BeforeDrawCall(false);
    const void* values[] = {&channels};
    m_Client->WriteCommand(kGfxCmdDynamicVBOChunkDraw, values);
}
