// System.Text.Encoding and its kinds.
#include "Platform/Aotrun/System/Text/Encoding.h"

#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Char.h"
#include "Platform/Aotrun/System/CompareInfo.h"
#include "Platform/Aotrun/Utf8_Local.h"

#include <cstring>

namespace System::Text
{
using Aotrun::AppendUtf8;
namespace
{
// Converts between UTF-16 text and bytes, with a kind tag in each object choosing the format. The
// GetBytes overloads and GetByteCount go through Encode and the GetString overloads go through
// Decode; both switch on m_Kind, while m_Preamble matters only to GetPreamble. A lookup by name
// resolves to a code page, and the code page to a shared instance that is created on first request
// under a lock. The constructors set the same tag on separate objects, so a constructed encoding
// converts exactly like the shared one of its kind.
struct Known
{
    const char* name;
    int32_t codePage;
    Encoding::Kind kind;
};

// Several names may map to one code page. Names must stay plain ASCII, since GetEncoding widens
// them one char at a time, and each code page here needs a case in GetEncoding(int32_t), or a
// listed name would end in the not-supported error.
const Known kNames[] = {
    {"utf-8", 65001, Encoding::kUtf8},           {"utf8", 65001, Encoding::kUtf8},
    {"utf-16", 1200, Encoding::kUtf16LittleEndian}, {"unicode", 1200, Encoding::kUtf16LittleEndian},
    {"utf-16le", 1200, Encoding::kUtf16LittleEndian}, {"ucs-2", 1200, Encoding::kUtf16LittleEndian},
    {"utf-16be", 1201, Encoding::kUtf16BigEndian}, {"unicodefffe", 1201, Encoding::kUtf16BigEndian},
    {"us-ascii", 20127, Encoding::kAscii},       {"ascii", 20127, Encoding::kAscii},
    {"ansi_x3.4-1968", 20127, Encoding::kAscii}, {"iso-8859-1", 28591, Encoding::kLatin1},
    {"latin1", 28591, Encoding::kLatin1},        {"iso_8859-1", 28591, Encoding::kLatin1},
};

const char* WebName(int32_t kind)
{
    switch (kind)
    {
    case Encoding::kUtf16LittleEndian: return "utf-16";
    case Encoding::kUtf16BigEndian: return "utf-16BE";
    case Encoding::kAscii: return "us-ascii";
    case Encoding::kLatin1: return "iso-8859-1";
    // Takes kUtf8 and also a value outside the enum; CodePage, Encode and Decode fall back to
    // UTF-8 in the same way, so the four must change together.
    default: return "utf-8";
    }
}

int32_t CodePage(int32_t kind)
{
    switch (kind)
    {
    case Encoding::kUtf16LittleEndian: return 1200;
    case Encoding::kUtf16BigEndian: return 1201;
    case Encoding::kAscii: return 20127;
    case Encoding::kLatin1: return 28591;
    default: return 65001;
    }
}

Encoding::Bytes* ToBytes(const std::string& data)
{
    Encoding::Bytes* bytes = Encoding::Bytes::New(static_cast<int32_t>(data.size()));
    // An empty result still yields an array, of length 0, never null.
    if (!data.empty())
        std::memcpy(bytes->Data(), data.data(), data.size());
    return bytes;
}

// One slot per shared instance, null until first asked for. utf8 and plainUtf8 have the same kind
// and differ only in the preamble flag, so they must stay separate objects.
struct SharedEncodings
{
    Aotrun::Ref<Encoding> utf8;
    Aotrun::Ref<Encoding> unicode;
    Aotrun::Ref<Encoding> bigEndian;
    Aotrun::Ref<Encoding> ascii;
    Aotrun::Ref<Encoding> plainUtf8;
    Aotrun::Ref<Encoding> latin1;
};
// Static storage: the collector scans the program's data.
SharedEncodings s_Shared;

// The kind and preamble arguments count only on the call that fills the slot; later calls return
// the existing object whatever they pass. Each slot must therefore be requested with the same pair
// everywhere.
Aotrun::Ref<Encoding> Shared(Aotrun::Ref<Encoding>& slot, Encoding::Kind kind, bool preamble)
{
    Aotrun::RegistryLock lock; // one instance per slot, whichever thread comes first
    if (slot.Get() == nullptr)
        slot = Encoding::Make(kind, preamble);
    return slot.Get();
}
} // namespace

Encoding* Encoding::Make(Kind kind, bool preamble)
{
    // Latin-1 has no class of its own and becomes a plain Encoding; its behaviour comes from
    // m_Kind alone.
    RtClass* klass = kind == kUtf8 ? UTF8Encoding::GetClass()
                     : kind == kAscii ? ASCIIEncoding::GetClass()
                     : (kind == kUtf16LittleEndian || kind == kUtf16BigEndian) ? UnicodeEncoding::GetClass()
                                                                                : Encoding::GetClass();
    auto encoding = static_cast<Encoding*>(Aotrun::CreateInstance(klass));
    // Both fields are set here directly, without going through the ctor overloads of the
    // subclasses.
    encoding->m_Kind = kind;
    encoding->m_Preamble = preamble;
    return encoding;
}

Aotrun::Ref<Encoding> Encoding::get_UTF8() { return Shared(s_Shared.utf8, kUtf8, true); }
Aotrun::Ref<Encoding> Encoding::get_Unicode() { return Shared(s_Shared.unicode, kUtf16LittleEndian, true); }
Aotrun::Ref<Encoding> Encoding::get_BigEndianUnicode() { return Shared(s_Shared.bigEndian, kUtf16BigEndian, true); }
Aotrun::Ref<Encoding> Encoding::get_ASCII() { return Shared(s_Shared.ascii, kAscii, false); }
Aotrun::Ref<Encoding> Encoding::get_Default() { return Shared(s_Shared.plainUtf8, kUtf8, false); }

Aotrun::Ref<Encoding> Encoding::GetEncoding(String* name)
{
    if (name == nullptr)
        Aotrun::RaiseArgumentNull("name");
    const std::u16string_view view = name->View();
    for (const Known& known : kNames)
    {
        std::u16string candidate;
        // Widened to UTF-16 so that the comparison works on the same units as the caller's name.
        for (const char* p = known.name; *p; ++p)
            candidate += static_cast<char16_t>(*p);
        // The first match wins and goes on through the code page, so "latin1" gives 28591 and then
        // the same instance as "iso-8859-1".
        if (Globalization::CompareInfo::CompareOrdinalIgnoreCase(view, candidate) == 0)
            return GetEncoding(known.codePage);
    }
    Aotrun::RaiseArgument(("'" + name->ToUtf8() + "' is not a supported encoding name.").c_str(), "name");
}

Aotrun::Ref<Encoding> Encoding::GetEncoding(int32_t codePage)
{
    switch (codePage)
    {
    case 65001: return get_UTF8();
    case 1200: return get_Unicode();
    case 1201: return get_BigEndianUnicode();
    case 20127: return get_ASCII();
    // The Latin-1 slot has no getter, so this case is the one place that fills it.
    case 28591: return Shared(s_Shared.latin1, kLatin1, false);
    default: Aotrun::RaiseNotSupported("No data is available for encoding.");
    }
}

// Walks the text unit by unit. The UTF-16 kinds copy units as they are, unpaired surrogates
// included; the other kinds look one unit ahead to treat a surrogate pair as one character.
std::string Encoding::Encode(std::u16string_view text) const
{
    std::string out;
    // Exact for the UTF-16 kinds and an upper limit for ASCII and Latin-1. UTF-8 may grow past it,
    // as one unit can need up to three bytes.
    out.reserve(text.size() * (m_Kind == kUtf16LittleEndian || m_Kind == kUtf16BigEndian ? 2 : 1));
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t unit = text[i];
        switch (m_Kind)
        {
        case kUtf16LittleEndian:
            // Low byte first: U+20AC becomes AC 20 here and 20 AC in the big-endian case.
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
            break;
        case kUtf16BigEndian:
            out += static_cast<char>(unit >> 8);
            out += static_cast<char>(unit & 0xFF);
            break;
        case kAscii:
        case kLatin1:
            // A full pair gives a single '?', not two. An unpaired surrogate falls to the range
            // test below and gives its own '?', being above both limits.
            if (Char::IsHighSurrogate(unit) && i + 1 < text.size() && Char::IsLowSurrogate(text[i + 1]))
            {
                out += '?';
                // Skips the low half, which would otherwise be handled again as an unpaired
                // surrogate.
                ++i;
            }
            else
                out += unit < (m_Kind == kAscii ? 0x80 : 0x100) ? static_cast<char>(unit) : '?';
            break;
        default:
            // The pair test must come before the IsSurrogate test, which would also catch the high
            // half of a valid pair. The length check keeps a high surrogate at the very end from
            // reading past the text.
            if (Char::IsHighSurrogate(unit) && i + 1 < text.size() && Char::IsLowSurrogate(text[i + 1]))
            {
                // Each half carries ten bits above the 0x10000 base: D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600, written as one four-byte sequence.
                AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                                    (static_cast<uint32_t>(text[i + 1]) - 0xDC00));
                ++i;
            }
            else if (Char::IsSurrogate(unit))
                AppendUtf8(out, 0xFFFD);
            else
                AppendUtf8(out, unit);
            break;
        }
    }
    return out;
}

