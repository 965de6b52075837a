// System.IO.StreamWriter.
#include "Platform/Aotrun/System/IO/StreamWriter.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <string>

namespace System::IO
{
namespace
{
// Collects text in m_Pending and sends it, encoded, to the stream. Each write checks that the
// writer is open, appends, and lets AfterWrite decide whether to flush. Flush puts the encoding's
// preamble before the first text where it belongs, and Close flushes before it gives up the
// stream. This limit is compared with the builder's length, so it counts text units and not
// encoded bytes.
constexpr int32_t kFlushThreshold = 4096;
}

void StreamWriter::ctor(Stream* stream)
{
    ctor(stream, Text::Encoding::get_Default());
}

void StreamWriter::ctor(Stream* stream, Text::Encoding* encoding)
{
    if (stream == nullptr)
        Aotrun::RaiseArgumentNull("stream");
    if (encoding == nullptr)
        Aotrun::RaiseArgumentNull("encoding");
    if (!stream->get_CanWrite())
        Aotrun::RaiseArgument("Stream was not writable.");
    m_Stream = stream;
    m_Encoding = encoding;
    m_Pending = Aotrun::New<Text::StringBuilder>();
}

void StreamWriter::ctor(String* path)
{
    ctor(path, false, Text::Encoding::get_Default());
}

void StreamWriter::ctor(String* path, bool append)
{
    ctor(path, append, Text::Encoding::get_Default());
}

void StreamWriter::ctor(String* path, bool append, Text::Encoding* encoding)
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull("path");
    auto file = Aotrun::New<FileStream>(path, append ? FileMode::Append : FileMode::Create, FileAccess::Write);
    ctor(file, encoding);
}

void StreamWriter::CheckOpen()
{
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot write to a closed TextWriter.");
}

void StreamWriter::AfterWrite()
{
    if (m_AutoFlush || m_Pending->Length() >= kFlushThreshold)
        Flush();
}

void StreamWriter::set_AutoFlush(bool value)
{
    m_AutoFlush = value;
    // Text buffered earlier goes out at once. The stream test keeps the setter from raising on a
    // closed writer, as Flush would.
    if (value && m_Stream)
        Flush();
}

void StreamWriter::Write(String* text)
{
    CheckOpen();
    m_Pending->Append(text);
    AfterWrite();
}

void StreamWriter::Write(char16_t unit)
{
    CheckOpen();
    m_Pending->Append(unit);
    AfterWrite();
}

void StreamWriter::Write(Object* value)
{
    if (value != nullptr)
        Write(Aotrun::TextOf(value));
}

void StreamWriter::WriteLine()
{
    Write(u'\n');
}

void StreamWriter::WriteLine(String* text)
{
    // Text and line end are appended before the single AfterWrite, so AutoFlush sends a line in
    // one piece. Null text leaves just the line end.
    CheckOpen();
    m_Pending->Append(text);
    m_Pending->Append(u'\n');
    AfterWrite();
}

void StreamWriter::Flush()
{
    CheckOpen();
    if (!m_PreambleDone)
    {
        // Set before writing, so the preamble is attempted once only.
        m_PreambleDone = true;
        Stream::Bytes* preamble = m_Encoding->GetPreamble();
        // A seekable stream not at 0 already has content before this point, as when appending, and
        // a mark there would land in the middle. Without seeking the position is unknown and the
        // mark is written.
        if (preamble->Length() > 0 && (!m_Stream->get_CanSeek() || m_Stream->get_Position() == 0))
            m_Stream->WriteRaw(preamble->Data(), preamble->Length());
    }
    if (m_Pending->Length() > 0)
    {
        const std::string bytes = m_Encoding->Encode(m_Pending->View());
        // The encoded copy is complete, so the builder can be emptied. Doing so before WriteRaw
        // means that a write that raises is not repeated by the next Flush.
        m_Pending->Clear();
        m_Stream->WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    m_Stream->Flush();
}

void StreamWriter::Close()
{
    if (m_Stream == nullptr)
        return;
    // Must run while m_Stream is still set, because Flush checks it. It also writes the preamble
    // when no text was ever written.
    Flush();
    m_Stream->Close();
    m_Stream = nullptr;
}
} // namespace System::IO

using System::IO::StreamWriter;

KELTO_REGISTER_CLASS(System::IO::StreamWriter, "mscorlib", "System.IO", "StreamWriter")
{
    c.Constructor<static_cast<void (StreamWriter::*)(System::IO::Stream*)>(&StreamWriter::ctor)>();
    c.Constructor<static_cast<void (StreamWriter::*)(System::String*)>(&StreamWriter::ctor)>();
    c.Constructor<static_cast<void (StreamWriter::*)(System::String*, bool)>(&StreamWriter::ctor)>();
    c.Method<static_cast<void (StreamWriter::*)(System::String*)>(&StreamWriter::Write)>("Write");
    c.Method<static_cast<void (StreamWriter::*)(System::String*)>(&StreamWriter::WriteLine)>("WriteLine");
    KELTO_LIBRARY_METHOD(Flush);
    KELTO_LIBRARY_METHOD(Close);
    KELTO_LIBRARY_METHOD(get_AutoFlush);
    KELTO_LIBRARY_METHOD(set_AutoFlush);
}
