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

#include <algorithm>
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
        const Entry* entry = LowerBound(key);
        return entry != m_Entries.end() && entry->key == key ? entry->value : nullptr;
    }

    // The value of key; when absent it is added with initial. inserted (may
    // be null) tells which.
    T& Insert(int32_t key, const T& initial, bool* inserted = nullptr)
    {
        Entry* entry = const_cast<Entry*>(LowerBound(key));
        if (entry != m_Entries.end() && entry->key == key)
        {
            if (inserted)
                *inserted = false;
            return *entry->value;
        }
        T* value = NewValue();
        *value = initial;
        m_Entries.insert(entry, Entry{key, value});
        if (inserted)
            *inserted = true;
        return *value;
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    // In key order.
    const Entry* begin() const { return m_Entries.begin(); }
    const Entry* end() const { return m_Entries.end(); }

private:
    static constexpr size_t kChunkSize = 16;

    const Entry* LowerBound(int32_t key) const
    {
        return std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                [](const Entry& e, int32_t k) { return e.key < k; });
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
