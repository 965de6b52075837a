/*
 * Turns a request into either a small block or a raw block of LLAllocator with a header written
 * before the user pointer. For raw blocks the registry holds the user pointer and its stripe the
 * byte counts, so an insertion with AddBlock, or a removal with RemoveBlock, is done under one
 * lock. Freeing and resizing a raw block must find it in the registry before they read its header.
 * The statistics add the registry's figures to those of the small-block heap.
 */
#include "Runtime/Core/Memory/KeltoDefaultAllocator.h"

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

#include <algorithm>
#include <cstring>

template<class LLAllocator>
KeltoDefaultAllocator<LLAllocator>::KeltoDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template<class LLAllocator>
KeltoDefaultAllocator<LLAllocator>::~KeltoDefaultAllocator() = default;

template<class LLAllocator>
void* KeltoDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t align)
{
    // A small request that the front end cannot serve falls through to the raw route below.
    if (align <= 16 && size <= SmallBlockHeap::kMaxSize)
    {
        if (void* block = m_SmallBlocks.Allocate(size))
            return block;
    }
    align = AllocationHeader::NormalizeAlign(align);
    size_t rawSize;
    // A size that RawSize refuses fails here, before any memory is taken.
    if (!AllocationHeader::RawSize(size, align, &rawSize))
        return nullptr;
    void* raw = LLAllocator::Malloc(rawSize);
    if (!raw)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, align);
    PointerRegistry::Stripe& stripe = m_Registry.GetStripe(user);
    stripe.lock.Lock();
    // Without an entry the block could never be freed through TryDeallocate, so the raw memory is
    // returned and the request fails.
    if (!m_Registry.InsertLocked(stripe, user))
    {
        stripe.lock.Unlock();
        LLAllocator::Free(raw);
        return nullptr;
    }
    PointerRegistry::AddBlock(stripe, size);
    stripe.lock.Unlock();
    MemoryPoisoning::PoisonAround(raw, rawSize, user, size);
    return user;
}

template<class LLAllocator>
bool KeltoDefaultAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (!pointer)
        return false;
    const SmallBlockHeap::Ownership small = m_SmallBlocks.Free(pointer);
    if (small != SmallBlockHeap::Ownership::kElsewhere)
        return small == SmallBlockHeap::Ownership::kLive;
    PointerRegistry::Stripe& stripe = m_Registry.GetStripe(pointer);
    stripe.lock.Lock();
    if (!m_Registry.RemoveLocked(stripe, pointer))
    {
        stripe.lock.Unlock();
        return false;
    }
    // The header is read only once the registry has confirmed the pointer, as a foreign address
    // may have no header, and before the raw block is freed.
    PointerRegistry::RemoveBlock(stripe, AllocationHeader::GetSize(pointer));
    stripe.lock.Unlock();
    void* raw = AllocationHeader::GetRaw(pointer);
    // Allocate poisoned parts of the raw block, so the whole of it is unpoisoned before the system
    // heap gets it back and may hand it out again.
    KELTO_UNPOISON_MEMORY(raw, LLAllocator::GetSize(raw));
    LLAllocator::Free(raw);
    return true;
}

template<class LLAllocator>
void KeltoDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

