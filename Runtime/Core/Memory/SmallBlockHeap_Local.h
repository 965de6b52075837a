#pragma once
// The small-block front end's layout and its inline fast paths, for the
// heap itself and the labelled entry points (Memory.cpp), which call them so
// that a small allocation or release of the calling thread's own block takes
// no function call and no atomic read-modify-write.

#include "Runtime/Core/Memory/MemoryPoisoning.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SmallBlocks
{
constexpr size_t kReservedRegions = 4096; // 16 GiB of address space, taken from the system on demand
constexpr int kPagesPerRegion = static_cast<int>(SmallBlockHeap::kRegionSize / SmallBlockHeap::kPageSize);
constexpr int kMaxHeaps = 64;
// Odd, so never a free-list link (slots are 16-byte aligned).
constexpr uint64_t kLiveTag = 0x4b656c746f426c6bull | 1u;

constexpr uint16_t kClassSizes[SmallBlockHeap::kClassCount] = {16,  32,  48,  64,  80,  96,  112, 128, 160, 192,
                                                               224, 256, 320, 384, 448, 512, 640, 768, 896, 1024};
static_assert(kClassSizes[SmallBlockHeap::kClassCount - 1] == SmallBlockHeap::kMaxSize);

struct ClassTables
{
    uint8_t ofSize[SmallBlockHeap::kMaxSize / 16 + 1]; // by (size + 15) / 16
    uint32_t stride[SmallBlockHeap::kClassCount];
    uint32_t capacity[SmallBlockHeap::kClassCount];
    uint32_t reciprocal[SmallBlockHeap::kClassCount]; // 2^32 / stride + 1: exact below 2^16
};

constexpr ClassTables MakeClassTables()
{
    ClassTables tables{};
    int classIndex = 0;
    for (size_t granules = 0; granules <= SmallBlockHeap::kMaxSize / 16; ++granules)
    {
        while (kClassSizes[classIndex] < granules * 16)
            ++classIndex;
        tables.ofSize[granules] = static_cast<uint8_t>(classIndex);
    }
    for (int i = 0; i < SmallBlockHeap::kClassCount; ++i)
    {
        const uint32_t stride = kClassSizes[i] + static_cast<uint32_t>(SmallBlockHeap::kSlotHeaderSize);
        tables.stride[i] = stride;
        tables.capacity[i] = static_cast<uint32_t>(SmallBlockHeap::kPageSize / stride);
        tables.reciprocal[i] = static_cast<uint32_t>((uint64_t(1) << 32) / stride + 1);
    }
    return tables;
}
inline constexpr ClassTables kClasses = MakeClassTables();

struct ThreadEntry
{
    uint64_t serial; // the heap's serial when cache belongs to it
    SmallBlockHeap::ThreadCache* cache;
};
// The calling thread's cache of each heap, by the heap's slot.
extern constinit thread_local ThreadEntry t_Caches[kMaxHeaps];
// The address reservation (null until the first region) and each region's heap.
extern std::atomic<char*> g_Base;
extern std::atomic<SmallBlockHeap*> g_RegionOwner[kReservedRegions];

// The slot's first word: the live tag, or the free-list link. Read by other
// threads asking about ownership, hence atomic (relaxed: no plain data hangs
// on it).
inline uint64_t LoadWord(const void* slot)
{
    return std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(const_cast<void*>(slot))).load(std::memory_order_relaxed);
}
inline void StoreWord(void* slot, uint64_t value)
{
    std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(slot)).store(value, std::memory_order_relaxed);
}
inline void* LoadLink(const void* slot) { return reinterpret_cast<void*>(static_cast<uintptr_t>(LoadWord(slot))); }
inline void StoreLink(void* slot, const void* next) { StoreWord(slot, reinterpret_cast<uintptr_t>(next)); }

inline size_t RequestedSize(const void* slot)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(slot) + 12, 4);
    return word >> 1;
}

