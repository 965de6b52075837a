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
// registry; a leaf is freed as soon as its last bit is cleared. Private to the
// memory area.

#include "Runtime/Core/Memory/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PointerRegistry
{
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
    };

    PointerRegistry();
    ~PointerRegistry(); // frees every table
    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    Stripe& GetStripe(const void* pointer);

    // Records pointer; false when no memory was left for a table.
    bool InsertLocked(Stripe& stripe, const void* pointer);
    // Clears pointer's bit; false when it was not recorded.
    bool RemoveLocked(Stripe& stripe, const void* pointer);
    bool ContainsLocked(const void* pointer) const;
    bool Contains(const void* pointer);

    // Bytes of tables and leaves currently held.
    size_t GetTableBytes() const;
    size_t GetUsedBytes() const;
    size_t GetPeakBytes() const; // sum of the stripes' peaks
    uint32_t GetCount() const;

    // Counter updates for the stripe's owner (under the stripe lock).
    static void AddBlock(Stripe& stripe, size_t size);
    static void RemoveBlock(Stripe& stripe, size_t size);

private:
    struct Leaf;
    struct Level3;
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
    Leaf** FindLeafSlot(const void* pointer, bool create);
    template<class Table>
    Table* GetOrCreate(std::atomic<Table*>& entry);

    RegionChunk m_FirstChunk;
    std::atomic<size_t> m_UpperTableBytes{0};
    Stripe m_Stripes[kStripeCount];
};
