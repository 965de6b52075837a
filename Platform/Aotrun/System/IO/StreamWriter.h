#pragma once
// System.IO.StreamWriter: text into a stream or a file, UTF-8 without a
// byte-order mark unless an encoding is given (whose mark is written when
// the stream starts empty). Text is buffered until Flush, Close or (with
// AutoFlush) every write. Lines end with "\n". Thread: one thread at a time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::Text
{
class Encoding;
class StringBuilder;
} // namespace System::Text

namespace System::IO
{
class StreamWriter final : public Object
{
    KELTO_MANAGED_CLASS(StreamWriter, Object)

    void ctor(Stream* stream);
    void ctor(Stream* stream, Text::Encoding* encoding);
    // Creates or truncates path (or appends to it).
    void ctor(String* path);
    void ctor(String* path, bool append);
    void ctor(String* path, bool append, Text::Encoding* encoding);

    Aotrun::Ref<Stream> get_BaseStream() { return m_Stream; }
    bool get_AutoFlush() const { return m_AutoFlush; }
    void set_AutoFlush(bool value);
    void Write(String* text); // null writes nothing
    void Write(char16_t unit);
    void Write(Object* value); // its text form
    void WriteLine();
    void WriteLine(String* text);
    void Flush();
    void Close();
    void Dispose() { Close(); }

    KELTO_FIELD(internal, Aotrun::Ref<Stream>, m_Stream);
    KELTO_FIELD(internal, Aotrun::Ref<Text::Encoding>, m_Encoding);
    KELTO_FIELD(internal, Aotrun::Ref<Text::StringBuilder>, m_Pending);
    KELTO_FIELD(internal, bool, m_AutoFlush);
    KELTO_FIELD(internal, bool, m_PreambleDone);

private:
    void CheckOpen();
    void AfterWrite();
};
} // namespace System::IO
