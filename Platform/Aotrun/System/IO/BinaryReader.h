#pragma once
// System.IO.BinaryReader: little-endian numbers and length-prefixed UTF-8
// strings from a stream. A read that runs out of bytes raises
// EndOfStreamException ("Unable to read beyond the end of the stream.").
// Close closes the stream. Thread: one thread at a time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::IO
{
class BinaryReader final : public Object
{
    KELTO_MANAGED_CLASS(BinaryReader, Object)

    void ctor(Stream* input); // raises ArgumentNullException

    Aotrun::Ref<Stream> get_BaseStream() { return m_Stream; }
    bool ReadBoolean();
    uint8_t ReadByte();
    int8_t ReadSByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to count bytes: fewer at the end of the stream.
    Aotrun::Ref<Stream::Bytes> ReadBytes(int32_t count);
    // A 7-bit encoded byte length, then that many UTF-8 bytes.
    Aotrun::Ref<String> ReadString();
    // The next byte without consuming it (-1 at the end; needs a seekable stream).
    int32_t PeekChar();
    void Close();

    KELTO_FIELD(internal, Aotrun::Ref<Stream>, m_Stream);

private:
    void Fill(void* destination, int32_t count);
};
} // namespace System::IO
