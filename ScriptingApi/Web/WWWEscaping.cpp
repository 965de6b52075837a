/*
 * Turns bytes into escaped ASCII and back, with one pair of loops serving both the URL and the Q
 * form. The text entry points convert between text and bytes with the caller's encoding, so
 * escaping works on encoded bytes and not on characters. What sets the two forms apart (escape
 * character, blank substitute, reserved set, digit case) comes from the static fields that cctor
 * fills, so these must be set before anything is encoded or decoded. The Q form has only an
 * encoder here.
 */
#include "ScriptingApi/Web/WWWEscaping.h"

#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <cstring>
#include <vector>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
Ref<Array<uint8_t>> AsciiBytes(const char* text)
{
    const size_t length = std::strlen(text);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(length));
    std::memcpy(bytes->Data(), text, length);
    return bytes;
}

Ref<Array<uint8_t>> ToArray(const std::vector<uint8_t>& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty vector may hand out a null data pointer, which memcpy must not get even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// Takes both letter cases, so decoding reads "%2F" as well as the "%2f" that URL encoding writes;
// -1 marks a byte that is no hex digit.
int HexDigitValue(uint8_t b)
{
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'A' && b <= 'F')
        return b - 'A' + 10;
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    return -1;
}
} // namespace

void WWWEscaping::cctor()
{
    StaticFields& s = Statics();
    s.qHexDigits = AsciiBytes("0123456789ABCDEF");
    s.urlHexDigits = AsciiBytes("0123456789abcdef");
    s.urlEscapeChar = '%';
    s.urlSpace = '+';
    // Form separators, the escape and the space substitute, and what URLs reserve.
    s.urlReserved = AsciiBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
    // As in the URL set, the escape character and the blank substitute are themselves reserved: a
    // literal "=" becomes "=3D" and "_" becomes "=5F", so neither can be mistaken for an escape or
    // a blank.
    s.qEscapeChar = '=';
    s.qSpace = '_';
    s.qReserved = AsciiBytes("?=_\"");
}

Ref<System::String> WWWEscaping::EncodeUrl(Ref<String> text, Ref<Encoding> encoding)
{
    StaticFields& s = Statics();
    Ref<Bytes> escaped = EscapeBytes(encoding->GetBytes(text.Get()), s.urlEscapeChar, s.urlSpace, s.urlReserved, false);
    return WWW::get_asciiEncoding()->GetString(escaped.Get());
}

Ref<Array<uint8_t>> WWWEscaping::EncodeUrlBytes(Ref<Bytes> data)
{
    StaticFields& s = Statics();
    return EscapeBytes(data, s.urlEscapeChar, s.urlSpace, s.urlReserved, false);
}

Ref<System::String> WWWEscaping::DecodeUrl(Ref<String> text, Ref<Encoding> encoding)
{
    StaticFields& s = Statics();
    // Escapes are undone before the encoding is applied, because one character can span several of
    // them: "%c3%a9" is the single character U+00E9 in UTF-8.
    Ref<Bytes> bytes = UnescapeBytes(WWW::get_asciiEncoding()->GetBytes(text.Get()), s.urlEscapeChar, s.urlSpace);
    return encoding->GetString(bytes.Get());
}

Ref<System::String> WWWEscaping::EncodeQ(Ref<String> text, Ref<Encoding> encoding)
{
    StaticFields& s = Statics();
    Ref<Bytes> escaped = EscapeBytes(encoding->GetBytes(text.Get()), s.qEscapeChar, s.qSpace, s.qReserved, true);
    return WWW::get_asciiEncoding()->GetString(escaped.Get());
}

bool WWWEscaping::IsSevenBitClean(Ref<String> text, Ref<Encoding> encoding)
{
    return IsSevenBitClean(encoding->GetBytes(text.Get()));
}

bool WWWEscaping::IsSevenBitClean(Ref<Bytes> data)
{
    const int32_t length = data->Length();
    for (int32_t i = 0; i < length; ++i)
        if (data->Data()[i] < 32 || data->Data()[i] > 126)
            return false;
    return true;
}

Ref<Array<uint8_t>> WWWEscaping::EscapeBytes(Ref<Bytes> data, uint8_t escapeChar, uint8_t space, Ref<Bytes> reserved,
                                             bool upperCase)
{
    StaticFields& s = Statics();
    Ref<Bytes> digits = upperCase ? s.qHexDigits : s.urlHexDigits;
    const int32_t length = data->Length();
    std::vector<uint8_t> out;
    // Only a starting size: input in which every byte is escaped grows to three times its length.
    out.reserve(static_cast<size_t>(length) * 2);
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t b = data->Data()[i];
        if (b == 32)
            out.push_back(space);
        else if (b > 32 && b < 127 && !ByteArrayContains(reserved, b))
            out.push_back(b);
        else
        {
            // Control bytes, 127 and above, and reserved bytes end up here. For "/" (47) the
            // digits are 47 / 16 = 2 and 47 % 16 = 15, giving "%2f" in a URL.
            Ref<Bytes> hex = ByteToHex(b, digits);
            out.push_back(escapeChar);
            out.push_back(hex->Data()[0]);
            out.push_back(hex->Data()[1]);
        }
    }
    return ToArray(out);
}

Ref<Array<uint8_t>> WWWEscaping::UnescapeBytes(Ref<Bytes> data, uint8_t escapeChar, uint8_t space)
{
    const int32_t length = data->Length();
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length;)
    {
        const uint8_t b = data->Data()[i];
        if (b == space)
        {
            out.push_back(32);
            ++i;
        }
        else if (b == escapeChar && i + 2 < length)
        {
            // Reached only with two bytes left after the escape character; a cut-off escape is
            // copied as it stands, so "50%" stays "50%". Two bytes that are not hex digits are
            // still consumed: "%zz" becomes a single "?".
            out.push_back(HexToByte(data, i + 1));
            i += 3;
        }
        else
        {
            out.push_back(b);
            ++i;
        }
    }
    return ToArray(out);
}

uint8_t WWWEscaping::HexToByte(Ref<Bytes> data, int32_t offset)
{
    const int high = HexDigitValue((*data)[offset]);
    const int low = HexDigitValue((*data)[offset + 1]);
    if (high < 0 || low < 0)
        return '?';
    return static_cast<uint8_t>(high * 16 + low);
}

Ref<Array<uint8_t>> WWWEscaping::ByteToHex(uint8_t b, Ref<Bytes> digits)
{
    Ref<Bytes> hex = Array<uint8_t>::New(2);
    hex->Data()[0] = (*digits)[b / 16];
    hex->Data()[1] = (*digits)[b % 16];
    return hex;
}

bool WWWEscaping::ByteArrayContains(Ref<Bytes> data, uint8_t b)
{
    const int32_t length = data->Length();
    for (int32_t i = 0; i < length; ++i)
        if (data->Data()[i] == b)
            return true;
    return false;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::WWWEscaping, "KeltoEngine", "KeltoEngine", "WWWEscaping") {}
