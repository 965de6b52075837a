/*
 * Keeps a sparse bitmap of recorded addresses, reached through a list of regions and three levels
 * of tables. Insert, remove and lookup all find a leaf slot first, through the stripe's cached
 * level-3 table or by a full walk, and then work on one bit. Threads holding different stripes may
 * build upper tables at the same time, so those are published by compare-and-swap, while leaves
 * and stripe counters rely on the stripe lock. The getters take no lock and add up relaxed
 * counters, so their totals are approximate while other threads work.
 */
#include "Runtime/Core/Memory/PointerRegistry.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <new>

struct PointerRegistry::Leaf
{
    // 16 words of 32 bits, one bit per 16 bytes, cover 8 KiB. count must equal the number of set
    // bits, since it alone tells when the leaf is empty and may leave the tree.
    uint32_t words[16];
    uint32_t count;
};
struct PointerRegistry::Level3
{
    // Read and written under the stripe lock only: one level-3 table lies
    // inside one 32-MiB granule, so inside one stripe.
    Leaf* leaves[32];
};
struct PointerRegistry::Level2
{
    std::atomic<Level3*> entries[128];
};
struct PointerRegistry::Level1
{
    std::atomic<Level2*> entries[128];
};

namespace
{
uintptr_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
// The added 1 keeps 0 free to mean an unclaimed slot: addresses below 4 GiB get tag 1.
uint64_t RegionTag(uintptr_t address) { return (static_cast<uint64_t>(address) >> 32) + 1; }
// Worked example for the five helpers: 0x12345670 gives level-1 index 9, level-2 index 13, level-3
// index 2, word 11 and bit 7, so the mask is 0x80.
unsigned Index1(uintptr_t address) { return (address >> 25) & 127; }
unsigned Index2(uintptr_t address) { return (address >> 18) & 127; }
unsigned Index3(uintptr_t address) { return (address >> 13) & 31; }
unsigned WordIndex(uintptr_t address) { return (address >> 9) & 15; }
uint32_t BitMask(uintptr_t address) { return 1u << ((address >> 4) & 31); }

size_t LoadRelaxed(const std::atomic<size_t>& counter) { return counter.load(std::memory_order_relaxed); }
// A load followed by this store is no atomic update. It loses nothing because writers of the
// stripe counters hold the stripe lock; the atomics only serve the readers without it.
void StoreRelaxed(std::atomic<size_t>& counter, size_t value) { counter.store(value, std::memory_order_relaxed); }
} // namespace

PointerRegistry::PointerRegistry() = default;

PointerRegistry::~PointerRegistry()
{
    // Tear-down takes no locks, so no other thread may still use the registry. Each table is freed
    // after its children, because their addresses are read out of it.
    for (Stripe& stripe : m_Stripes)
        LowLevelAllocator::Free(stripe.spareLeaf);
    RegionChunk* chunk = &m_FirstChunk;
    while (chunk)
    {
        for (RegionSlot& slot : chunk->slots)
        {
            Level1* level1 = slot.root.load(std::memory_order_acquire);
            if (!level1)
                continue;
            for (auto& entry1 : level1->entries)
            {
                Level2* level2 = entry1.load(std::memory_order_acquire);
                if (!level2)
                    continue;
                for (auto& entry2 : level2->entries)
                {
                    Level3* level3 = entry2.load(std::memory_order_acquire);
                    if (!level3)
                        continue;
                    for (Leaf* leaf : level3->leaves)
                        LowLevelAllocator::Free(leaf);
                    LowLevelAllocator::Free(level3);
                }
                LowLevelAllocator::Free(level2);
            }
            LowLevelAllocator::Free(level1);
        }
        // The link is read before the chunk that holds it is freed. The first chunk is a member of
        // the registry and must not go to the allocator.
        RegionChunk* next = chunk->next.load(std::memory_order_acquire);
        if (chunk != &m_FirstChunk)
            LowLevelAllocator::Free(chunk);
        chunk = next;
    }
}

