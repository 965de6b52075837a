/*
 * Serves small blocks from pages of equal slots, which are cut from large regions of one reserved
 * address range. A thread allocates from its own cache without a lock; when a free list runs dry,
 * Refill reuses the thread's pages, then adopts abandoned ones, then takes free or new ones from
 * the heap. A block freed by its page's owner goes straight back to a local list, and one freed
 * elsewhere goes onto the page's atomic remote list until the owner collects it. When a thread
 * ends, its pages return to the heap for others to adopt. Where both locks are needed, the global
 * heap lock is taken before the heap's own.
 */
#include "Runtime/Core/Memory/SmallBlockHeap.h"

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/SmallBlockHeap_Local.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

using namespace SmallBlocks;

constinit thread_local ThreadEntry SmallBlocks::t_Caches[kMaxHeaps] = {};
std::atomic<char*> SmallBlocks::g_Base{nullptr};
std::atomic<SmallBlockHeap*> SmallBlocks::g_RegionOwner[kReservedRegions];

namespace
{
// Never-used slots are linked into a free list at most this many at a time,
// and never past the next system page: a page is touched only when needed.
constexpr uint32_t kCarveBatch = 64;
constexpr uintptr_t kSystemPageSize = 4096;

// The reservation's regions not in use (shared by every heap).
SpinLock s_RegionLock;
// A failed reservation is remembered and not tried again, so later calls return null without
// another system call.
bool s_ReserveFailed = false;
uint32_t s_NextFreshRegion = 0;
uint32_t s_FreeRegions[kReservedRegions];
uint32_t s_FreeRegionCount = 0;

// Heaps alive, by the slot of the threads' cache tables.
struct HeapSlot
{
    SmallBlockHeap* heap;
    // Slots are reused after a heap dies, but serials are not. A thread's entry left over from a
    // dead heap therefore fails the comparison with the new heap's serial. Serials start at 1, so
    // a zeroed entry matches no heap.
    uint64_t serial;
};
SpinLock s_HeapLock;
HeapSlot s_Heaps[kMaxHeaps];
uint64_t s_NextSerial = 1;

thread_local bool t_Exiting = false;
} // namespace

// Ends the thread's caches when the thread ends, whoever started it.
struct SmallBlockThreadExit
{
    bool armed = false;
    ~SmallBlockThreadExit()
    {
        // Set before the caches go, so that an allocation made by a later thread-local destructor
        // cannot create a cache that nobody would retire.
        t_Exiting = true;
        for (int slot = 0; slot < kMaxHeaps; ++slot)
        {
            ThreadEntry& entry = t_Caches[slot];
            if (!entry.cache)
                continue;
            // The lock is held until the cache is retired. A heap's destructor must take it to
            // give up its slot, so the heap found here cannot vanish in between. If the heap is
            // already gone, its destructor has freed the cache.
            s_HeapLock.Lock();
            SmallBlockHeap* heap = s_Heaps[slot].serial == entry.serial ? s_Heaps[slot].heap : nullptr;
            if (heap)
            {
                heap->m_Lock.Lock();
                heap->RetireCacheLocked(entry.cache);
                heap->m_Lock.Unlock();
            }
            s_HeapLock.Unlock();
            entry = ThreadEntry{};
        }
    }
};

namespace
{
thread_local SmallBlockThreadExit t_ThreadExit;

char* Reservation()
{
    char* base = g_Base.load(std::memory_order_acquire);
    if (base)
        return base;
    s_RegionLock.Lock();
    // Another thread may have made the reservation while this one waited for the lock, so the base
    // is tested again before mapping.
    if (!g_Base.load(std::memory_order_relaxed) && !s_ReserveFailed)
    {
        // The extra region is slack for alignment: rounding the start up loses less than one
        // region, so kReservedRegions whole ones still fit. PROT_NONE with MAP_NORESERVE claims
        // addresses only; AcquireRegion opens regions one by one.
        const size_t size = kReservedRegions * SmallBlockHeap::kRegionSize + SmallBlockHeap::kRegionSize;
        void* memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            s_ReserveFailed = true;
        else
        {
            // The mask works only for a region size that is a power of two.
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(memory) + SmallBlockHeap::kRegionSize - 1) &
                                      ~(uintptr_t(SmallBlockHeap::kRegionSize) - 1);
            g_Base.store(reinterpret_cast<char*>(aligned), std::memory_order_release);
        }
    }
    s_RegionLock.Unlock();
    return g_Base.load(std::memory_order_acquire);
}

