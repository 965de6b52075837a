#pragma once
// Standard-library allocator that takes its memory from the labelled memory
// manager under a fixed label. Carries the pointer and size typedefs and
// rebind that older containers (sparsehash) still ask for.

#include "Runtime/Core/Memory/Memory.h"

#include <cstddef>
#include <new>

template<class T, MemLabel Label>
class LabelledAllocator
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;

    template<class U>
    struct rebind
    {
        using other = LabelledAllocator<U, Label>;
    };

    LabelledAllocator() = default;
    template<class U>
    LabelledAllocator(const LabelledAllocator<U, Label>&)
    {
    }

    T* allocate(size_type count)
    {
        if (count > max_size())
            throw std::bad_array_new_length();
        void* memory = MallocWithLabel(count * sizeof(T), alignof(T), Label, kAllocateOptionNone, __FILE__, __LINE__);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_type) { FreeWithLabel(pointer, Label); }
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }

    template<class U>
    bool operator==(const LabelledAllocator<U, Label>&) const
    {
        return true;
    }
    template<class U>
    bool operator!=(const LabelledAllocator<U, Label>&) const
    {
        return false;
    }
};
