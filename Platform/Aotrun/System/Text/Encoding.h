#pragma once
// System.Text.Encoding and its kinds: UTF-8, UTF-16 little- and big-endian
// (UnicodeEncoding), US-ASCII and Latin-1. GetBytes never writes a
// byte-order mark; GetPreamble returns the one an encoding announces
// (Encoding.UTF8 and Encoding.Unicode do, new UTF8Encoding() does not).
// Decoding replaces malformed input with U+FFFD (UTF-8, UTF-16) or "?"
// (ASCII); encoding replaces what the target cannot hold with U+FFFD's
// bytes (UTF-8, for a lone surrogate) or "?" (ASCII, Latin-1).
// Thread: any.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

#include <string>
#include <string_view>

namespace System::Text
{
class Encoding : public Object
{
    KELTO_MANAGED_CLASS(Encoding, Object)

    using Bytes = Aotrun::ArrayOf<uint8_t>;

    enum Kind : int32_t
    {
        kUtf8 = 0,
        kUtf16LittleEndian = 1,
        kUtf16BigEndian = 2,
        kAscii = 3,
        kLatin1 = 4,
    };

    // Shared instances.
    static Aotrun::Ref<Encoding> get_UTF8();             // announces a byte-order mark
    static Aotrun::Ref<Encoding> get_Unicode();          // UTF-16 little-endian, with mark
    static Aotrun::Ref<Encoding> get_BigEndianUnicode(); // with mark
    static Aotrun::Ref<Encoding> get_ASCII();
    static Aotrun::Ref<Encoding> get_Default();          // UTF-8 without mark
    // By name ("utf-8", "utf-16", "unicode", "utf-16be", "us-ascii",
    // "ascii", "iso-8859-1", "latin1"; any case) or code page (65001, 1200,
    // 1201, 20127, 28591). Others raise ArgumentException.
    static Aotrun::Ref<Encoding> GetEncoding(String* name);
    static Aotrun::Ref<Encoding> GetEncoding(int32_t codePage);

    // Raise ArgumentNullException for null input.
    Aotrun::Ref<Bytes> GetBytes(String* text);
    Aotrun::Ref<Bytes> GetBytes(String::CharArray* units);
    Aotrun::Ref<String> GetString(Bytes* bytes);
    Aotrun::Ref<String> GetString(Bytes* bytes, int32_t index, int32_t count);
    int32_t GetByteCount(String* text);
    Aotrun::Ref<Bytes> GetPreamble();
    Aotrun::Ref<String> get_WebName();
    int32_t get_CodePage();

    // The C++ conversions behind them.
    std::string Encode(std::u16string_view text) const;
    std::u16string Decode(const uint8_t* bytes, size_t count) const;
    static Encoding* Make(Kind kind, bool preamble);

    KELTO_FIELD(internal, int32_t, m_Kind);
    KELTO_FIELD(internal, bool, m_Preamble);
};

// new UTF8Encoding(), new UTF8Encoding(true): UTF-8 with or without a mark.
class UTF8Encoding final : public Encoding
{
    KELTO_MANAGED_CLASS(UTF8Encoding, Encoding)
    void ctor(bool encoderShouldEmitUTF8Identifier);
};

// new UnicodeEncoding(bigEndian, byteOrderMark).
class UnicodeEncoding final : public Encoding
{
    KELTO_MANAGED_CLASS(UnicodeEncoding, Encoding)
    void ctor();
    void ctor(bool bigEndian, bool byteOrderMark);
};

class ASCIIEncoding final : public Encoding
{
    KELTO_MANAGED_CLASS(ASCIIEncoding, Encoding)
    void ctor();
};
} // namespace System::Text
