// Replacement of the global operator new and delete: every C++ allocation of
// the program goes through the memory manager under label NewDelete. Built
// only with KELTO_REPLACE_NEW (off in the sanitizer build, whose allocator
// must see every allocation), as the object library kelto_replace_new that
// the programs link.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/SmallBlockHeap_Local.h"

#include <cstddef>
#include <new>

#if !KELTO_REPLACE_NEW
#error "GlobalNewDelete.cpp is built only with KELTO_REPLACE_NEW"
#endif

namespace
{
constexpr size_t kNewAlign = 16;
const char kNewFile[] = "Overloaded New";
const char kNewArrayFile[] = "Overloaded New[]";

// Small blocks the calling thread has at hand come from the NewDelete
// allocator's front end inline, exactly as the manager would route them.
[[gnu::always_inline]] inline SmallBlockHeap* FrontEnd()
{
    MemoryManager* manager = g_MemoryManager;
    return manager ? manager->GetSmallBlockHeap(kMemNewDelete) : nullptr;
}

[[gnu::always_inline]] inline void* FastNew(size_t size)
{
    SmallBlockHeap* heap = FrontEnd();
    return heap && size <= SmallBlockHeap::kMaxSize ? heap->AllocateFast(size) : nullptr;
}

void Release(void* pointer) noexcept
{
    if (SmallBlockHeap* heap = FrontEnd())
    {
        if (heap->FreeFast(pointer) == SmallBlockHeap::Ownership::kLive)
            return;
    }
    GetMemoryManager().Deallocate(pointer, kMemNewDelete);
}
} // namespace

// Size 0 becomes 4 for the throwing forms, as the manager's operator new does.
void* operator new(size_t size)
{
    if (void* pointer = FastNew(size == 0 ? 4 : size))
        return pointer;
    return GetMemoryManager().NewOperatorAllocate(size, kNewAlign, kNewFile);
}
void* operator new[](size_t size)
{
    if (void* pointer = FastNew(size == 0 ? 4 : size))
        return pointer;
    return GetMemoryManager().NewOperatorAllocate(size, kNewAlign, kNewArrayFile);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (void* pointer = FastNew(size))
        return pointer;
    return GetMemoryManager().NewOperatorAllocateNoThrow(size, kNewAlign, kNewFile);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    if (void* pointer = FastNew(size))
        return pointer;
    return GetMemoryManager().NewOperatorAllocateNoThrow(size, kNewAlign, kNewArrayFile);
}

void* operator new(size_t size, std::align_val_t align)
{
    return GetMemoryManager().NewOperatorAllocate(size, static_cast<size_t>(align), kNewFile);
}
void* operator new[](size_t size, std::align_val_t align)
{
    return GetMemoryManager().NewOperatorAllocate(size, static_cast<size_t>(align), kNewArrayFile);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return GetMemoryManager().NewOperatorAllocateNoThrow(size, static_cast<size_t>(align), kNewFile);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return GetMemoryManager().NewOperatorAllocateNoThrow(size, static_cast<size_t>(align), kNewArrayFile);
}

void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { Release(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Release(pointer); }
