// System.Collections.ArrayList.
#include "Platform/Aotrun/System/Collections/ArrayList.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/System/Collections/Generic/ArraySortHelper.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"

#include <cstring>

namespace System::Collections
{
namespace
{
// Keeps object references in one managed array, m_Items, whose first m_Size slots are the list.
// Methods that add elements call EnsureCapacity first, which may swap in a larger array, so a data
// pointer must be taken after it. Calls funnel down: AddRange into InsertRange, Remove through
// RemoveAt into RemoveRange, Clone into GetRange. Edits raise m_Version, which GetEnumerator
// compares after every yield to notice a change. The block at the end exposes methods to the
// runtime by name.
constexpr int32_t kDefaultCapacity = 4;

// Identity is tested first, which also makes two nulls equal; a null on one side only never
// reaches the virtual Equals.
bool SameElement(Object* a, Object* b)
{
    return a == b || (a != nullptr && b != nullptr && a->Equals(b));
}

[[noreturn]] void RaiseIndex()
{
    Aotrun::RaiseArgumentOutOfRange(
        "index", "Index was out of range. Must be non-negative and less than the size of the collection.");
}
} // namespace

void ArrayList::ctor(int32_t capacity)
{
    if (capacity < 0)
        Aotrun::RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    // A capacity of 0 allocates nothing and leaves m_Items null. On a new list 2 gives 4 slots,
    // the default, and 10 gives exactly 10.
    EnsureCapacity(capacity);
}

void ArrayList::EnsureCapacity(int32_t minimum)
{
    if (get_Capacity() >= minimum)
        return;
    // Doubling keeps repeated Add calls cheap; a larger request wins. From 4 slots, a minimum of 5
    // gives 8 and a minimum of 20 gives 20.
    int32_t capacity = get_Capacity() > 0 ? get_Capacity() * 2 : kDefaultCapacity;
    if (capacity < minimum)
        capacity = minimum;
    Objects* larger = Objects::New(capacity);
    // With no elements m_Items may still be null, so it must not be dereferenced.
    if (m_Size > 0)
        std::memcpy(static_cast<void*>(larger->Data()), static_cast<const void*>(m_Items->Data()),
                    sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size));
    m_Items = larger;
}

void ArrayList::CheckRange(int32_t index, int32_t count) const
{
    if (index < 0)
        Aotrun::RaiseArgumentOutOfRange("index", "Non-negative number required.");
    if (count < 0)
        Aotrun::RaiseArgumentOutOfRange("count", "Non-negative number required.");
    // Subtracting avoids the overflow that index + count could hit. With m_Size 5, index 3 and
    // count 3, 2 < 3 raises; index 5 with count 0 passes.
    if (m_Size - index < count)
        Aotrun::RaiseArgument("Offset and length were out of bounds for the array or count is greater than the number "
                              "of elements from index to the end of the source collection.");
}

Aotrun::Ref<Object> ArrayList::get_Item(int32_t index)
{
    if (index < 0 || index >= m_Size)
        RaiseIndex();
    return m_Items->Data()[index].Get();
}

void ArrayList::set_Item(int32_t index, Object* value)
{
    if (index < 0 || index >= m_Size)
        RaiseIndex();
    m_Items->Data()[index] = value;
    // Replacing an element counts as a change too, so a running managed enumeration raises.
    ++m_Version;
}

int32_t ArrayList::Add(Object* value)
{
    EnsureCapacity(m_Size + 1);
    m_Items->Data()[m_Size] = value;
    ++m_Version;
    return m_Size++;
}

void ArrayList::AddRange(ArrayList* values)
{
    if (values == nullptr)
        Aotrun::RaiseArgumentNull("c");
    // ToArray gives a separate copy of exactly the live elements, so a list can be appended to
    // itself and spare slots are not inserted.
    InsertRange(m_Size, values->ToArray());
}

void ArrayList::AddRange(Objects* values)
{
    InsertRange(m_Size, values);
}

void ArrayList::Insert(int32_t index, Object* value)
{
    // An index equal to m_Size is allowed and appends.
    if (index < 0 || index > m_Size)
        Aotrun::RaiseArgumentOutOfRange("index", "Insertion index was out of range. Must be non-negative and less "
                                                 "than or equal to size.");
    EnsureCapacity(m_Size + 1);
    Aotrun::Ref<Object>* data = m_Items->Data();
    // The ranges overlap, hence memmove. With m_Size 4 and index 1, three slots move from 1 to 2.
    std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                 sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size - index));
    data[index] = value;
    ++m_Size;
    ++m_Version;
}

void ArrayList::InsertRange(int32_t index, Objects* values)
{
    if (values == nullptr)
        Aotrun::RaiseArgumentNull("c");
    if (index < 0 || index > m_Size)
        RaiseIndex();
    const int32_t count = values->Length();
    if (count == 0)
        return;
    // Growth comes before data is read, since it may replace m_Items.
    EnsureCapacity(m_Size + count);
    Aotrun::Ref<Object>* data = m_Items->Data();
    std::memmove(static_cast<void*>(data + index + count), static_cast<const void*>(data + index),
                 sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size - index));
    std::memmove(static_cast<void*>(data + index), static_cast<const void*>(values->Data()),
                 sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(count));
    m_Size += count;
    ++m_Version;
}

void ArrayList::Remove(Object* value)
{
    const int32_t index = IndexOf(value);
    if (index >= 0)
        RemoveAt(index);
}