SmallBlockHeap::Region* AcquireRegion(SmallBlockHeap* heap)
{
    char* base = Reservation();
    if (!base)
        return nullptr;
    s_RegionLock.Lock();
    bool fresh = false;
    uint32_t index = 0;
    // Returned regions are used before fresh ones. They are still readable and writable, so only a
    // fresh index needs mprotect.
    if (s_FreeRegionCount > 0)
        index = s_FreeRegions[--s_FreeRegionCount];
    else if (s_NextFreshRegion < kReservedRegions)
    {
        index = s_NextFreshRegion++;
        fresh = true;
    }
    else
    {
        s_RegionLock.Unlock();
        return nullptr;
    }
    s_RegionLock.Unlock();
    char* memory = base + size_t(index) * SmallBlockHeap::kRegionSize;
    if (fresh && mprotect(memory, SmallBlockHeap::kRegionSize, PROT_READ | PROT_WRITE) != 0)
        return nullptr; // the index stays taken: the system refused that memory
    auto* region = new (memory) SmallBlockHeap::Region();
    region->index = index;
    // Page 0 gets no start because the Region record itself lies there. Every loop over pages
    // begins at 1 for the same reason.
    for (int i = 1; i < kPagesPerRegion; ++i)
        region->pages[i].start = memory + size_t(i) * SmallBlockHeap::kPageSize;
    g_RegionOwner[index].store(heap, std::memory_order_release);
    return region;
}

void ReleaseRegion(SmallBlockHeap::Region* region, bool reuse)
{
    // Read first, since the index lives in the region and madvise wipes it. The owner entry is
    // cleared before the index is offered for reuse, or a new owner's entry could be overwritten
    // with null.
    const uint32_t index = region->index;
    g_RegionOwner[index].store(nullptr, std::memory_order_release);
    if (!reuse)
        return; // blocks still live in it: it stays as it is, owned by nobody
    char* memory = reinterpret_cast<char*>(region);
    KELTO_UNPOISON_MEMORY(memory, SmallBlockHeap::kRegionSize);
    madvise(memory, SmallBlockHeap::kRegionSize, MADV_DONTNEED); // zero again on next use
    s_RegionLock.Lock();
    s_FreeRegions[s_FreeRegionCount++] = index;
    s_RegionLock.Unlock();
}

void ResetPage(SmallBlockHeap::Page* page)
{
    // Expects a page without live blocks. remoteFree needs no reset: a block waiting there is
    // still counted in used, so a count of zero means that the list is empty.
    page->localFree = nullptr;
    page->bump.store(page->start, std::memory_order_relaxed);
    page->used.store(0, std::memory_order_relaxed);
    page->classIndex.store(-1, std::memory_order_relaxed);
    page->owner.store(nullptr, std::memory_order_relaxed);
}

void FormatPage(SmallBlockHeap::Page* page, int classIndex)
{
    ResetPage(page);
    page->stride.store(kClasses.stride[classIndex], std::memory_order_relaxed);
    page->reciprocal.store(kClasses.reciprocal[classIndex], std::memory_order_relaxed);
    page->classIndex.store(classIndex, std::memory_order_relaxed);
}

void Unlink(SmallBlockHeap::Page*& head, SmallBlockHeap::Page* page)
{
    if (page->prev)
        page->prev->next = page->next;
    else
        head = page->next;
    if (page->next)
        page->next->prev = page->prev;
    page->prev = page->next = nullptr;
}

void PushFront(SmallBlockHeap::Page*& head, SmallBlockHeap::Page* page)
{
    page->prev = nullptr;
    page->next = head;
    if (head)
        head->prev = page;
    head = page;
}

