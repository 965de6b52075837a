#pragma once
// The allocation interface of every runtime record, and the helpers creators
// and destroyers use on it. Records are plain data placed in memory from an
// allocator; a destroyer hands back exactly what its creator took, children
// first, the record last.
//
// Alignments in use: 16 for records and arrays holding float4 or xform
// values, 8 for records of pointers and offset pointers, 4 for arrays of
// 32-bit values, 1 for arrays of bytes or flags.

#include <cstddef>
#include <cstdint>
#include <new>

namespace vorlix
{
namespace memory
{
class Allocator
{
public:
    // Memory of at least size bytes aligned to alignment (a power of two), or
    // null when there is none.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Takes back memory from Allocate; never called with null.
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Allocate, treating a failure as fatal: the allocators are required to
// succeed for the sizes the runtime asks, so a null result logs the request
// as out of memory and ends the process. A size of 0 allocates nothing and
// returns null.
void* AllocateOrDie(Allocator& allocator, size_t size, size_t alignment);

// A record of type T, value-initialised (records give their defaults through
// their constructors).
template<class T>
T* Construct(Allocator& allocator, size_t alignment = alignof(T))
{
    return new (AllocateOrDie(allocator, sizeof(T), alignment < alignof(T) ? alignof(T) : alignment)) T();
}

// count default-constructed elements; null for count 0.
template<class T>
T* ConstructArray(Allocator& allocator, size_t count, size_t alignment = alignof(T))
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(AllocateOrDie(allocator, sizeof(T) * count, alignment < alignof(T) ? alignof(T) : alignment));
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Records are trivially destructible: freeing is handing the memory back.
// Null does nothing.
inline void Free(Allocator& allocator, void* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
} // namespace memory
} // namespace vorlix
