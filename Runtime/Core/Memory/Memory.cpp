// The labelled entry points: each goes to the process-wide memory manager.
#include "Runtime/Core/Memory/Memory.h"

#include "Runtime/Core/Memory/MemoryManager.h"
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

// Out of line so that the fast paths above need no stack frame.
[[gnu::noinline]] void* AllocateThroughManager(size_t size, size_t align, MemLabel label, int options,
                                               const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

[[gnu::noinline]] void DeallocateThroughManager(void* pointer, MemLabel label)
{
    GetMemoryManager().Deallocate(pointer, label);
}
} // namespace

void* MallocWithLabel(size_t size, size_t align, MemLabel label, int options, const char* file, int line)
{
    if (label == kMemTempAlloc)
    {
        if (void* pointer = FastTempAllocate(size, align))
            return pointer;
    }
    return AllocateThroughManager(size, align, label, options, file, line);
}

void* NewWithLabel(size_t size, MemLabel label, size_t align, const char* file, int line)
{
    if (label == kMemTempAlloc)
    {
        if (void* pointer = FastTempAllocate(size, align))
            return pointer;
    }
    return AllocateThroughManager(size, align, label, 0, file, line);
}

void* ReallocWithLabel(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(pointer, size, align, label, options, file, line);
}

void FreeWithLabel(void* pointer, MemLabel label)
{
    if (label == kMemTempAlloc && FastTempRelease(pointer))
        return;
    DeallocateThroughManager(pointer, label);
}

void DeleteWithLabel(void* pointer, MemLabel label) { FreeWithLabel(pointer, label); }

void FreeTempMemory(void* pointer)
{
    if (FastTempRelease(pointer))
        return;
    DeallocateThroughManager(pointer, kMemTempAlloc);
}
