#pragma once
// System.IO.BinaryWriter: little-endian numbers and length-prefixed UTF-8
// strings into a stream. Close closes the stream. Thread: one thread at a
// time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::IO
{
class BinaryWriter final : public Object
{
    KELTO_MANAGED_CLASS(BinaryWriter, Object)

    void ctor(Stream* output); // raises ArgumentNullException

    Aotrun::Ref<Stream> get_BaseStream() { return m_Stream; }
    void Write(bool value);
    void Write(uint8_t value);
    void Write(int8_t value);
    void Write(int16_t value);
    void Write(uint16_t value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    void Write(Stream::Bytes* bytes);
    void Write(Stream::Bytes* bytes, int32_t offset, int32_t count);
    // A 7-bit encoded byte length, then the UTF-8 bytes; raises
    // ArgumentNullException for null.
    void Write(String* text);
    int64_t Seek(int32_t offset, SeekOrigin origin);
    void Flush();
    void Close();

    KELTO_FIELD(internal, Aotrun::Ref<Stream>, m_Stream);

private:
    void Put(const void* source, int32_t count);
};
} // namespace System::IO
