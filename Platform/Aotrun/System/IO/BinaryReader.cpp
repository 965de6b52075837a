// System.IO.BinaryReader.
#include "Platform/Aotrun/System/IO/BinaryReader.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IO/IOException.h"

#include <cstring>
#include <string>

namespace System::IO
{
// Decodes numbers, byte arrays and strings from the Stream held in m_Stream. The number readers,
// ReadBoolean and ReadString all end in Fill, which raises unless every requested byte arrives,
// while ReadBytes accepts a short read. ctor has to supply the stream first; Close drops it, after
// which reads raise and PeekChar returns -1.
void BinaryReader::ctor(Stream* input)
{
    if (input == nullptr)
        Aotrun::RaiseArgumentNull("input");
    m_Stream = input;
}

void BinaryReader::Fill(void* destination, int32_t count)
{
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot read from a closed BinaryReader.");
    // Nothing here moves the stream back after a short read, so a caller that catches this cannot
    // simply retry from the same position.
    if (m_Stream->ReadRaw(destination, count) != count)
        Aotrun::Raise<EndOfStreamException>("Unable to read beyond the end of the stream.");
}

// Bytes go straight into the value's memory, so they are taken in the host's byte order. The value
// can start uninitialised because Fill raises before a partly filled one is returned.
#define KELTO_READ(Type, Name)                                                           \
    Type BinaryReader::Name()                                                          \
    {                                                                                  \
        Type value;                                                                    \
        Fill(&value, sizeof(value));                                                   \
        return value;                                                                  \
    }
KELTO_READ(uint8_t, ReadByte)
KELTO_READ(int8_t, ReadSByte)
KELTO_READ(int16_t, ReadInt16)
KELTO_READ(uint16_t, ReadUInt16)
KELTO_READ(int32_t, ReadInt32)
KELTO_READ(uint32_t, ReadUInt32)
KELTO_READ(int64_t, ReadInt64)
KELTO_READ(uint64_t, ReadUInt64)
KELTO_READ(float, ReadSingle)
KELTO_READ(double, ReadDouble)
#undef KELTO_READ

bool BinaryReader::ReadBoolean()
{
    return ReadByte() != 0;
}

Aotrun::Ref<Stream::Bytes> BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        Aotrun::RaiseArgumentOutOfRange("count", "Non-negative number required.");
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot read from a closed BinaryReader.");
    Stream::Bytes* buffer = Stream::Bytes::New(count);
    const int32_t got = m_Stream->ReadRaw(buffer->Data(), count);
    if (got == count)
        return buffer;
    // Copying into an exact-size array lets its length report what was read: asking for 10 bytes
    // with 4 left gives a 4-byte array.
    Stream::Bytes* shorter = Stream::Bytes::New(got);
    std::memcpy(shorter->Data(), buffer->Data(), static_cast<size_t>(got));
    return shorter;
}

Aotrun::Ref<String> BinaryReader::ReadString()
{
    int32_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        // Shifts 0, 7, 14, 21 and 28 allow five length bytes; a sixth raises.
        if (shift > 28)
            Aotrun::RaiseFormat("Too many bytes in what should have been a 7 bit encoded Int32.");
        const uint8_t byte = ReadByte();
        // The low seven bits come least significant group first: 0xAC 0x02 gives 44 + (2 << 7) =
        // 300.
        length |= (byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    // Bit 3 of the fifth byte lands on bit 31, so a malformed prefix can turn the length negative.
    if (length < 0)
        Aotrun::Raise<IOException>("Invalid string length.");
    std::string bytes(static_cast<size_t>(length), '\0');
    Fill(bytes.data(), length);
    return String::New(bytes);
}

int32_t BinaryReader::PeekChar()
{
    if (m_Stream == nullptr || !m_Stream->get_CanSeek())
        return -1;
    // The read moves the stream, so its position is saved and put back afterwards.
    const int64_t position = m_Stream->get_Position();
    const int32_t value = m_Stream->ReadByte();
    m_Stream->set_Position(position);
    return value;
}

void BinaryReader::Close()
{
    if (m_Stream)
        m_Stream->Close();
    // Clearing the reference makes a second Close do nothing.
    m_Stream = nullptr;
}
} // namespace System::IO

using System::IO::BinaryReader;

KELTO_REGISTER_CLASS(System::IO::BinaryReader, "mscorlib", "System.IO", "BinaryReader")
{
    KELTO_LIBRARY_METHOD(ReadBoolean);
    KELTO_LIBRARY_METHOD(ReadByte);
    KELTO_LIBRARY_METHOD(ReadInt16);
    KELTO_LIBRARY_METHOD(ReadInt32);
    KELTO_LIBRARY_METHOD(ReadInt64);
    KELTO_LIBRARY_METHOD(ReadSingle);
    KELTO_LIBRARY_METHOD(ReadDouble);
    KELTO_LIBRARY_METHOD(ReadBytes);
    KELTO_LIBRARY_METHOD(ReadString);
    KELTO_LIBRARY_METHOD(Close);
}
