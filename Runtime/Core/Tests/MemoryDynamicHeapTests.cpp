/*
 * Tests the TLSF pool functions on a fixed buffer, and then the heap that creates and drops such
 * pools on demand. The pool cases follow blocks as they split, merge and grow, using a walk over
 * the pool and its own consistency check. The heap cases watch the counters to see whether a
 * request went into a pool or became a separate large allocation. Each heap case releases its
 * blocks before the heap goes out of scope.
 */
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Heap = DynamicHeapAllocator<LowLevelAllocator>;
// The pool size, 1 MiB. A quarter of it, 262144 bytes, is where large allocations start.
constexpr size_t kBlock = 1048576;

class TlsfPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is built inside this buffer, so the vector must not be resized afterwards. Its
        // uint64_t elements give the memory 8-byte alignment.
        m_Memory.resize(kPoolBytes / sizeof(uint64_t));
        m_Pool = TlsfCreatePool(m_Memory.data(), kPoolBytes);
        ASSERT_NE(m_Pool, nullptr);
    }
    static constexpr size_t kPoolBytes = 65536;
    std::vector<uint64_t> m_Memory;
    TlsfPool m_Pool = nullptr;
};

// Sums over the blocks of one pool, used and free kept apart.
struct WalkTotals
{
    size_t usedBytes = 0;
    size_t freeBytes = 0;
    int usedBlocks = 0;
    int freeBlocks = 0;
};

WalkTotals Walk(TlsfPool pool)
{
    WalkTotals totals;
    // The callback captures nothing and reaches the sums through the user pointer, which is the
    // address of the outer totals.
    TlsfWalkPool(pool, [](void*, size_t size, bool used, void* user) {
        WalkTotals* totals = static_cast<WalkTotals*>(user);
        (used ? totals->usedBytes : totals->freeBytes) += size;
        ++(used ? totals->usedBlocks : totals->freeBlocks);
    }, &totals);
    return totals;
}
} // namespace

TEST_F(TlsfPoolTest, RandomAllocationAndReleaseKeepsThePoolConsistent)
{
    const WalkTotals empty = Walk(m_Pool);
    // A fresh pool is a single free block, as large as the largest possible allocation.
    EXPECT_EQ(empty.freeBlocks, 1);
    EXPECT_EQ(empty.freeBytes, TlsfMaximumAllocation(kPoolBytes));

    std::mt19937 random(7);
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (int step = 0; step < 4000; ++step)
    {
        // About two steps in three allocate, so the pool fills up and failed requests occur as
        // well.
        if (live.empty() || random() % 3 != 0)
        {
            const size_t size = 1 + random() % 700;
            auto* block = static_cast<unsigned char*>(TlsfMalloc(m_Pool, size));
            // A null result only means that the pool has no fitting block at the moment, so the
            // step is skipped.
            if (!block)
                continue;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
            EXPECT_GE(TlsfBlockSize(block), size);
            // Each block is filled with the low byte of its size, 44 for 300 bytes. A write from
            // another block then shows up on release without a stored copy of the contents.
            std::memset(block, static_cast<int>(size & 0xff), size);
            live.emplace_back(block, size);
        }
        else
        {
            const size_t index = random() % live.size();
            auto [block, size] = live[index];
            for (size_t i = 0; i < size; ++i)
                ASSERT_EQ(block[i], static_cast<unsigned char>(size & 0xff));
            TlsfFree(m_Pool, block);
            live.erase(live.begin() + static_cast<ptrdiff_t>(index));
        }
        if (step % 97 == 0)
        {
            // Checks the pool's internal structure while it is fragmented, not just after
            // everything has been released.
            ASSERT_TRUE(TlsfCheck(m_Pool)) << step;
        }
    }
    for (auto& entry : live)
        TlsfFree(m_Pool, entry.first);
    EXPECT_TRUE(TlsfCheck(m_Pool));
    const WalkTotals after = Walk(m_Pool);
    EXPECT_EQ(after.freeBlocks, 1); // everything merged back
    EXPECT_EQ(after.freeBytes, empty.freeBytes);
}

TEST_F(TlsfPoolTest, ReallocGrowsIntoAFreeNeighbourAndFailsCleanly)
{
    char* a = static_cast<char*>(TlsfMalloc(m_Pool, 64));
    char* b = static_cast<char*>(TlsfMalloc(m_Pool, 64));
    std::memcpy(a, "keep me", 8);
    // In a fresh pool b lies right behind a, and once freed it joins the free space after it. That
    // lets a grow to 400 bytes without moving.
    TlsfFree(m_Pool, b);
    EXPECT_EQ(TlsfRealloc(m_Pool, a, 400), a); // b's room and beyond
    EXPECT_STREQ(a, "keep me");
    EXPECT_EQ(TlsfRealloc(m_Pool, a, 32), a);
    EXPECT_TRUE(TlsfCheck(m_Pool));

    char* blocker = static_cast<char*>(TlsfMalloc(m_Pool, 64));
    (void)blocker;
    // The pool's own bookkeeping takes part of the buffer, so a block as large as the buffer
    // cannot fit. The failed call must leave a and its contents valid.
    EXPECT_EQ(TlsfRealloc(m_Pool, a, kPoolBytes), nullptr);
    EXPECT_STREQ(a, "keep me");
    EXPECT_TRUE(TlsfCheck(m_Pool));
    EXPECT_EQ(TlsfMalloc(m_Pool, kPoolBytes), nullptr);
    // Eight bytes below the minimum the pool is refused.
    EXPECT_EQ(TlsfCreatePool(m_Memory.data(), TlsfMinimumPoolSize() - 8), nullptr);
}