template<class Table>
Table* PointerRegistry::GetOrCreate(std::atomic<Table*>& entry)
{
    Table* table = entry.load(std::memory_order_acquire);
    if (table)
        return table;
    void* memory = LowLevelAllocator::Calloc(1, sizeof(Table));
    if (!memory)
        return nullptr;
    Table* fresh = new (memory) Table();
    // On failure the exchange writes the winner's pointer into table, so both threads go on with
    // the same table and the loser's copy, never visible to others, can be freed at once.
    if (entry.compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        m_UpperTableBytes.fetch_add(sizeof(Table), std::memory_order_relaxed);
        return fresh;
    }
    LowLevelAllocator::Free(memory); // another thread published one first
    return table;
}

PointerRegistry::RegionSlot* PointerRegistry::FindRegion(uint64_t tag) const
{
    // Slots are claimed in order, so the first free slot ends the search: a
    // region claimed after it cannot hold a pointer the caller already has.
    const RegionChunk* chunk = &m_FirstChunk;
    while (chunk)
    {
        for (const RegionSlot& slot : chunk->slots)
        {
            const uint64_t slotTag = slot.tag.load(std::memory_order_acquire);
            if (slotTag == tag)
                return const_cast<RegionSlot*>(&slot);
            if (slotTag == 0)
                return nullptr;
        }
        chunk = chunk->next.load(std::memory_order_acquire);
    }
    return nullptr;
}

PointerRegistry::RegionSlot* PointerRegistry::ClaimRegion(uint64_t tag)
{
    RegionChunk* chunk = &m_FirstChunk;
    for (;;)
    {
        for (RegionSlot& slot : chunk->slots)
        {
            uint64_t slotTag = slot.tag.load(std::memory_order_acquire);
            // If another thread takes the slot first, slotTag receives its tag and the test below
            // sees it. Two threads claiming the same region therefore meet in one slot, and a tag
            // is never entered twice.
            if (slotTag == 0 &&
                slot.tag.compare_exchange_strong(slotTag, tag, std::memory_order_acq_rel, std::memory_order_acquire))
                return &slot;
            if (slotTag == tag)
                return &slot;
        }
        RegionChunk* next = GetOrCreate(chunk->next);
        if (!next)
            return nullptr;
        chunk = next;
    }
}

PointerRegistry::Leaf** PointerRegistry::LeafSlotIn(Level3* level3, uintptr_t address)
{
    return &level3->leaves[Index3(address)];
}

PointerRegistry::Leaf** PointerRegistry::WalkToLeafSlot(Stripe& stripe, const void* pointer, bool create)
{
    const uintptr_t address = Address(pointer);
    const uintptr_t key = (address >> 18) + 1;

    const uint64_t tag = RegionTag(address);
    RegionSlot* slot = create ? ClaimRegion(tag) : FindRegion(tag);
    // Without create, a missing level means that nothing was recorded there, and nothing is
    // allocated. With create, it means that memory ran out; levels already built stay in place for
    // later calls.
    if (!slot)
        return nullptr;
    Level1* level1 = create ? GetOrCreate(slot->root) : slot->root.load(std::memory_order_acquire);
    if (!level1)
        return nullptr;
    auto& entry1 = level1->entries[Index1(address)];
    Level2* level2 = create ? GetOrCreate(entry1) : entry1.load(std::memory_order_acquire);
    if (!level2)
        return nullptr;
    auto& entry2 = level2->entries[Index2(address)];
    Level3* level3 = create ? GetOrCreate(entry2) : entry2.load(std::memory_order_acquire);
    if (!level3)
        return nullptr;
    // Key and table change together, and only after a complete walk, so a failed walk leaves the
    // previous pair usable. Several granules share a stripe, hence the key must name the exact
    // 256-KiB range.
    stripe.cachedKey = key;
    stripe.cachedLevel3 = level3;
    return &level3->leaves[Index3(address)];
}

void PointerRegistry::ReleaseLeaf(Stripe& stripe, Leaf* leaf)
{
    if (!stripe.spareLeaf)
    {
        // The kept leaf stays counted in leafBytes; the count drops only when a leaf really goes
        // back to the allocator.
        stripe.spareLeaf = leaf; // all bits clear already
        return;
    }
    LowLevelAllocator::Free(leaf);
    StoreRelaxed(stripe.leafBytes, LoadRelaxed(stripe.leafBytes) - sizeof(Leaf));
}

