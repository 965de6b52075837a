/*
 * Tests how allocators find a block's size and recognize their own pointers. A small header in
 * front of the user pointer stores the size and, where needed, the distance back to the raw block,
 * while PointerRegistry records addresses so that foreign pointers can be refused. The header and
 * the registry are first checked or driven directly with chosen addresses, and the allocators are
 * checked through their counters, ownership answers and reallocation results.
 */
#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KeltoDefaultAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/PointerRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using DefaultAllocator = KeltoDefaultAllocator<LowLevelAllocator>;

// Copies the word out with memcpy, so the address needs no particular alignment or type.
uint32_t WordBefore(const void* pointer, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(pointer) - offset, 4);
    return word;
}

const void* At(uintptr_t address) { return reinterpret_cast<const void*>(address); }
} // namespace

TEST(MemoryAllocationHeader, GapFollowsTheRawAddressAndAlignment)
{
    // The fixed alignment makes the gaps below predictable wherever the stack places the array.
    alignas(64) unsigned char raw[128];
    // A 16-aligned raw block with align 16: gap 12, user pointer raw + 16.
    void* user = AllocationHeader::Write(raw, 40, 16);
    EXPECT_EQ(user, raw + 16);
    // The word before the user pointer is the size shifted left by one, with the low bit telling
    // that a gap word lies in front of it. Here it is 40 * 2 + 1 = 81, and the raw block starts 4
    // + 12 bytes back.
    EXPECT_EQ(WordBefore(user, 4), (40u << 1) | 1u);
    EXPECT_EQ(WordBefore(user, 8), 12u);
    EXPECT_EQ(AllocationHeader::GetSize(user), 40u);
    EXPECT_EQ(AllocationHeader::GetRaw(user), raw);

    // An 8-aligned raw block: gap 4; align 4: no gap at all.
    void* shifted = AllocationHeader::Write(raw + 8, 3, 16);
    // The header word ends at raw + 12 and the next multiple of 16 is raw + 16. The gap of 4 bytes
    // just holds the gap word.
    EXPECT_EQ(shifted, raw + 16);
    EXPECT_EQ(AllocationHeader::GetGap(shifted), 4u);
    void* packed = AllocationHeader::Write(raw + 8, 3, 4);
    EXPECT_EQ(packed, raw + 12);
    // With no gap the low bit stays clear, and the raw block is found by stepping back over the
    // 4-byte size word alone.
    EXPECT_EQ(WordBefore(packed, 4), 3u << 1);
    EXPECT_EQ(AllocationHeader::GetRaw(packed), raw + 8);

    // An alignment that is no power of two is rounded up to the next one.
    EXPECT_EQ(AllocationHeader::NormalizeAlign(48), 64u);
    size_t rawSize = 0;
    // The flag bit leaves 31 bits for the size, so 2^31 is the first size that must be refused.
    EXPECT_FALSE(AllocationHeader::RawSize(size_t(1) << 31, 16, &rawSize));
}

TEST(MemoryDefaultAllocator, CountsSizeAndNineteenBytesOfOverheadPerBlock)
{
    DefaultAllocator allocator("ALLOC_TEST");
    void* warm = allocator.Allocate(100, 16); // registry tables for this size's range
    // The baselines are taken after the warm-up block, so the checks below measure the second
    // block and not the first tables.
    const size_t used = allocator.GetAllocatedMemorySize();
    const size_t total = allocator.GetAllocatorSizeTotalUsed();
    const size_t reserved = allocator.GetReservedSizeTotal();

    void* block = allocator.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), used + 100);
    // The 19 bytes are the 4-byte size word plus up to 15 bytes of padding for an alignment of 16,
    // so a 100-byte block reserves 119.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), reserved + 100 + 19);
    EXPECT_EQ(allocator.GetAllocationCount(), 2u);
    // Registry leaves may come and go with the block's 8 KiB range.
    const size_t totalWithBlock = allocator.GetAllocatorSizeTotalUsed();
    EXPECT_GE(totalWithBlock, total + 100 + 19);

    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), used);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), reserved);
    // The block's 119 bytes come back. Tables made for its range stay, and so
    // may its emptied leaf (kept as a stripe's spare): where the heap put the
    // block decides that, so the total only lies between the two.
    EXPECT_LE(allocator.GetAllocatorSizeTotalUsed(), totalWithBlock - 100 - 19);
    EXPECT_GE(allocator.GetAllocatorSizeTotalUsed(), total);
    // The peak keeps the highest value and does not fall when the block is released.
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), used + 100);

    // A request for zero bytes reports size 0, and its result can be passed to Deallocate like any
    // other.
    void* empty = allocator.Allocate(0, 16);
    EXPECT_EQ(allocator.GetPtrSize(empty), 0u);
    allocator.Deallocate(empty);
    allocator.Deallocate(warm);
    EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