// Links a batch of never-used slots of the page into its free list (owner
// only); false when every slot has been handed out before.
bool CarveBatch(SmallBlockHeap::Page* page)
{
    const int classIndex = page->classIndex.load(std::memory_order_relaxed);
    const uint32_t stride = kClasses.stride[classIndex];
    char* end = page->start + size_t(kClasses.capacity[classIndex]) * stride;
    char* bump = page->bump.load(std::memory_order_relaxed);
    if (bump >= end)
        return false;
    const uintptr_t pageEnd = (reinterpret_cast<uintptr_t>(bump) | (kSystemPageSize - 1)) + 1;
    // Rounds up, so the last slot may start in this system page and end in the next. With 96 bytes
    // left and a stride of 64, (96 + 63) / 64 gives 2 slots, the second crossing the boundary.
    const uint32_t inPage = static_cast<uint32_t>((pageEnd - reinterpret_cast<uintptr_t>(bump) + stride - 1) / stride);
    const uint32_t count = std::min({kCarveBatch, inPage, static_cast<uint32_t>((end - bump) / stride)});
    void* next = page->localFree;
    // Going from the last slot to the first leaves the list in rising address order, so memory is
    // handed out from the low end.
    for (uint32_t i = count; i-- > 0;)
    {
        char* slot = bump + size_t(i) * stride;
        KELTO_UNPOISON_MEMORY(slot, SmallBlockHeap::kSlotHeaderSize);
        // In a sanitizer build only the header, which the heap itself reads, stays accessible;
        // touching the rest of a slot not handed out is reported.
        KELTO_POISON_MEMORY(slot + SmallBlockHeap::kSlotHeaderSize, stride - SmallBlockHeap::kSlotHeaderSize);
        StoreLink(slot, next);
        next = slot;
    }
    page->bump.store(bump + size_t(count) * stride, std::memory_order_relaxed);
    page->localFree = next;
    return true;
}
} // namespace

size_t SmallBlockHeap::ClassSize(int classIndex) { return kClassSizes[classIndex]; }

uint32_t SmallBlockHeap::IndexInPage(uint32_t offset, int classIndex)
{
    // Divides by the stride with a multiply and a shift. With a reciprocal of 67108864, which is
    // 2^32 / 64, offset 200 gives 3. The 64-bit product keeps the multiplication from overflowing.
    return static_cast<uint32_t>((uint64_t(offset) * kClasses.reciprocal[classIndex]) >> 32);
}

SmallBlockHeap::SmallBlockHeap()
{
    s_HeapLock.Lock();
    for (int slot = 0; slot < kMaxHeaps; ++slot)
    {
        if (s_Heaps[slot].heap)
            continue;
        m_Slot = slot;
        m_Serial = s_NextSerial++;
        s_Heaps[slot] = {this, m_Serial};
        break;
    }
    s_HeapLock.Unlock();
}

SmallBlockHeap::~SmallBlockHeap()
{
    if (m_Slot >= 0)
    {
        s_HeapLock.Lock();
        s_Heaps[m_Slot] = HeapSlot{};
        s_HeapLock.Unlock();
    }
    // The slot was given up first, so an exiting thread no longer finds this heap, and one that
    // already had was waited for. Holding only one lock at a time here avoids a deadlock with the
    // exit hook.
    m_Lock.Lock();
    while (ThreadCache* cache = m_Caches)
    {
        m_Caches = cache->next;
        cache->~ThreadCache();
        LowLevelAllocator::Free(cache);
    }
    while (Region* region = m_Regions)
    {
        // The link must be read before ReleaseRegion, which may wipe the region. A region with any
        // page still counting blocks is not reused, so those blocks keep their memory.
        m_Regions = region->next;
        bool empty = true;
        for (int i = 1; i < kPagesPerRegion && empty; ++i)
            empty = region->pages[i].used.load(std::memory_order_relaxed) == 0;
        ReleaseRegion(region, empty);
    }
    m_Lock.Unlock();
}

