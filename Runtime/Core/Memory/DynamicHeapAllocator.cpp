/*
 * Serves allocations from a growing set of TLSF pools and falls back to one system block per
 * request when no pool can take it. Allocate tries the front pool of the list chosen by rounded
 * size, then for smaller requests the other pools from the back, then a new pool, and last the
 * system heap. Releasing and reallocating find the owner by address, first among the pool ranges
 * and then among the large records. Lists and counters change together under Lock, so the private
 * helpers expect the caller to hold it, and errors are logged after Unlock.
 */
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstring>

namespace
{
// size + align - 1 + 4, rounded up by less than 1/32 of itself so that
// similar sizes share TLSF lists.
size_t RoundRequest(size_t rawSize)
{
    if (rawSize <= 32)
        return rawSize;
    // The granule is the largest power of two not above rawSize / 32, or 1. For 1000 bytes, 1000 /
    // 32 is 31, so the granule is 16 and the result 1008. Below 64 bytes the granule stays 1 and
    // the size is unchanged.
    size_t granule = 1;
    while (granule * 2 <= rawSize / 32)
        granule *= 2;
    return (rawSize + granule - 1) & ~(granule - 1);
}

// Bytes of the raw block behind a user pointer: its TLSF block in a pool, or
// the system block of a large allocation.
size_t PoolRawSize(void* raw) { return TlsfBlockSize(raw); }

int HistogramBin(size_t size, int binCount)
{
    // Counts the halvings down to 1, which is floor(log2(size)); sizes 0 and 1 land in bin 0. A
    // size of 1000 gives 9, or 7 when binCount is 8, because the last bin collects everything
    // larger.
    int bin = 0;
    while (size > 1)
    {
        size >>= 1;
        ++bin;
    }
    return std::min(bin, binCount - 1);
}
} // namespace