TEST(MemoryDynamicHeap, PoolsComeAndGoWithTheirAllocations)
{
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    void* first = heap.Allocate(1000, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    // Three counters measure different things: reserved is the whole pool, allocated is the
    // requested 1000 bytes, and total used adds 19 bytes for the size word and padding.
    EXPECT_EQ(heap.GetReservedSizeTotal(), kBlock);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 1000u);
    EXPECT_EQ(heap.GetAllocatorSizeTotalUsed(), 1000u + 19);
    EXPECT_TRUE(heap.Contains(first));
    EXPECT_EQ(heap.GetPtrSize(first), 1000u);

    void* second = heap.Allocate(5000, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 64, 0u);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(first);
    // The second block still lives in the pool, so the pool stays. Only the last release below
    // gives it back.
    EXPECT_EQ(heap.GetPoolCount(), 1);
    heap.Deallocate(second);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetAllocationCount(), 0u);
}

TEST(MemoryDynamicHeap, LargeRequestsTryOnlyTheFirstPool)
{
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    // With no pool yet, a quarter block or more becomes a large allocation
    // whose reserved bytes are its size.
    void* large = heap.Allocate(262144, 16);
    // The request is exactly 1048576 / 4 bytes, the smallest that skips creating a pool.
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 262144u);
    EXPECT_TRUE(heap.Contains(large));
    // A large allocation is recognized by its start address only.
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    // Once a pool exists, the first pool is tried first.
    void* small = heap.Allocate(1000, 16);
    // Although it is above a quarter block, this request fits into the pool made for the small
    // one, so the large count stays at 1.
    void* fits = heap.Allocate(300000, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);

    // Reallocating a large allocation always moves it.
    std::memset(large, 7, 262144);
    char* moved = static_cast<char*>(heap.Reallocate(large, 262000, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(static_cast<void*>(moved), large);
    // The last byte of the new, smaller size, which shows that the copy reached the end.
    EXPECT_EQ(moved[261999], 7);

    heap.Deallocate(moved);
    heap.Deallocate(fits);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
}

TEST(MemoryDynamicHeap, ReallocateInsideAPoolKeepsContents)
{
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    char* block = static_cast<char*>(heap.Allocate(10, 16));
    std::memcpy(block, "abcdefghij", 10);
    char* grown = static_cast<char*>(heap.Reallocate(block, 3000, 32));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 32, 0u);
    EXPECT_EQ(std::memcmp(grown, "abcdefghij", 10), 0);
    // Moving to the stricter alignment must not leave the old 10 bytes or a second allocation in
    // the counters.
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 3000u);
    EXPECT_EQ(heap.GetAllocationCount(), 1u);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(grown);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST(MemoryDynamicHeap, ForeignPointerIsReportedAndLeftAlone)
{
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    void* keep = heap.Allocate(100, 16);
    int local = 0;
    // The capture has to exist before the calls whose messages it counts.
    ConsoleCapture capture;
    heap.Deallocate(&local);
    EXPECT_EQ(heap.Reallocate(&local, 10, 16), nullptr);
    // Deallocate and Reallocate each report the pointer once. TryDeallocate runs after the count,
    // so this check does not cover it.
    EXPECT_EQ(capture.Count("Could not find reallocpointer in LargeAllocationlist"), 2);
    EXPECT_FALSE(heap.TryDeallocate(&local));
    // The refused calls did not disturb the count of the one real block.
    EXPECT_EQ(heap.GetAllocationCount(), 1u);
    EXPECT_EQ(heap.Allocate(size_t(1) << 31, 16), nullptr);
    heap.Deallocate(keep);
}

TEST(MemoryDynamicHeap, HistogramsCountBlocksByPowerOfTwo)
{
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(100, 16);
    int used[24] = {};
    int freeCounts[24];
    // The 99s show that the free histogram overwrites its buckets, whereas the used histogram adds
    // to them and needs the zeros above.
    std::fill(std::begin(freeCounts), std::end(freeCounts), 99);
    heap.GetUsedBlockHistogram(used, 24);
    heap.GetFreeBlockHistogram(freeCounts, 24);
    EXPECT_EQ(used[6], 2); // 100 + 15 + 4 rounded to 120 bytes: 2^6 <= 120 < 2^7
    // What remains after two small blocks lies between 2^19 = 524288 and 2^20, hence bucket 19.
    EXPECT_EQ(freeCounts[19], 1); // the rest of the 1 MiB pool
    EXPECT_EQ(freeCounts[0], 0);
    heap.GetUsedBlockHistogram(used, 24); // adds without clearing
    EXPECT_EQ(used[6], 4);
    heap.Deallocate(a);
    heap.Deallocate(b);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer cannot see inside the pool blocks by itself: the heap marks
// everything around live allocations.
TEST(MemoryDynamicHeapDeathTest, SanitizerCatchesOverrunsInsidePools)
{
    // This style runs the death test in a freshly started process instead of continuing straight
    // from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Heap heap(kBlock, 0, true, "ALLOC_TEST");
    char* block = static_cast<char*>(heap.Allocate(24, 16));
    char* neighbour = static_cast<char*>(heap.Allocate(24, 16));
    // Index 23 is the last valid byte. Writing it, and the neighbour's first byte, must not
    // trigger a report.
    block[23] = 1;
    neighbour[0] = 1;
    // Index 24 is the first byte past the request, although it still lies inside the pool's
    // memory. The write happens in a child process, so both blocks can be released normally
    // afterwards.
    EXPECT_DEATH(block[24] = 1, "use-after-poison");
    heap.Deallocate(neighbour);
    heap.Deallocate(block);
}
#endif
