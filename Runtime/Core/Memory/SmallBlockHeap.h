#pragma once
// The per-thread size-class front end of the default allocators: blocks of up
// to kMaxSize bytes (16-byte aligned) carved from 4-MiB regions of one
// process-wide address reservation. A region belongs to one heap, recorded
// once in a lock-free region table; its first 64-KiB page holds the headers of
// the other 63 pages, and a page serves one size class. So ownership is exact
// without a lock: region table, page header, the slot's offset, the slot's
// live tag.
//
// Each slot is a 16-byte header and the block: the header's first 8 bytes
// hold the live tag (a free slot keeps its free-list link there), the next 8
// the allocation header of the default allocator (gap 12, then the requested
// size shifted left by one with bit 0 set), so GetPtrSize reads it as for any
// other block.
//
// Every thread has its own cache per heap: it owns pages and allocates and
// frees their blocks without atomics; a block freed by another thread goes to
// its page's atomic list, which the owner collects when it runs out. When a
// thread ends (ReleaseThreadCache, or the end of the thread) its pages are
// handed to the heap for other threads to adopt; pages that empty go back to
// the heap for any size class. Counters are kept per thread and summed on
// demand. Requests the front end cannot serve (larger, address space
// exhausted, more than 64 heaps alive) answer null and the caller takes its
// general path. Private to the memory area; the layout and the inline fast
// paths are in SmallBlockHeap_Local.h.

#include "Runtime/Core/Memory/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;

class SmallBlockHeap
{
public:
    static constexpr size_t kMaxSize = 1024;
    static constexpr size_t kSlotHeaderSize = 16;
    static constexpr size_t kPageSize = 65536;
    static constexpr size_t kRegionSize = 4u << 20;
    static constexpr int kClassCount = 20;

    enum class Ownership
    {
        kElsewhere, // not in this heap's regions: ask the other kinds of block
        kNotLive,   // in this heap's regions but not a live block (freed, or not its start)
        kLive,
        kDeferred, // FreeFast only: nothing done, the release needs Free
    };

    SmallBlockHeap();
    // Frees the thread caches; regions still holding live blocks stay mapped
    // (their blocks are no longer owned by anyone), empty ones are reused.
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    // False when the front end is off for this heap (more than 64 alive).
    bool IsEnabled() const { return m_Slot >= 0; }

    // A 16-byte aligned block of size bytes, or null when the front end
    // cannot serve it (size above kMaxSize included). Any thread.
    void* Allocate(size_t size);
    // Releases a live block of this heap given by its exact pointer (kLive);
    // nothing is done for anything else. Any thread.
    Ownership Free(void* pointer);
    // Inline fast paths (SmallBlockHeap_Local.h) for blocks the calling thread
    // has at hand: AllocateFast (size <= kMaxSize, enabled heap) answers null
    // when Allocate has to work harder; FreeFast answers kDeferred when the
    // block is live but its release needs Free (another thread's block, or
    // the last one of a page).
    void* AllocateFast(size_t size);
    Ownership FreeFast(void* pointer);
    // kLive when pointer lies in the first 16 bytes of a live block of this
    // heap. Reads nothing outside this heap's regions.
    Ownership Contains(const void* pointer) const;
    // Gives a live block of this heap a new requested size when its slot holds
    // it; false (nothing changed) otherwise.
    bool TryResize(void* pointer, size_t size);

    // What an allocator with this front end answers for a pointer that may be
    // one of its small blocks. ContainsOr: registry (anything with Contains)
    // records its other blocks. Reallocate: false when pointer is not in this
    // heap's regions (the allocator's own path goes on); else *result is the
    // block in its slot, moved through owner.Allocate, or null (not a live
    // block's start, or no memory: the old block stays).
    template<class Registry>
    bool ContainsOr(Registry& registry, const void* pointer) const
    {
        if (!pointer)
            return false;
        const Ownership small = Contains(pointer);
        return small == Ownership::kElsewhere ? registry.Contains(pointer) : small == Ownership::kLive;
    }
    bool Reallocate(void* pointer, size_t size, size_t align, BaseAllocator& owner, void** result);

    // Sums over every thread: requested bytes and blocks live, and an upper
    // bound of the peak of the requested bytes.
    size_t GetUsedBytes() const;
    uint32_t GetCount() const;
    size_t GetPeakBytes() const;
    // Headers of the regions in use and the thread caches.
    size_t GetBookkeepingBytes() const;

    // Hands the calling thread's pages and counters back to the heap.
    void ReleaseThreadCache();

    // The block size of a class, and the slot index of an offset in a page of
    // that class (a multiply by the stride's reciprocal; tested exact).
    static size_t ClassSize(int classIndex);
    static uint32_t IndexInPage(uint32_t offset, int classIndex);

    struct Page;
    struct Region;
    struct ThreadCache;

private:
    friend struct SmallBlockThreadExit;

    ThreadCache* CreateCache();
    void* AllocateSlow(size_t size);
    void* Refill(ThreadCache* cache, int classIndex, Page** pageOut);
    bool Replenish(ThreadCache* cache, Page* page);
    Page* TakePage(ThreadCache* cache, int classIndex);
    Page* CarvePageLocked();
    void ReleaseEmptyPage(ThreadCache* cache, Page* page);
    bool Collect(ThreadCache* cache, Page* page);
    void RetireCacheLocked(ThreadCache* cache);
    void FreeRemote(Page* page, void* slot, size_t size);
    char* FindLiveSlot(const void* pointer, bool exact, Page** pageOut, bool* inRegions) const;
    size_t PeakBoundLocked() const;

    int m_Slot = -1;          // index into the threads' cache tables; -1: front end off
    uint64_t m_Serial = 0;    // never reused, so a stale thread entry cannot match
    mutable SpinLock m_Lock;  // page lists, regions, the cache list, retired counters
    ThreadCache* m_Caches = nullptr;
    Page* m_FreePages = nullptr;
    Page* m_Abandoned[kClassCount] = {};
    Region* m_Regions = nullptr;
    Region* m_CarveRegion = nullptr;
    int m_NextPageInRegion = 0;
    size_t m_BookkeepingBytes = 0;
    size_t m_RetiredUsed = 0;
    size_t m_PeakFloor = 0;
    // Frees from threads that do not own the page, subtracted (wrapping) until
    // the owner collects the blocks and takes the subtraction over.
    std::atomic<size_t> m_RemoteUsed{0};
    std::atomic<uint32_t> m_RemoteCount{0};
};
