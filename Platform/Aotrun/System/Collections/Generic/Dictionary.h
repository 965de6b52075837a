/*
 * Finds keys by chaining entry indexes through _next from a bucket chosen by the hash. Lookups go
 * through FindEntry and writes through Insert; both, like Remove, reduce the hash to 31 bits and
 * take it modulo the bucket count, and must agree on this. Growth in Allocate keeps every entry at
 * its index and rebuilds only the chains, so the entry order survives. Remove puts a slot on a
 * free list, also linked by _next, and Insert uses that list before it extends _count. Changes
 * raise _version, which Iterator checks when it advances.
 */
#pragma once
// System.Collections.Generic.Dictionary<K,V>: a hash table on the collected
// heap. Entries live in parallel managed arrays (hash codes, chain links,
// keys, values), so the collector sees keys and values. Enumeration follows
// the entry order of the class library: insertion order, except that an
// entry added after removals reuses the most recently freed slot.
//
// Keys compare with EqualityComparer<K>.Default (EqualityComparer.h). A null
// reference key raises ArgumentNullException; a missing key read through
// get_Item raises KeyNotFoundException; Add of a present key raises
// ArgumentException; changing the table while a C++ range-for walks it
// raises InvalidOperationException at the next step.

#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

#include <cstring>

namespace System::Collections::Generic
{
template<class K, class V>
class Dictionary final : public Object
{
    KELTO_GENERIC_CLASS(Dictionary, Object)

public:
    using KeyStorage = Aotrun::ElementOf<K>;
    using ValueStorage = Aotrun::ElementOf<V>;
    using Ints = Aotrun::ArrayOf<int32_t>;
    using Keys = Aotrun::ArrayOf<KeyStorage>;
    using Values = Aotrun::ArrayOf<ValueStorage>;

    // Registers this pair of key and value types as an instance of the generic definition; the 2
    // in the name is its number of type parameters.
    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<Dictionary>(
            Aotrun::CoreGenericDefinition("System.Collections.Generic", "Dictionary`2"),
            {Aotrun::ClassOfValue<KeyStorage>(), Aotrun::ClassOfValue<ValueStorage>()});
    }
    static void RtDescribe(Aotrun::ClassBuilder<Dictionary>& c)
    {
        c.Serializable();
        c.template Method<&Dictionary::get_Count>("get_Count");
        c.template Method<&Dictionary::get_Item>("get_Item");
        c.template Method<&Dictionary::set_Item>("set_Item");
        c.template Method<&Dictionary::Add>("Add");
        c.template Method<&Dictionary::Remove>("Remove");
        c.template Method<&Dictionary::ContainsKey>("ContainsKey");
        c.template Method<&Dictionary::ContainsValue>("ContainsValue");
        // TryGetValue is overloaded, so the cast selects the pointer version for registration.
        c.template Method<static_cast<bool (Dictionary::*)(KeyStorage, ValueStorage*)>(&Dictionary::TryGetValue)>(
            "TryGetValue");
        c.template Method<&Dictionary::Clear>("Clear");
    }

    // _count includes freed slots, so they are subtracted: 5 used slots with 2 freed make 3
    // entries.
    int32_t get_Count() const { return _count - _freeCount; }
    int32_t Count() const { return get_Count(); }

    ValueStorage get_Item(KeyStorage key)
    {
        const int32_t index = FindEntry(key);
        if (index < 0)
            Aotrun::Raise<KeyNotFoundException>();
        return _values->Data()[index];
    }
    void set_Item(KeyStorage key, ValueStorage value) { Insert(key, value, false); }
    void Add(KeyStorage key, ValueStorage value) { Insert(key, value, true); }
    bool ContainsKey(KeyStorage key) { return FindEntry(key) >= 0; }
    bool ContainsValue(ValueStorage value)
    {
        // A linear scan over the slots. Freed ones hold a default value, so without the hash code
        // test a search for 0 or null could match a removed entry.
        for (int32_t i = 0; i < _count; ++i)
            if (_hashCodes->Data()[i] >= 0 && Aotrun::DefaultEquals(_values->Data()[i], value))
                return true;
        return false;
    }
    // value is the stored value, or the default when the key is missing.
    bool TryGetValue(KeyStorage key, ValueStorage* value)
    {
        const int32_t index = FindEntry(key);
        *value = index >= 0 ? _values->Data()[index] : ValueStorage{};
        return index >= 0;
    }
    // Into any variable the stored value converts to (String* for Ref<String>).
    template<class U>
    bool TryGetValue(KeyStorage key, U& value)
    {
        ValueStorage stored{};
        // &stored is a temporary pointer, which U& cannot bind to, so this calls the pointer
        // overload and not itself.
        const bool found = TryGetValue(key, &stored);
        // Assigned even when the key is missing; value then receives the default.
        value = stored;
        return found;
    }

