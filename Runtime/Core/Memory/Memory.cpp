// The labelled entry points: each goes to the process-wide memory manager.
#include "Runtime/Core/Memory/Memory.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void* MallocWithLabel(size_t size, size_t align, MemLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, options, file, line);
}

void* NewWithLabel(size_t size, MemLabel label, size_t align, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, 0, file, line);
}

void* ReallocWithLabel(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(pointer, size, align, label, options, file, line);
}

void FreeWithLabel(void* pointer, MemLabel label) { GetMemoryManager().Deallocate(pointer, label); }
void DeleteWithLabel(void* pointer, MemLabel label) { GetMemoryManager().Deallocate(pointer, label); }
void FreeTempMemory(void* pointer) { GetMemoryManager().Deallocate(pointer, kMemTempAlloc); }