bool PointerRegistry::InsertLocked(Stripe& stripe, const void* pointer)
{
    Leaf** leafSlot = FindLeafSlot(stripe, pointer, true);
    if (!leafSlot)
        return false;
    Leaf* leaf = *leafSlot;
    if (!leaf)
    {
        if (stripe.spareLeaf)
        {
            leaf = stripe.spareLeaf;
            stripe.spareLeaf = nullptr;
        }
        else
        {
            leaf = static_cast<Leaf*>(LowLevelAllocator::Calloc(1, sizeof(Leaf)));
            if (!leaf)
                return false;
            // Only a newly allocated leaf adds to the bytes, as a reused spare was never taken off
            // them.
            StoreRelaxed(stripe.leafBytes, LoadRelaxed(stripe.leafBytes) + sizeof(Leaf));
        }
        *leafSlot = leaf;
    }
    const uintptr_t address = Address(pointer);
    uint32_t& word = leaf->words[WordIndex(address)];
    const uint32_t mask = BitMask(address);
    // Recording a pointer twice succeeds without counting it twice; a second count would keep the
    // leaf from ever reaching zero.
    if ((word & mask) == 0)
    {
        word |= mask;
        ++leaf->count;
    }
    return true;
}

bool PointerRegistry::RemoveLocked(Stripe& stripe, const void* pointer)
{
    Leaf** leafSlot = FindLeafSlot(stripe, pointer, false);
    Leaf* leaf = leafSlot ? *leafSlot : nullptr;
    if (!leaf)
        return false;
    const uintptr_t address = Address(pointer);
    uint32_t& word = leaf->words[WordIndex(address)];
    const uint32_t mask = BitMask(address);
    if ((word & mask) == 0)
        return false;
    word &= ~mask;
    // The slot is cleared before the leaf is handed on, because the leaf may be freed or reused
    // for another address range.
    if (--leaf->count == 0)
    {
        *leafSlot = nullptr;
        ReleaseLeaf(stripe, leaf);
    }
    return true;
}

bool PointerRegistry::ContainsLocked(Stripe& stripe, const void* pointer)
{
    Leaf** leafSlot = FindLeafSlot(stripe, pointer, false);
    const Leaf* leaf = leafSlot ? *leafSlot : nullptr;
    if (!leaf)
        return false;
    const uintptr_t address = Address(pointer);
    // The low four bits of the address play no part, so all addresses within one 16-byte granule
    // get the same answer.
    return (leaf->words[WordIndex(address)] & BitMask(address)) != 0;
}

bool PointerRegistry::Contains(const void* pointer)
{
    Stripe& stripe = GetStripe(pointer);
    stripe.lock.Lock();
    const bool found = ContainsLocked(stripe, pointer);
    stripe.lock.Unlock();
    return found;
}

size_t PointerRegistry::GetTableBytes() const
{
    size_t total = LoadRelaxed(m_UpperTableBytes);
    for (const Stripe& stripe : m_Stripes)
        total += LoadRelaxed(stripe.leafBytes);
    return total;
}

size_t PointerRegistry::GetUsedBytes() const
{
    size_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += LoadRelaxed(stripe.usedBytes);
    return total;
}

size_t PointerRegistry::GetPeakBytes() const
{
    // Stripes may peak at different moments, so this can exceed the real joint peak: two stripes
    // that each held 100 bytes in turn report 200.
    size_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += LoadRelaxed(stripe.peakBytes);
    return total;
}

uint32_t PointerRegistry::GetCount() const
{
    uint32_t total = 0;
    for (const Stripe& stripe : m_Stripes)
        total += stripe.count.load(std::memory_order_relaxed);
    return total;
}

void PointerRegistry::AddBlock(Stripe& stripe, size_t size)
{
    const size_t used = LoadRelaxed(stripe.usedBytes) + size;
    StoreRelaxed(stripe.usedBytes, used);
    if (used > LoadRelaxed(stripe.peakBytes))
        StoreRelaxed(stripe.peakBytes, used);
    stripe.count.store(stripe.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void PointerRegistry::RemoveBlock(Stripe& stripe, size_t size)
{
    // The size must be the one given to AddBlock for this block, or the unsigned total drifts and
    // can wrap below zero. The peak is left as it was.
    StoreRelaxed(stripe.usedBytes, LoadRelaxed(stripe.usedBytes) - size);
    stripe.count.store(stripe.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
