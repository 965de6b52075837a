#pragma once
// System.Collections.Hashtable: the untyped hash table. Keys and values are
// objects (numbers arrive boxed); keys compare by their virtual Equals and
// GetHashCode, so boxed 3 finds boxed 3 and equal strings find each other.
//
// Enumeration is in insertion order: a key removed and added again moves to
// the end; replacing a value keeps the key's place. (The original table
// enumerated in bucket order; texts built from a table, such as encoded
// JSON objects, depend on the order, and insertion order is the one a
// reader expects.)
//
// A null key raises ArgumentNullException; Add of a present key raises
// ArgumentException; get_Item of a missing key answers null. Changing the
// table during a C++ range-for raises InvalidOperationException.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/System/Collections/DictionaryEntry.h"

namespace System::Collections
{
class ArrayList;

class Hashtable : public Object
{
    KELTO_MANAGED_CLASS(Hashtable, Object)

    using Objects = Aotrun::ArrayOf<Aotrun::Ref<Object>>;
    using Ints = Aotrun::ArrayOf<int32_t>;

    int32_t get_Count() const { return m_Live; }
    int32_t Count() const { return m_Live; }
    Aotrun::Ref<Object> get_Item(Object* key);
    void set_Item(Object* key, Object* value);
    void Add(Object* key, Object* value);
    void Remove(Object* key); // a missing key is no error
    bool Contains(Object* key) { return FindEntry(key) >= 0; }
    bool ContainsKey(Object* key) { return FindEntry(key) >= 0; }
    bool ContainsValue(Object* value);
    void Clear();
    // Snapshots in enumeration order.
    Aotrun::Ref<ArrayList> get_Keys();
    Aotrun::Ref<ArrayList> get_Values();
    // A shallow copy: same keys and values, same order.
    Aotrun::Ref<Object> Clone();
    // The managed enumeration (IEnumerable): boxed DictionaryEntry values in
    // insertion order; changing the table meanwhile raises
    // InvalidOperationException.
    Aotrun::Enumerator GetEnumerator();

    struct Iterator
    {
        Hashtable* table;
        int32_t index;
        int32_t version;
        DictionaryEntry operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return index != other.index; }
        bool operator==(const Iterator& other) const { return index == other.index; }
    };
    Iterator begin();
    Iterator end() { return Iterator{this, m_Used, m_Version}; }

    KELTO_FIELD(internal, Aotrun::Ref<Ints>, m_Buckets);   // entry index + 1 of each chain's head; 0 = empty
    KELTO_FIELD(internal, Aotrun::Ref<Ints>, m_HashCodes); // -1 marks a removed entry
    KELTO_FIELD(internal, Aotrun::Ref<Ints>, m_Next);
    KELTO_FIELD(internal, Aotrun::Ref<Objects>, m_Keys);
    KELTO_FIELD(internal, Aotrun::Ref<Objects>, m_Values);
    KELTO_FIELD(internal, int32_t, m_Used); // entries in use, removed ones included
    KELTO_FIELD(internal, int32_t, m_Live);
    KELTO_FIELD(internal, int32_t, m_Version);

private:
    int32_t FindEntry(Object* key);
    void Insert(Object* key, Object* value, bool add);
    // Rebuilds with room for capacity live entries, dropping removed ones.
    void Rebuild(int32_t capacity);
};
} // namespace System::Collections