    bool Remove(KeyStorage key)
    {
        CheckKey(key);
        if (_buckets == nullptr)
            return false;
        const int32_t hash = Aotrun::DefaultHash(key) & 0x7FFFFFFF;
        const int32_t bucket = hash % _buckets->Length();
        int32_t last = -1;
        // last trails i by one link, also on continue, so the entry before the match can be
        // relinked. It stays -1 while i is the head of the chain.
        for (int32_t i = _buckets->Data()[bucket] - 1; i >= 0; last = i, i = _next->Data()[i])
        {
            if (_hashCodes->Data()[i] != hash || !Aotrun::DefaultEquals(_keys->Data()[i], key))
                continue;
            // Buckets store index + 1 while _next stores the plain index, hence the + 1 only when
            // the head is replaced.
            if (last < 0)
                _buckets->Data()[bucket] = _next->Data()[i] + 1;
            else
                _next->Data()[last] = _next->Data()[i];
            _hashCodes->Data()[i] = -1;
            // Pushes the slot onto the free list. Removing entry 2 and then 0 gives _next[2] = -1,
            // _next[0] = 2 and _freeList = 1, so entry 0 is reused first. The link must be written
            // before _freeList changes.
            _next->Data()[i] = _freeList - 1;
            // Clearing key and value lets go of the objects they refer to.
            _keys->Data()[i] = KeyStorage{};
            _values->Data()[i] = ValueStorage{};
            _freeList = i + 1;
            ++_freeCount;
            ++_version;
            return true;
        }
        return false;
    }

    void Clear()
    {
        if (_count > 0)
        {
            // All buckets are cleared, as heads can lie anywhere, but keys and values only up to
            // _count. Old hash codes and links may stay: slots from _count on are not read until
            // Insert has rewritten them. The arrays are kept for reuse.
            std::memset(_buckets->Data(), 0, sizeof(int32_t) * static_cast<size_t>(_buckets->Length()));
            std::memset(static_cast<void*>(_keys->Data()), 0, sizeof(KeyStorage) * static_cast<size_t>(_count));
            std::memset(static_cast<void*>(_values->Data()), 0, sizeof(ValueStorage) * static_cast<size_t>(_count));
            _count = 0;
            _freeList = 0;
            _freeCount = 0;
        }
        ++_version;
    }

    // Snapshots in enumeration order.
    Aotrun::Ref<Keys> get_Keys()
    {
        // The length matches the loop below because the slots with a hash code of 0 or more number
        // exactly _count - _freeCount.
        Keys* keys = Keys::New(get_Count());
        int32_t out = 0;
        for (int32_t i = 0; i < _count; ++i)
            if (_hashCodes->Data()[i] >= 0)
                keys->Data()[out++] = _keys->Data()[i];
        return keys;
    }
    Aotrun::Ref<Values> get_Values()
    {
        Values* values = Values::New(get_Count());
        int32_t out = 0;
        for (int32_t i = 0; i < _count; ++i)
            if (_hashCodes->Data()[i] >= 0)
                values->Data()[out++] = _values->Data()[i];
        return values;
    }

    // C++ range-for over the entries: for (auto [key, value] : *table).
    struct Entry
    {
        // A reference into the table's own array: writing to it would leave the entry chained
        // under its old hash.
        KeyStorage& key;
        // Can be assigned in place during the loop without raising _version.
        ValueStorage& value;
    };
    class Iterator
    {
    public:
        Iterator(Dictionary* table, int32_t index) : m_Table(table), m_Index(index), m_Version(table->_version)
        {
            // Moves past freed slots at the start, so begin() lands on a live entry, or equals
            // end() if there is none.
            Skip();
        }
        Entry operator*() const { return Entry{m_Table->_keys->Data()[m_Index], m_Table->_values->Data()[m_Index]}; }
        Iterator& operator++()
        {
            // Checked before moving on, so a change in the loop body raises even at the last
            // entry, while leaving the loop right after the change does not.
            if (m_Version != m_Table->_version)
                Aotrun::RaiseCollectionModified();
            ++m_Index;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index != other.m_Index; }
        bool operator==(const Iterator& other) const { return m_Index == other.m_Index; }

    private:
        void Skip()
        {
            while (m_Index < m_Table->_count && m_Table->_hashCodes->Data()[m_Index] < 0)
                ++m_Index;
        }
        Dictionary* m_Table;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, _count); }

    // Entry index + 1 of each chain's head; 0 = empty.
    KELTO_FIELD(internal, Aotrun::Ref<Ints>, _buckets);
    KELTO_FIELD(internal, Aotrun::Ref<Ints>, _hashCodes); // -1 marks a free entry
    // Next entry of the chain (or of the free list), -1 at the end.
    KELTO_FIELD(internal, Aotrun::Ref<Ints>, _next);
    // The five arrays are allocated together with one length, and an index means the same entry in
    // all but _buckets.
    KELTO_FIELD(internal, Aotrun::Ref<Keys>, _keys);
    KELTO_FIELD(internal, Aotrun::Ref<Values>, _values);
    KELTO_FIELD(internal, int32_t, _count);    // entries used, free ones included
    KELTO_FIELD(internal, int32_t, _freeList); // free entry index + 1; 0 = none
    KELTO_FIELD(internal, int32_t, _freeCount);
    KELTO_FIELD(internal, int32_t, _version);

