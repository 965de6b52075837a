#pragma once
// Read side of the command stream, the mirror of GfxCommandWriter: the same
// rounding and wrapping rules, so every value is found where it was written.
// Values are used in place (a pointer into the stream) until Release gives
// their space back to the writer. One reader thread per stream.

#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

#include <cstdint>
#include <vector>

class StreamRingBuffer;

class GfxCommandReader
{
public:
    explicit GfxCommandReader(StreamRingBuffer& stream) : m_Stream(&stream) {}

    StreamRingBuffer& GetStream() const { return *m_Stream; }

    int32_t ReadCommand() { return ReadValue<int32_t>(); }
    // The fixed values of opcode's layout, in place: values[i] points at value
    // i. false for an opcode without a command (nothing read).
    bool ReadCommandValues(int32_t opcode, const void** values);

    // A pointer to one value of size bytes at alignment (0 = raw), or null
    // when the stream cannot give it.
    const void* ReadValue(uint32_t size, uint32_t alignment);
    template<class T>
    T ReadValue()
    {
        T value{};
        if (const void* source = ReadValue(sizeof(T), alignof(T) >= 8 ? 8 : 4))
            __builtin_memcpy(&value, source, sizeof(T));
        return value;
    }
    const void* ReadRaw(uint32_t size) { return ReadValue(size, 0); }
    // Bulk data D(n) as written by WriteBufferData: in place, or gathered
    // into scratch when it came in chunks. chunked: the payload may have been
    // streamed (the main ring; display lists never stream bulk data).
    // release: give the space read so far back first (false while an earlier
    // payload of the same command is still in use).
    const void* ReadBufferData(uint32_t size, std::vector<uint8_t>& scratch, bool chunked = true,
                               bool release = true);
    // The chunked form, gathered into scratch (resized to size).
    const void* ReadStreamingData(uint32_t size, std::vector<uint8_t>& scratch);
    // Gives the space read so far back to the writer.
    void Release();

private:
    StreamRingBuffer* m_Stream;
};
