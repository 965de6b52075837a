#pragma once
// KeltoEngine.WWWEscaping: byte-level escaping for URLs ("%xx", blank as
// "+") and for the Q encoding of RFC 2047 ("=XX", blank as "_"), with the
// hex and seven-bit helpers they need. Every call builds new arrays and
// strings.
//
// Thread: main thread.

#include "Platform/Aotrun/Managed.h"

namespace System::Text
{
class Encoding;
}

namespace KeltoEngine
{
class WWWEscaping : public System::Object
{
    KELTO_MANAGED_CLASS(WWWEscaping, System::Object)

    using Bytes = Aotrun::Array<uint8_t>;
    using String = System::String;
    using Encoding = System::Text::Encoding;

    // text's bytes in encoding, URL-escaped, as US-ASCII text.
    KELTO_METHOD(public_static, Aotrun::Ref<String>, EncodeUrl,
                 (Aotrun::Ref<String> text, Aotrun::Ref<Encoding> encoding));
    KELTO_METHOD(public_static, Aotrun::Ref<Bytes>, EncodeUrlBytes, (Aotrun::Ref<Bytes> data));
    // Raises NullReferenceException for a null encoding.
    KELTO_METHOD(public_static, Aotrun::Ref<String>, DecodeUrl,
                 (Aotrun::Ref<String> text, Aotrun::Ref<Encoding> encoding));
    KELTO_METHOD(public_static, Aotrun::Ref<String>, EncodeQ, (Aotrun::Ref<String> text, Aotrun::Ref<Encoding> encoding));
    KELTO_METHOD(public_static, bool, IsSevenBitClean, (Aotrun::Ref<String> text, Aotrun::Ref<Encoding> encoding));
    // Every byte within 32..126 (true when empty).
    KELTO_METHOD(public_static, bool, IsSevenBitClean, (Aotrun::Ref<Bytes> data));
    KELTO_METHOD(public_static, Aotrun::Ref<Bytes>, EscapeBytes,
                 (Aotrun::Ref<Bytes> data, uint8_t escapeChar, uint8_t space, Aotrun::Ref<Bytes> reserved,
                  bool upperCase));
    KELTO_METHOD(public_static, Aotrun::Ref<Bytes>, UnescapeBytes,
                 (Aotrun::Ref<Bytes> data, uint8_t escapeChar, uint8_t space));
    // The byte of the two hex digits at offset; "?" when either is none.
    KELTO_METHOD(public_static, uint8_t, HexToByte, (Aotrun::Ref<Bytes> data, int32_t offset));
    KELTO_METHOD(public_static, Aotrun::Ref<Bytes>, ByteToHex, (uint8_t b, Aotrun::Ref<Bytes> digits));
    KELTO_METHOD(public_static, bool, ByteArrayContains, (Aotrun::Ref<Bytes> data, uint8_t b));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<Bytes>, qHexDigits);
        KELTO_FIELD(internal, Aotrun::Ref<Bytes>, urlHexDigits);
        KELTO_FIELD(internal, uint8_t, urlEscapeChar);
        KELTO_FIELD(internal, uint8_t, urlSpace);
        KELTO_FIELD(internal, Aotrun::Ref<Bytes>, urlReserved);
        KELTO_FIELD(internal, uint8_t, qEscapeChar);
        KELTO_FIELD(internal, uint8_t, qSpace);
        KELTO_FIELD(internal, Aotrun::Ref<Bytes>, qReserved);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace KeltoEngine
