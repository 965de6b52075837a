#pragma once
// Exact record of the user pointers an allocator has handed out: one bit per
// 16-byte granule, so ownership questions never read the memory asked about.
// An address is split by its high 32 bits into a region (any number of them),
// then three table levels (bits 25-31, 18-24, 13-17) and a leaf of 16 32-bit
// words covering 8 KiB (bits 9-12 pick the word, bits 4-8 the bit).
//
// Locking is striped by 32-MiB address granule, so threads whose heaps lie
// apart do not meet. Callers take the stripe of an address around the
// *Locked calls; a stripe also carries its owner's counters for the blocks in
// its range. Upper tables are published lock-free and live as long as the
// registry. A leaf leaves the tree as soon as its last bit is cleared; each
// stripe keeps one such empty leaf for its next new leaf (so that a block
// allocated and freed over and over does not allocate a leaf each time) and
// frees the others. Private to the memory area.

#include "Runtime/Core/Memory/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PointerRegistry
{
    struct Leaf;
    struct Level3;

public:
    static constexpr int kStripeCount = 64;

    struct alignas(64) Stripe
    {
        SpinLock lock;
        // Owner's counters; written under lock, read relaxed from anywhere.
        std::atomic<size_t> usedBytes{0};
        std::atomic<size_t> peakBytes{0};
        std::atomic<size_t> leafBytes{0};
        std::atomic<uint32_t> count{0};
        // Under lock: the last level-3 table used (key: address >> 18, plus 1)
        // and an empty leaf kept for reuse.
        uintptr_t cachedKey = 0;
        Level3* cachedLevel3 = nullptr;
        Leaf* spareLeaf = nullptr;
    };

    PointerRegistry();
    ~PointerRegistry(); // frees every table
    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    Stripe& GetStripe(const void* pointer)
    {
        // Threads' heaps sit in different 32-MiB granules; neighbouring
        // granules land in different stripes.
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const uint32_t region = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
        return m_Stripes[(region * 37u + ((address >> 25) & 127)) & (kStripeCount - 1)];
    }

    // Records pointer; false when no memory was left for a table.
    bool InsertLocked(Stripe& stripe, const void* pointer);
    // Clears pointer's bit; false when it was not recorded.
    bool RemoveLocked(Stripe& stripe, const void* pointer);
    bool ContainsLocked(Stripe& stripe, const void* pointer);
    bool Contains(const void* pointer);

    // Bytes of tables and leaves currently held (spare leaves included).
    size_t GetTableBytes() const;
    size_t GetUsedBytes() const;
    size_t GetPeakBytes() const; // sum of the stripes' peaks
    uint32_t GetCount() const;

    // Counter updates for the stripe's owner (under the stripe lock).
    static void AddBlock(Stripe& stripe, size_t size);
    static void RemoveBlock(Stripe& stripe, size_t size);

private:
    struct Level2;
    struct Level1;
    struct RegionSlot
    {
        std::atomic<uint64_t> tag{0}; // high 32 bits of the address + 1; 0 = free
        std::atomic<Level1*> root{nullptr};
    };
    static constexpr int kSlotsPerChunk = 8;
    struct RegionChunk
    {
        RegionSlot slots[kSlotsPerChunk];
        std::atomic<RegionChunk*> next{nullptr};
    };

    RegionSlot* FindRegion(uint64_t tag) const;
    RegionSlot* ClaimRegion(uint64_t tag);
    Leaf** FindLeafSlot(Stripe& stripe, const void* pointer, bool create)
    {
        // A level-3 table lies inside one stripe and lives as long as the registry.
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        if (stripe.cachedKey == (address >> 18) + 1)
            return LeafSlotIn(stripe.cachedLevel3, address);
        return WalkToLeafSlot(stripe, pointer, create);
    }
    static Leaf** LeafSlotIn(Level3* level3, uintptr_t address);
    Leaf** WalkToLeafSlot(Stripe& stripe, const void* pointer, bool create);
    void ReleaseLeaf(Stripe& stripe, Leaf* leaf);
    template<class Table>
    Table* GetOrCreate(std::atomic<Table*>& entry);

    RegionChunk m_FirstChunk;
    std::atomic<size_t> m_UpperTableBytes{0};
    Stripe m_Stripes[kStripeCount];
};
