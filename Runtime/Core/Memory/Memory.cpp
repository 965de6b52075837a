// The labelled entry points: each goes to the process-wide memory manager.
#include "Runtime/Core/Memory/Memory.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/SmallBlockHeap_Local.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

namespace
{
// Temporary memory that the calling thread's stack can serve or release at
// its top skips the manager's routing; the result is the same.
[[gnu::always_inline]] inline StackAllocator* FastTempStack()
{
    MemoryManager* manager = g_MemoryManager;
    if (!manager || !manager->IsInitialized())
        return nullptr;
    return TLSAllocator<StackAllocator>::GetCurrentThreadStack();
}

[[gnu::always_inline]] inline void* FastTempAllocate(size_t size, size_t align)
{
    align = ((align - 1) | 15) + 1;
    if (align & (align - 1))
        return nullptr;
    StackAllocator* stack = FastTempStack();
    return stack ? stack->AllocateInBlock(size, align) : nullptr;
}

[[gnu::always_inline]] inline bool FastTempRelease(void* pointer)
{
    StackAllocator* stack = FastTempStack();
    return stack && stack->ReleaseTop(pointer);
}

// Small blocks of labels served by a default allocator go straight to its
// front end, as the allocator itself would send them; the thread's own blocks
// inline, the rest out of line. The manager's table holds front ends only
// while it is initialised.
[[gnu::always_inline]] inline SmallBlockHeap* FastSmallBlockHeap(MemLabel label)
{
    MemoryManager* manager = g_MemoryManager;
    return manager ? manager->GetSmallBlockHeap(label) : nullptr;
}

[[gnu::always_inline]] inline void* FastSmallAllocate(size_t size, size_t align, MemLabel label)
{
    if (size > SmallBlockHeap::kMaxSize || align > 16)
        return nullptr;
    SmallBlockHeap* heap = FastSmallBlockHeap(label);
    return heap ? heap->AllocateFast(size) : nullptr;
}

// Out of line so that the fast paths of the entry points need no stack frame.
[[gnu::noinline]] void* AllocateSlowly(size_t size, size_t align, MemLabel label, int options, const char* file,
                                       int line)
{
    if (label == kMemTempAlloc)
    {
        if (void* pointer = FastTempAllocate(size, align))
            return pointer;
    }
    else if (size <= SmallBlockHeap::kMaxSize && align <= 16)
    {
        if (SmallBlockHeap* heap = FastSmallBlockHeap(label))
        {
            if (void* pointer = heap->Allocate(size))
                return pointer;
        }
    }
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

[[gnu::noinline]] void ReleaseSlowly(void* pointer, MemLabel label)
{
    if (label == kMemTempAlloc)
    {
        if (FastTempRelease(pointer))
            return;
    }
    else if (SmallBlockHeap* heap = FastSmallBlockHeap(label))
    {
        if (heap->Free(pointer) == SmallBlockHeap::Ownership::kLive)
            return;
    }
    GetMemoryManager().Deallocate(pointer, label);
}
} // namespace

void* MallocWithLabel(size_t size, size_t align, MemLabel label, int options, const char* file, int line)
{
    if (void* pointer = FastSmallAllocate(size, align, label))
        return pointer;
    return AllocateSlowly(size, align, label, options, file, line);
}

void* NewWithLabel(size_t size, MemLabel label, size_t align, const char* file, int line)
{
    if (void* pointer = FastSmallAllocate(size, align, label))
        return pointer;
    return AllocateSlowly(size, align, label, 0, file, line);
}

void* ReallocWithLabel(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(pointer, size, align, label, options, file, line);
}

void FreeWithLabel(void* pointer, MemLabel label)
{
    if (SmallBlockHeap* heap = FastSmallBlockHeap(label))
    {
        if (heap->FreeFast(pointer) == SmallBlockHeap::Ownership::kLive)
            return;
    }
    ReleaseSlowly(pointer, label);
}

void DeleteWithLabel(void* pointer, MemLabel label) { FreeWithLabel(pointer, label); }

void FreeTempMemory(void* pointer)
{
    if (FastTempRelease(pointer))
        return;
    ReleaseSlowly(pointer, kMemTempAlloc);
}
