// The default allocators' per-thread front end for small blocks: exact
// ownership, exact accounting when blocks change threads, pages handed on when
// threads end, and the memory manager's answers about its blocks.
#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KeltoDefaultAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
using DefaultAllocator = KeltoDefaultAllocator<LowLevelAllocator>;
using SmallBlockManagerTest = PrivateManagerTest;

// Snapshot of an allocator's live figures. The defaulted comparison lets a test check in one step
// that used bytes, reserved bytes and block count have all come back to a baseline.
struct Counters
{
    size_t used;
    size_t reserved;
    uint32_t count;
    bool operator==(const Counters&) const = default;
};

// Makes three separate calls, so the values belong together only while no other thread is using
// the allocator. The tests call it before a helper thread starts or after it has been joined.
Counters Read(const BaseAllocator& allocator)
{
    return {allocator.GetAllocatedMemorySize(), allocator.GetReservedSizeTotal(), allocator.GetAllocationCount()};
}

// Runs body on a thread of its own and waits for it.
template<class Body>
void OnAnotherThread(Body&& body)
{
    // Joining before return keeps the caller's locals alive for a body that captures them by
    // reference. It also means the thread's writes can be read afterwards without a lock.
    std::thread thread(std::forward<Body>(body));
    thread.join();
}
} // namespace

// Compares IndexInPage with plain division for each byte offset of a page in each size class,
// including offsets inside a slot and in the tail after the last whole slot. It stops at the first
// mismatch, so a wrong class gives one message instead of thousands.
TEST(MemorySmallBlocks, SlotIndexOfEveryOffsetOfEveryClassIsExact)
{
    for (int classIndex = 0; classIndex < SmallBlockHeap::kClassCount; ++classIndex)
    {
        // Slots lie one class size plus one slot header apart, and this distance is the divisor
        // that IndexInPage has to reproduce.
        const uint32_t stride = static_cast<uint32_t>(SmallBlockHeap::ClassSize(classIndex) +
                                                      SmallBlockHeap::kSlotHeaderSize);
        for (uint32_t offset = 0; offset < SmallBlockHeap::kPageSize; ++offset)
        {
            if (SmallBlockHeap::IndexInPage(offset, classIndex) != offset / stride)
            {
                ADD_FAILURE() << "class " << classIndex << " offset " << offset;
                return;
            }
        }
    }
}