SmallBlockHeap::ThreadCache* SmallBlockHeap::CreateCache()
{
    // A thread that is ending gets no new cache, and Allocate then returns null.
    if (t_Exiting)
        return nullptr;
    void* memory = LowLevelAllocator::Malloc(sizeof(ThreadCache));
    if (!memory)
        return nullptr;
    ThreadCache* cache = new (memory) ThreadCache();
    m_Lock.Lock();
    cache->next = m_Caches;
    if (m_Caches)
        m_Caches->prev = cache;
    m_Caches = cache;
    m_BookkeepingBytes += sizeof(ThreadCache);
    m_Lock.Unlock();
    t_ThreadExit.armed = true; // constructs the thread's exit hook
    // Overwrites whatever a dead heap left in this slot. Its cache was freed by that heap's
    // destructor, so nothing is lost.
    t_Caches[m_Slot] = {m_Serial, cache};
    return cache;
}

void* SmallBlockHeap::Allocate(size_t size)
{
    if (size > kMaxSize || m_Slot < 0)
        return nullptr;
    if (void* block = AllocateFast(size))
        return block;
    return AllocateSlow(size);
}

void* SmallBlockHeap::AllocateSlow(size_t size)
{
    const ThreadEntry& entry = t_Caches[m_Slot];
    ThreadCache* cache = entry.serial == m_Serial ? entry.cache : CreateCache();
    if (!cache)
        return nullptr;
    // Sizes are looked up in steps of 16 bytes, rounded up: 1 to 16 use entry 1, and 17 uses entry
    // 2.
    const int classIndex = kClasses.ofSize[(size + 15) >> 4];
    Page* page = cache->current[classIndex];
    void* slot = cache->free[classIndex];
    if (slot)
        cache->free[classIndex] = LoadLink(slot);
    else if (!(slot = Refill(cache, classIndex, &page)))
        return nullptr;
    Add<uint32_t>(page->used, 1);
    return HandOut(cache, slot, size);
}

bool SmallBlockHeap::Replenish(ThreadCache* cache, Page* page)
{
    // Cheapest source first: slots already at hand, then blocks freed by other threads, and
    // never-used memory last, so new system pages are touched only when nothing can be reused.
    return page->localFree || Collect(cache, page) || CarveBatch(page);
}

void* SmallBlockHeap::Refill(ThreadCache* cache, int classIndex, Page** pageOut)
{
    // The current page's list is empty (while current, its list is the
    // cache's): carve more of it or take back what other threads freed, else
    // switch to another page of the thread, else take one from the heap.
    Page* page = cache->current[classIndex];
    bool found = page && Replenish(cache, page);
    for (Page* other = cache->pages[classIndex]; !found && other; other = other->next)
    {
        if (other != page && Replenish(cache, other))
        {
            page = other;
            found = true;
        }
    }
    // An adopted page may have every block in use: it stays with this thread
    // (its blocks come back here) and the next page is taken.
    while (!found && (page = TakePage(cache, classIndex)) != nullptr)
        found = Replenish(cache, page);
    if (!found)
        return nullptr;
    cache->current[classIndex] = page;
    // The page's list moves to the cache, less the slot returned. localFree is then cleared
    // because a current page's free slots may be listed in one place only, or they would be handed
    // out twice.
    void* slot = page->localFree;
    cache->free[classIndex] = LoadLink(slot);
    page->localFree = nullptr;
    *pageOut = page;
    return slot;
}

bool SmallBlockHeap::Collect(ThreadCache* cache, Page* page)
{
    if (!page->remoteFree.load(std::memory_order_relaxed))
        return false;
    // The plain load above spares the exchange when nothing waits. Taking the whole list at once,
    // with acquire, makes the links written by the freeing threads visible.
    void* list = page->remoteFree.exchange(nullptr, std::memory_order_acquire);
    if (!list)
        return false;
    // The freeing threads subtracted the blocks from the heap's remote
    // counters; the owner takes them over now that they are back in its hands.
    uint32_t blocks = 0;
    size_t bytes = 0;
    void* last = list;
    for (void* slot = list; slot; slot = LoadLink(slot))
    {
        ++blocks;
        bytes += RequestedSize(slot);
        last = slot;
    }
    StoreLink(last, page->localFree);
    page->localFree = list;
    // The unsigned negation wraps, and adding it subtracts. For a 100-byte block freed elsewhere,
    // the owner's sum stood at 100 and the remote counter at -100; both now become 0 and the total
    // does not change.
    Add<uint32_t>(page->used, -blocks);
    Add<int64_t>(cache->used, -static_cast<int64_t>(bytes));
    m_RemoteUsed.fetch_add(bytes, std::memory_order_relaxed);
    m_RemoteCount.fetch_add(blocks, std::memory_order_relaxed);
    return true;
}

