/*
 * Keeps a CPU-side copy of selected vertex streams and answers queries for pointers and offsets
 * into it. UpdateVertexData does the main work: it records the full layout, lays out the selected
 * streams in m_CopyStreams, sizes the block and then fills it. Mapping and the pointer getters
 * read that layout, so they only give results after an update has succeeded. Pointers handed out
 * earlier end with the block, which is freed on a size change, a drop or destruction.
 */
#include "Runtime/GraphicsDevice/BufferedVBO.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <cstring>

namespace
{
const uint32_t kCopyPadding = 16;
const size_t kCopyAlignment = 32;
} // namespace

BufferedVBO::BufferedVBO() = default;

BufferedVBO::~BufferedVBO()
{
    FreeCPUCopy();
}

bool BufferedVBO::MapVertexStream(MappedStream& out, int stream)
{
    if (!IsValidStream(stream) || m_StreamModes[stream] == kStreamModeNoAccess || !m_CPUCopy)
        return false;
    const StreamInfo& copy = m_CopyStreams[stream];
    out.pointer = m_CPUCopy + copy.offset;
    out.channelMask = copy.channelMask;
    out.stride = copy.stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(int stream)
{
    if (IsValidStream(stream))
        m_StreamMapped[stream] = false;
}

void BufferedVBO::DropVertexCopy()
{
    FreeCPUCopy();
}

uint32_t BufferedVBO::GetGpuMemorySize() const
{
    return m_AllocatedSize;
}

void BufferedVBO::UpdateVertexData(const VertexBufferData& data, const bool copyForMode[kStreamModeCount])
{
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));

    uint64_t length = 0;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        // The stream's mode indexes copyForMode, so the modes must be set before the update. A
        // stream without channels takes no room whatever its mode.
        if (copyForMode[m_StreamModes[s]] && source.channelMask != 0)
        {
            m_CopyStreams[s] = source;
            m_CopyStreams[s].offset = uint32_t(length);
            // Rounds the running length up to the next multiple of 16 for the following stream.
            // Ten vertices of stride 12 take 120 bytes, and 120 + 15 masked gives 128. The sum is
            // 64-bit so that a huge vertex count cannot wrap before the size test below the loop.
            length = (length + uint64_t(data.vertexCount) * source.stride + 15) & ~uint64_t(15);
        }
        else
        {
            m_CopyStreams[s] = StreamInfo();
        }
    }
    if (length + kCopyPadding > UINT32_MAX)
    {
        ErrorString("Vertex data too large to keep a CPU copy of");
        FreeCPUCopy();
        for (StreamInfo& stream : m_CopyStreams)
            stream = StreamInfo();
        m_DataSize = 0;
        m_VertexCount = 0;
        return;
    }

    const uint32_t allocation = uint32_t(length) + kCopyPadding;
    // A block of the right size is kept and overwritten, so 128 bytes of data ask for 144 each
    // time and allocate once.
    if (allocation != m_AllocatedSize || !m_CPUCopy)
    {
        FreeCPUCopy();
        m_CPUCopy = static_cast<uint8_t*>(
            MallocWithLabel(allocation, kCopyAlignment, kMemVertexData, 0, __FILE__, __LINE__));
        // Size 0 after a failed allocation matches the null pointer, and the next update tries
        // again.
        m_AllocatedSize = m_CPUCopy ? allocation : 0;
    }
    m_DataSize = m_CPUCopy ? uint32_t(length) : 0;
    m_VertexCount = data.vertexCount;
    if (!m_CPUCopy)
        return;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        if (m_CopyStreams[s].channelMask != 0)
            CopyVertexStream(data, m_CPUCopy + m_CopyStreams[s].offset, int(s));
    }
}

void BufferedVBO::CopyAllStreams(const VertexBufferData& data)
{
    const bool all[kStreamModeCount] = {true, true, true};
    UpdateVertexData(data, all);
}

void BufferedVBO::CopyMappableStreams(const VertexBufferData& data)
{
    const bool mappable[kStreamModeCount] = {false, true, true};
    UpdateVertexData(data, mappable);
}

void BufferedVBO::FreeCPUCopy()
{
    // Pointer and size are reset together, so a second call does nothing. The stream layouts, data
    // size and vertex count stay as they were.
    if (m_CPUCopy)
        FreeWithLabel(m_CPUCopy, kMemVertexData);
    m_CPUCopy = nullptr;
    m_AllocatedSize = 0;
}

uint8_t* BufferedVBO::GetStreamPointer(int stream) const
{
    if (!m_CPUCopy || !IsValidStream(stream))
        return nullptr;
    return m_CPUCopy + m_CopyStreams[stream].offset;
}

uint8_t* BufferedVBO::GetChannelPointer(int channel, uint32_t& stride) const
{
    stride = 0;
    if (channel < 0 || channel >= kShaderChannelCount || m_Channels[channel].dimension == 0 || !m_CPUCopy)
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    // The range test has to come first, because the stream number from the channel record is used
    // as an index.
    if (info.stream >= kMaxVertexStreams || m_CopyStreams[info.stream].channelMask == 0)
        return nullptr; // its stream is not in the copy
    const StreamInfo& stream = m_CopyStreams[info.stream];
    stride = stream.stride;
    return m_CPUCopy + stream.offset + info.offset;
}

void BufferedVBO::GetChannelPointers(uint8_t* pointers[kShaderChannelCount],
                                     uint32_t strides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        pointers[c] = GetChannelPointer(c, strides[c]);
}

void BufferedVBO::GetChannelOffsets(uint32_t offsets[kShaderChannelCount], uint32_t strides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const uint8_t streamIndex = m_Channels[c].stream;
        // Reads only the layout, not the block, so offsets remain available after the CPU copy is
        // dropped. A stream number out of range falls back to a default record.
        const StreamInfo stream = streamIndex < kMaxVertexStreams ? m_CopyStreams[streamIndex] : StreamInfo();
        offsets[c] = stream.offset + m_Channels[c].offset;
        strides[c] = stream.stride;
    }
}
