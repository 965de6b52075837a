/*
 * Turns a failed allocation into the end of the process, so the Construct helpers can place
 * objects in the returned memory without a null test.
 */
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdio>
#include <cstdlib>

namespace vorlix
{
namespace memory
{
void* AllocateOrDie(Allocator& allocator, size_t size, size_t alignment)
{
    if (size == 0)
        return nullptr;
    void* memory = allocator.Allocate(size, alignment);
    if (memory == nullptr)
    {
        // A stack buffer, so reporting the failure asks nothing more of the allocator that just
        // failed.
        char text[160];
        std::snprintf(text, sizeof text,
                      "Could not allocate memory: the animation runtime's allocator gave nothing for %zuB with %zu "
                      "alignment.",
                      size, alignment);
        LogMessage(text, 0, "", __LINE__, kModeOutOfMemory);
        std::abort();
    }
    return memory;
}
} // namespace memory
} // namespace vorlix