std::u16string Encoding::Decode(const uint8_t* bytes, size_t count) const
{
    std::u16string out;
    switch (m_Kind)
    {
    case kUtf16LittleEndian:
    case kUtf16BigEndian:
        out.reserve(count / 2 + 1);
        // Stops before an odd last byte, which becomes one U+FFFD after the loop: five bytes give
        // two units and the replacement.
        for (size_t i = 0; i + 1 < count; i += 2)
            out += m_Kind == kUtf16LittleEndian ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                                                : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        if (count % 2 != 0)
            out += static_cast<char16_t>(0xFFFD);
        return out;
    case kAscii:
        for (size_t i = 0; i < count; ++i)
            out += bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : u'?';
        return out;
    case kLatin1:
        // Latin-1 byte values equal the first 256 code points, so widening is the whole conversion
        // and no byte can fail.
        for (size_t i = 0; i < count; ++i)
            out += static_cast<char16_t>(bytes[i]);
        return out;
    default:
        return Utf8ToUtf16(reinterpret_cast<const char*>(bytes), count);
    }
}

Aotrun::Ref<Encoding::Bytes> Encoding::GetBytes(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    return ToBytes(Encode(text->View()));
}

Aotrun::Ref<Encoding::Bytes> Encoding::GetBytes(String::CharArray* units)
{
    if (units == nullptr)
        Aotrun::RaiseArgumentNull("chars");
    return ToBytes(Encode(std::u16string_view(units->Data(), static_cast<size_t>(units->Length()))));
}