TEST(MemoryDefaultAllocator, ContainsAnswersByGranuleAndNeverForForeignPointers)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_TRUE(allocator.Contains(block + 8)); // same 16-byte granule
    // Only the granule of the block's start is recorded, so a pointer further inside the same 64
    // bytes is not recognized.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(nullptr));

    void* foreign = std::malloc(64);
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    // If this call did free the block, the std::free below would release it a second time.
    allocator.Deallocate(foreign); // left alone, not freed
    std::free(foreign);

    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
}

TEST(MemoryDefaultAllocator, ReallocateKeepsContentsAndMovesTheRecord)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* block = static_cast<char*>(allocator.Allocate(16, 32));
    // Fifteen letters and the terminator fill the 16 bytes exactly, so the string check after the
    // move covers the whole old block.
    std::memcpy(block, "fifteen letters", 16);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 100000, 32));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 32, 0u);
    EXPECT_STREQ(grown, "fifteen letters");
    EXPECT_TRUE(allocator.Contains(grown));
    // The heap may also grow the block in place, and then the old address rightly stays
    // registered.
    if (grown != block)
    {
        EXPECT_FALSE(allocator.Contains(block));
    }
    // The new size replaces the old 16 bytes instead of being added to them, and the block still
    // counts once.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100000u);
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);

    // A size beyond 31 bits fails and leaves the block as it was.
    EXPECT_EQ(allocator.Reallocate(grown, size_t(1) << 31, 16), nullptr);
    // As with realloc, a null result leaves the old block with the caller, who still has to
    // release it.
    EXPECT_TRUE(allocator.Contains(grown));
    EXPECT_EQ(allocator.GetPtrSize(grown), 100000u);
    allocator.Deallocate(grown);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(MemoryPointerRegistry, RecordsAddressesInAnyNumberOfRegions)
{
    // The registry never reads the addresses, so made-up ones serve: forty
    // distinct 4-GiB regions, more than any fixed region table holds.
    PointerRegistry registry;
    std::vector<uintptr_t> addresses;
    for (uintptr_t region = 0; region < 40; ++region)
    {
        // Each region gets one address near its start and one near its end, both multiples of 16,
        // the registry's granule.
        addresses.push_back((region << 32) | 0x12340);
        addresses.push_back((region << 32) | 0xFE000010);
    }
    for (uintptr_t address : addresses)
    {
        PointerRegistry::Stripe& stripe = registry.GetStripe(At(address));
        // InsertLocked and RemoveLocked need the lock of the stripe that belongs to the address.
        // Contains is called below without holding it.
        stripe.lock.Lock();
        EXPECT_TRUE(registry.InsertLocked(stripe, At(address)));
        stripe.lock.Unlock();
    }
    for (uintptr_t address : addresses)
    {
        EXPECT_TRUE(registry.Contains(At(address))) << std::hex << address;
        // The neighbouring granule was never inserted, so a hit here would mean that addresses run
        // together.
        EXPECT_FALSE(registry.Contains(At(address + 16))) << std::hex << address;
    }
    // No address in this region was inserted, so the lookup must also cope with a region that has
    // no entries.
    EXPECT_FALSE(registry.Contains(At(uintptr_t(41) << 32)));
    for (uintptr_t address : addresses)
    {
        PointerRegistry::Stripe& stripe = registry.GetStripe(At(address));
        stripe.lock.Lock();
        EXPECT_TRUE(registry.RemoveLocked(stripe, At(address)));
        // A second removal returns false, which lets a caller tell a repeated release from the
        // first one.
        EXPECT_FALSE(registry.RemoveLocked(stripe, At(address)));
        stripe.lock.Unlock();
        EXPECT_FALSE(registry.Contains(At(address)));
    }
}

