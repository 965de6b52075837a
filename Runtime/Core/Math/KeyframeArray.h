#pragma once
// The growable key array of a curve, laid out like the engine's DynamicArray
// (data, memory label, size, capacity whose top bit marks memory the array
// does not own). A not-owned array views memory of a file's resource image and
// copies it into owned memory under its label at the first change that needs
// room. Elements are plain data and move with memcpy. Not thread safe.

#include "Runtime/Core/Memory/Memory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template<class T>
class KeyframeArrayTpl
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;

    explicit KeyframeArrayTpl(MemLabel label = kMemDynamicArray) : m_Label(label) {}
    KeyframeArrayTpl(const KeyframeArrayTpl& other) : m_Label(other.m_Label) { Assign(other.begin(), other.end()); }
    KeyframeArrayTpl& operator=(const KeyframeArrayTpl& other)
    {
        if (this != &other)
            Assign(other.begin(), other.end());
        return *this;
    }
    ~KeyframeArrayTpl() { ClearAndFree(); }

    size_t size() const { return size_t(m_Size); }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return size_t(m_Capacity & ~kNotOwnedBit); }
    bool OwnsMemory() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabel GetLabel() const { return m_Label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Makes the capacity at least n. Memory not owned is copied into a new
    // owned block (alignment 4) under the label; owned memory is reallocated.
    void Reserve(size_t n)
    {
        if (capacity() >= n)
            return;
        if (!OwnsMemory())
            CopyIntoOwned(n);
        else
        {
            m_Data = static_cast<T*>(
                ReallocWithLabel(m_Data, n * sizeof(T), alignof(T), m_Label, 0, __FILE__, __LINE__));
        }
        m_Capacity = n;
    }

    // Replaces the contents with a copy of [first, last), growing to exactly
    // the range's length when needed. Viewed memory is never written: the
    // array first detaches from it.
    void Assign(const T* first, const T* last)
    {
        const size_t count = size_t(last - first);
        if (!OwnsMemory())
        {
            m_Data = nullptr;
            m_Size = 0;
            m_Capacity = 0;
        }
        if (count > capacity())
        {
            // A larger range cannot lie inside our own storage.
            m_Size = 0;
            Reserve(count);
        }
        if (count)
            std::memmove(m_Data, first, count * sizeof(T));
        m_Size = count;
    }

    // Grows the capacity when needed (to twice the old capacity when
    // doubleGrowth is set and that suffices, else to n), fills new elements
    // with fill and sets the size.
    void Resize(size_t n, const T& fill, bool doubleGrowth = true)
    {
        if (n > capacity())
            Reserve(doubleGrowth && capacity() * 2 >= n ? capacity() * 2 : n);
        else if (n > m_Size)
            MakeOwned();
        for (size_t i = size_t(m_Size); i < n; ++i)
            m_Data[i] = fill;
        m_Size = n;
    }

    // Frees owned memory, then views [first, last) without owning it.
    void AssignExternal(T* first, T* last)
    {
        ClearAndFree();
        m_Data = first;
        m_Size = uint64_t(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }

    // Inserts [first, last) before position (an index ≤ size); grows the
    // capacity to max(2 × capacity, new size) when needed. The range must not
    // lie inside this array.
    void Insert(size_t position, const T* first, const T* last)
    {
        const size_t count = size_t(last - first);
        if (count == 0)
            return;
        const size_t newSize = size_t(m_Size) + count;
        if (newSize > capacity())
            Reserve(capacity() * 2 > newSize ? capacity() * 2 : newSize);
        else
            MakeOwned();
        std::memmove(m_Data + position + count, m_Data + position, (size_t(m_Size) - position) * sizeof(T));
        std::memcpy(m_Data + position, first, count * sizeof(T));
        m_Size = newSize;
    }
    void Insert(size_t position, const T& value) { Insert(position, &value, &value + 1); }
    void PushBack(const T& value) { Insert(size(), value); }

    // Removes count elements from position (position + count ≤ size).
    void Erase(size_t position, size_t count = 1)
    {
        if (count == 0)
            return;
        MakeOwned();
        std::memmove(m_Data + position, m_Data + position + count, (size_t(m_Size) - position - count) * sizeof(T));
        m_Size -= count;
    }

    // Copies viewed memory into owned memory (same capacity, at least 1) so
    // that elements may be written; does nothing when already owned.
    void MakeOwned()
    {
        if (!OwnsMemory())
            CopyIntoOwned(capacity() > 0 ? capacity() : 1);
    }

    // Frees owned memory; size and capacity become 0.
    void ClearAndFree()
    {
        if (OwnsMemory() && m_Data)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    // Copies the elements in use of viewed memory into a new owned block of n
    // elements (the viewed memory is left as it is).
    void CopyIntoOwned(size_t n)
    {
        T* owned = static_cast<T*>(MallocWithLabel(n * sizeof(T), alignof(T), m_Label, 0, __FILE__, __LINE__));
        const size_t keep = m_Size < capacity() ? size_t(m_Size) : capacity();
        if (keep && owned)
            std::memcpy(owned, m_Data, keep * sizeof(T));
        m_Data = owned;
        m_Capacity = n;
    }

    T* m_Data = nullptr;
    MemLabel m_Label;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