SmallBlockHeap::Page* SmallBlockHeap::CarvePageLocked()
{
    if (!m_CarveRegion || m_NextPageInRegion == kPagesPerRegion)
    {
        Region* region = AcquireRegion(this);
        if (!region)
            return nullptr;
        region->next = m_Regions;
        m_Regions = region;
        m_CarveRegion = region;
        m_NextPageInRegion = 1;
        m_BookkeepingBytes += sizeof(Region);
    }
    return &m_CarveRegion->pages[m_NextPageInRegion++];
}

SmallBlockHeap::Page* SmallBlockHeap::TakePage(ThreadCache* cache, int classIndex)
{
    m_Lock.Lock();
    // An abandoned page already has the right class and may hold live blocks, so it is not
    // formatted again. Free pages can take any class and come next; a new page is cut only when
    // both lists are empty.
    Page* page = m_Abandoned[classIndex];
    const bool adopted = page != nullptr;
    if (adopted)
        m_Abandoned[classIndex] = page->next;
    else if ((page = m_FreePages) != nullptr)
        m_FreePages = page->next;
    else
        page = CarvePageLocked();
    if (page && !adopted)
        FormatPage(page, classIndex);
    if (page)
        page->owner.store(cache, std::memory_order_relaxed);
    m_Lock.Unlock();
    if (!page)
        return nullptr;
    PushFront(cache->pages[classIndex], page);
    return page;
}

void SmallBlockHeap::ReleaseEmptyPage(ThreadCache* cache, Page* page)
{
    // Must come before ResetPage, which sets the class index to -1 and so loses the list that the
    // page belongs to.
    Unlink(cache->pages[page->classIndex.load(std::memory_order_relaxed)], page);
    ResetPage(page);
    m_Lock.Lock();
    page->next = m_FreePages;
    m_FreePages = page;
    m_Lock.Unlock();
}

void SmallBlockHeap::FreeRemote(Page* page, void* slot, size_t size)
{
    // The counters change before the slot is published. Afterwards the owner may collect it at
    // once and add the same amounts back, and may hand the slot out again, so the caller read the
    // size beforehand.
    m_RemoteUsed.fetch_sub(size, std::memory_order_relaxed);
    m_RemoteCount.fetch_sub(1, std::memory_order_relaxed);
    void* head = page->remoteFree.load(std::memory_order_relaxed);
    // A failed exchange loads the new head, and the link is rewritten before the next try. Release
    // order makes that link visible to the collecting thread.
    do
        StoreLink(slot, head);
    while (!page->remoteFree.compare_exchange_weak(head, slot, std::memory_order_release, std::memory_order_relaxed));
}

SmallBlockHeap::Ownership SmallBlockHeap::Free(void* pointer)
{
    Page* page;
    bool inRegions;
    char* slot = FindLiveSlot(pointer, true, &page, &inRegions);
    if (!slot)
        return inRegions ? Ownership::kNotLive : Ownership::kElsewhere;
    const size_t size = RequestedSize(slot);
    KELTO_POISON_MEMORY(pointer, page->stride.load(std::memory_order_relaxed) - kSlotHeaderSize);
    const ThreadEntry& entry = t_Caches[m_Slot];
    ThreadCache* cache = entry.cache;
    // Only the owning thread may touch the page's plain lists and counts. A relaxed read is
    // enough: if the page belongs to this thread, no other thread can change that meanwhile.
    if (entry.serial != m_Serial || page->owner.load(std::memory_order_relaxed) != cache)
    {
        FreeRemote(page, slot, size);
        return Ownership::kLive;
    }
    const int classIndex = page->classIndex.load(std::memory_order_relaxed);
    const bool current = cache->current[classIndex] == page;
    void*& list = current ? cache->free[classIndex] : page->localFree;
    StoreLink(slot, list);
    list = slot;
    Add<int64_t>(cache->used, -static_cast<int64_t>(size));
    Add<uint32_t>(page->used, -1u);
    // The current page stays even when empty, because its free slots are listed in the cache,
    // which would otherwise go on handing out slots of a released page.
    if (page->used.load(std::memory_order_relaxed) == 0 && !current)
        ReleaseEmptyPage(cache, page);
    return Ownership::kLive;
}

