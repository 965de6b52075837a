#pragma once
// The system heap as every engine allocator uses it for its own memory. Each
// block is preceded by 16 bytes holding its byte count, so blocks stay
// 16-byte aligned. Thread-safe (the system heap locks itself).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class LowLevelAllocator
{
public:
    // Null when the system refuses (or n is too large to add the header to).
    static void* Malloc(size_t n)
    {
        if (n > SIZE_MAX - kHeaderSize)
            return nullptr;
        void* raw = std::malloc(n + kHeaderSize);
        if (!raw)
            return nullptr;
        std::memcpy(raw, &n, sizeof(n));
        return static_cast<char*>(raw) + kHeaderSize;
    }
    // count * size zeroed bytes; null on failure or overflow of the product.
    static void* Calloc(size_t count, size_t size);
    // Null on failure, the old block then stays valid. Realloc(null, n) is Malloc(n).
    static void* Realloc(void* pointer, size_t n);
    // Null is ignored.
    static void Free(void* pointer)
    {
        if (pointer)
            std::free(static_cast<char*>(pointer) - kHeaderSize);
    }
    // The byte count stored with a block of this allocator.
    static size_t GetSize(const void* pointer);

    static constexpr size_t kHeaderSize = 16;
};
