/*
 * Elements sit packed at the front of one managed array, with a count of the slots in use. Growth
 * swaps in a larger array, so pointers into the old storage go stale; insertions and removals
 * shift the tail as raw bytes, and removals zero the vacated slots so that no stale reference
 * keeps an object alive. Operations that change the contents through the list's own methods
 * advance a version number, which ForEach, the managed enumerator and the C++ iterator compare
 * with the value they started from. Registration publishes part of the methods by name for
 * late-bound calls, while the templates taking callables are for C++ callers.
 */
#pragma once
// System.Collections.Generic.List<T>: a growable list whose storage is a
// managed array, so the collector and the liveness walk see its elements.
// Fields in the runtime's order: the constant DefaultCapacity, _items (the
// backing array, possibly null while empty), _size, _version.
// Index errors raise ArgumentOutOfRangeException, as List<T> does.
// Elements compare with EqualityComparer<T>.Default and sort with
// Comparer<T>.Default (EqualityComparer.h) unless a comparison is given.
// Operations taking a match, action or comparison accept a C++ callable or
// a managed delegate pointer (Predicate<T>*, Action<T>*, Comparison<T>*).

#include "Platform/Aotrun/Coroutine.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/System/Collections/Generic/ArraySortHelper.h"
#include "Platform/Aotrun/System/Collections/Generic/EqualityComparer.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace System::Collections::Generic
{
// The open definition "List`1" of the core library.
RtClass* ListDefinitionClass();

// Invariant: 0 <= _size <= capacity, and a null _items implies _size is 0. Loops bounded by _size
// and copies guarded by _size > 0 therefore use _items without a null check. Storage is moved with
// memmove and memcpy, with no constructor or assignment run, so it must be a type that survives a
// bitwise move.
template<class T>
class List final : public Object
{
    KELTO_GENERIC_CLASS(List, Object)

public:
    using Storage = Aotrun::ElementOf<T>;
    using Items = Aotrun::ArrayOf<Storage>;

    // Ties this instantiation to the open definition, with the class of the stored element as its
    // single type argument.
    static RtClass* RtRegister()
    {
        return Aotrun::RegisterGenericInstance<List>(ListDefinitionClass(), {Aotrun::ClassOfValue<Storage>()});
    }
    // Late binding finds a method by the name and argument count given here, so a method left out,
    // such as AddRange or TrimExcess, cannot be called by name.
    static void RtDescribe(Aotrun::ClassBuilder<List>& c)
    {
        c.Serializable();
        c.template Method<&List::get_Count>("get_Count");
        c.template Method<&List::get_Capacity>("get_Capacity");
        c.template Method<&List::get_Item>("get_Item");
        c.template Method<&List::set_Item>("set_Item");
        c.template Method<&List::Add>("Add");
        c.template Method<&List::Insert>("Insert");
        c.template Method<&List::RemoveAt>("RemoveAt");
        c.template Method<&List::Remove>("Remove");
        c.template Method<&List::Clear>("Clear");
        c.template Method<&List::Contains>("Contains");
        c.template Method<&List::IndexOf>("IndexOf");
        c.template Method<&List::ToArray>("ToArray");
        c.template Method<&List::LastIndexOf>("LastIndexOf");
        // Reverse and Sort are overloaded, so the cast picks the one meant; a plain member pointer
        // would be ambiguous.
        c.template Method<static_cast<void (List::*)()>(&List::Reverse)>("Reverse");
        c.template Method<static_cast<void (List::*)()>(&List::Sort)>("Sort");
        c.template Method<static_cast<void (List::*)(System::Collections::IComparer*)>(&List::Sort)>("Sort");
        c.template Method<&List::GetRange>("GetRange");
        c.template Method<&List::RemoveRange>("RemoveRange");
        c.template Method<&List::set_Capacity>("set_Capacity");
        c.template Method<&List::GetEnumerator>("GetEnumerator");
        c.template Implements<System::Collections::IEnumerable>();
    }

    int32_t get_Count() const { return _size; }
    int32_t Count() const { return _size; }
    int32_t get_Capacity() const { return _items ? _items->Length() : 0; }

    // The reference points into the current backing array: use it before anything that may grow
    // the list, or a later write lands in the abandoned array. Writing through it leaves _version
    // alone, whereas set_Item advances it.
    Storage& At(int32_t index)
    {
        // Checked against the count and not the capacity, so spare slots stay out of reach. It
        // also guards the null array, since an empty list rejects any index.
        if (index < 0 || index >= _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        return _items->Data()[index];
    }
    Storage get_Item(int32_t index) { return At(index); }
    void set_Item(int32_t index, Storage value)
    {
        At(index) = value;
        ++_version;
    }

    // Usually a single store; the array is replaced only when full, and doubling keeps the average
    // cost of an append constant.
    void Add(Storage value)
    {
        if (_items == nullptr || _size == _items->Length())
            Grow(_size + 1);
        _items->Data()[_size++] = value;
        ++_version;
    }
    void Insert(int32_t index, Storage value)
    {
        // An index equal to _size is allowed and appends.
        if (index < 0 || index > _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        if (_items == nullptr || _size == _items->Length())
            Grow(_size + 1);
        // Fetched after Grow, which may have replaced the array.
        Storage* data = _items->Data();
        // Source and destination overlap, hence memmove. With 5 elements and index 2, three
        // elements move from slots 2-4 to 3-5, and slot 2 is then overwritten.
        std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                     sizeof(Storage) * static_cast<size_t>(_size - index));
        data[index] = value;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (index < 0 || index >= _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        Storage* data = _items->Data();
        // Closes the gap: with 5 elements and index 1, the three in slots 2-4 move to 1-3, and
        // slot 4 is cleared below.
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                     sizeof(Storage) * static_cast<size_t>(_size - index - 1));
        --_size;
        std::memset(static_cast<void*>(data + _size), 0, sizeof(Storage)); // drop the reference
        ++_version;
    }
    // Removes the first equal element only. When none is found the version stays the same, so a
    // running enumeration is not disturbed.
    bool Remove(Storage value)
    {
        const int32_t index = IndexOf(value);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        // The array is kept for reuse, so the capacity does not change; only the used slots need
        // zeroing.
        if (_items && _size > 0)
            std::memset(static_cast<void*>(_items->Data()), 0, sizeof(Storage) * static_cast<size_t>(_size));
        _size = 0;
        ++_version;
    }
    int32_t IndexOf(Storage value)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (Aotrun::DefaultEquals(_items->Data()[i], value))
                return i;
        return -1;
    }
    bool Contains(Storage value) { return IndexOf(value) >= 0; }
    // The copy has exactly _size elements without the spare capacity, and is a new array even for
    // an empty list.
    Aotrun::Ref<Items> ToArray()
    {
        Items* array = Items::New(_size);
        if (_size > 0)
            std::memcpy(static_cast<void*>(array->Data()), static_cast<const void*>(_items->Data()),
                        sizeof(Storage) * static_cast<size_t>(_size));
        return array;
    }

    int32_t LastIndexOf(Storage value)
    {
        for (int32_t i = _size - 1; i >= 0; --i)
            if (Aotrun::DefaultEquals(_items->Data()[i], value))
                return i;
        return -1;
    }

    // Reallocates to exactly this capacity, unlike Grow, which rounds up. The contents stay the
    // same, so _version is not advanced and enumerations continue: they read through the list's
    // current array.
    void set_Capacity(int32_t capacity)
    {
        // Refuses to cut off elements; this also rejects negative values, as _size is never below
        // 0.
        if (capacity < _size)
            Aotrun::RaiseArgumentOutOfRange("value");
        if (capacity == get_Capacity())
            return;
        Items* resized = Items::New(capacity);
        if (_size > 0)
            std::memcpy(static_cast<void*>(resized->Data()), static_cast<const void*>(_items->Data()),
                        sizeof(Storage) * static_cast<size_t>(_size));
        _items = resized;
    }
    void TrimExcess() { set_Capacity(_size); }

    void AddRange(Items* items)
    {
        if (items == nullptr)
            Aotrun::RaiseArgumentNull("collection");
        InsertRange(_size, items);
    }
    void AddRange(List* other)
    {
        if (other == nullptr)
            Aotrun::RaiseArgumentNull("collection");
        // ToArray takes a snapshot trimmed to the count. That makes appending a list to itself
        // work, since the source is separate from the storage being grown.
        InsertRange(_size, other->ToArray());
    }
    void InsertRange(int32_t index, Items* items)
    {
        if (items == nullptr)
            Aotrun::RaiseArgumentNull("collection");
        if (index < 0 || index > _size)
            Aotrun::RaiseArgumentOutOfRange("index");
        const int32_t count = items->Length();
        // Nothing to insert: _items may still be null here, and the version stays unchanged.
        if (count == 0)
            return;
        if (get_Capacity() < _size + count)
            Grow(_size + count);
        Storage* data = _items->Data();
        // Opens a gap of count slots. With 4 elements, index 1 and count 2, three elements move
        // from slots 1-3 to 3-5, and the new ones fill slots 1 and 2.
        std::memmove(static_cast<void*>(data + index + count), static_cast<const void*>(data + index),
                     sizeof(Storage) * static_cast<size_t>(_size - index));
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(items->Data()),
                     sizeof(Storage) * static_cast<size_t>(count));
        _size += count;
        ++_version;
    }
    void RemoveRange(int32_t index, int32_t count)
    {
        CheckRange(index, count);
        // Returns before touching _items, which may be null when the list is empty.
        if (count == 0)
            return;
        Storage* data = _items->Data();
        // With 5 elements, index 1 and count 2, the two elements in slots 3-4 move to 1-2; the
        // count becomes 3 and slots 3-4 are zeroed.
        std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + count),
                     sizeof(Storage) * static_cast<size_t>(_size - index - count));
        _size -= count;
        std::memset(static_cast<void*>(data + _size), 0, sizeof(Storage) * static_cast<size_t>(count));
        ++_version;
    }
    Aotrun::Ref<List> GetRange(int32_t index, int32_t count)
    {
        CheckRange(index, count);
        auto range = Aotrun::New<List>();
        if (count > 0)
        {
            // Sizes the new list once, so the block can be copied straight in without repeated
            // growth through Add.
            range->Grow(count);
            std::memcpy(static_cast<void*>(range->_items->Data()), static_cast<const void*>(_items->Data() + index),
                        sizeof(Storage) * static_cast<size_t>(count));
            range->_size = count;
        }
        return range;
    }
    void CopyTo(Items* array, int32_t arrayIndex)
    {
        if (array == nullptr)
            Aotrun::RaiseArgumentNull("array");
        // Subtracting avoids overflow in arrayIndex + _size. An array of 5 takes 3 elements at
        // index 2 at most; if it is shorter than the list, the difference is negative and every
        // index is refused.
        if (arrayIndex < 0 || arrayIndex > array->Length() - _size)
            Aotrun::RaiseArgument("Destination array was not long enough.");
        if (_size > 0)
            std::memmove(static_cast<void*>(array->Data() + arrayIndex), static_cast<const void*>(_items->Data()),
                         sizeof(Storage) * static_cast<size_t>(_size));
    }

    void Reverse() { Reverse(0, _size); }
    void Reverse(int32_t index, int32_t count)
    {
        CheckRange(index, count);
        // For an empty range j starts below i, so the loop never runs and a null _items is not
        // touched.
        for (int32_t i = index, j = index + count - 1; i < j; ++i, --j)
            std::swap(_items->Data()[i], _items->Data()[j]);
        ++_version;
    }

    // Unstable, as the class library's sort.
    void Sort()
    {
        Aotrun::SortRange(Data(), 0, _size, [](const Storage& a, const Storage& b) { return Aotrun::DefaultCompare(a, b); });
        ++_version;
    }
    // Both elements are converted to objects for each comparison, so value types are boxed every
    // time. A null comparer falls back to the default order.
    void Sort(System::Collections::IComparer* comparer)
    {
        if (comparer == nullptr)
            return Sort();
        Aotrun::SortRange(Data(), 0, _size, [comparer](const Storage& a, const Storage& b) {
            return comparer->Compare(Boxed(a), Boxed(b));
        });
        ++_version;
    }
    // comparison(a, b) returns a negative number, 0 or a positive number.
    template<class F>
    void Sort(F comparison)
    {
        // Only pointers, such as managed delegates, can be null; the check is compiled out for
        // lambdas and other callable objects.
        if constexpr (std::is_pointer_v<F>)
            if (comparison == nullptr)
                Aotrun::RaiseArgumentNull("comparison");
        Aotrun::SortRange(Data(), 0, _size, comparison);
        ++_version;
    }

    template<class F>
    int32_t FindIndex(F match)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (Aotrun::CallFunctor(match, _items->Data()[i]))
                return i;
        return -1;
    }
    template<class F>
    bool Exists(F match) { return FindIndex(match) >= 0; }
    // The first match, or the default value.
    template<class F>
    Storage Find(F match)
    {
        // A result equal to the default value may be a real match or none at all; FindIndex tells
        // the two apart.
        const int32_t index = FindIndex(match);
        return index >= 0 ? _items->Data()[index] : Storage{};
    }
    template<class F>
    Aotrun::Ref<List> FindAll(F match)
    {
        auto found = Aotrun::New<List>();
        for (int32_t i = 0; i < _size; ++i)
            if (Aotrun::CallFunctor(match, _items->Data()[i]))
                found->Add(_items->Data()[i]);
        return found;
    }
    // True for an empty list, and stops at the first element that fails.
    template<class F>
    bool TrueForAll(F match)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (!Aotrun::CallFunctor(match, _items->Data()[i]))
                return false;
        return true;
    }
    // Removes every match, keeping the order of the rest; returns how many.
    template<class F>
    int32_t RemoveAll(F match)
    {
        // Compacts in place in one pass. kept never exceeds i, so a write cannot overwrite an
        // element not yet read. Removing the even numbers from 1, 2, 3, 4 leaves 1, 3 in front,
        // zeroes slots 2-3 and returns 2.
        int32_t kept = 0;
        for (int32_t i = 0; i < _size; ++i)
        {
            Storage value = _items->Data()[i];
            if (!Aotrun::CallFunctor(match, value))
                _items->Data()[kept++] = value;
        }
        const int32_t removed = _size - kept;
        if (removed > 0)
            std::memset(static_cast<void*>(_items->Data() + kept), 0, sizeof(Storage) * static_cast<size_t>(removed));
        _size = kept;
        ++_version;
        return removed;
    }
    // Raises InvalidOperationException when action changes the list.
    template<class F>
    void ForEach(F action)
    {
        const int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            Aotrun::CallFunctor(action, _items->Data()[i]);
            // Checked after each call, so a change made while visiting the last element raises as
            // well.
            if (version != _version)
                Aotrun::RaiseCollectionModified();
        }
    }

    // The managed enumeration (IEnumerable): elements boxed, in order;
    // changing the list meanwhile raises InvalidOperationException.
    Aotrun::Enumerator GetEnumerator()
    {
        const int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            co_yield Boxed(_items->Data()[i]);
            // Runs when the enumerator is advanced again, before the next element is read; a
            // change after the last element is therefore noticed too.
            if (version != _version)
                Aotrun::RaiseCollectionModified();
        }
    }

    // foreach: each element by value, as C#'s iteration variable (so no
    // reference into the storage outlives a change); a change of the list
    // during the loop raises InvalidOperationException at the next step.
    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Storage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Storage;

        Iterator(List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->_version) {}
        // Unchecked: it relies on the loop having just compared against the end.
        Storage operator*() const { return m_List->_items->Data()[m_Index]; }
        Iterator& operator++()
        {
            // Tested before moving on, so a change in the loop body raises here. Leaving the loop
            // with break right after the change skips this step and raises nothing.
            if (m_Version != m_List->_version)
                Aotrun::RaiseCollectionModified();
            ++m_Index;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Against the count now (each step checked the version first).
        bool operator!=(const Iterator&) const { return m_Index < m_List->_size; }
        // True once this iterator has reached the count, whatever the other one is. Use it only to
        // test for the end, not to compare two positions.
        bool operator==(const Iterator& other) const { return !(*this != other); }

    private:
        List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    // The index is a placeholder, since the comparison ignores the right-hand iterator.
    Iterator end() { return Iterator(this, 0); }
    // The backing storage (null while empty), for the runtime's own loops.
    Storage* Data() { return _items ? _items->Data() : nullptr; }
    // list[index] in managed code.
    Storage& operator[](int32_t index) { return At(index); }

    // The runtime's field order: the default capacity, the backing array
    // (null while empty), the count, the version.
    KELTO_CONSTANT(internal, int32_t, DefaultCapacity, 4);
    // Replaced whole by Grow and set_Capacity; its length is the capacity.
    KELTO_FIELD(internal, Aotrun::Ref<Items>, _items);
    KELTO_FIELD(internal, int32_t, _size);
    // Compared only for equality with a saved copy; a new method that changes the contents must
    // advance it, or running enumerations will not notice.
    KELTO_FIELD(internal, int32_t, _version);

private:
    // Doubles the capacity, starting from DefaultCapacity, but never gives less than minimum. An
    // empty list asked for 1 gets 4; a full list of 4 asked for 5 gets 8, and asked for 14 gets
    // 14. A zero-length array, left by set_Capacity(0), also starts at 4, since doubling 0 would
    // get nowhere.
    void Grow(int32_t minimum)
    {
        int32_t capacity = _items && _items->Length() > 0 ? _items->Length() * 2 : DefaultCapacity;
        if (capacity < minimum)
            capacity = minimum;
        Items* larger = Items::New(capacity);
        if (_size > 0)
            std::memcpy(static_cast<void*>(larger->Data()), static_cast<const void*>(_items->Data()),
                        sizeof(Storage) * static_cast<size_t>(_size));
        _items = larger;
    }

    static Aotrun::Ref<System::Object> Boxed(const Storage& value)
    {
        // Chosen at compile time: references pass through as objects, while other values get a
        // box.
        if constexpr (Aotrun::IsRef<Storage>::value)
            return Aotrun::ToObject(value);
        else
            return Aotrun::BoxValue(value);
    }

    void CheckRange(int32_t index, int32_t count) const
    {
        if (index < 0)
            Aotrun::RaiseArgumentOutOfRange("index");
        if (count < 0)
            Aotrun::RaiseArgumentOutOfRange("count");
        // Written as a subtraction so that index + count cannot overflow. With 5 elements, index 3
        // and count 3 give 2 < 3 and raise; index 5 with count 0 passes. An index beyond the end
        // makes the left side negative, which is below any count allowed above.
        if (_size - index < count)
            Aotrun::RaiseArgument("Offset and length were out of bounds for the array or count is greater than the "
                                  "number of elements from index to the end of the source collection.");
    }
};
} // namespace System::Collections::Generic
