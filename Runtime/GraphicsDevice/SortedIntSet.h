#pragma once
// SortedIntSet: an ascending array of distinct ints (the property IDs a
// shader's programs read) with a byte counter that the program parameter
// lists raise by the value-buffer size of each newly used property.
// Not thread-safe.

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class SortedIntSet
{
public:
    struct InsertResult
    {
        size_t position; // where value is (or was already)
        bool inserted;   // false when it was already present, or memory ran out
    };

    SortedIntSet() = default;

    // Finds the first element not less than value and inserts value there
    // unless that element equals it.
    InsertResult Insert(int32_t value);
    bool Contains(int32_t value) const;

    const int32_t* begin() const { return m_Values.begin(); }
    const int32_t* end() const { return m_Values.end(); }
    size_t size() const { return m_Values.size(); }
    const int32_t& operator[](size_t i) const { return m_Values[i]; }

    // Bytes of value buffer the inserted properties need.
    int32_t byteCount = 0;

private:
    DynamicArray<int32_t> m_Values{kMemShader};
};