// Takes no memory from the system; the first pool is made by the first Allocate that needs one. A
// pool record keeps its block size in 32 bits, so blockSize must be below 4 GiB.
template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t blockSize, size_t splitSize, bool useLocking,
                                                        const char* name)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_BlockSize(blockSize)
{
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    Lock();
    for (PoolList* list : {&m_SmallPools, &m_Pools})
    {
        PoolRecord* record = list->first;
        while (record)
        {
            // Read before the record is freed, since the link lives inside it.
            PoolRecord* next = record->next;
            // The block goes back to the system heap, whose next user must not meet poison left by
            // this allocator.
            KELTO_UNPOISON_MEMORY(record->blockStart, record->blockSize);
            LLAllocator::Free(record->blockStart);
            LLAllocator::Free(record);
            record = next;
        }
        *list = PoolList();
    }
    // Large blocks may still be in use; only their records go.
    LargeRecord* large = m_Large;
    while (large)
    {
        LargeRecord* next = large->next;
        LLAllocator::Free(large);
        large = next;
    }
    m_Large = nullptr;
    Unlock();
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Lock() const
{
    // The flag is set only in the constructor, so a Lock and its matching Unlock agree on whether
    // the mutex is taken.
    if (m_UseLocking)
        m_Mutex.Lock();
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlock() const
{
    if (m_UseLocking)
        m_Mutex.Unlock();
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolList& DynamicHeapAllocator<LLAllocator>::ListFor(size_t roundedSize)
{
    // A size equal to m_SplitSize goes to m_Pools. The choice matters only when allocating: a
    // release searches both lists by address.
    return roundedSize < m_SplitSize ? m_SmallPools : m_Pools;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlink(PoolList& list, PoolRecord* record)
{
    (record->previous ? record->previous->next : list.first) = record->next;
    (record->next ? record->next->previous : list.last) = record->previous;
    // The record leaves with null links, and the list's ends have been adjusted if it was first or
    // last. It is neither freed nor changed otherwise, so it can be pushed again at once.
    record->previous = record->next = nullptr;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PushFront(PoolList& list, PoolRecord* record)
{
    // In an empty list the record also becomes the last one.
    record->previous = nullptr;
    record->next = list.first;
    (list.first ? list.first->previous : list.last) = record;
    list.first = record;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromNewPool(PoolList& list, size_t size, size_t roundedSize)
{
    // Halve the block while the system refuses, as long as it stays above
    // twice the request and can still hold a pool.
    size_t blockSize = m_BlockSize;
    // With 1 MiB blocks and a request of 100 KiB, size * 2 + 1 is 204801, so 1 MiB, 512 KiB and
    // 256 KiB are tried but 128 KiB is not, provided the pool minimum is no larger.
    const size_t minimum = std::max(TlsfMinimumPoolSize(), size * 2 + 1);
    char* block = nullptr;
    while (blockSize >= minimum)
    {
        block = static_cast<char*>(LLAllocator::Malloc(blockSize));
        if (block)
            break;
        blockSize /= 2;
    }
    if (!block)
        return nullptr;
    PoolRecord* record = static_cast<PoolRecord*>(LLAllocator::Malloc(sizeof(PoolRecord)));
    TlsfPool pool = record ? TlsfCreatePool(block, blockSize) : nullptr;
    void* raw = pool ? TlsfMalloc(pool, roundedSize) : nullptr;
    // A missing record, a pool that could not be created and a request that does not fit all end
    // here, before any list or counter has changed.
    if (!raw)
    {
        LLAllocator::Free(record);
        LLAllocator::Free(block);
        return nullptr;
    }
    // Counts the size actually obtained, perhaps a halved one; the record keeps the same number so
    // that ReleaseLocked subtracts exactly this much.
    AddReserved(blockSize);
    *record = PoolRecord{nullptr, nullptr, pool, block, static_cast<uint32_t>(blockSize), 0};
    // The new pool goes to the front, where Allocate picks it up as the owner. Its allocation
    // count is still 0 until Allocate raises it.
    PushFront(list, record);
    return raw;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t rawSize)
{
    // The record is allocated first, so a failure at either step leaves at most the record to give
    // back.
    LargeRecord* record = static_cast<LargeRecord*>(LLAllocator::Malloc(sizeof(LargeRecord)));
    void* raw = record ? LLAllocator::Malloc(rawSize) : nullptr;
    if (!raw)
    {
        LLAllocator::Free(record);
        return nullptr;
    }
    *record = LargeRecord{m_Large, raw, nullptr, 0};
    // Allocate fills in the size and user pointer through m_Large, which works because the lock is
    // held and the new record is therefore still the head.
    m_Large = record;
    return raw;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t align)
{
    align = AllocationHeader::NormalizeAlign(align);
    size_t rawSize;
    if (!AllocationHeader::RawSize(size, align, &rawSize))
        return nullptr;
    // Only pool requests use the rounded size; a large allocation asks the system for the exact
    // raw size.
    const size_t rounded = RoundRequest(rawSize);

    Lock();
    PoolList& list = ListFor(rounded);
    PoolRecord* owner = nullptr;
    void* raw = nullptr;
    if (list.first)
    {
        raw = TlsfMalloc(list.first->pool, rounded);
        owner = raw ? list.first : nullptr;
    }
    // With 1 MiB blocks, a request of 256 KiB or more tries just the front pool and then goes to
    // the system heap, so big requests do not open pools they would mostly fill.
    if (!raw && size < m_BlockSize / 4)
    {
        for (PoolRecord* record = list.last; record && !raw; record = record->previous)
        {
            raw = TlsfMalloc(record->pool, rounded);
            if (raw)
            {
                // Moving the pool that had room to the front lets the next request try it first.
                // Relinking inside the loop is fine because the loop ends once raw is set.
                owner = record;
                Unlink(list, record);
                PushFront(list, record);
            }
        }
        if (!raw && size * 2 < m_BlockSize)
        {
            raw = AllocateFromNewPool(list, size, rounded);
            owner = raw ? list.first : nullptr;
        }
    }
    // The count is what keeps a pool alive: ReleaseLocked returns the block to the system when it
    // falls to 0. A null owner from here on means a large allocation.
    if (owner)
        ++owner->allocationCount;
    else if (!raw)
    {
        raw = AllocateLarge(rawSize);
        if (!raw)
        {
            Unlock();
            // Printed outside the lock: the console may allocate.
            ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            return nullptr;
        }
        m_Large->size = size;
        // Large allocations reserve the requested size, not the raw size, and ReleaseLocked
        // subtracts the same value from the record.
        AddReserved(size);
    }
    void* user = AllocationHeader::Write(raw, size, align);
    if (!owner)
        m_Large->user = user;
    AddAllocation(size, AllocationHeader::kOverhead);
    MemoryPoisoning::PoisonAround(raw, owner ? PoolRawSize(raw) : LLAllocator::GetSize(raw), user, size);
    Unlock();
    return user;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolRecord* DynamicHeapAllocator<LLAllocator>::FindPool(
    const void* address, PoolList** listOut) const
{
    const char* at = static_cast<const char*>(address);
    for (const PoolList* list : {&m_SmallPools, &m_Pools})
    {
        for (PoolRecord* record = list->first; record; record = record->next)
        {
            // The range is half open, so the address just past a block belongs to no pool. Only
            // addresses are compared; nothing is read through the pointer.
            if (at >= record->blockStart && at < record->blockStart + record->blockSize)
            {
                if (listOut)
                    *listOut = const_cast<PoolList*>(list);
                return record;
            }
        }
    }
    return nullptr;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::ReleaseLocked(void* pointer)
{
    PoolList* list = nullptr;
    PoolRecord* record = FindPool(pointer, &list);
    if (record)
    {
        // Size and raw start are read from the header before TlsfFree, after which the block
        // belongs to the pool again. An address inside a pool is taken to be the user pointer of a
        // live allocation without further checks.
        const size_t size = AllocationHeader::GetSize(pointer);
        void* raw = AllocationHeader::GetRaw(pointer);
        RemoveAllocation(size, AllocationHeader::kOverhead);
        // TLSF keeps its free-list links inside free blocks, so the memory must be writable before
        // it is handed back.
        KELTO_UNPOISON_MEMORY(raw, PoolRawSize(raw));
        TlsfFree(record->pool, raw);
        if (--record->allocationCount == 0)
        {
            Unlink(*list, record);
            RemoveReserved(record->blockSize);
            KELTO_UNPOISON_MEMORY(record->blockStart, record->blockSize);
            LLAllocator::Free(record->blockStart);
            LLAllocator::Free(record);
        }
        return true;
    }
    // Walking with a pointer to the link lets the match be cut out without tracking its
    // predecessor, whether it is the head or not.
    for (LargeRecord** link = &m_Large; *link; link = &(*link)->next)
    {
        LargeRecord* large = *link;
        if (large->user != pointer)
            continue;
        RemoveAllocation(large->size, AllocationHeader::kOverhead);
        RemoveReserved(large->size);
        KELTO_UNPOISON_MEMORY(large->raw, LLAllocator::GetSize(large->raw));
        LLAllocator::Free(large->raw);
        *link = large->next;
        LLAllocator::Free(large);
        return true;
    }
    return false;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (!pointer)
        return false;
    Lock();
    const bool released = ReleaseLocked(pointer);
    Unlock();
    return released;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* pointer)
{
    if (pointer && !TryDeallocate(pointer))
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t align)
{
    if (!pointer)
        return Allocate(size, align);
    align = AllocationHeader::NormalizeAlign(align);
    size_t rawSize;
    if (!AllocationHeader::RawSize(size, align, &rawSize))
        return nullptr;

    Lock();
    PoolRecord* record = FindPool(pointer);
    bool known = record != nullptr;
    for (LargeRecord* large = m_Large; large && !known; large = large->next)
        known = large->user == pointer;
    if (!known)
    {
        Unlock();
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
        return nullptr;
    }
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    if (record)
    {
        // The old gap must be read now, because the resize may move the block and the header is
        // rewritten later.
        const size_t oldGap = AllocationHeader::GetGap(pointer);
        void* oldRaw = AllocationHeader::GetRaw(pointer);
        KELTO_UNPOISON_MEMORY(oldRaw, PoolRawSize(oldRaw));
        void* raw = TlsfRealloc(record->pool, oldRaw, rawSize);
        if (!raw)
            MemoryPoisoning::PoisonAround(oldRaw, PoolRawSize(oldRaw), pointer, oldSize);
        if (raw)
        {
            const size_t newGap = AllocationHeader::GapFor(reinterpret_cast<uintptr_t>(raw), align);
            // TLSF keeps the bytes at their old offset from the raw start, but a new address or
            // alignment may need another gap. Going from gap 4 to 12, the payload shifts up 8
            // bytes; the ranges can overlap, hence memmove.
            if (newGap != oldGap)
            {
                char* base = static_cast<char*>(raw) + 4;
                std::memmove(base + newGap, base + oldGap, std::min(oldSize, size));
            }
            // Removing before adding keeps the peak honest: with 1000 bytes used, growing 100 to
            // 150 passes through 900 to 1050 and never counts both sizes.
            RemoveAllocation(oldSize, AllocationHeader::kOverhead);
            // Written after the payload has moved, since the new header could otherwise overwrite
            // bytes still to be copied.
            void* user = AllocationHeader::Write(raw, size, align);
            AddAllocation(size, AllocationHeader::kOverhead);
            MemoryPoisoning::PoisonAround(raw, PoolRawSize(raw), user, size);
            Unlock();
            return user;
        }
    }
    Unlock();

    // A large block, or a pool that can neither grow the block nor move it.
    void* moved = Allocate(size, align);
    if (!moved)
        return nullptr;
    // Until the copy is done both blocks are live and counted, and if Allocate failed the old one
    // is still valid. Copying the smaller size covers growing and shrinking.
    std::memcpy(moved, pointer, std::min(oldSize, size));
    Deallocate(pointer);
    return moved;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* pointer)
{
    if (!pointer)
        return false;
    const bool lock = m_UseLocking || !Thread::CurrentThreadIsMainThread();
    if (lock)
        m_Mutex.Lock();
    bool found = FindPool(pointer) != nullptr;
    // Large blocks match only on their exact user pointer, so an address in the middle of one is
    // not found.
    for (LargeRecord* large = m_Large; large && !found; large = large->next)
        found = large->user == pointer;
    if (lock)
        m_Mutex.Unlock();
    return found;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    Lock();
    int corrupted = 0;
    for (PoolList* list : {&m_SmallPools, &m_Pools})
    {
        for (PoolRecord* record = list->first; record; record = record->next)
        {
            // Checking goes on after a bad pool so that the message can give the total. Large
            // allocations have no pool and are not checked.
            if (!TlsfCheck(record->pool))
                ++corrupted;
        }
    }
    Unlock();
    if (corrupted != 0)
        ErrorString(FormatString("%s: %d corrupted pool(s)", GetName(), corrupted));
    return corrupted == 0;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::AddHistogram(int* counts, int binCount, bool used)
{
    // The walk callback captures nothing, so the arguments travel through its user pointer. Sizes
    // are those of the TLSF blocks, not the requested ones.
    struct Context
    {
        int* counts;
        int binCount;
        bool used;
    } context{counts, binCount, used};
    for (PoolList* list : {&m_SmallPools, &m_Pools})
    {
        for (PoolRecord* record = list->first; record; record = record->next)
        {
            TlsfWalkPool(record->pool, [](void*, size_t size, bool blockUsed, void* user) {
                Context* context = static_cast<Context*>(user);
                if (blockUsed == context->used)
                    ++context->counts[HistogramBin(size, context->binCount)];
            }, &context);
        }
    }
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetFreeBlockHistogram(int* counts, int binCount)
{
    if (!counts || binCount <= 0)
        return;
    Lock();
    std::fill(counts, counts + binCount, 0);
    AddHistogram(counts, binCount, false);
    Unlock();
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::GetUsedBlockHistogram(int* counts, int binCount)
{
    if (!counts || binCount <= 0)
        return;
    Lock();
    // Adds to whatever the bins already hold. Large allocations lie outside the pools and are not
    // counted.
    AddHistogram(counts, binCount, true);
    Unlock();
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    // Reads the header in front of the pointer without a lock or an ownership check, so the
    // pointer must be a live allocation of this heap.
    return pointer ? AllocationHeader::GetSize(pointer) : 0;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::GetAllocationStart(const void* pointer)
{
    return const_cast<void*>(pointer);
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetPoolCount() const
{
    Lock();
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_Pools})
        for (PoolRecord* record = list->first; record; record = record->next)
            ++count;
    Unlock();
    return count;
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetLargeAllocationCount() const
{
    Lock();
    int count = 0;
    for (LargeRecord* large = m_Large; large; large = large->next)
        ++count;
    Unlock();
    return count;
}

// The member definitions are in this source file, so only the instantiation named here can be
// linked; another low-level allocator needs its own line.
template class DynamicHeapAllocator<LowLevelAllocator>;
