#pragma once
// The system heap as every engine allocator uses it for its own memory. Each
// block is preceded by 16 bytes holding its byte count, so blocks stay
// 16-byte aligned. Thread-safe (the system heap locks itself).

#include <cstddef>

class LowLevelAllocator
{
public:
    // Null when the system refuses (or n is too large to add the header to).
    static void* Malloc(size_t n);
    // count * size zeroed bytes; null on failure or overflow of the product.
    static void* Calloc(size_t count, size_t size);
    // Null on failure, the old block then stays valid. Realloc(null, n) is Malloc(n).
    static void* Realloc(void* pointer, size_t n);
    // Null is ignored.
    static void Free(void* pointer);
    // The byte count stored with a block of this allocator.
    static size_t GetSize(const void* pointer);

    static constexpr size_t kHeaderSize = 16;
};
