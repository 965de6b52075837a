/*
 * Implements both ends of the command stream over one ring buffer. Each write has a read that must
 * make the same choice of size, alignment and form, so a change to one side needs the same change
 * on the other. Fixed values follow a layout table that both sides walk in order. Submit makes
 * written bytes available to the reader, and Release ends the life of pointers handed out before
 * it.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"

#include <cstring>

namespace
{
uint32_t GfxStreamRoundUp4(uint32_t size)
{
    // Sizes go up to the next multiple of four: 5 becomes 8, and 8 stays 8.
    return (size + 3u) & ~3u;
}

// Both sides decide the same way whether bulk data came in chunks.
bool IsGfxStreamedPayload(const StreamRingBuffer& stream, uint32_t size)
{
    // The limit itself stays in place: with a data size of 1000, 500 bytes go as one value and 501
    // are chunked.
    return stream.GetMode() != StreamRingBuffer::kModeGrowable && stream.GetMode() != StreamRingBuffer::kModeReadOnly &&
           size > stream.GetDataSize() / 2;
}
} // namespace

bool GfxCommandWriter::WriteCommandValues(int32_t opcode, const void* const* values)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(opcode);
    if (!layout)
        return false;
    WriteCommand(opcode);
    for (int i = 0; i < layout->valueCount; ++i)
        WriteValue(values[i], layout->values[i].size, layout->values[i].alignment);
    return true;
}

void GfxCommandWriter::WriteValue(const void* value, uint32_t size, uint32_t alignment)
{
    // An empty value places nothing, on both sides.
    if (size == 0)
        return;
    m_Stream->WriteStreamingData(value, size, alignment ? alignment : 1);
}

void GfxCommandWriter::WriteBufferData(const void* data, uint32_t size)
{
    if (!m_Recording && IsGfxStreamedPayload(*m_Stream, size))
    {
        WriteStreamingData(data, size);
        return;
    }
    // Submitting the record first lets the reader consume it and free its space before the payload
    // asks for up to half the ring.
    Submit();
    if (size == 0)
        return; // D(0) places nothing, on both sides
    const uint32_t span = GfxStreamRoundUp4(size);
    if (uint8_t* target = static_cast<uint8_t*>(m_Stream->GetWriteDataPointer(span, 4)))
    {
        std::memcpy(target, data, size);
        // Clears the one to three bytes of rounding, if any, so no old ring contents travel with
        // the payload.
        std::memset(target + size, 0, span - size);
    }
    Submit();
}

void GfxCommandWriter::WriteStreamingData(const void* data, uint32_t size)
{
    m_Stream->WriteBlock(data, size, 4, kGfxStreamChunkSize);
}

void GfxCommandWriter::WriteSetTextureName(uint32_t textureID, const char* name)
{
    if (!name)
        name = "";
    const uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    struct
    {
        // Widening the ID and writing the pad explicitly makes the record 16 bytes with no
        // uninitialised gap.
        uint64_t texture;
        uint32_t length;
        uint32_t pad;
    } record = {textureID, length, 0};
    WriteCommand(kGfxCmdSetTextureName);
    WriteValue(&record, sizeof(record), 8);
    WriteRaw(name, length);
}

void GfxCommandWriter::Submit()
{
    m_Stream->CommitWrite();
}

bool GfxCommandReader::ReadCommandValues(int32_t opcode, const void** values)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(opcode);
    if (!layout)
        return false;
    // The opcode must already have been taken with ReadCommand, since only the values are read
    // here.
    for (int i = 0; i < layout->valueCount; ++i)
        values[i] = ReadValue(layout->values[i].size, layout->values[i].alignment);
    return true;
}

const void* GfxCommandReader::ReadValue(uint32_t size, uint32_t alignment)
{
    // An empty read asks for alignment 1, so it does not skip to a boundary that the writer never
    // moved to.
    return m_Stream->GetReadDataPointer(size, size && alignment ? alignment : 1);
}

const void* GfxCommandReader::ReadBufferData(uint32_t size, std::vector<uint8_t>& scratch, bool chunked,
                                             bool release)
{
    if (chunked && IsGfxStreamedPayload(*m_Stream, size))
        return ReadStreamingData(size, scratch);
    // Pointers to this command's earlier values die here, so a caller must copy out what it still
    // needs or pass false for release.
    if (release)
        Release();
    return ReadValue(GfxStreamRoundUp4(size), 4);
}

const void* GfxCommandReader::ReadStreamingData(uint32_t size, std::vector<uint8_t>& scratch)
{
    // The result points into scratch, so two payloads in use together need two vectors.
    scratch.resize(size);
    m_Stream->ReadBlock(scratch.data(), size, 4, kGfxStreamChunkSize);
    return scratch.data();
}

void GfxCommandReader::Release()
{
    m_Stream->ReleaseRead();
}
