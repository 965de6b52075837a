#pragma once
// What the two JSON encoders write as lists and objects, whatever their
// element types: arrays, ArrayList and List<T>; Hashtable and
// Dictionary<K,V>. Elements, keys and values come out boxed as the class
// library's untyped collections hold them.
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
