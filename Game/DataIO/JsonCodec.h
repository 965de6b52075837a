#pragma once
// Game.JsonCodec: the game's first JSON codec. Decode turns a JSON text
// into Hashtable, ArrayList, String, boxed double and boolean values and
// null; Encode writes such values (and arrays, List<T>, string-to-string
// dictionaries, decimals as strings, every primitive number) back, without
// blanks. The advertising-event handlers decode outside payloads with
// DecodeList and DecodeTable.
//
// The decoder is lenient where the game's payloads need it: members and
// elements need no commas (doubled or trailing ones are skipped), an
// unknown escape drops both characters, and only the first value is read.
// A first token that begins no value fails the decode: null, Succeeded
// false, ErrorPosition where that value began. Inside a value a malformed
// object, list or unfinished string reads as null and the decode goes on;
// nesting past MaxDepth fails the whole decode at the too-deep value. A
// number run that does not convert raises FormatException (or
// OverflowException), a \u escape with non-hexadecimal digits
// FormatException, and a lone surrogate escape ArgumentOutOfRangeException;
// an escaped surrogate pair reads as its one character.
//
// Encode answers null when a value holds a kind it cannot write; NaN and
// the infinities are written as null.
//
// Thread: main thread only; the last decode's input and error position are
// statics shared by every caller.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

// The tokens of both codecs, by the same numbers.
KELTO_ENUM(JsonToken, int32_t, None = 0, ObjectOpen = 1, ObjectClose = 2, ListOpen = 3, ListClose = 4, Colon = 5,
           Comma = 6, Text = 7, Number = 8, True = 9, False = 10, Null = 11)

struct JsonCursor;

class JsonCodec : public System::Object
{
    KELTO_MANAGED_CLASS(JsonCodec, System::Object)

    KELTO_CONSTANT(public, int32_t, MaxDepth, 512);
    KELTO_CONSTANT(public, int32_t, BuilderCapacity, 2000);

    KELTO_METHOD(public_static, Ref<System::Object>, Decode, (Ref<System::String> json));
    KELTO_METHOD(public_static, Ref<System::String>, Encode, (Ref<System::Object> value));
    KELTO_METHOD(public_static, bool, Succeeded, ());
    KELTO_METHOD(public_static, int32_t, ErrorPosition, ());
    // Up to 21 characters of the last input around the error: from
    // ErrorPosition - 5 to ErrorPosition + 15; empty after a success.
    KELTO_METHOD(public_static, Ref<System::String>, ErrorExcerpt, ());
    // Decode, kept only when it is a list (a table); a debug build logs
    // each element (the table's type).
    KELTO_METHOD(public_static, Ref<System::Collections::ArrayList>, DecodeList, (Ref<System::String> json));
    KELTO_METHOD(public_static, Ref<System::Collections::Hashtable>, DecodeTable, (Ref<System::String> json));
    KELTO_METHOD(public_static, Ref<System::String>, ToJson, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public_static, Ref<System::String>, ToJson, (Ref<System::Collections::ArrayList> list));
    // A Hashtable or ArrayList into builder; false for anything else or
    // when an element cannot be written.
    KELTO_METHOD(public_static, bool, WriteTableOrList,
                 (Ref<System::Object> value, Ref<System::Text::StringBuilder> builder));
    // A quoted, escaped string; JsonReaderCodec writes its strings with it.
    KELTO_METHOD(internal_static, void, WriteText, (Ref<System::String> text, Ref<System::Text::StringBuilder> builder));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, int32_t, errorPosition);
        KELTO_FIELD(internal, Ref<System::String>, lastInput);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The texts both codecs write and compare.
    static constexpr const char16_t* kNullWord = u"null";
    static constexpr const char16_t* kTrueWord = u"true";
    static constexpr const char16_t* kFalseWord = u"false";

    // A finite number's text in the general 15-digit format, as both
    // encoders write it; the largest doubles, whose 15 digits round past the
    // double range, get the digits they need to read back.
    static Ref<System::String> WrittenNumber(double value);
    static constexpr double kLargestFifteenDigitDouble = 1.79769313486231e308;

    // JSON's white space, which begins no token.
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

private:
    static void SkipSpace(JsonCursor& cursor);
    static JsonToken TakeToken(JsonCursor& cursor);
    static JsonToken PeekToken(JsonCursor& cursor);
    static Ref<System::Object> ReadValue(JsonCursor& cursor, bool& success);
    static Ref<System::Object> ReadTable(JsonCursor& cursor);
    static Ref<System::Object> ReadList(JsonCursor& cursor);
    // After the opening mark, the members or elements up to close, each by
    // readOne into into; false when one fails or the text ends first.
    static bool ReadSequence(JsonCursor& cursor, JsonToken close, Ref<System::Object> into,
                             bool (*readOne)(JsonCursor&, Ref<System::Object>));
    static bool ReadMember(JsonCursor& cursor, Ref<System::Object> table);
    static bool ReadElement(JsonCursor& cursor, Ref<System::Object> list);
    static Ref<System::Object> ReadText(JsonCursor& cursor);
    static Ref<System::Object> ReadNumber(JsonCursor& cursor);
    static int32_t NumberEnd(JsonCursor& cursor);

    static bool WriteValue(Ref<System::Object> value, Ref<System::Text::StringBuilder> builder, int32_t depth);
    static bool WriteTable(Ref<System::Collections::Hashtable> table, Ref<System::Text::StringBuilder> builder,
                           int32_t depth);
    static void WriteStringMap(Ref<System::Object> map, Ref<System::Text::StringBuilder> builder);
    static bool WriteList(Ref<System::Collections::ArrayList> list, Ref<System::Text::StringBuilder> builder,
                          int32_t depth);
    static void WriteNumber(double value, Ref<System::Text::StringBuilder> builder);
};
} // namespace Game
KELTO_VALUE_TYPE(Game::JsonToken)