TEST(MemoryPointerRegistry, EmptiedLeafLeavesTheTreeAndOneSpareIsKept)
{
    PointerRegistry registry;
    // The base is a multiple of 8 KiB, so offsets 0 to 0x1fff share one leaf and 0x2000 starts the
    // next.
    const uintptr_t base = uintptr_t(0x7000) << 32;
    auto insert = [&](uintptr_t address) {
        PointerRegistry::Stripe& stripe = registry.GetStripe(At(address));
        stripe.lock.Lock();
        registry.InsertLocked(stripe, At(address));
        stripe.lock.Unlock();
    };
    auto remove = [&](uintptr_t address) {
        PointerRegistry::Stripe& stripe = registry.GetStripe(At(address));
        stripe.lock.Lock();
        registry.RemoveLocked(stripe, At(address));
        stripe.lock.Unlock();
    };
    insert(base);
    // Includes the tables above the leaf, which later inserts nearby reuse.
    const size_t withOneLeaf = registry.GetTableBytes();
    insert(base + 0x1ff0); // same 8-KiB leaf
    EXPECT_EQ(registry.GetTableBytes(), withOneLeaf);
    insert(base + 0x2000); // the next leaf
    // The growth caused by this insert is taken as the size of one leaf.
    const size_t leafBytes = registry.GetTableBytes() - withOneLeaf;
    EXPECT_GT(leafBytes, 0u);

    // The first leaf empties: it leaves the tree and stays as the spare.
    remove(base);
    remove(base + 0x1ff0);
    EXPECT_FALSE(registry.Contains(At(base + 0x1ff0)));
    // The spare still counts as table memory, so the total does not drop yet.
    EXPECT_EQ(registry.GetTableBytes(), withOneLeaf + leafBytes);

    // A new leaf takes the spare instead of new memory.
    insert(base + 0x4000);
    EXPECT_EQ(registry.GetTableBytes(), withOneLeaf + leafBytes);
    EXPECT_TRUE(registry.Contains(At(base + 0x4000)));
    EXPECT_FALSE(registry.Contains(At(base)));

    // With a spare already kept, the next emptied leaf is freed.
    remove(base + 0x4000);
    remove(base + 0x2000);
    // The leaf of base + 0x4000 became the spare first, so the leaf of base + 0x2000 was freed.
    // One leaf's worth of memory remains, although no address is recorded.
    EXPECT_EQ(registry.GetTableBytes(), withOneLeaf);
}

TEST(MemoryNewDeleteAllocator, OwnsOnlyItsOwnBlocks)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    char* block = static_cast<char*>(allocator.Allocate(24, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.Contains(block));
    // The reported size may exceed the request, so only a lower bound is checked.
    EXPECT_GE(allocator.GetPtrSize(block), 24u);

    int onStack = 0;
    void* foreign = std::malloc(24);
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(foreign));
    // A size query for a pointer the allocator does not own gives 0.
    EXPECT_EQ(allocator.GetSystemPtrSize(&onStack), 0u);
    // The refused call leaves the malloc block alone, so the test itself still has to free it.
    EXPECT_EQ(allocator.Reallocate(foreign, 48, 16), nullptr);
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    std::free(foreign);

    // Twenty-three characters and the terminator fill the block exactly.
    std::memcpy(block, "twenty-three characters", 24);
    char* aligned = static_cast<char*>(allocator.Reallocate(block, 4000, 64));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_STREQ(aligned, "twenty-three characters");
    char* plain = static_cast<char*>(allocator.Reallocate(aligned, 10, 8));
    // Ten bytes leave no room for a terminator, so the kept prefix is compared as raw memory.
    EXPECT_EQ(std::memcmp(plain, "twenty-thr", 10), 0);
    EXPECT_TRUE(allocator.Contains(plain));
    EXPECT_TRUE(allocator.TryDeallocate(plain));
    EXPECT_FALSE(allocator.Contains(plain));
}