SmallBlockHeap::Ownership SmallBlockHeap::Contains(const void* pointer) const
{
    Page* page;
    bool inRegions;
    if (FindLiveSlot(pointer, false, &page, &inRegions))
        return Ownership::kLive;
    return inRegions ? Ownership::kNotLive : Ownership::kElsewhere;
}

bool SmallBlockHeap::TryResize(void* pointer, size_t size)
{
    Page* page;
    bool inRegions;
    char* slot = FindLiveSlot(pointer, true, &page, &inRegions);
    if (!slot)
        return false;
    const int classIndex = page->classIndex.load(std::memory_order_relaxed);
    if (size > kClassSizes[classIndex])
        return false;
    const size_t oldSize = RequestedSize(slot);
    // The low bit marks the slot as live and the rest holds the requested size: 100 is stored as
    // 201.
    const uint32_t word = (uint32_t(size) << 1) | 1u;
    std::memcpy(slot + 12, &word, 4);
    const int64_t delta = static_cast<int64_t>(size) - static_cast<int64_t>(oldSize);
    const ThreadEntry& entry = t_Caches[m_Slot];
    if (entry.serial == m_Serial)
    {
        // The change is booked on the calling thread, even if another one owns the page. Only the
        // sum over all counters has to be right, so shrinking from 100 to 40 adds -60 here.
        const int64_t used = entry.cache->used.load(std::memory_order_relaxed) + delta;
        entry.cache->used.store(used, std::memory_order_relaxed);
        if (used > entry.cache->peak.load(std::memory_order_relaxed))
            entry.cache->peak.store(used, std::memory_order_relaxed);
    }
    else
        m_RemoteUsed.fetch_add(static_cast<size_t>(delta), std::memory_order_relaxed);
    KELTO_UNPOISON_MEMORY(pointer, size);
    KELTO_POISON_MEMORY(static_cast<char*>(pointer) + size, kClassSizes[classIndex] - size);
    return true;
}

bool SmallBlockHeap::Reallocate(void* pointer, size_t size, size_t align, BaseAllocator& owner, void** result)
{
    *result = nullptr;
    const Ownership small = Contains(pointer);
    // False means that the pointer is not from this heap's regions. True means that the request
    // was dealt with, even when the result is null; if only the new allocation failed, the old
    // block is still valid.
    if (small == Ownership::kElsewhere)
        return false;
    if (small == Ownership::kNotLive || reinterpret_cast<uintptr_t>(pointer) % 16 != 0)
        return true; // freed, or inside a block
    if (align <= 16 && TryResize(pointer, size))
    {
        *result = pointer;
        return true;
    }
    void* moved = owner.Allocate(size, align);
    if (!moved)
        return true;
    // Copies no more than the smaller of the two sizes, and the old block is freed only after its
    // contents are out.
    std::memcpy(moved, pointer, std::min(size, AllocationHeader::GetSize(pointer)));
    Free(pointer);
    *result = moved;
    return true;
}

