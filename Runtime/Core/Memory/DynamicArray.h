#pragma once
// The engine's growable array of plain elements (moved with memcpy). Its
// storage is charged to a memory label, and it can view memory it does not
// own (for example loaded resource data) without copying until the first
// change that needs more room: the top bit of the capacity marks such memory,
// which the array never reallocates nor frees. Changes that fit write into the
// viewed memory; make_owned copies it first for callers that must not. Capacity doubles from 1 when
// push_back runs out of room; the array never shrinks by itself.
//
// Growth that the memory manager refuses (after its out-of-memory report)
// leaves the array as it was: reserve answers false and push_back null.
// Not thread-safe.

#include "Runtime/Core/Memory/Memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template<class T>
class DynamicArray
{
    static_assert(std::is_trivially_copyable_v<T>, "DynamicArray holds plain elements moved with memcpy");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    explicit DynamicArray(MemLabel label = kMemDynamicArray) : m_Label(label) {}
    DynamicArray(const DynamicArray& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            ClearAndFree();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }
    ~DynamicArray() { ClearAndFree(); }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabel GetLabel() const { return m_Label; }
    // Only while the array holds no owned storage.
    void SetLabel(MemLabel label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& front() const { return m_Data[0]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // Makes the capacity at least count. Storage the array does not own is
    // copied into a fresh owned block (the viewed memory stays untouched).
    bool reserve(size_t count)
    {
        if (capacity() >= count)
            return true;
        if (count > kMaxCount)
            return false;
        if (!owns_data())
            return CopyIntoOwned(count);
        T* grown = static_cast<T*>(
            ReallocWithLabel(m_Data, count * sizeof(T), alignof(T), m_Label, 0, __FILE__, __LINE__));
        if (!grown)
            return false;
        m_Data = grown;
        m_Capacity = count;
        return true;
    }

    // Copies memory the array does not own into an owned block of the same
    // capacity, so that elements may change without writing into the viewed
    // memory. True when the array owns its storage afterwards; false (still
    // viewing) when the memory manager refuses.
    bool make_owned()
    {
        if (owns_data())
            return true;
        if (capacity() == 0)
        {
            m_Data = nullptr;
            m_Size = 0;
            m_Capacity = 0;
            return true;
        }
        return CopyIntoOwned(capacity());
    }

    // Appends one element and returns its slot for the caller to fill; null
    // when the array could not grow.
    T* push_back()
    {
        if (m_Size == capacity() && !reserve(capacity() != 0 ? capacity() * 2 : 1))
            return nullptr;
        return &m_Data[m_Size++];
    }
    T* push_back(const T& value)
    {
        const T copy = value; // value may live in the storage that moves
        T* slot = push_back();
        if (slot)
            *slot = copy;
        return slot;
    }
    void pop_back()
    {
        if (m_Size != 0)
            --m_Size;
    }

    // Replaces the contents with a copy of [first, last); grows to exactly the
    // range's length when needed. False (contents unchanged) on failure.
    bool assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count > capacity())
        {
            if (first >= m_Data && first < m_Data + m_Size)
                return false; // a range of our own cannot outgrow us
            if (!reserve(count))
                return false;
        }
        if (count != 0)
            std::memmove(m_Data, first, count * sizeof(T));
        m_Size = count;
        return true;
    }

    // Views count external elements without owning them.
    void assign_external(T* first, T* last)
    {
        ClearAndFree();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }

    // New elements are left uninitialised. When the capacity must grow it
    // becomes twice the old one if doubleGrowth is set and that suffices,
    // else exactly count. False (size unchanged) on failure.
    bool resize_uninitialized(size_t count, bool doubleGrowth = true)
    {
        if (count > capacity())
        {
            const size_t doubled = capacity() * 2;
            if (!reserve(doubleGrowth && doubled >= count ? doubled : count))
                return false;
        }
        m_Size = count;
        return true;
    }
    // As resize_uninitialized; new elements are copies of value.
    bool resize_initialized(size_t count, const T& value = T(), bool doubleGrowth = true)
    {
        const size_t old = m_Size;
        const T copy = value;
        if (!resize_uninitialized(count, doubleGrowth))
            return false;
        for (size_t i = old; i < count; ++i)
            m_Data[i] = copy;
        return true;
    }

    // Exactly count elements, new ones value-initialised, the capacity grown
    // to exactly count when needed (the transfer visitors read arrays with
    // it). False (size unchanged) on failure.
    bool resize(size_t count) { return resize_initialized(count, T(), false); }

    // Inserts a copy of [first, last) before position; when the array runs
    // out of room the capacity grows to twice the old one, or to the new size
    // when that is larger. False (contents unchanged) when the array could not
    // grow or the range lies inside the array itself.
    bool insert(iterator position, const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return true;
        if (first >= m_Data && first < m_Data + m_Size)
            return false;
        const size_t index = static_cast<size_t>(position - m_Data);
        const size_t newSize = m_Size + count;
        if (newSize > capacity() && !reserve(newSize > capacity() * 2 ? newSize : capacity() * 2))
            return false;
        if (index != m_Size)
            std::memmove(m_Data + index + count, m_Data + index, (m_Size - index) * sizeof(T));
        std::memcpy(m_Data + index, first, count * sizeof(T));
        m_Size = newSize;
        return true;
    }
    bool insert(iterator position, const T& value)
    {
        const T copy = value; // value may live in the storage that moves
        return insert(position, &copy, &copy + 1);
    }

    iterator erase(iterator first, iterator last)
    {
        const size_t tail = static_cast<size_t>(end() - last);
        if (tail != 0)
            std::memmove(first, last, tail * sizeof(T));
        m_Size -= static_cast<size_t>(last - first);
        return first;
    }
    iterator erase(iterator position) { return erase(position, position + 1); }

    // Size 0; the storage is kept.
    void clear() { m_Size = 0; }
    // Frees owned storage; size and capacity become 0 either way.
    void ClearAndFree()
    {
        if (owns_data() && m_Data)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    static constexpr size_t kMaxCount = (kNotOwnedBit - 1) / sizeof(T);

    // Copies the elements in use of viewed memory into a fresh owned block of
    // count elements; the viewed memory stays untouched.
    bool CopyIntoOwned(size_t count)
    {
        T* fresh = static_cast<T*>(MallocWithLabel(count * sizeof(T), alignof(T), m_Label, 0, __FILE__, __LINE__));
        if (!fresh)
            return false;
        const size_t keep = m_Size < capacity() ? m_Size : capacity();
        if (keep != 0)
            std::memcpy(fresh, m_Data, keep * sizeof(T));
        m_Data = fresh;
        m_Capacity = count;
        return true;
    }

    T* m_Data = nullptr;
    MemLabel m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
