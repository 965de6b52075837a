#pragma once
// System.Collections.ArrayList: the untyped growable list. Elements are
// objects (numbers arrive boxed) in a managed array the collector sees.
// Equality is the elements' virtual Equals; Sort uses Comparer.Default or
// the comparer given. Index errors raise ArgumentOutOfRangeException;
// changing the list during a C++ range-for is not detected (iterate by
// index when the loop body edits the list).

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Coroutine.h"

namespace System::Collections
{
struct IComparer;

class ArrayList : public Object
{
    KELTO_MANAGED_CLASS(ArrayList, Object)

    using Objects = Aotrun::ArrayOf<Aotrun::Ref<Object>>;

    void ctor(int32_t capacity);

    int32_t get_Count() const { return m_Size; }
    int32_t Count() const { return m_Size; }
    int32_t get_Capacity() const { return m_Items ? m_Items->Length() : 0; }
    Aotrun::Ref<Object> get_Item(int32_t index);
    void set_Item(int32_t index, Object* value);
    int32_t Add(Object* value); // the new element's index
    void AddRange(ArrayList* values);
    void AddRange(Objects* values);
    void Insert(int32_t index, Object* value);
    void InsertRange(int32_t index, Objects* values);
    void Remove(Object* value); // the first equal element, if any
    void RemoveAt(int32_t index);
    void RemoveRange(int32_t index, int32_t count);
    void Clear();
    bool Contains(Object* value) { return IndexOf(value) >= 0; }
    int32_t IndexOf(Object* value);
    int32_t LastIndexOf(Object* value);
    void Reverse();
    void Sort();
    void Sort(IComparer* comparer);
    Aotrun::Ref<ArrayList> GetRange(int32_t index, int32_t count);
    Aotrun::Ref<Objects> ToArray();
    Aotrun::Ref<Object> Clone();
    // The managed enumeration (IEnumerable); changing the list meanwhile
    // raises InvalidOperationException.
    Aotrun::Enumerator GetEnumerator();

    Aotrun::Ref<Object>* begin() { return m_Items ? m_Items->Data() : nullptr; }
    Aotrun::Ref<Object>* end() { return m_Items ? m_Items->Data() + m_Size : nullptr; }

    KELTO_FIELD(internal, Aotrun::Ref<Objects>, m_Items);
    KELTO_FIELD(internal, int32_t, m_Size);
    KELTO_FIELD(internal, int32_t, m_Version);

private:
    void EnsureCapacity(int32_t minimum);
    void CheckRange(int32_t index, int32_t count) const;
};
} // namespace System::Collections
