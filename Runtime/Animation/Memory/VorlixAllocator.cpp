/*
 * Passes allocation and release straight to the labelled memory manager, both with the label bound
 * at construction, so a refused request comes back as null.
 */
#include "Runtime/Animation/Memory/VorlixAllocator.h"

#include "Runtime/Core/Memory/Memory.h"

namespace vorlix
{
namespace memory
{
void* VorlixAllocator::Allocate(size_t size, size_t alignment)
{
    return MallocWithLabel(size, alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void VorlixAllocator::Deallocate(void* pointer) { FreeWithLabel(pointer, m_Label); }
} // namespace memory
} // namespace vorlix
