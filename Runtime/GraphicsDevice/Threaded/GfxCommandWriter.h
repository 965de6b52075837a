#pragma once
// Write side of the command stream: places commands and their values in a
// StreamRingBuffer by the stream's rules (a value is rounded up to its
// alignment and never split at the ring's end; raw bytes take the current
// position). Nothing is submitted except where a primitive says so. One
// writer thread per stream.

#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

#include <cstdint>

class StreamRingBuffer;

class GfxCommandWriter
{
public:
    // stream is borrowed. recording: the stream is a display list being
    // recorded, so bulk data is never streamed in chunks.
    explicit GfxCommandWriter(StreamRingBuffer& stream, bool recording = false)
        : m_Stream(&stream), m_Recording(recording)
    {
    }

    StreamRingBuffer& GetStream() const { return *m_Stream; }

    void WriteCommand(int32_t opcode) { WriteValue(&opcode, 4, 4); }
    // The opcode, then its fixed values from the command table: values[i]
    // points at the bytes of value i (its size in the layout). The tail is
    // the caller's. false (nothing written) for an opcode without a command.
    bool WriteCommandValues(int32_t opcode, const void* const* values);

    // One value of size bytes at alignment (0 = raw).
    void WriteValue(const void* value, uint32_t size, uint32_t alignment);
    template<class T>
    void WriteValue(const T& value)
    {
        WriteValue(&value, sizeof(T), alignof(T) >= 8 ? 8 : 4);
    }
    // One value holding count elements of elementSize bytes.
    void WriteArray(const void* elements, uint32_t count, uint32_t elementSize, uint32_t alignment)
    {
        WriteValue(elements, count * elementSize, alignment);
    }
    void WriteRaw(const void* bytes, uint32_t size) { WriteValue(bytes, size, 0); }
    // Bulk data D(n): streamed in chunks when n is more than half the ring
    // and nothing is being recorded, else one value; always ends submitted.
    void WriteBufferData(const void* data, uint32_t size);
    // The chunked form whatever the size: an int32 n, then chunks of at most
    // 4096 bytes, each followed by the marker 1234 and a submit.
    void WriteStreamingData(const void* data, uint32_t size);
    void Submit();

    // SetTextureName: [A8 texture ID; int32 length + 1] then the name and its
    // zero raw (a null or empty name writes length 1 and one zero byte).
    void WriteSetTextureName(uint32_t textureID, const char* name);

private:
    StreamRingBuffer* m_Stream;
    bool m_Recording;
};
