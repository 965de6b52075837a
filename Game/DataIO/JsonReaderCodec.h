#pragma once
// Game.JsonReaderCodec: the game's second JSON codec, reading through a
// character reader. Decode gives Dictionary<string, object>, List<object>,
// strings, 64-bit integers (a number with neither "." nor an exponent),
// doubles, booleans and null; Encode writes lists (arrays, ArrayList,
// List<T>), dictionaries (Hashtable, Dictionary<K,V>), texts, booleans,
// numbers and other values as their text, without blanks. The scene
// utilities' download decodes a finished web request with it.
//
// Lenient as the game needs it: no failure flag, a token that begins no
// value reads as null, commas are optional, a number that does not convert
// reads as 0, only the first value is read. An object whose key lacks its
// ":", an object or list cut off by the end of the text, a ":" where a list
// expects an element and nesting past JsonCodec::MaxDepth read as null (the
// last makes the whole decode null). A \u escape that is cut off or not
// hexadecimal raises FormatException.
//
// Encode writes NaN and the infinities as null; a value nesting past
// JsonCodec::MaxDepth (one that holds itself) raises ArgumentException.
//
// Thread: any one thread per call; nothing is shared between calls.

#include "Game/DataIO/JsonCodec.h"

#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <cstdint>

namespace Game
{
struct JsonReaderNesting;

class JsonReaderCodec : public System::Object
{
    KELTO_MANAGED_CLASS(JsonReaderCodec, System::Object)

    KELTO_METHOD(public_static, Ref<System::Object>, Decode, (Ref<System::String> json));
    KELTO_METHOD(public_static, Ref<System::String>, Encode, (Ref<System::Object> value));

    // One decode: a character reader over the text, closed when the decode
    // ends.
    class Parser : public System::Object
    {
        KELTO_MANAGED_CLASS(Parser, System::Object)

        KELTO_METHOD(public_static, Ref<System::Object>, Parse, (Ref<System::String> json));
        KELTO_METHOD(public, void, Close, ());

        KELTO_FIELD(private, Ref<System::String>, json); // null once closed
        KELTO_FIELD(private, int32_t, position);
        KELTO_FIELD(private, int32_t, depth);
        KELTO_FIELD(private, bool, tooDeep);

        // The next character, or -1 at the end of the text.
        int32_t Peek() const;
        int32_t Read();
        void SkipSpace();
        JsonToken TakeToken();
        Ref<System::String> NextWord();
        Ref<System::Object> ReadValue();
        Ref<System::Object> ReadByToken(JsonToken token);
        Ref<System::Object> ReadTable();
        Ref<System::Object> ReadList();
        Ref<System::Object> ReadText();
        Ref<System::Object> ReadNumber();
        friend struct JsonReaderNesting;
    };

    // One encode: a text builder.
    class Writer : public System::Object
    {
        KELTO_MANAGED_CLASS(Writer, System::Object)

        KELTO_METHOD(public_static, Ref<System::String>, Write, (Ref<System::Object> value));

        KELTO_FIELD(private, Ref<System::Text::StringBuilder>, builder);

        void WriteValue(Ref<System::Object> value, int32_t depth);
        void WriteList(Ref<System::Object> list, int32_t depth);
        void WriteTable(Ref<System::Object> table, int32_t depth);
        void WriteText(Ref<System::String> text);
        void WriteOther(Ref<System::Object> value);
    };
};
} // namespace Game