TEST(MemorySmallBlocks, EverySizeUpToTheLimitGetsAnAlignedBlockWithItsOwnSize)
{
    DefaultAllocator allocator("ALLOC_TEST");
    std::vector<char*> blocks;
    // Steps by 1 from 0 to 64, then by 37 (101, 138, ...), so small sizes are covered one by one
    // and larger ones are sampled. Size 0 counts as a request too: it must yield a real, distinct
    // block.
    for (size_t size = 0; size <= SmallBlockHeap::kMaxSize; size += size < 64 ? 1 : 37)
    {
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // The size reported is the one asked for, not the size of the class that serves it.
        EXPECT_EQ(allocator.GetPtrSize(block), size);
        // Fills exactly the requested bytes while later blocks are still to be allocated. If the
        // allocator then wrote a header or other bookkeeping into a live block, the check below
        // would find a byte other than 0x5a.
        std::memset(block, 0x5a, size);
        blocks.push_back(block);
    }
    // Distinct blocks, none overlapping another.
    std::set<char*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (char* block : blocks)
    {
        for (size_t i = 0; i < allocator.GetPtrSize(block); ++i)
            ASSERT_EQ(static_cast<unsigned char>(block[i]), 0x5a);
        allocator.Deallocate(block);
    }
    EXPECT_EQ(allocator.GetAllocationCount(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// Pins down which addresses an allocator claims. Contains answers for the first 16 bytes of a live
// block and nothing else, while TryDeallocate accepts only the exact pointer that Allocate
// returned.
TEST(MemorySmallBlocks, OwnershipIsExactAcrossAllocators)
{
    DefaultAllocator mine("ALLOC_TEST");
    DefaultAllocator other("ALLOC_OTHER");
    char* block = static_cast<char*>(mine.Allocate(40, 16));
    char* foreign = static_cast<char*>(other.Allocate(40, 16));
    // A pointer from the system heap that neither allocator has seen. Asking about it must give a
    // plain no.
    void* system = std::malloc(40);

    EXPECT_TRUE(mine.Contains(block));
    EXPECT_TRUE(mine.Contains(block + 15)); // first 16-byte granule
    // Still inside the 40 requested bytes, yet no longer claimed: the answer covers the block's
    // first granule, not its whole length.
    EXPECT_FALSE(mine.Contains(block + 16));
    EXPECT_FALSE(mine.Contains(block - 16)); // its slot header
    EXPECT_FALSE(mine.Contains(foreign));
    EXPECT_FALSE(mine.Contains(system));
    EXPECT_FALSE(mine.TryDeallocate(foreign));
    EXPECT_FALSE(mine.TryDeallocate(system));
    EXPECT_FALSE(mine.TryDeallocate(block + 8)); // only the block's own pointer releases it
    EXPECT_TRUE(other.Contains(foreign));

    // The refused calls above must have left the block live, or this release would fail.
    EXPECT_TRUE(mine.TryDeallocate(block));
    EXPECT_FALSE(mine.Contains(block));
    EXPECT_FALSE(mine.TryDeallocate(block)); // a second release is refused
    EXPECT_EQ(mine.GetAllocationCount(), 0u);
    other.Deallocate(foreign);
    std::free(system);
}

// One thread allocates, another releases, and the first allocates again. This covers both the
// counters and the return of the blocks to the thread that owns their pages.
TEST(MemorySmallBlocks, BlocksFreedOnAnotherThreadAreAccountedAtOnceAndReused)
{
    DefaultAllocator allocator("ALLOC_TEST");
    constexpr int kBlocks = 2000; // several pages
    std::vector<void*> blocks;
    const Counters empty = Read(allocator);
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(allocator.Allocate(24, 16));
    // Used bytes count the requests alone: 2000 blocks of 24 bytes add 48000.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), empty.used + 24u * kBlocks);
    // Reserved bytes add a fixed 19 per block here, so each request of 24 counts as 43 and the
    // 2000 blocks add 86000.
    EXPECT_EQ(allocator.GetReservedSizeTotal(), empty.reserved + (24u + 19u) * kBlocks);

    OnAnotherThread([&] {
        for (void* block : blocks)
        {
            EXPECT_TRUE(allocator.Contains(block));
            EXPECT_TRUE(allocator.TryDeallocate(block));
        }
        allocator.ThreadCleanup();
    });
    // The allocating thread has not touched the allocator since the releases, so the counters must
    // have been corrected by the releasing thread and not later by the owner.
    EXPECT_EQ(Read(allocator), empty);
    // The peak keeps the high mark of 48000 bytes although nothing is allocated any more.
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), 24u * kBlocks);

    // The owner takes the blocks back instead of growing: no page is added.
    const size_t bookkeeping = allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal();
    // Remembers the old addresses before the loop below overwrites the vector with new ones.
    std::set<void*> old(blocks.begin(), blocks.end());
    int reused = 0;
    for (void*& block : blocks)
    {
        block = allocator.Allocate(24, 16);
        reused += old.count(block) ? 1 : 0;
    }
    // More than 1000 of the 2000 addresses must be old ones. Full reuse is not demanded, since
    // free slots that were never handed out may serve some of the requests.
    EXPECT_GT(reused, kBlocks / 2);
    // Taking the reserved bytes off the total cancels the share of the live blocks. An unchanged
    // remainder, first measured with no blocks live and now with 2000, means no further page was
    // taken.
    EXPECT_EQ(allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal(), bookkeeping);
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(Read(allocator), empty);
}

// Blocks must survive the end of the thread that allocated them, stay releasable from elsewhere,
// and leave pages that another thread can fill again.
TEST(MemorySmallBlocks, PagesOfAnEndedThreadAreAdoptedAndItsBlocksStayOwned)
{
    DefaultAllocator allocator("ALLOC_TEST");
    const Counters empty = Read(allocator);
    std::vector<void*> kept;
    OnAnotherThread([&] {
        for (int i = 0; i < 3000; ++i)
        {
            void* block = allocator.Allocate(100, 16);
            // Tags each block with the low byte of its index, so block 300 holds 44. The last byte
            // is checked after the thread has gone.
            std::memset(block, i & 0xff, 100);
            kept.push_back(block);
        }
        // The thread ends without a clean-up call: its exit hands the pages on.
    });
    EXPECT_EQ(allocator.GetAllocationCount(), empty.count + 3000u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), empty.used + 300000u);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        ASSERT_TRUE(allocator.Contains(kept[i]));
        ASSERT_EQ(static_cast<unsigned char*>(kept[i])[99], i & 0xff);
    }
    // Half released here, then another thread's requests reuse the adopted pages.
    for (size_t i = 0; i < kept.size(); i += 2)
        allocator.Deallocate(kept[i]);
    // Measured with 1500 blocks live and 1500 slots free, so the next thread's 1500 requests of
    // the same size have room without a new page.
    const size_t bookkeeping = allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal();
    OnAnotherThread([&] {
        std::vector<void*> fresh;
        for (int i = 0; i < 1500; ++i)
            fresh.push_back(allocator.Allocate(100, 16));
        for (void* block : fresh)
            allocator.Deallocate(block);
        allocator.ThreadCleanup();
    });
    // Less or equal, because the remainder may shrink if pages are given up but must not grow.
    EXPECT_LE(allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal(), bookkeeping);
    for (size_t i = 1; i < kept.size(); i += 2)
        allocator.Deallocate(kept[i]);
    // The odd-numbered blocks were still live while the second thread used the pages. Coming back
    // to the baseline shows that neither thread's end lost or doubled a count.
    EXPECT_EQ(Read(allocator), empty);
}

