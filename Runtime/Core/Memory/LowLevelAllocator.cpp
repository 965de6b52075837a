/*
 * Implements the larger functions of a malloc wrapper that stores each block's byte count in front
 * of the pointer it returns.
 */
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void* Finish(void* raw, size_t n)
{
    if (!raw)
        return nullptr;
    std::memcpy(raw, &n, sizeof(n));
    return static_cast<char*>(raw) + LowLevelAllocator::kHeaderSize;
}
} // namespace

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Dividing the limit avoids computing a product that could wrap, and leaves room for the
    // header; the test for zero protects the division.
    if (size != 0 && count > (SIZE_MAX - kHeaderSize) / size)
        return nullptr;
    const size_t n = count * size;
    return Finish(std::calloc(1, n + kHeaderSize), n);
}

void* LowLevelAllocator::Realloc(void* pointer, size_t n)
{
    if (!pointer)
        return Malloc(n);
    if (n > SIZE_MAX - kHeaderSize)
        return nullptr;
    return Finish(std::realloc(static_cast<char*>(pointer) - kHeaderSize, n + kHeaderSize), n);
}

size_t LowLevelAllocator::GetSize(const void* pointer)
{
    size_t n = 0;
    std::memcpy(&n, static_cast<const char*>(pointer) - kHeaderSize, sizeof(n));
    return n;
}
