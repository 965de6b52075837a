// The arena of animation assets: where blocks start, what a reservation
// holds, and that nothing is freed before a reset.
#include "Runtime/Animation/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using vorlix::memory::ChainedAllocator;

bool IsAligned(const void* address, size_t alignment) { return reinterpret_cast<uintptr_t>(address) % alignment == 0; }

TEST(ChainedAllocator, StartsBlocksOfTheBlockSizeOrOfTheRequest)
{
    ChainedAllocator arena(4096);
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    void* small = arena.Allocate(100, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(IsAligned(small, 16));
    // After 100 bytes the first block has at most 3996 left, so 5000 starts a second one. The
    // request is more than the block size, so that block is made exactly as large as the request.
    void* large = arena.Allocate(5000, 4);
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetBlockCapacity(0), 4096u);
    EXPECT_EQ(arena.GetBlockCapacity(1), 5000u);
    EXPECT_EQ(arena.GetLastBlockUsed(), 5000u);
}

TEST(ChainedAllocator, ReservationHoldsTheNextAllocationsThenBlockSizeFollows)
{
    ChainedAllocator arena(4096);
    arena.Reserve(2000);
    ASSERT_EQ(arena.GetBlockCount(), 1u);
    // The reserved block is as large as the reservation, not rounded up to the block size of 4096.
    EXPECT_EQ(arena.GetBlockCapacity(0), 2000u);
    uint8_t* first = static_cast<uint8_t*>(arena.Allocate(1500, 16));
    uint8_t* second = static_cast<uint8_t*>(arena.Allocate(300, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    // 1500 is a multiple of 4, so no padding goes between the two, and 1500 + 300 = 1800 still
    // fits in the 2000 reserved.
    EXPECT_EQ(second, first + 1500);
    // Only 200 bytes are left, so 250 needs a new block. That one has the usual 4096, because the
    // reservation sized just its own block.
    void* third = arena.Allocate(250, 4);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(arena.GetBlockCount(), 2u);
    EXPECT_EQ(arena.GetBlockCapacity(1), 4096u);
    EXPECT_EQ(arena.GetLastBlockUsed(), 250u);
}

TEST(ChainedAllocator, ReserveZeroDeallocateAndResetChangeOnlyWhatTheySay)
{
    ChainedAllocator arena(4096);
    arena.Reserve(0);
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    arena.Reset(); // on an empty arena: nothing
    EXPECT_EQ(arena.GetBlockCount(), 0u);

    uint8_t* a = static_cast<uint8_t*>(arena.Allocate(64, 16));
    arena.Deallocate(a);
    // The same size and alignment are asked for again, so an allocator that reused the returned
    // memory would give back a itself.
    uint8_t* b = static_cast<uint8_t*>(arena.Allocate(64, 16));
    EXPECT_EQ(b, a + 64); // the cursor still moves on
    EXPECT_EQ(arena.GetBlockCount(), 1u);

    arena.Reset();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    EXPECT_NE(arena.Allocate(8, 8), nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.GetLastBlockUsed(), 8u);
}

TEST(ChainedAllocator, RequestsNoBlockCanHoldGiveNullAndKeepTheChain)
{
    ChainedAllocator arena(4096);
    ASSERT_NE(arena.Allocate(16, 16), nullptr);
    // Sizes from a bad file: the sums must not wrap into a small block.
    EXPECT_EQ(arena.Allocate(SIZE_MAX - 8, 16), nullptr);
    // The cursor stands at 16. Added to it, the request before would wrap (SIZE_MAX - 8 + 16 is
    // 7), but this one does not (SIZE_MAX - 4), so it has to be turned down by a different check.
    EXPECT_EQ(arena.Allocate(SIZE_MAX - 20, 4), nullptr);
    // Reserve returns nothing, so its refusal can be seen only in the block count and cursor,
    // which must stay as the first allocation left them.
    arena.Reserve(SIZE_MAX - 4);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.GetLastBlockUsed(), 16u);
    // Alignments beyond the payload's 16 are honoured in a fresh block too.
    void* wide = arena.Allocate(5000, 64);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(IsAligned(wide, 64));
}

TEST(VorlixAllocator, AllocatesAlignedMemoryUnderItsLabel)
{
    vorlix::memory::VorlixAllocator allocator(kMemAnimation);
    EXPECT_EQ(allocator.GetLabel(), kMemAnimation);
    void* memory = allocator.Allocate(48, 16);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(IsAligned(memory, 16));
    allocator.Deallocate(memory);
}
} // namespace
