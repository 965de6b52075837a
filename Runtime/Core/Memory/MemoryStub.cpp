// Interim back end of the memory entry points: the system heap, until the
// labelled memory manager replaces this file.
#include "Runtime/Core/Memory/Memory.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Lifts small alignments to 16 and leaves larger powers of two alone: 8 gives (7 | 15) + 1 = 16,
// while 64 gives (63 | 15) + 1 = 64.
size_t RaiseAlign(size_t align) { return ((align - 1) | 15) + 1; }
}

void* MallocWithLabel(size_t size, size_t align, MemLabel, int, const char*, int)
{
    align = RaiseAlign(align);
    // C11 asks for a size that is a multiple of the alignment, so the size is rounded up: 20 bytes
    // at alignment 16 become 35 / 16 * 16 = 32.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* NewWithLabel(size_t size, MemLabel label, size_t align, const char* file, int line)
{
    return MallocWithLabel(size, align, label, 0, file, line);
}

void* ReallocWithLabel(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                       int line)
{
    if (!pointer)
        return MallocWithLabel(size, align, label, options, file, line);
    return std::realloc(pointer, size);
}

void FreeWithLabel(void* pointer, MemLabel) { std::free(pointer); }
void DeleteWithLabel(void* pointer, MemLabel) { std::free(pointer); }
void FreeTempMemory(void* pointer) { std::free(pointer); }