void SmallBlockHeap::RetireCacheLocked(ThreadCache* cache)
{
    // Taken while the cache is still listed, as its peak disappears with it and the reported peak
    // could otherwise fall.
    m_PeakFloor = std::max(m_PeakFloor, PeakBoundLocked());
    for (int classIndex = 0; classIndex < kClassCount; ++classIndex)
    {
        if (Page* current = cache->current[classIndex])
        {
            // Gives the current page its free slots back before the loop below, which keeps or
            // resets pages by their own lists.
            current->localFree = cache->free[classIndex];
            cache->free[classIndex] = nullptr;
            cache->current[classIndex] = nullptr;
        }
        while (Page* page = cache->pages[classIndex])
        {
            Unlink(cache->pages[classIndex], page);
            // Has to run before the cache's sum is added to m_RetiredUsed, because it takes the
            // collected bytes off that sum. Blocks freed remotely after this point wait on the
            // page for its next owner.
            Collect(cache, page);
            if (page->used.load(std::memory_order_relaxed) == 0)
            {
                ResetPage(page);
                page->next = m_FreePages;
                m_FreePages = page;
                continue;
            }
            // Its free list stays with it for the thread that adopts it.
            page->owner.store(nullptr, std::memory_order_relaxed);
            page->next = m_Abandoned[classIndex];
            m_Abandoned[classIndex] = page;
        }
    }
    // The sum can be negative, when the thread freed blocks of an adopted page that another had
    // allocated. The unsigned addition wraps and still gives the right total: 100 retired plus
    // -100 is 0.
    m_RetiredUsed += static_cast<size_t>(cache->used.load(std::memory_order_relaxed));
    if (cache->prev)
        cache->prev->next = cache->next;
    else
        m_Caches = cache->next;
    if (cache->next)
        cache->next->prev = cache->prev;
    m_BookkeepingBytes -= sizeof(ThreadCache);
    cache->~ThreadCache();
    LowLevelAllocator::Free(cache);
}

void SmallBlockHeap::ReleaseThreadCache()
{
    if (m_Slot < 0)
        return;
    // The cache table is thread-local, so a thread can give up only its own cache. The entry is
    // cleared afterwards, and the next allocation builds a new one.
    ThreadEntry& entry = t_Caches[m_Slot];
    if (entry.serial != m_Serial)
        return;
    m_Lock.Lock();
    RetireCacheLocked(entry.cache);
    m_Lock.Unlock();
    entry = ThreadEntry{};
}

size_t SmallBlockHeap::PeakBoundLocked() const
{
    // At any time used = retired + the threads' own sums + the pending remote
    // frees (never positive), and each thread's sum is at most its peak.
    int64_t bound = static_cast<int64_t>(m_RetiredUsed);
    // Adds peaks that need not have happened together, so this is an upper bound: threads that
    // peaked at 300 and 200 give 500, whenever that was.
    for (const ThreadCache* cache = m_Caches; cache; cache = cache->next)
        bound += cache->peak.load(std::memory_order_relaxed);
    return bound > 0 ? static_cast<size_t>(bound) : 0;
}

size_t SmallBlockHeap::GetUsedBytes() const
{
    m_Lock.Lock();
    // The remote counter is usually a negative number in unsigned form. 100 retired with -40
    // pending wraps around to 60.
    size_t used = m_RetiredUsed + m_RemoteUsed.load(std::memory_order_relaxed);
    for (const ThreadCache* cache = m_Caches; cache; cache = cache->next)
        used += static_cast<size_t>(cache->used.load(std::memory_order_relaxed));
    m_Lock.Unlock();
    return used;
}

uint32_t SmallBlockHeap::GetCount() const
{
    // Pages keep their counts whoever owns them; blocks freed by other threads
    // and not yet collected are still counted by their page.
    m_Lock.Lock();
    // Starts from the negative correction for remote frees: a page counting 10 blocks with 3
    // waiting to be collected contributes 10 - 3 = 7.
    uint32_t count = m_RemoteCount.load(std::memory_order_relaxed);
    for (const Region* region = m_Regions; region; region = region->next)
    {
        for (int i = 1; i < kPagesPerRegion; ++i)
            count += region->pages[i].used.load(std::memory_order_relaxed);
    }
    m_Lock.Unlock();
    return count;
}

size_t SmallBlockHeap::GetPeakBytes() const
{
    m_Lock.Lock();
    // The floor keeps the highest bound seen when a cache was retired, so the peak does not drop
    // as threads end.
    const size_t peak = std::max(m_PeakFloor, PeakBoundLocked());
    m_Lock.Unlock();
    return peak;
}

size_t SmallBlockHeap::GetBookkeepingBytes() const
{
    m_Lock.Lock();
    const size_t bytes = m_BookkeepingBytes;
    m_Lock.Unlock();
    return bytes;
}
