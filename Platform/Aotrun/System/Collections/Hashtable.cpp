// System.Collections.Hashtable with insertion-ordered entries.
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/Formatting.h"

#include <cstring>

namespace System::Collections
{
namespace
{
// Dropping the sign bit keeps the result from 0 to 0x7FFFFFFF: the remainder by the bucket count
// is then a valid index, and -1 stays free to mark removed entries.
int32_t HashOf(Object* key)
{
    return key->GetHashCode() & 0x7FFFFFFF;
}

void CheckKey(Object* key)
{
    if (key == nullptr)
        Aotrun::RaiseArgumentNull("key");
}
} // namespace

// Returns the entry's index, or -1 if the key is absent. The key is checked before the table is,
// so a null key raises on an empty table too.
int32_t Hashtable::FindEntry(Object* key)
{
    CheckKey(key);
    if (m_Buckets == nullptr)
        return -1;
    const int32_t hash = HashOf(key);
    // Buckets hold index + 1, so a zeroed bucket gives -1 here and the loop ends at once; -1 in
    // m_Next ends a chain the same way.
    for (int32_t i = m_Buckets->Data()[hash % m_Buckets->Length()] - 1; i >= 0; i = m_Next->Data()[i])
    {
        Object* candidate = m_Keys->Data()[i].Get();
        // Comparing the stored hash first limits the virtual Equals calls to keys with the same
        // full hash, not just the same bucket.
        if (m_HashCodes->Data()[i] == hash && (candidate == key || candidate->Equals(key)))
            return i;
    }
    return -1;
}

// Copies the live entries in order into new arrays and links the chains afresh. Entry indices
// change when removed entries are dropped, so an index found before the call must not be used
// after it.
void Hashtable::Rebuild(int32_t capacity)
{
    const int32_t size = Aotrun::HashPrime(capacity);
    Ints* buckets = Ints::New(size);
    Ints* hashCodes = Ints::New(size);
    Ints* next = Ints::New(size);
    Objects* keys = Objects::New(size);
    Objects* values = Objects::New(size);
    int32_t out = 0;
    for (int32_t i = 0; i < m_Used; ++i)
    {
        if (m_HashCodes->Data()[i] < 0)
            continue;
        // The stored hash is reused, so no key's GetHashCode runs here; only the bucket depends on
        // the new size.
        const int32_t hash = m_HashCodes->Data()[i];
        hashCodes->Data()[out] = hash;
        keys->Data()[out] = m_Keys->Data()[i];
        values->Data()[out] = m_Values->Data()[i];
        const int32_t bucket = hash % size;
        // Puts the entry at the head of its chain. If entries 0 and 1 share a bucket, entry 0 gets
        // next -1 and the bucket becomes 1; entry 1 then gets next 0 and the bucket becomes 2.
        next->Data()[out] = buckets->Data()[bucket] - 1;
        buckets->Data()[bucket] = out + 1;
        ++out;
    }
    m_Buckets = buckets;
    m_HashCodes = hashCodes;
    m_Next = next;
    m_Keys = keys;
    m_Values = values;
    // m_Live needs no update, since only removed entries were left behind.
    m_Used = out;
}

// Shared by Add and set_Item; add decides whether a key already present raises or has its value
// replaced.
void Hashtable::Insert(Object* key, Object* value, bool add)
{
    CheckKey(key);
    const int32_t found = FindEntry(key);
    if (found >= 0)
    {
        if (add)
        {
            // Shows both keys, since two keys that are equal may still have different texts.
            const std::string text = "Item has already been added. Key in dictionary: '" +
                                     Aotrun::TextOf(m_Keys->Data()[found].Get())->ToUtf8() +
                                     "'  Key being added: '" + Aotrun::TextOf(key)->ToUtf8() + "'";
            Aotrun::RaiseArgument(text.c_str());
        }
        // The key object first stored stays in place. The version steps even though no entry
        // moves, so replacing a value also ends a running enumeration.
        m_Values->Data()[found] = value;
        ++m_Version;
        return;
    }
    // Sized from the live count, so a table full of removed entries is compacted rather than
    // doubled: 11 used with 4 live asks for room for 9. This must precede the bucket computation
    // below, which depends on the new length.
    if (m_Buckets == nullptr || m_Used == m_Keys->Length())
        Rebuild(m_Live * 2 + 1);
    const int32_t hash = HashOf(key);
    // New entries go at the end and slots of removed ones are not refilled, which is what keeps
    // the insertion order.
    const int32_t index = m_Used++;
    const int32_t bucket = hash % m_Buckets->Length();
    m_HashCodes->Data()[index] = hash;
    m_Keys->Data()[index] = key;
    m_Values->Data()[index] = value;
    m_Next->Data()[index] = m_Buckets->Data()[bucket] - 1;
    m_Buckets->Data()[bucket] = index + 1;
    ++m_Live;
    ++m_Version;
}

Aotrun::Ref<Object> Hashtable::get_Item(Object* key)
{
    // A null answer can also mean a key stored with a null value; ContainsKey tells the two apart.
    const int32_t index = FindEntry(key);
    return index >= 0 ? m_Values->Data()[index].Get() : nullptr;
}

void Hashtable::set_Item(Object* key, Object* value)
{
    Insert(key, value, false);
}

void Hashtable::Add(Object* key, Object* value)
{
    Insert(key, value, true);
}

// Walks the chain itself instead of calling FindEntry, because unlinking needs the entry before
// the match.
void Hashtable::Remove(Object* key)
{
    CheckKey(key);
    if (m_Buckets == nullptr)
        return;
    const int32_t hash = HashOf(key);
    const int32_t bucket = hash % m_Buckets->Length();
    int32_t last = -1;
    for (int32_t i = m_Buckets->Data()[bucket] - 1; i >= 0; last = i, i = m_Next->Data()[i])
    {
        Object* candidate = m_Keys->Data()[i].Get();
        if (m_HashCodes->Data()[i] != hash || !(candidate == key || candidate->Equals(key)))
            continue;
        // The head is stored as index + 1 and the links as plain indices. Removing the only entry
        // of a chain writes -1 + 1 = 0, an empty bucket.
        if (last < 0)
            m_Buckets->Data()[bucket] = m_Next->Data()[i] + 1;
        else
            m_Next->Data()[last] = m_Next->Data()[i];
        // The slot still counts in m_Used until the next Rebuild, so loops over the entries must
        // skip negative hash codes.
        m_HashCodes->Data()[i] = -1;
        m_Next->Data()[i] = -1;
        m_Keys->Data()[i] = nullptr;
        m_Values->Data()[i] = nullptr;
        --m_Live;
        ++m_Version;
        return;
    }
}

bool Hashtable::ContainsValue(Object* value)
{
    for (int32_t i = 0; i < m_Used; ++i)
    {
        // Removed entries hold a null value, so without this test a search for null would match
        // them.
        if (m_HashCodes->Data()[i] < 0)
            continue;
        Object* candidate = m_Values->Data()[i].Get();
        if (candidate == value || (candidate != nullptr && value != nullptr && candidate->Equals(value)))
            return true;
    }
    return false;
}

void Hashtable::Clear()
{
    // With the arrays gone m_Used must be 0 too, since the loops over entries rely on it to stay
    // off null arrays. The next Insert sees null buckets and allocates again.
    m_Buckets = nullptr;
    m_HashCodes = nullptr;
    m_Next = nullptr;
    m_Keys = nullptr;
    m_Values = nullptr;
    m_Used = 0;
    m_Live = 0;
    ++m_Version;
}

Aotrun::Ref<ArrayList> Hashtable::get_Keys()
{
    auto keys = Aotrun::New<ArrayList>();
    for (int32_t i = 0; i < m_Used; ++i)
        if (m_HashCodes->Data()[i] >= 0)
            keys->Add(m_Keys->Data()[i].Get());
    return keys;
}

Aotrun::Ref<ArrayList> Hashtable::get_Values()
{
    auto values = Aotrun::New<ArrayList>();
    for (int32_t i = 0; i < m_Used; ++i)
        if (m_HashCodes->Data()[i] >= 0)
            values->Add(m_Values->Data()[i].Get());
    return values;
}

Aotrun::Ref<Object> Hashtable::Clone()
{
    // Creates the object from the runtime class of this one, so a derived table yields a copy of
    // its own class.
    auto copy = static_cast<Hashtable*>(Aotrun::CreateInstance(m_RtClass));
    // Inserting in enumeration order gives the copy the same order, without the removed entries.
    for (DictionaryEntry entry : *this)
        copy->Insert(entry.Key.Get(), entry.Value.Get(), true);
    return copy;
}

Aotrun::Enumerator Hashtable::GetEnumerator()
{
    const int32_t version = m_Version;
    for (int32_t i = 0; i < m_Used; ++i)
    {
        if (m_HashCodes->Data()[i] < 0)
            continue;
        co_yield Aotrun::BoxValue(DictionaryEntry{m_Keys->Data()[i], m_Values->Data()[i]});
        // Checked on resuming, before m_Used and the arrays are read again, since a change may
        // have replaced or dropped them.
        if (version != m_Version)
            Aotrun::RaiseCollectionModified();
    }
}

Hashtable::Iterator Hashtable::begin()
{
    Iterator iterator{this, -1, m_Version};
    ++iterator.index;
    // Skips removed entries at the front; if none is live, the index stops at m_Used and equals
    // end().
    while (iterator.index < m_Used && m_HashCodes->Data()[iterator.index] < 0)
        ++iterator.index;
    return iterator;
}

DictionaryEntry Hashtable::Iterator::operator*() const
{
    return DictionaryEntry{table->m_Keys->Data()[index], table->m_Values->Data()[index]};
}

Hashtable::Iterator& Hashtable::Iterator::operator++()
{
    // Must come before the index moves: after a Rebuild it could name another entry, and after
    // Clear the arrays are null.
    if (version != table->m_Version)
        Aotrun::RaiseCollectionModified();
    ++index;
    while (index < table->m_Used && table->m_HashCodes->Data()[index] < 0)
        ++index;
    return *this;
}
} // namespace System::Collections

using System::Collections::Hashtable;

KELTO_REGISTER_CLASS(System::Collections::Hashtable, "mscorlib", "System.Collections", "Hashtable")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(get_Count);
    KELTO_LIBRARY_METHOD(get_Item);
    KELTO_LIBRARY_METHOD(set_Item);
    KELTO_LIBRARY_METHOD(Add);
    KELTO_LIBRARY_METHOD(Remove);
    KELTO_LIBRARY_METHOD(Contains);
    KELTO_LIBRARY_METHOD(ContainsKey);
    KELTO_LIBRARY_METHOD(ContainsValue);
    KELTO_LIBRARY_METHOD(Clear);
    KELTO_LIBRARY_METHOD(get_Keys);
    KELTO_LIBRARY_METHOD(get_Values);
    KELTO_LIBRARY_METHOD(Clone);
    KELTO_LIBRARY_METHOD(GetEnumerator);
    c.Implements<System::Collections::IEnumerable>();
}

KELTO_REGISTER_CLASS(System::Collections::DictionaryEntry, "mscorlib", "System.Collections", "DictionaryEntry")
{
    c.Serializable();
}