template<class LLAllocator>
void* KeltoDefaultAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t align)
{
    if (!pointer)
        return Allocate(size, align);
    void* small;
    if (m_SmallBlocks.Reallocate(pointer, size, align, *this, &small))
        return small;
    align = AllocationHeader::NormalizeAlign(align);
    size_t rawSize;
    if (!AllocationHeader::RawSize(size, align, &rawSize))
        return nullptr;

    // The bit is cleared before the system heap may hand the old address to
    // another thread.
    PointerRegistry::Stripe& oldStripe = m_Registry.GetStripe(pointer);
    oldStripe.lock.Lock();
    // A pointer that is not recorded is refused with null, and its memory is neither read nor
    // changed.
    if (!m_Registry.RemoveLocked(oldStripe, pointer))
    {
        oldStripe.lock.Unlock();
        return nullptr;
    }
    // Size and gap are saved now because a successful Realloc may release the old block together
    // with its header.
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    const size_t oldGap = AllocationHeader::GetGap(pointer);
    PointerRegistry::RemoveBlock(oldStripe, oldSize);
    oldStripe.lock.Unlock();

    void* oldRaw = AllocationHeader::GetRaw(pointer);
    const size_t oldRawSize = LLAllocator::GetSize(oldRaw);
    KELTO_UNPOISON_MEMORY(oldRaw, oldRawSize);
    void* newRaw = LLAllocator::Realloc(oldRaw, rawSize);
    // The old block is still valid after a failed Realloc, so the poisoning, the registry entry
    // and the byte count are put back and the caller keeps its pointer.
    if (!newRaw)
    {
        MemoryPoisoning::PoisonAround(oldRaw, oldRawSize, pointer, oldSize);
        oldStripe.lock.Lock();
        if (m_Registry.InsertLocked(oldStripe, pointer))
            PointerRegistry::AddBlock(oldStripe, oldSize);
        oldStripe.lock.Unlock();
        return nullptr;
    }
    const size_t newGap = AllocationHeader::GapFor(reinterpret_cast<uintptr_t>(newRaw), align);
    // The gap depends on the raw address and the alignment, so it can change when the block moves.
    // Realloc kept the bytes at their old offset; with gaps 12 and 44 they shift from raw + 16 to
    // raw + 48. The ranges may overlap, hence memmove, and the shift must come before Write places
    // the new header.
    if (newGap != oldGap)
    {
        char* base = static_cast<char*>(newRaw) + 4;
        std::memmove(base + newGap, base + oldGap, std::min(oldSize, size));
    }
    void* user = AllocationHeader::Write(newRaw, size, align);
    MemoryPoisoning::PoisonAround(newRaw, rawSize, user, size);

    // The new address may belong to another stripe than the old one, so the stripe is looked up
    // again.
    PointerRegistry::Stripe& newStripe = m_Registry.GetStripe(user);
    newStripe.lock.Lock();
    // Without room for a registry leaf the block stays usable but unrecorded:
    // better than losing the caller's data, whose old block is already gone.
    if (m_Registry.InsertLocked(newStripe, user))
        PointerRegistry::AddBlock(newStripe, size);
    newStripe.lock.Unlock();
    return user;
}

template<class LLAllocator>
bool KeltoDefaultAllocator<LLAllocator>::Contains(const void* pointer)
{
    return m_SmallBlocks.ContainsOr(m_Registry, pointer);
}

template<class LLAllocator>
size_t KeltoDefaultAllocator<LLAllocator>::GetAllocatedMemorySize() const
{
    return m_Registry.GetUsedBytes() + m_SmallBlocks.GetUsedBytes();
}

template<class LLAllocator>
size_t KeltoDefaultAllocator<LLAllocator>::GetAllocatorSizeTotalUsed() const
{
    return GetReservedSizeTotal() + m_Registry.GetTableBytes() + m_SmallBlocks.GetBookkeepingBytes();
}

template<class LLAllocator>
size_t KeltoDefaultAllocator<LLAllocator>::GetReservedSizeTotal() const
{
    // Each live block counts kOverhead bytes on top of its size: three blocks of 100 bytes with 19
    // each give 300 + 57 = 357.
    return GetAllocatedMemorySize() + AllocationHeader::kOverhead * GetAllocationCount();
}

template<class LLAllocator>
size_t KeltoDefaultAllocator<LLAllocator>::GetPeakAllocatedMemorySize() const
{
    return m_Registry.GetPeakBytes() + m_SmallBlocks.GetPeakBytes();
}

template<class LLAllocator>
uint32_t KeltoDefaultAllocator<LLAllocator>::GetAllocationCount() const
{
    return m_Registry.GetCount() + m_SmallBlocks.GetCount();
}

template<class LLAllocator>
size_t KeltoDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    // Reads the header without asking the registry, so the pointer must be null or a block of this
    // allocator.
    return pointer ? AllocationHeader::GetSize(pointer) : 0;
}

template<class LLAllocator>
void* KeltoDefaultAllocator<LLAllocator>::GetAllocationStart(const void* pointer)
{
    // Returns the address as given and does not search for the start of a block.
    return const_cast<void*>(pointer);
}

template<class LLAllocator>
void KeltoDefaultAllocator<LLAllocator>::ThreadCleanup()
{
    m_SmallBlocks.ReleaseThreadCache();
}

// The member functions are defined in this source file only, so other files link against this
// instantiation; another LLAllocator needs its own line here.
template class KeltoDefaultAllocator<LowLevelAllocator>;
