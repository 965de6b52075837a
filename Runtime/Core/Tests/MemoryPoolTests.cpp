/*
 * Checks a pool of fixed-size blocks: how it adjusts block sizes, divides bubbles into blocks,
 * grows, and refuses what it cannot serve. Each test builds its own pool and mostly judges the
 * free list by the addresses Allocate returns: ascending in a fresh bubble, last freed first after
 * that. The final test hands its pool to the global registry, which then destroys it.
 */
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryPool.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MemoryPool, RaisesSmallBlocksToPointerSize)
{
    MemoryPool pool(false, "Tiny", 3, 64);
    // The 3 bytes asked for are raised to 8, a pointer on a 64-bit build, and 64 / 8 gives 8
    // blocks.
    EXPECT_EQ(pool.GetBlockSize(), 8u);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 8u);
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(b - a, 8);
    pool.Deallocate(a);
    pool.Deallocate(b);
}

TEST(MemoryPool, FillsBubblesInAddressOrderAndGrowsByOneBubble)
{
    MemoryPool pool(true, "EventManager", 24, 4096, kMemPoolAlloc);
    // 4096 / 24 is 170 with 16 bytes left over, which stay unused.
    ASSERT_EQ(pool.GetBlocksPerBubble(), 170u);
    std::vector<char*> blocks;
    for (int i = 0; i < 170; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i] - blocks[i - 1], 24);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    // Request 171 finds the first bubble full and adds the second.
    void* next = pool.Allocate();
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(MemoryPool, ReusesTheMostRecentlyFreedBlockFirst)
{
    MemoryPool pool(false, "Reuse", 32, 1024);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(nullptr);
}

TEST(MemoryPool, RefusesRequestsLargerThanTheBlock)
{
    MemoryPool pool(false, "Refuse", 16, 256);
    void* first = pool.Allocate();
    pool.Deallocate(first);
    ConsoleCapture capture;
    // One byte over the block size is refused with null and a message; the pool does not look for
    // a larger block.
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_EQ(pool.Allocate(), first); // free list untouched
}

TEST(MemoryPool, DoesNotGrowWhenToldNotTo)
{
    MemoryPool pool(false, "Fixed", 64, 128);
    pool.SetMayGrow(false);
    // A new pool has no bubble yet, so even the first request needs permission to grow. The bubble
    // added next holds 128 / 64 = 2 blocks: two requests succeed and the third fails.
    EXPECT_EQ(pool.Allocate(), nullptr);
    pool.SetMayGrow(true);
    EXPECT_NE(pool.Allocate(), nullptr);
    pool.SetMayGrow(false);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(MemoryPool, BubbleSmallerThanABlockStillHoldsOne)
{
    MemoryPool pool(false, "Odd", 100, 40);
    // 40 / 100 would give 0 blocks; the count is raised to 1, so each block gets its own bubble.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1u);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

#ifndef NDEBUG
TEST(MemoryPool, DebugBuildsRefuseForeignPointers)
{
    MemoryPool pool(false, "Checked", 32, 256);
    void* block = pool.Allocate();
    MemoryPool other(false, "Other", 32, 256);
    void* foreign = other.Allocate();
    ConsoleCapture capture;
    pool.Deallocate(foreign);
    pool.Deallocate(static_cast<char*>(block) + 8); // inside, but not a block start
    EXPECT_EQ(capture.Count("is not a block of this pool"), 2);
    // Had either pointer been accepted, it would come back first. Instead the second block
    // follows, 32 bytes after the first.
    EXPECT_EQ(pool.Allocate(), static_cast<char*>(block) + 32); // free list untouched
}
#endif

TEST(MemoryPoolRegistry, DestroysRegisteredPoolsAtCleanUp)
{
    InitializeMemoryPoolRegistry();
    // Allocated with KELTO_NEW because the registry destroys the pool at clean-up. The test must
    // not delete it, and may leave a block outstanding.
    MemoryPool* pool = KELTO_NEW(MemoryPool, kMemPoolAlloc)(false, "Registered", 16, 256, kMemPoolAlloc);
    ASSERT_NE(pool->Allocate(), nullptr);
    RegisterMemoryPool(pool);
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 1u);
    CleanupMemoryPoolRegistry();
    EXPECT_EQ(GetRegisteredMemoryPoolCount(), 0u);
}
