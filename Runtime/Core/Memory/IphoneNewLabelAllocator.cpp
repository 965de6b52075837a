/*
 * Serves a request from the small-block heap when size and alignment allow, and otherwise from
 * malloc or posix_memalign, recording the result in the pointer registry. Freeing, resizing and
 * size queries ask the small-block heap first and turn to the registry only for addresses it does
 * not know, so only recorded pointers reach the system heap. Registry changes happen under the
 * lock of the stripe chosen by the address.
 */
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include "Runtime/Core/Memory/AllocationHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The system heap aligns every block to 16 bytes here; posix_memalign is only
// needed (and much slower) above that.
constexpr size_t kSystemAlign = alignof(std::max_align_t);

void* SystemAllocate(size_t size, size_t align)
{
    if (align <= kSystemAlign)
        return std::malloc(size);
    void* block = nullptr;
    size_t systemAlign = std::max<size_t>(align, sizeof(void*));
    // posix_memalign accepts only powers of two. Adding the lowest set bit carries upward until a
    // single bit is left: 48 + 16 gives 64.
    while (systemAlign & (systemAlign - 1))
        systemAlign += systemAlign & (~systemAlign + 1); // next power of two
    return posix_memalign(&block, systemAlign, size) == 0 ? block : nullptr;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete") {}
IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    if (align <= kSystemAlign && size <= SmallBlockHeap::kMaxSize)
    {
        // Null here is not final: the request then falls through to the system heap.
        if (void* block = m_SmallBlocks.Allocate(size))
            return block;
    }
    void* block = SystemAllocate(size, align);
    if (!block)
        return nullptr;
    PointerRegistry::Stripe& stripe = m_Registry.GetStripe(block);
    stripe.lock.Lock();
    const bool recorded = m_Registry.InsertLocked(stripe, block);
    stripe.lock.Unlock();
    // TryDeallocate would refuse a block that is not recorded, so it could never be freed; it is
    // given back at once and the request fails.
    if (!recorded)
    {
        std::free(block);
        return nullptr;
    }
    return block;
}

bool IphoneNewLabelAllocator::TryDeallocate(void* pointer)
{
    if (!pointer)
        return false;
    const SmallBlockHeap::Ownership small = m_SmallBlocks.Free(pointer);
    // An address inside the small-block heap that is not a live block gives false here, without a
    // look at the registry.
    if (small != SmallBlockHeap::Ownership::kElsewhere)
        return small == SmallBlockHeap::Ownership::kLive;
    PointerRegistry::Stripe& stripe = m_Registry.GetStripe(pointer);
    stripe.lock.Lock();
    // The entry goes before the free: once freed, the address may be handed to another thread,
    // whose new entry this removal would then delete.
    const bool owned = m_Registry.RemoveLocked(stripe, pointer);
    stripe.lock.Unlock();
    if (owned)
        std::free(pointer);
    return owned;
}

void IphoneNewLabelAllocator::Deallocate(void* pointer) { TryDeallocate(pointer); }

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t align)
{
    if (!pointer)
        return Allocate(size, align);
    void* small;
    // True means the front end has settled the request, and its answer is returned whatever it is.
    if (m_SmallBlocks.Reallocate(pointer, size, align, *this, &small))
        return small;
    if (!Contains(pointer))
        return nullptr;
    // A zero size would let the system free the block and answer null.
    size = std::max<size_t>(size, 1);
    // realloc promises only the system heap's own alignment, so a stricter one needs a new block,
    // a copy bounded by both sizes, and a free. If the new block cannot be had, the old one is
    // untouched.
    if (align > kSystemAlign)
    {
        void* block = Allocate(size, align);
        if (!block)
            return nullptr;
        std::memcpy(block, pointer, std::min(size, malloc_usable_size(pointer)));
        Deallocate(pointer);
        return block;
    }
    // Unrecorded while the system heap may hand the address to another thread.
    PointerRegistry::Stripe& oldStripe = m_Registry.GetStripe(pointer);
    oldStripe.lock.Lock();
    m_Registry.RemoveLocked(oldStripe, pointer);
    oldStripe.lock.Unlock();
    void* block = std::realloc(pointer, size);
    // A failed realloc leaves the old block valid, so its address is recorded again and the caller
    // can still free it.
    void* recordedBlock = block ? block : pointer;
    PointerRegistry::Stripe& stripe = m_Registry.GetStripe(recordedBlock);
    stripe.lock.Lock();
    m_Registry.InsertLocked(stripe, recordedBlock);
    stripe.lock.Unlock();
    return block;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) { return m_SmallBlocks.ContainsOr(m_Registry, pointer); }

size_t IphoneNewLabelAllocator::GetSystemPtrSize(const void* pointer) const
{
    if (!pointer)
        return 0;
    const SmallBlockHeap::Ownership small = m_SmallBlocks.Contains(pointer);
    if (small != SmallBlockHeap::Ownership::kElsewhere)
        return small == SmallBlockHeap::Ownership::kLive ? AllocationHeader::GetSize(pointer) : 0;
    if (!m_Registry.Contains(pointer))
        return 0;
    return malloc_usable_size(const_cast<void*>(pointer));
}

void IphoneNewLabelAllocator::ThreadCleanup() { m_SmallBlocks.ReleaseThreadCache(); }

size_t IphoneNewLabelAllocator::GetPtrSize(const void* pointer) const { return GetSystemPtrSize(pointer); }
