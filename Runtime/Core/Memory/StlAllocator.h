#pragma once
// Standard-library allocator over the labelled entry points, so that
// containers charge their storage to a label. Throws std::bad_alloc when the
// label's allocator fails (after the out-of-memory report), as containers
// expect.

#include "Runtime/Core/Memory/Memory.h"

#include <cstddef>
#include <new>

template<class T, MemLabel kLabel>
class StlAllocator
{
public:
    using value_type = T;
    template<class U>
    struct rebind
    {
        using other = StlAllocator<U, kLabel>;
    };

    StlAllocator() noexcept = default;
    template<class U>
    StlAllocator(const StlAllocator<U, kLabel>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* memory = MallocWithLabel(count * sizeof(T), alignof(T), kLabel, 0, __FILE__, __LINE__);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabel(pointer, kLabel); }

    template<class U>
    bool operator==(const StlAllocator<U, kLabel>&) const noexcept
    {
        return true;
    }
};