Aotrun::Ref<String> Encoding::GetString(Bytes* bytes)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("bytes");
    return GetString(bytes, 0, bytes->Length());
}

Aotrun::Ref<String> Encoding::GetString(Bytes* bytes, int32_t index, int32_t count)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("bytes");
    // Written as a subtraction because index + count could overflow; with count already known to
    // be non-negative, Length() - count cannot. For 10 bytes, index 8 and count 3 fail, as 8 > 7.
    // The error names "index" only when it is negative, otherwise "count".
    if (index < 0 || count < 0 || index > bytes->Length() - count)
        Aotrun::RaiseArgumentOutOfRange(index < 0 ? "index" : "count");
    const std::u16string text = Decode(bytes->Data() + index, static_cast<size_t>(count));
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

int32_t Encoding::GetByteCount(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    // Does the full conversion and drops the bytes, so the count matches GetBytes by construction
    // but costs as much.
    return static_cast<int32_t>(Encode(text->View()).size());
}

// The marks are U+FEFF in the encoding's own byte form. ASCII and Latin-1 get an empty array even
// if the flag is set.
Aotrun::Ref<Encoding::Bytes> Encoding::GetPreamble()
{
    if (!m_Preamble)
        return Bytes::New(0);
    switch (m_Kind)
    {
    case kUtf8: return Bytes::New({0xEF, 0xBB, 0xBF});
    case kUtf16LittleEndian: return Bytes::New({0xFF, 0xFE});
    case kUtf16BigEndian: return Bytes::New({0xFE, 0xFF});
    default: return Bytes::New(0);
    }
}

