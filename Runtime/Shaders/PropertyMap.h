#pragma once
// Shadewright::PropertyMap: the ordered map a property sheet keeps per kind
// of value, keyed by property name ID (signed order). Keys sit in one sorted
// array, so a look-up is a binary search over a few cache lines; values live
// in fixed chunks that never move, so their addresses stay valid while the
// map lives (texture entries and recorded command lists point at them).
// Entries are only added, never removed: sheets only grow.
//
// Not thread-safe.

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <type_traits>

namespace Shadewright
{
template<class T>
class PropertyMap
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    struct Entry
    {
        int32_t key;
        T* value;
    };

    PropertyMap() = default;
    PropertyMap(const PropertyMap& other)
    {
        for (const Entry& entry : other.m_Entries)
            Insert(entry.key, *entry.value);
    }
    PropertyMap& operator=(const PropertyMap&) = delete;
    ~PropertyMap()
    {
        for (T* chunk : m_Chunks)
            FreeWithLabel(chunk, kMemShader);
    }

    // The value of key, null when absent.
    T* Find(int32_t key) const
    {
        const size_t i = LowerBound(key);
        return i < m_Entries.size() && m_Entries[i].key == key ? m_Entries[i].value : nullptr;
    }

    // The value of key; when absent it is added with initial. inserted (may
    // be null) tells which.
    T& Insert(int32_t key, const T& initial, bool* inserted = nullptr)
    {
        const size_t i = LowerBound(key);
        if (i < m_Entries.size() && m_Entries[i].key == key)
        {
            if (inserted)
                *inserted = false;
            return *m_Entries[i].value;
        }
        T* value = NewValue();
        *value = initial;
        m_Entries.insert(m_Entries.begin() + i, Entry{key, value});
        if (inserted)
            *inserted = true;
        return *value;
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }

    // Entries in key order: for (const auto& entry : map) ... entry.key, entry.value.
    class Iterator
    {
    public:
        Iterator(const PropertyMap* map, size_t index) : m_Map(map), m_Index(index) {}
        const Entry& operator*() const { return m_Map->m_Entries[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index != other.m_Index; }

    private:
        const PropertyMap* m_Map;
        size_t m_Index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_Entries.size()); }

private:
    static constexpr size_t kChunkSize = 16;
    static constexpr size_t kLinearSearchLimit = 16;

    // The first position whose key is not less than key: a branch-free binary
    // search (look-ups hit random keys, which defeats branch prediction).
    size_t LowerBound(int32_t key) const
    {
        size_t count = m_Entries.size();
        const Entry* base = m_Entries.data();
        if (count <= kLinearSearchLimit)
        {
            // Independent loads: cheaper than the dependent steps below.
            size_t position = 0;
            for (size_t i = 0; i < count; ++i)
                position += base[i].key < key ? 1 : 0;
            return position;
        }
        while (count > 1)
        {
            const size_t half = count / 2;
            base = base[half].key < key ? base + half : base;
            count -= half;
        }
        return size_t(base - m_Entries.data()) + (base->key < key ? 1 : 0);
    }

    T* NewValue()
    {
        if (m_UsedInLastChunk == kChunkSize)
        {
            T* chunk = static_cast<T*>(
                MallocWithLabel(kChunkSize * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), kMemShader, 0,
                                __FILE__, __LINE__));
            m_Chunks.push_back(chunk);
            m_UsedInLastChunk = 0;
        }
        return &m_Chunks.back()[m_UsedInLastChunk++];
    }

    DynamicArray<Entry> m_Entries{kMemShader};
    DynamicArray<T*> m_Chunks{kMemShader};
    size_t m_UsedInLastChunk = kChunkSize;
};
} // namespace Shadewright