void ArrayList::RemoveAt(int32_t index)
{
    // Checked here because index == m_Size would otherwise fail in CheckRange with the offset and
    // length error instead of the index error.
    if (index < 0 || index >= m_Size)
        RaiseIndex();
    RemoveRange(index, 1);
}

void ArrayList::RemoveRange(int32_t index, int32_t count)
{
    CheckRange(index, count);
    // Leaves before m_Items is touched, as it is null in a list that never allocated.
    if (count == 0)
        return;
    Aotrun::Ref<Object>* data = m_Items->Data();
    // With m_Size 6, index 1 and count 2, three slots move from 3 to 1, m_Size becomes 4, and
    // slots 4 and 5 are zeroed so that they keep no objects alive.
    std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + count),
                 sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size - index - count));
    m_Size -= count;
    std::memset(static_cast<void*>(data + m_Size), 0, sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(count));
    ++m_Version;
}

void ArrayList::Clear()
{
    // Drops the references but keeps the array, so the capacity stays.
    if (m_Size > 0)
        std::memset(static_cast<void*>(m_Items->Data()), 0, sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size));
    m_Size = 0;
    ++m_Version;
}

int32_t ArrayList::IndexOf(Object* value)
{
    for (int32_t i = 0; i < m_Size; ++i)
        if (SameElement(m_Items->Data()[i].Get(), value))
            return i;
    return -1;
}

int32_t ArrayList::LastIndexOf(Object* value)
{
    for (int32_t i = m_Size - 1; i >= 0; --i)
        if (SameElement(m_Items->Data()[i].Get(), value))
            return i;
    return -1;
}

void ArrayList::Reverse()
{
    for (int32_t i = 0, j = m_Size - 1; i < j; ++i, --j)
        std::swap(m_Items->Data()[i], m_Items->Data()[j]);
    ++m_Version;
}

void ArrayList::Sort()
{
    // begin() may be null here; SortRange does not touch the data for fewer than two elements.
    Aotrun::SortRange(begin(), 0, m_Size, [](const Aotrun::Ref<Object>& a, const Aotrun::Ref<Object>& b) {
        return Aotrun::CompareObjects(a.Get(), b.Get());
    });
    ++m_Version;
}

void ArrayList::Sort(IComparer* comparer)
{
    // The other overload raises m_Version itself.
    if (comparer == nullptr)
        return Sort();
    // The lambda is needed because SortRange would call Invoke on a bare pointer, while a comparer
    // offers Compare.
    Aotrun::SortRange(begin(), 0, m_Size, [comparer](const Aotrun::Ref<Object>& a, const Aotrun::Ref<Object>& b) {
        return comparer->Compare(a.Get(), b.Get());
    });
    ++m_Version;
}

Aotrun::Ref<ArrayList> ArrayList::GetRange(int32_t index, int32_t count)
{
    CheckRange(index, count);
    auto range = Aotrun::New<ArrayList>();
    range->EnsureCapacity(count);
    if (count > 0)
        std::memcpy(static_cast<void*>(range->m_Items->Data()), static_cast<const void*>(m_Items->Data() + index),
                    sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(count));
    // Set only after EnsureCapacity, which copies m_Size elements from the old array and would
    // find m_Items null. The copy is shallow: both lists refer to the same objects.
    range->m_Size = count;
    return range;
}

Aotrun::Ref<ArrayList::Objects> ArrayList::ToArray()
{
    Objects* array = Objects::New(m_Size);
    if (m_Size > 0)
        std::memcpy(static_cast<void*>(array->Data()), static_cast<const void*>(m_Items->Data()),
                    sizeof(Aotrun::Ref<Object>) * static_cast<size_t>(m_Size));
    return array;
}

Aotrun::Enumerator ArrayList::GetEnumerator()
{
    const int32_t version = m_Version;
    for (int32_t i = 0; i < m_Size; ++i)
    {
        co_yield m_Items->Data()[i].Get();
        // Runs when the caller resumes, so a change made after the last element is also noticed.
        if (version != m_Version)
            Aotrun::RaiseCollectionModified();
    }
}

Aotrun::Ref<Object> ArrayList::Clone()
{
    return GetRange(0, m_Size);
}
} // namespace System::Collections

using System::Collections::ArrayList;

KELTO_REGISTER_CLASS(System::Collections::ArrayList, "mscorlib", "System.Collections", "ArrayList")
{
    c.Serializable();
    KELTO_LIBRARY_METHOD(get_Count);
    KELTO_LIBRARY_METHOD(get_Item);
    KELTO_LIBRARY_METHOD(set_Item);
    KELTO_LIBRARY_METHOD(Add);
    KELTO_LIBRARY_METHOD(Insert);
    KELTO_LIBRARY_METHOD(Remove);
    KELTO_LIBRARY_METHOD(RemoveAt);
    KELTO_LIBRARY_METHOD(Clear);
    KELTO_LIBRARY_METHOD(Contains);
    KELTO_LIBRARY_METHOD(IndexOf);
    KELTO_LIBRARY_METHOD(Reverse);
    // Sort is overloaded, so the cast picks which one is registered.
    c.Method<static_cast<void (ArrayList::*)()>(&ArrayList::Sort)>("Sort");
    c.Method<static_cast<void (ArrayList::*)(System::Collections::IComparer*)>(&ArrayList::Sort)>("Sort");
    KELTO_LIBRARY_METHOD(ToArray);
    KELTO_LIBRARY_METHOD(GetEnumerator);
    c.Implements<System::Collections::IEnumerable>();
}
