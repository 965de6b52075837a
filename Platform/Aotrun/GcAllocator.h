#pragma once
// Native containers that hold managed references: their storage comes from
// memory the collector scans (and never collects; freed with the container).
//
//   Aotrun::GcVector<Ref<Game::Enemy>> found;            // a std::vector
//   std::unordered_map<int32_t, Ref<Game::Enemy>, std::hash<int32_t>, std::equal_to<>,
//                      Aotrun::GcAllocator<std::pair<const int32_t, Ref<Game::Enemy>>>> byID;
//
// A std container of Ref<T> with the default allocator does not compile
// (Ref.h): its heap storage would hide the references from the collector.

#include "Platform/Aotrun/Ref.h"

#include <cstddef>
#include <new>
#include <vector>

namespace Aotrun
{
// Scanned, uncollectable memory; raises nothing (std::bad_alloc on failure).
void* AllocateRootedBlock(size_t size);
void FreeRootedBlock(void* block);

template<class T>
class GcAllocator
{
public:
    using value_type = T;

    GcAllocator() = default;
    template<class U>
    GcAllocator(const GcAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateRootedBlock(count * sizeof(T)));
    }
    void deallocate(T* block, size_t) noexcept { FreeRootedBlock(block); }

    template<class U>
    bool operator==(const GcAllocator<U>&) const noexcept
    {
        return true;
    }
};

template<class T>
using GcVector = std::vector<T, GcAllocator<T>>;
} // namespace Aotrun