Aotrun::Ref<String> Encoding::get_WebName()
{
    return String::New(WebName(m_Kind));
}

int32_t Encoding::get_CodePage()
{
    return CodePage(m_Kind);
}

void UTF8Encoding::ctor(bool encoderShouldEmitUTF8Identifier)
{
    m_Kind = kUtf8;
    m_Preamble = encoderShouldEmitUTF8Identifier;
}

void UnicodeEncoding::ctor()
{
    m_Kind = kUtf16LittleEndian;
    m_Preamble = true;
}

void UnicodeEncoding::ctor(bool bigEndian, bool byteOrderMark)
{
    m_Kind = bigEndian ? kUtf16BigEndian : kUtf16LittleEndian;
    m_Preamble = byteOrderMark;
}

// Leaves m_Preamble alone; GetPreamble returns an empty array for this kind whatever the flag
// holds.
void ASCIIEncoding::ctor()
{
    m_Kind = kAscii;
}
} // namespace System::Text

using namespace System::Text;

KELTO_REGISTER_CLASS(System::Text::Encoding, "mscorlib", "System.Text", "Encoding")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(get_UTF8);
    KELTO_LIBRARY_METHOD(get_Unicode);
    KELTO_LIBRARY_METHOD(get_ASCII);
    KELTO_LIBRARY_METHOD(get_Default);
    // GetEncoding, GetBytes and GetString are overloaded, so each cast picks the signature to
    // register; adding an overload to the class does not register it.
    c.Method<static_cast<Aotrun::Ref<Encoding> (*)(System::String*)>(&Encoding::GetEncoding)>("GetEncoding");
    c.Method<static_cast<Aotrun::Ref<Encoding::Bytes> (Encoding::*)(System::String*)>(&Encoding::GetBytes)>("GetBytes");
    c.Method<static_cast<Aotrun::Ref<System::String> (Encoding::*)(Encoding::Bytes*)>(&Encoding::GetString)>("GetString");
    c.Method<static_cast<Aotrun::Ref<System::String> (Encoding::*)(Encoding::Bytes*, int32_t, int32_t)>(&Encoding::GetString)>(
        "GetString");
    KELTO_LIBRARY_METHOD(GetPreamble);
    KELTO_LIBRARY_METHOD(get_WebName);
}

KELTO_REGISTER_CLASS(System::Text::UTF8Encoding, "mscorlib", "System.Text", "UTF8Encoding")
{
    c.Serializable();
}

KELTO_REGISTER_CLASS(System::Text::UnicodeEncoding, "mscorlib", "System.Text", "UnicodeEncoding")
{
    c.Serializable();
    c.Constructor<static_cast<void (UnicodeEncoding::*)(bool, bool)>(&UnicodeEncoding::ctor)>();
}

KELTO_REGISTER_CLASS(System::Text::ASCIIEncoding, "mscorlib", "System.Text", "ASCIIEncoding")
{
    c.Serializable();
}
