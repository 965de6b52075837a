#pragma once
// BufferedVBO: a VBO that keeps a CPU copy of some or all of its vertex
// streams, so that streams can be mapped for writing and re-uploaded after the
// GPU copy was lost. The GLES 2.0 buffer and the recording client's buffer
// derive from it; their vertex-data update calls CopyAllStreams or
// CopyMappableStreams and then uploads from the copy.
//
// Streams in the copy are packed one after another, each starting at a
// multiple of 16 bytes; the allocation is 16 bytes larger than the data and
// 32-byte aligned, and is reused while the total size stays the same.
// The thread that drives the device.

#include "Runtime/GraphicsDevice/VBO.h"

#include <cstdint>

class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    // Frees the CPU copy (the VBO base then leaves the device's list).
    ~BufferedVBO() override;

    // A pointer into the copy for stream s; false when the stream's mode is
    // kStreamModeNoAccess, there is no copy or s is outside 0..3.
    bool MapVertexStream(MappedStream& out, int stream) override;
    // Clears the mapped flag; the back end uploads when it sees it.
    void UnmapVertexStream(int stream) override;
    // The owner dropped its vertices: frees the copy.
    void DropVertexCopy() override;
    // The allocated size of the copy.
    uint32_t GetGpuMemorySize() const override;

    // Makes the copy of the streams whose mode has its flag set in
    // copyForMode (indexed by StreamMode) and that carry channels; the other
    // streams' layouts are cleared. The VBO's own stream table receives the
    // data's full layout.
    void UpdateVertexData(const VertexBufferData& data, const bool copyForMode[kStreamModeCount]);
    // Every stream.
    void CopyAllStreams(const VertexBufferData& data);
    // Streams of mode 1 and 2 only (the recording client).
    void CopyMappableStreams(const VertexBufferData& data);
    void FreeCPUCopy();

    // The copy's bytes of stream s; null without a copy.
    uint8_t* GetStreamPointer(int stream) const;
    // The copy's bytes of channel c and its stream's stride; null and 0 when
    // the channel is absent.
    uint8_t* GetChannelPointer(int channel, uint32_t& stride) const;
    void GetChannelPointers(uint8_t* pointers[kShaderChannelCount], uint32_t strides[kShaderChannelCount]) const;
    // Byte offsets into the copy (stream offset + channel offset; no absence
    // test), for a bound GPU buffer holding the same bytes.
    void GetChannelOffsets(uint32_t offsets[kShaderChannelCount], uint32_t strides[kShaderChannelCount]) const;

    const ChannelInfo& GetChannelInfo(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetCopyStreamInfo(int stream) const { return m_CopyStreams[stream]; }
    const uint8_t* GetCPUCopy() const { return m_CPUCopy; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetAllocatedSize() const { return m_AllocatedSize; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_CopyStreams[kMaxVertexStreams]; // offsets are into the copy
    uint8_t* m_CPUCopy = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_AllocatedSize = 0;
};
