#pragma once
// The animation runtime's allocator over the labelled memory manager: each
// allocation is heap memory of the bound label at the requested alignment,
// freed with the same label. Animators use it with "Animation" for their
// per-instance runtime objects, controllers with their own label for cached
// bindings, and passes with "TempAlloc" for scratch poses.
//
// Allocate returns null when the memory manager refuses (the runtime's
// AllocateOrDie turns that into a fatal report). Any thread, as the label's
// allocator allows ("TempAlloc" is per thread).

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include "Runtime/Core/Memory/MemLabel.h"

namespace vorlix
{
namespace memory
{
class VorlixAllocator final : public Allocator
{
public:
    explicit VorlixAllocator(MemLabel label) : m_Label(label) {}

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    MemLabel GetLabel() const { return m_Label; }

private:
    MemLabel m_Label;
};
} // namespace memory
} // namespace vorlix
