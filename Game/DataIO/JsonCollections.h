#pragma once
// The kinds of values both JSON codecs share. What the encoders write as
// lists and objects, whatever their element types: arrays, ArrayList and
// List<T>; Hashtable and Dictionary<K,V> (elements, keys and values come
// out boxed as the class library's untyped collections hold them); the
// numbers they write unquoted; and the escapes of texts.
//
// Thread: main thread only, as the codecs.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"

#include <cstdint>

namespace Game::JsonCollections
{
// Any one-dimensional array.
bool IsArray(System::Object* value);
// A List<T> of any T.
bool IsGenericList(System::Object* value);
// A Dictionary<K,V> of any K and V; stringMap: exactly Dictionary<string, string>.
bool IsGenericDictionary(System::Object* value);
bool IsStringMap(System::Object* value);

// A boxed integer of any width or a float or double: not a boolean,
// character, enumeration or pointer-sized integer.
bool IsPrimitiveNumber(System::Object* value);
// 0-15 for a hexadecimal digit of either case, else -1 (also for -1, the
// end of a text).
int32_t HexDigitValue(int32_t c);

// The character a two-character escape stands for ("\\n": the line
// feed; quotation mark, backslash and "/" for themselves), or 0 when the
// letter names none (u included).
char16_t EscapedCharacter(int32_t letter);

// The elements of an array, ArrayList or List<T>, in order (an ArrayList is
// answered itself); null for anything else.
Aotrun::Ref<System::Collections::ArrayList> ElementsOf(System::Object* value);

// The number of entries of a Dictionary<K,V>, and entry i of them in
// enumeration order (0 <= i < count) as boxed key and value.
struct DictionaryView
{
    explicit DictionaryView(System::Object* dictionary);
    int32_t Slots() const;           // entries used, free ones included
    bool IsLive(int32_t slot) const; // a free slot holds no entry
    Aotrun::Ref<System::Object> KeyAt(int32_t slot) const;
    Aotrun::Ref<System::Object> ValueAt(int32_t slot) const;

private:
    Aotrun::Ref<System::Object> m_Dictionary;
};
} // namespace Game::JsonCollections