// Per-thread bookkeeping written by its owner only: plain loads and stores
// of atomics, so that readers on other threads see whole values.
template<class T>
inline void Add(std::atomic<T>& counter, T delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace SmallBlocks

// A page's header, in its region's first page. The first cache line is what
// a release reads; remote frees write only the second.
struct SmallBlockHeap::Page
{
    char* start = nullptr;            // the page's address
    std::atomic<char*> bump{nullptr}; // next slot never handed out (owner writes; null: never used)
    std::atomic<uint32_t> stride{0};
    std::atomic<uint32_t> reciprocal{0};
    std::atomic<ThreadCache*> owner{nullptr};
    void* localFree = nullptr; // owner only; while the page is current, its list is the cache's
    // Blocks handed out and not yet back in the owner's hands (written by the
    // owner, summed by GetCount).
    std::atomic<uint32_t> used{0};
    std::atomic<int> classIndex{-1};
    Page* prev = nullptr; // in the owner's list of its class, or a heap list (next only)
    Page* next = nullptr;
    alignas(64) std::atomic<void*> remoteFree{nullptr}; // frees by other threads
};
static_assert(sizeof(SmallBlockHeap::Page) == 128);

struct SmallBlockHeap::Region
{
    Region* next = nullptr; // the heap's regions
    uint32_t index = 0;
    alignas(64) Page pages[SmallBlocks::kPagesPerRegion]; // page 0 is this header's own
};
static_assert(sizeof(SmallBlockHeap::Region) <= SmallBlockHeap::kPageSize);

struct SmallBlockHeap::ThreadCache
{
    void* free[kClassCount] = {}; // the free list of the current page of each class
    Page* current[kClassCount] = {};
    Page* pages[kClassCount] = {}; // every page the thread owns, by class
    std::atomic<int64_t> used{0}; // requested bytes handed out minus those back in this thread's hands
    std::atomic<int64_t> peak{0};
    ThreadCache* prev = nullptr;
    ThreadCache* next = nullptr;
};

namespace SmallBlocks
{
// Marks a slot taken from the thread's lists as a live block of size bytes.
[[gnu::always_inline]] inline void* HandOut(SmallBlockHeap::ThreadCache* cache, void* slot, size_t size)
{
    StoreWord(slot, kLiveTag);
    char* user = static_cast<char*>(slot) + SmallBlockHeap::kSlotHeaderSize;
    // The default allocators' header: gap 12 at user - 8, the size word at user - 4.
    const uint64_t header = 12u | (uint64_t((uint32_t(size) << 1) | 1u) << 32);
    std::memcpy(user - 8, &header, 8);
    const int64_t used = cache->used.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
    cache->used.store(used, std::memory_order_relaxed);
    if (used > cache->peak.load(std::memory_order_relaxed))
        cache->peak.store(used, std::memory_order_relaxed);
    KELTO_UNPOISON_MEMORY(user, size);
    return user;
}

inline SmallBlockHeap::Page* PageAt(char* base, uintptr_t offset)
{
    auto* region = reinterpret_cast<SmallBlockHeap::Region*>(base + (offset & ~(SmallBlockHeap::kRegionSize - 1)));
    return &region->pages[(offset / SmallBlockHeap::kPageSize) % kPagesPerRegion];
}
} // namespace SmallBlocks

[[gnu::always_inline]] inline void* SmallBlockHeap::AllocateFast(size_t size)
{
    using namespace SmallBlocks;
    const ThreadEntry& entry = t_Caches[m_Slot];
    const int classIndex = kClasses.ofSize[(size + 15) >> 4];
    if (entry.serial != m_Serial) [[unlikely]]
        return nullptr;
    ThreadCache* cache = entry.cache;
    void* slot = cache->free[classIndex];
    if (!slot) [[unlikely]]
        return nullptr;
    cache->free[classIndex] = LoadLink(slot);
    Add<uint32_t>(cache->current[classIndex]->used, 1);
    return HandOut(cache, slot, size);
}

[[gnu::always_inline]] inline char* SmallBlockHeap::FindLiveSlot(const void* pointer, bool exact, Page** pageOut,
                                                                 bool* inRegions) const
{
    using namespace SmallBlocks;
    // Before the reservation exists base is null and no region has an owner.
    char* base = g_Base.load(std::memory_order_relaxed);
    const uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(base);
    *inRegions = offset < kReservedRegions * kRegionSize &&
                 g_RegionOwner[offset / kRegionSize].load(std::memory_order_acquire) == this;
    if (!*inRegions)
        return nullptr;
    // The user pointer of slot n of a page is n * stride + 16; a page that was
    // never used, or reset, has no slot below its bump.
    Page* page = PageAt(base, offset);
    const uint32_t stride = page->stride.load(std::memory_order_relaxed);
    const uint32_t inPage = static_cast<uint32_t>(offset % kPageSize);
    const uint32_t index =
        static_cast<uint32_t>((uint64_t(inPage) * page->reciprocal.load(std::memory_order_relaxed)) >> 32);
    const uint32_t within = inPage - index * stride;
    if (exact ? within != kSlotHeaderSize : (within < kSlotHeaderSize || within >= 2 * kSlotHeaderSize))
        return nullptr;
    // Exact: the same address as below, without waiting for the arithmetic.
    char* slot = exact ? static_cast<char*>(const_cast<void*>(pointer)) - kSlotHeaderSize : base + (offset - within);
    if (slot >= page->bump.load(std::memory_order_relaxed) || LoadWord(slot) != kLiveTag)
        return nullptr;
    *pageOut = page;
    return slot;
}

[[gnu::always_inline]] inline SmallBlockHeap::Ownership SmallBlockHeap::FreeFast(void* pointer)
{
    using namespace SmallBlocks;
    Page* page;
    bool inRegions;
    char* slot = FindLiveSlot(pointer, true, &page, &inRegions);
    if (!slot)
        return inRegions ? Ownership::kNotLive : Ownership::kElsewhere;
    const ThreadEntry& entry = t_Caches[m_Slot];
    ThreadCache* cache = entry.cache;
    if (entry.serial != m_Serial || page->owner.load(std::memory_order_relaxed) != cache) [[unlikely]]
        return Ownership::kDeferred;
    const int classIndex = page->classIndex.load(std::memory_order_relaxed);
    const bool current = cache->current[classIndex] == page;
    const uint32_t used = page->used.load(std::memory_order_relaxed);
    if (used == 1 && !current) [[unlikely]]
        return Ownership::kDeferred;
    const size_t size = RequestedSize(slot);
    KELTO_POISON_MEMORY(pointer, page->stride.load(std::memory_order_relaxed) - kSlotHeaderSize);
    void*& list = current ? cache->free[classIndex] : page->localFree;
    StoreLink(slot, list);
    list = slot;
    page->used.store(used - 1, std::memory_order_relaxed);
    Add<int64_t>(cache->used, -static_cast<int64_t>(size));
    return Ownership::kLive;
}