private:
    static void CheckKey([[maybe_unused]] const KeyStorage& key)
    {
        // For keys that are not references the check compiles to nothing.
        if constexpr (Aotrun::IsRef<KeyStorage>::value)
            if (key.Get() == nullptr)
                Aotrun::RaiseArgumentNull("key");
    }

    int32_t FindEntry(const KeyStorage& key)
    {
        CheckKey(key);
        if (_buckets == nullptr)
            return -1;
        // Dropping the sign bit keeps the bucket index from being negative and leaves -1 free as
        // the mark of a free entry. A hash of 10 with 3 buckets selects bucket 1.
        const int32_t hash = Aotrun::DefaultHash(key) & 0x7FFFFFFF;
        // Comparing the stored hash first avoids most calls to Equals.
        for (int32_t i = _buckets->Data()[hash % _buckets->Length()] - 1; i >= 0; i = _next->Data()[i])
            if (_hashCodes->Data()[i] == hash && Aotrun::DefaultEquals(_keys->Data()[i], key))
                return i;
        return -1;
    }

    void Allocate(int32_t size)
    {
        Ints* buckets = Ints::New(size);
        Ints* hashCodes = Ints::New(size);
        Ints* next = Ints::New(size);
        Keys* keys = Keys::New(size);
        Values* values = Values::New(size);
        if (_count > 0)
        {
            std::memcpy(hashCodes->Data(), _hashCodes->Data(), sizeof(int32_t) * static_cast<size_t>(_count));
            std::memcpy(static_cast<void*>(keys->Data()), static_cast<const void*>(_keys->Data()),
                        sizeof(KeyStorage) * static_cast<size_t>(_count));
            std::memcpy(static_cast<void*>(values->Data()), static_cast<const void*>(_values->Data()),
                        sizeof(ValueStorage) * static_cast<size_t>(_count));
            std::memcpy(next->Data(), _next->Data(), sizeof(int32_t) * static_cast<size_t>(_count));
        }
        for (int32_t i = 0; i < _count; ++i)
        {
            if (hashCodes->Data()[i] < 0)
                continue; // free entries keep their free-list links
            const int32_t bucket = hashCodes->Data()[i] % size;
            // Each entry becomes the new head of its chain. With size 7 and hash codes 1 and 8,
            // both fall in bucket 1: entry 0 gets link -1, entry 1 gets link 0, and the bucket
            // ends at 2.
            next->Data()[i] = buckets->Data()[bucket] - 1;
            buckets->Data()[bucket] = i + 1;
        }
        // The fields are replaced last, as the copies above still read the old arrays.
        _buckets = buckets;
        _hashCodes = hashCodes;
        _next = next;
        _keys = keys;
        _values = values;
    }

    // add decides what happens when the key is present: true raises, false overwrites the value in
    // its slot.
    void Insert(const KeyStorage& key, const ValueStorage& value, bool add)
    {
        CheckKey(key);
        // Storage is created on the first insert, with 3 slots.
        if (_buckets == nullptr)
            Allocate(Aotrun::HashPrime(0));
        const int32_t hash = Aotrun::DefaultHash(key) & 0x7FFFFFFF;
        for (int32_t i = _buckets->Data()[hash % _buckets->Length()] - 1; i >= 0; i = _next->Data()[i])
        {
            if (_hashCodes->Data()[i] != hash || !Aotrun::DefaultEquals(_keys->Data()[i], key))
                continue;
            if (add)
                Aotrun::RaiseArgument("An element with the same key already exists in the dictionary.");
            _values->Data()[i] = value;
            // Overwriting a value counts as a change, so setting a present key inside a range-for
            // raises at the next step.
            ++_version;
            return;
        }
        int32_t index;
        if (_freeCount > 0)
        {
            // Takes the slot freed last and moves the head to the next free one; a link of -1
            // becomes 0, meaning none.
            index = _freeList - 1;
            _freeList = _next->Data()[index] + 1;
            --_freeCount;
        }
        else
        {
            // Growth happens only when no freed slot is left. Doubling and rounding up to a prime
            // gives 3, 7, 17, 37.
            if (_count == _keys->Length())
                Allocate(Aotrun::HashPrime(_count * 2));
            index = _count++;
        }
        // Computed again, since Allocate may have changed the number of buckets.
        const int32_t bucket = hash % _buckets->Length();
        _hashCodes->Data()[index] = hash;
        _next->Data()[index] = _buckets->Data()[bucket] - 1;
        _keys->Data()[index] = key;
        _values->Data()[index] = value;
        _buckets->Data()[bucket] = index + 1;
        ++_version;
    }
};
} // namespace System::Collections::Generic
