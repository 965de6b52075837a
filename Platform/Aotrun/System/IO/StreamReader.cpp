// System.IO.StreamReader.
#include "Platform/Aotrun/System/IO/StreamReader.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <string>

namespace System::IO
{
namespace
{
// The encoding a byte-order mark announces, and the mark's length.
Aotrun::Ref<Text::Encoding> FromMark(const std::string& bytes, size_t& markLength)
{
    // The size test comes first, so input shorter than a mark does not match and is not read past
    // its end. The cast is needed because char may be signed: a stored 0xEF would then compare as
    // a negative number.
    auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < mark.size())
            return false;
        size_t i = 0;
        for (unsigned char byte : mark)
            if (static_cast<unsigned char>(bytes[i++]) != byte)
                return false;
        return true;
    };
    // The comma expression sets markLength and then returns the encoding.
    if (starts({0xEF, 0xBB, 0xBF}))
        return markLength = 3, Text::Encoding::get_UTF8();
    if (starts({0xFF, 0xFE}))
        return markLength = 2, Text::Encoding::get_Unicode();
    if (starts({0xFE, 0xFF}))
        return markLength = 2, Text::Encoding::get_BigEndianUnicode();
    markLength = 0;
    return nullptr;
}
} // namespace

void StreamReader::ctor(Stream* stream)
{
    ctor(stream, nullptr);
}

void StreamReader::ctor(Stream* stream, Text::Encoding* encoding)
{
    if (stream == nullptr)
        Aotrun::RaiseArgumentNull("stream");
    // Checked here so that a write-only stream fails at construction and not at the first read.
    if (!stream->get_CanRead())
        Aotrun::RaiseArgument("Stream was not readable.");
    m_Stream = stream;
    m_Encoding = encoding;
}

void StreamReader::ctor(String* path)
{
    ctor(path, nullptr);
}

void StreamReader::ctor(String* path, Text::Encoding* encoding)
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull("path");
    // The file is opened before the stream constructor runs, so an open failure comes from
    // FileStream and leaves the fields here unset.
    ctor(Aotrun::New<FileStream>(path, FileMode::Open, FileAccess::Read), encoding);
}

// Reads the stream to its end and decodes it once into m_Text. The reading methods call this first
// and then only move m_Position through that text.
void StreamReader::Load()
{
    if (m_Text != nullptr)
        return;
    if (m_Stream == nullptr)
        Aotrun::Raise<ObjectDisposedException>("Cannot read from a closed TextReader.");
    std::string bytes;
    char chunk[4096];
    for (;;)
    {
        // A read may return fewer bytes than asked for, so only a result of 0 or less ends the
        // loop.
        const int32_t got = m_Stream->ReadRaw(chunk, sizeof(chunk));
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    size_t markLength = 0;
    Text::Encoding* marked = FromMark(bytes, markLength);
    Text::Encoding* encoding = m_Encoding;
    // The mark wins when no encoding was given, when it agrees with the given one, or when the
    // given one is UTF-8. Otherwise the given encoding stays and markLength returns to 0, so the
    // leading bytes are decoded as content. With no encoding and the bytes EF BB BF 41, three are
    // skipped and "A" is decoded.
    if (marked != nullptr && (encoding == nullptr || encoding->m_Kind == marked->m_Kind ||
                              encoding->m_Kind == Text::Encoding::kUtf8))
        encoding = marked;
    else
        markLength = 0;
    if (encoding == nullptr)
        encoding = Text::Encoding::get_UTF8();
    // Stored so that get_CurrentEncoding reports the encoding really used. Before the first read
    // it can only report the given one, or UTF-8.
    m_Encoding = encoding;
    const std::u16string text = encoding->Decode(reinterpret_cast<const uint8_t*>(bytes.data()) + markLength,
                                                 bytes.size() - markLength);
    m_Text = String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

Aotrun::Ref<Text::Encoding> StreamReader::get_CurrentEncoding()
{
    return m_Encoding ? m_Encoding : Text::Encoding::get_UTF8();
}

Aotrun::Ref<String> StreamReader::ReadLine()
{
    Load();
    const int32_t length = m_Text->Length();
    // Text that ends with a line end yields no extra empty line: "a\n" gives "a", then null.
    if (m_Position >= length)
        return nullptr;
    const char16_t* units = m_Text->Chars();
    int32_t end = m_Position;
    while (end < length && units[end] != u'\n' && units[end] != u'\r')
        ++end;
    String* line = m_Text->Substring(m_Position, end - m_Position);
    m_Position = end;
    if (m_Position < length)
    {
        const bool carriageReturn = units[m_Position] == u'\r';
        ++m_Position;
        // Takes "\r\n" as one line end. In "a\r\nb" the first call stops at 1, steps over units 1
        // and 2, and leaves m_Position at 3, on "b".
        if (carriageReturn && m_Position < length && units[m_Position] == u'\n')
            ++m_Position;
    }
    return line;
}

Aotrun::Ref<String> StreamReader::ReadToEnd()
{
    Load();
    String* rest = m_Text->Substring(m_Position);
    m_Position = m_Text->Length();
    return rest;
}

int32_t StreamReader::Read()
{
    Load();
    // Returns one UTF-16 unit, so a character outside the basic plane takes two calls. Units are
    // 0..65535 and never equal -1.
    return m_Position < m_Text->Length() ? m_Text->Chars()[m_Position++] : -1;
}

int32_t StreamReader::Peek()
{
    Load();
    return m_Position < m_Text->Length() ? m_Text->Chars()[m_Position] : -1;
}

bool StreamReader::get_EndOfStream()
{
    Load();
    return m_Position >= m_Text->Length();
}

void StreamReader::Close()
{
    if (m_Stream)
        m_Stream->Close();
    // Makes a second Close do nothing, and makes Load raise if no text was read before.
    m_Stream = nullptr;
}
} // namespace System::IO

using System::IO::StreamReader;

KELTO_REGISTER_CLASS(System::IO::StreamReader, "mscorlib", "System.IO", "StreamReader")
{
    // The casts choose one overload each, since ctor alone would be ambiguous.
    c.Constructor<static_cast<void (StreamReader::*)(System::IO::Stream*)>(&StreamReader::ctor)>();
    c.Constructor<static_cast<void (StreamReader::*)(System::String*)>(&StreamReader::ctor)>();
    KELTO_LIBRARY_METHOD(ReadLine);
    KELTO_LIBRARY_METHOD(ReadToEnd);
    KELTO_LIBRARY_METHOD(Read);
    KELTO_LIBRARY_METHOD(Peek);
    KELTO_LIBRARY_METHOD(get_EndOfStream);
    KELTO_LIBRARY_METHOD(Close);
}