// A page whose slots are all free must not stay tied to its size class. If it did, a burst of one
// size would leave memory that other sizes could not use.
TEST(MemorySmallBlocks, EmptiedPagesServeOtherSizeClasses)
{
    DefaultAllocator allocator("ALLOC_TEST");
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) // 640 KB of 16-byte blocks: about 20 pages
        blocks.push_back(allocator.Allocate(16, 16));
    for (void* block : blocks)
        allocator.Deallocate(block);
    // Taken after all the small blocks are released, so the remainder still includes the emptied
    // pages.
    const size_t bookkeeping = allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal();
    blocks.clear();
    // With a 1024-byte class and a 16-byte header, 600 slots take 624,000 bytes, a little less
    // than the 640,000 just given back. The emptied pages can therefore hold them all.
    for (int i = 0; i < 600; ++i) // the same pages, now for 1 KiB blocks
        blocks.push_back(allocator.Allocate(1000, 16));
    EXPECT_EQ(allocator.GetAllocatorSizeTotalUsed() - allocator.GetReservedSizeTotal(), bookkeeping);
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

// Follows one string through three cases: growth within the slot, a move to a bigger class and a
// move out of the front end. The 20 bytes copied are 19 characters and the terminator.
TEST(MemorySmallBlocks, ReallocateStaysInTheSlotWhileItFitsAndMovesOtherwise)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* block = static_cast<char*>(allocator.Allocate(20, 16));
    std::memcpy(block, "nineteen characters", 20);
    char* same = static_cast<char*>(allocator.Reallocate(block, 32, 16)); // class of 32
    EXPECT_EQ(same, block);
    // Staying in place still updates the recorded size, and the used bytes go from 20 to 32 with
    // it.
    EXPECT_EQ(allocator.GetPtrSize(same), 32u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 32u);

    char* bigger = static_cast<char*>(allocator.Reallocate(same, 700, 16));
    ASSERT_NE(bigger, nullptr);
    EXPECT_NE(bigger, same);
    EXPECT_STREQ(bigger, "nineteen characters");
    // The move released the old slot itself, so the caller must not release it again.
    EXPECT_FALSE(allocator.Contains(same));

    char* large = static_cast<char*>(allocator.Reallocate(bigger, 5000, 16)); // past the front end
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large, "nineteen characters");
    // The size stays 10 but the alignment rises from 16 to 64, so alignment alone has to be
    // honoured on reallocation as well.
    char* aligned = static_cast<char*>(allocator.Reallocate(allocator.Allocate(10, 16), 10, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    // Two live blocks, large and aligned. The 10-byte source of the aligned one was released by
    // Reallocate, and 5000 + 10 gives the 5010 used bytes below.
    EXPECT_EQ(allocator.GetAllocationCount(), 2u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 5010u);
    // A freed block is not reallocated.
    char* freed = static_cast<char*>(allocator.Allocate(8, 16));
    allocator.Deallocate(freed);
    // Returns null and allocates nothing, which is why the count reaches zero below without
    // another release.
    EXPECT_EQ(allocator.Reallocate(freed, 16, 16), nullptr);
    allocator.Deallocate(large);
    allocator.Deallocate(aligned);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(MemorySmallBlocks, BlocksOutliveTheirAllocatorAndNobodyOwnsThem)
{
    auto allocator = std::make_unique<DefaultAllocator>("ALLOC_TEST");
    char* block = static_cast<char*>(allocator->Allocate(64, 16));
    std::memcpy(block, "still here", 11);
    // Destroys the allocator while the block is live. The bytes must stay readable, so destruction
    // may not hand the block's page back to the system.
    allocator.reset();
    EXPECT_STREQ(block, "still here");
    // Created after the first one is gone, so it could take over that allocator's place in any
    // shared table. It must not inherit the old block with it.
    DefaultAllocator next("ALLOC_NEXT");
    EXPECT_FALSE(next.Contains(block));
    EXPECT_FALSE(next.TryDeallocate(block));
}

// Keeps all 70 allocators alive together so that none gives up its place in the front end early.
// Each must behave the same whether or not it got one: the block is owned, counted as 48 bytes and
// gone after release.
TEST(MemorySmallBlocks, AllocatorsBeyondTheFrontEndsLimitStillServeEverySize)
{
    std::vector<std::unique_ptr<DefaultAllocator>> allocators;
    for (int i = 0; i < 70; ++i)
        allocators.push_back(std::make_unique<DefaultAllocator>("ALLOC_TEST"));
    for (auto& allocator : allocators)
    {
        void* block = allocator->Allocate(48, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(allocator->Contains(block));
        EXPECT_EQ(allocator->GetAllocatedMemorySize(), 48u);
        allocator->Deallocate(block);
        EXPECT_EQ(allocator->GetAllocationCount(), 0u);
    }
}

// This allocator shares the small-block front end but reports zero for its counters, so ownership
// and block size are the only answers to test.
TEST(MemorySmallBlocks, NewDeleteAllocatorServesSmallBlocksWithoutCounters)
{
    IphoneNewLabelAllocator newDelete;
    DefaultAllocator other("ALLOC_TEST");
    char* block = static_cast<char*>(newDelete.Allocate(30, 16));
    char* foreign = static_cast<char*>(other.Allocate(30, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(newDelete.Contains(block));
    EXPECT_FALSE(newDelete.Contains(foreign));
    EXPECT_FALSE(other.Contains(block));
    // The block's own size is still known, as Reallocate needs it to copy the contents.
    EXPECT_EQ(newDelete.GetSystemPtrSize(block), 30u);
    EXPECT_EQ(newDelete.GetAllocatedMemorySize(), 0u); // it keeps no counters
    EXPECT_EQ(newDelete.GetAllocationCount(), 0u);

    // Copies 28 characters and the terminator, which fits the 30 bytes requested.
    std::memcpy(block, "twenty-nine characters here.", 29);
    char* grown = static_cast<char*>(newDelete.Reallocate(block, 3000, 16)); // to the system heap
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "twenty-nine characters here.");
    EXPECT_FALSE(newDelete.Contains(block));
    char* small = static_cast<char*>(newDelete.Allocate(8, 16));
    OnAnotherThread([&] {
        EXPECT_TRUE(newDelete.TryDeallocate(small)); // released from the wrong thread
        // Being on another thread does not loosen ownership: a block of the other allocator is
        // still refused.
        EXPECT_FALSE(newDelete.TryDeallocate(foreign));
        newDelete.ThreadCleanup();
    });
    EXPECT_FALSE(newDelete.Contains(small));
    // The grown block lies in the system heap, yet the same call releases it.
    EXPECT_TRUE(newDelete.TryDeallocate(grown));
    other.Deallocate(foreign);
}

#if defined(__SANITIZE_ADDRESS__)
// Reads the sanitizer's own map instead of touching the bytes, so the test can look at forbidden
// addresses without being stopped. Byte 39 is the last one requested; bytes 40 to 47 are the
// unused tail of the slot.
TEST(MemorySmallBlocks, FreedBlocksAndTailsArePoisoned)
{
    DefaultAllocator allocator("ALLOC_TEST");
    char* block = static_cast<char*>(allocator.Allocate(40, 16)); // slot of 48
    EXPECT_FALSE(__asan_address_is_poisoned(block + 39));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 40));
    allocator.Deallocate(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
}
#endif

// Through the memory manager: labels keep their allocator's accounting when
// blocks change threads, and the owner search answers exactly.
TEST_F(SmallBlockManagerTest, BlocksChangingThreadsStayWithTheirLabelsAllocator)
{
    // Both baselines are read before any block exists, because the manager may already hold
    // allocations of its own.
    BaseAllocator* defaultAllocator = Manager().GetAllocator(kMemDefault);
    BaseAllocator* gfx = Manager().GetAllocator(kMemTexture);
    const Counters defaultBefore = Read(*defaultAllocator);
    const Counters gfxBefore = Read(*gfx);

    void* text = nullptr;
    void* texture = nullptr;
    OnAnotherThread([&] {
        // A thread sets itself up with the manager before it allocates and cleans up before it
        // ends. Both blocks outlive that clean-up.
        Manager().ThreadInitialize(0);
        text = Manager().Allocate(70, 16, kMemString, 0, "test", 1);
        texture = Manager().Allocate(200, 16, kMemTexture, 0, "test", 2);
        Manager().ThreadCleanup();
    });
    // The string label has no allocator of its own here: its block is found in the default
    // allocator.
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(text), defaultAllocator);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(texture), gfx);
    // Only the first 16 bytes identify a block, so a pointer further inside it has no owner.
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(static_cast<char*>(text) + 16), nullptr);
    EXPECT_EQ(defaultAllocator->GetAllocatedMemorySize(), defaultBefore.used + 70);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), gfxBefore.used + 200);

    // Released under the wrong label: the owner search finds the right one.
    ConsoleCapture capture;
    Manager().Deallocate(texture, kMemDefault);
    Manager().Deallocate(text, kMemString);
    // Recovering from the wrong label is silent, and the counters below show that the texture's
    // 200 bytes were taken off the texture allocator, not the default one.
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_EQ(Read(*defaultAllocator), defaultBefore);
    EXPECT_EQ(Read(*gfx), gfxBefore);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(text), nullptr);

    // A second release is refused with the manager's message, not done twice.
    Manager().Deallocate(text, kMemString);
    // The refused release also leaves the counters alone, so a double release cannot push them
    // below the baseline.
    EXPECT_TRUE(capture.Contains("Could not find the allocator of pointer"));
    EXPECT_EQ(Read(*defaultAllocator), defaultBefore);
}
