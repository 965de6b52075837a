// System.IO.BinaryWriter.
#include "Platform/Aotrun/System/IO/BinaryWriter.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <string>

namespace System::IO
{
// Encodes values into the Stream held in m_Stream, in the layout BinaryReader reads back. Numbers,
// whole byte arrays and strings go through Put, which raises once the stream is gone; the ranged
// Write and Seek test for that themselves. ctor has to supply the stream before any write, and
// Close drops it.
void BinaryWriter::ctor(Stream* output)
{
    if (output == nullptr)
        Aotrun::RaiseArgumentNull("output");
    m_Stream = output;
}

void BinaryWriter::Put(const void* source, int32_t count)
{
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot write to a closed BinaryWriter.");
    m_Stream->WriteRaw(source, count);
}

void BinaryWriter::Write(bool value)
{
    // Stores exactly 1 or 0, though ReadBoolean takes any nonzero byte as true.
    const uint8_t byte = value ? 1 : 0;
    Put(&byte, 1);
}
// Each overload passes the size of its own type and writes the value's memory as it lies, in the
// host's byte order.
void BinaryWriter::Write(uint8_t value) { Put(&value, 1); }
void BinaryWriter::Write(int8_t value) { Put(&value, 1); }
void BinaryWriter::Write(int16_t value) { Put(&value, 2); }
void BinaryWriter::Write(uint16_t value) { Put(&value, 2); }
void BinaryWriter::Write(int32_t value) { Put(&value, 4); }
void BinaryWriter::Write(uint32_t value) { Put(&value, 4); }
void BinaryWriter::Write(int64_t value) { Put(&value, 8); }
void BinaryWriter::Write(uint64_t value) { Put(&value, 8); }
void BinaryWriter::Write(float value) { Put(&value, 4); }
void BinaryWriter::Write(double value) { Put(&value, 8); }

void BinaryWriter::Write(Stream::Bytes* bytes)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    Put(bytes->Data(), bytes->Length());
}

void BinaryWriter::Write(Stream::Bytes* bytes, int32_t offset, int32_t count)
{
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot write to a closed BinaryWriter.");
    m_Stream->Write(bytes, offset, count);
}

void BinaryWriter::Write(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("value");
    // The prefix counts encoded bytes rather than characters, so the text must be encoded before
    // its length is written.
    const std::string bytes = Text::Encoding::get_Default()->Encode(text->View());
    uint32_t length = static_cast<uint32_t>(bytes.size());
    while (length >= 0x80)
    {
        // The high bit says more length bytes follow: 300 is written as 0xAC, then 0x02. The cast
        // drops the higher bits and also selects the one-byte overload; without it four bytes
        // would be written.
        Write(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    // The last length byte has its high bit clear, which ends the reader's loop. An empty string
    // is a single 0 byte.
    Write(static_cast<uint8_t>(length));
    Put(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int64_t BinaryWriter::Seek(int32_t offset, SeekOrigin origin)
{
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot write to a closed BinaryWriter.");
    return m_Stream->Seek(offset, origin);
}

void BinaryWriter::Flush()
{
    // Flushing after Close does nothing, unlike writing, which raises.
    if (m_Stream)
        m_Stream->Flush();
}

void BinaryWriter::Close()
{
    if (m_Stream)
        m_Stream->Close();
    m_Stream = nullptr;
}
} // namespace System::IO

using System::IO::BinaryWriter;

KELTO_REGISTER_CLASS(System::IO::BinaryWriter, "mscorlib", "System.IO", "BinaryWriter")
{
    // Write is overloaded, so each cast picks the one overload to register under the shared name.
    c.Method<static_cast<void (BinaryWriter::*)(int32_t)>(&BinaryWriter::Write)>("Write");
    c.Method<static_cast<void (BinaryWriter::*)(float)>(&BinaryWriter::Write)>("Write");
    c.Method<static_cast<void (BinaryWriter::*)(System::String*)>(&BinaryWriter::Write)>("Write");
    c.Method<static_cast<void (BinaryWriter::*)(System::IO::Stream::Bytes*)>(&BinaryWriter::Write)>("Write");
    KELTO_LIBRARY_METHOD(Flush);
    KELTO_LIBRARY_METHOD(Close);
}
