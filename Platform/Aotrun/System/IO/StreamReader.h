#pragma once
// System.IO.StreamReader: text from a stream or a file. The encoding is
// found from a byte-order mark (UTF-8, UTF-16 either way) and is UTF-8
// otherwise unless one is given. The reader decodes the rest of the stream
// on its first read, so it suits files and memory, not endless streams.
// Lines end at "\n", "\r" or "\r\n". Close closes the stream.
// Thread: one thread at a time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::Text
{
class Encoding;
}

namespace System::IO
{
class StreamReader final : public Object
{
    KELTO_MANAGED_CLASS(StreamReader, Object)

    void ctor(Stream* stream);
    void ctor(Stream* stream, Text::Encoding* encoding);
    // Opens path for reading (FileNotFoundException and friends).
    void ctor(String* path);
    void ctor(String* path, Text::Encoding* encoding);

    Aotrun::Ref<Stream> get_BaseStream() { return m_Stream; }
    Aotrun::Ref<Text::Encoding> get_CurrentEncoding();
    // The next line without its end, or null at the end of the text.
    Aotrun::Ref<String> ReadLine();
    Aotrun::Ref<String> ReadToEnd();
    // The next unit, or -1 at the end.
    int32_t Read();
    int32_t Peek();
    bool get_EndOfStream();
    void Close();
    void Dispose() { Close(); }

    KELTO_FIELD(internal, Aotrun::Ref<Stream>, m_Stream);
    KELTO_FIELD(internal, Aotrun::Ref<Text::Encoding>, m_Encoding); // null: detect, else UTF-8
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_Text);             // the decoded text, once read
    KELTO_FIELD(internal, int32_t, m_Position);

private:
    void Load();
};
} // namespace System::IO
