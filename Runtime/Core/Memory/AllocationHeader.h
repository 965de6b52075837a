#pragma once
// The allocation header that the default and dynamic-heap allocators place in
// front of each user pointer p: the 32-bit word at p - 4 is the requested size
// shifted left by 1, bit 0 set when a gap precedes it; the gap length is then
// the 32-bit word at p - 8. Private to the memory area.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
// Sizes are stored in 31 bits; larger requests cannot be described and fail.
constexpr size_t kMaxSize = 0x7fffffffu;
// Bookkeeping charged to an allocator's overhead for each allocation.
constexpr size_t kOverhead = 19;

// Alignments that are not powers of two are rounded up to one; 0 becomes 1.
inline size_t NormalizeAlign(size_t align)
{
    if (align <= 1)
        return 1;
    size_t result = 1;
    while (result < align)
        result <<= 1;
    return result;
}

// Raw bytes that always hold the header and an aligned size-byte block; false
// when the request cannot be described.
inline bool RawSize(size_t size, size_t align, size_t* raw)
{
    if (size > kMaxSize || align > kMaxSize)
        return false;
    *raw = size + align - 1 + 4;
    return true;
}

inline size_t GapFor(uintptr_t raw, size_t align) { return (align - 1) - ((raw + 3) & (align - 1)); }

// Writes the header into a raw block (8-byte aligned) and returns the user pointer.
inline void* Write(void* raw, size_t size, size_t align)
{
    const size_t gap = GapFor(reinterpret_cast<uintptr_t>(raw), align);
    char* user = static_cast<char*>(raw) + 4 + gap;
    const uint32_t word = static_cast<uint32_t>(size << 1) | (gap != 0 ? 1u : 0u);
    std::memcpy(user - 4, &word, 4);
    if (gap != 0)
    {
        const uint32_t gapWord = static_cast<uint32_t>(gap);
        std::memcpy(user - 8, &gapWord, 4);
    }
    return user;
}

inline size_t GetSize(const void* user)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(user) - 4, 4);
    return word >> 1;
}

inline size_t GetGap(const void* user)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(user) - 4, 4);
    if ((word & 1) == 0)
        return 0;
    uint32_t gap;
    std::memcpy(&gap, static_cast<const char*>(user) - 8, 4);
    return gap;
}

inline void* GetRaw(void* user) { return static_cast<char*>(user) - 4 - GetGap(user); }
} // namespace AllocationHeader
