/*
 * Checks a stack allocator that hands out blocks from one fixed area and takes space back only
 * from the top. Each block has a header just below it that holds a link to the previous block and
 * a size word with a released mark, and the tests read these directly. Requests that do not fit go
 * to an overflow allocator of the manager, and the stack still answers for them. The thread-local
 * wrapper gives each thread a stack of its own and refuses blocks of other threads.
 */
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
// A stack of its own whose overflow goes to the private manager's
// TempOverflow allocator.
class StackAllocatorTest : public PrivateManagerTest
{
protected:
    void SetUp() override
    {
        // The base must run first, since the stack is given a pointer to the manager created
        // there.
        PrivateManagerTest::SetUp();
        m_Stack = std::make_unique<StackAllocator>(4096, "ALLOC_TEMP_STRINGS", m_Manager.get());
    }
    void TearDown() override
    {
        // The stack goes before the manager it points to. The other order would leave it with a
        // dangling pointer while it is destroyed.
        m_Stack.reset();
        PrivateManagerTest::TearDown();
    }
    StackAllocator& Stack() { return *m_Stack; }
    std::unique_ptr<StackAllocator> m_Stack;
};

// Reads the 4-byte word that starts 8 bytes below a block. Bit 0 is set once the block is released
// and the size sits above it, so a live block of 8 bytes gives 16. The memcpy avoids reading the
// raw bytes through a pointer of another type.
uint32_t SizeWord(const void* pointer)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(pointer) - 8, 4);
    return word;
}
} // namespace

TEST_F(StackAllocatorTest, BlocksReleasedOutOfOrderComeBackOnceTheTopIsReleased)
{
    void* a = Stack().Allocate(100, 16);
    void* b = Stack().Allocate(200, 16);
    void* c = Stack().Allocate(50, 16);
    EXPECT_EQ(Stack().GetAllocationCount(), 3u);

    Stack().Deallocate(b); // only marked
    EXPECT_EQ(SizeWord(b) & 1, 1u);
    // Marking takes the block's 200 bytes off the count at once (350 - 200), though its space
    // stays taken until all blocks above it are gone.
    EXPECT_EQ(Stack().GetAllocatedMemorySize(), 150u);
    Stack().Deallocate(a); // only marked
    EXPECT_FALSE(Stack().IsEmpty());
    Stack().Deallocate(c); // pops c, then b and a
    EXPECT_TRUE(Stack().IsEmpty());
    EXPECT_EQ(Stack().GetAllocationCount(), 0u);
    // The headers are given back too, so nothing of the area counts as used.
    EXPECT_EQ(Stack().GetAllocatorSizeTotalUsed(), 0u);

    // The space is reused from the bottom.
    EXPECT_EQ(Stack().Allocate(10, 16), a);
}

TEST_F(StackAllocatorTest, WhatDoesNotFitGoesToTheOverflowAllocator)
{
    BaseAllocator* overflow = Manager().GetAllocator(kMemTempOverflow);
    // The overflow allocator belongs to the manager and may hold other blocks, so its count is
    // compared with this baseline and not with zero.
    const uint32_t overflowCount = overflow->GetAllocationCount();
    void* onStack = Stack().Allocate(3000, 16);
    const size_t used = Stack().GetAllocatedMemorySize();
    // 3000 + 2000 exceeds the 4096 bytes of the stack.
    void* big = Stack().Allocate(2000, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(Stack().OwnsInBlock(big));
    EXPECT_TRUE(overflow->Contains(big));
    // Contains also covers overflow blocks, while OwnsInBlock answers for the stack's own area
    // alone. Callers can therefore release either kind through the stack.
    EXPECT_TRUE(Stack().Contains(big));
    EXPECT_EQ(Stack().GetPtrSize(big), 2000u);
    EXPECT_EQ(Stack().GetAllocatedMemorySize(), used); // not the stack's

    std::memset(big, 1, 2000);
    // 5000 bytes could not fit even an empty stack, so the block has to stay in the overflow
    // allocator.
    void* bigger = Stack().Reallocate(big, 5000, 16);
    EXPECT_TRUE(overflow->Contains(bigger));
    Stack().Deallocate(bigger);
    EXPECT_EQ(overflow->GetAllocationCount(), overflowCount);
    Stack().Deallocate(onStack);

    // An unknown pointer is neither the stack's nor the overflow's.
    int local = 0;
    ConsoleCapture capture;
    Stack().Deallocate(&local);
    EXPECT_EQ(capture.Count("was not allocated here"), 1);
}

TEST_F(StackAllocatorTest, ReallocateGrowsOnlyTheTopInPlace)
{
    char* bottom = static_cast<char*>(Stack().Allocate(64, 16));
    char* top = static_cast<char*>(Stack().Allocate(64, 16));
    std::memcpy(bottom, "bottom", 7);
    std::memcpy(top, "top", 4);

    EXPECT_EQ(Stack().Reallocate(top, 1000, 16), top);
    EXPECT_EQ(Stack().GetPtrSize(top), 1000u);
    EXPECT_EQ(Stack().Reallocate(bottom, 32, 16), bottom); // shrinking stays too

    // The bottom block cannot grow from 32 to 200 because top lies above it. The contents are
    // copied to a new block and the old one is marked.
    char* moved = static_cast<char*>(Stack().Reallocate(bottom, 200, 16));
    EXPECT_NE(moved, bottom);
    EXPECT_STREQ(moved, "bottom");
    EXPECT_GT(moved, top); // placed above the old top

    Stack().Deallocate(moved);
    Stack().Deallocate(top); // the moved-from bottom was marked released
    EXPECT_TRUE(Stack().IsEmpty());
}

TEST_F(StackAllocatorTest, LargeAlignmentWidensTheHeader)
{
    // A 1-byte block first, so that the next free address is unlikely to suit an alignment of 32
    // by itself.
    void* first = Stack().Allocate(1, 16);
    char* wide = static_cast<char*>(Stack().Allocate(8, 32));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 32, 0u);
    // The header sits right below the 32-aligned start and links the previous block.
    void* previous;
    // The link takes the first 8 of the 16 header bytes and the size word follows at 8 below the
    // block. Alignment padding must therefore go before the header, not between header and block.
    std::memcpy(&previous, wide - 16, sizeof(previous));
    EXPECT_EQ(previous, first);
    EXPECT_EQ(SizeWord(wide), 8u << 1);
    Stack().Deallocate(wide);
    Stack().Deallocate(first);
}

TEST_F(StackAllocatorTest, TemporaryAllocatorOnlyReleasesTheCallingThreadsBlocks)
{
    TLSAllocator<StackAllocator>* temp = Manager().GetTempAllocator();
    void* mine = temp->Allocate(32, 16);
    EXPECT_TRUE(temp->IsAssigned());
    // Both flags start as true, the opposite of what is expected, so the test fails if the thread
    // does not set them.
    bool released = true;
    bool assigned = true;
    std::thread other([&] {
        released = temp->TryDeallocate(mine);
        assigned = temp->IsAssigned();
    });
    other.join();
    EXPECT_FALSE(released);
    // Merely asking does not give the other thread a stack.
    EXPECT_FALSE(assigned);
    EXPECT_EQ(temp->GetAllocatedMemorySize(), 32u);
    EXPECT_TRUE(temp->TryDeallocate(mine));
    EXPECT_EQ(temp->GetAllocatedMemorySize(), 0u);
}

// The instance count is static, so the numbers here hold only while no other temporary allocator
// of this type is alive.
TEST(MemoryTLSAllocator, ASecondInstanceIsReported)
{
    ConsoleCapture capture;
    TLSAllocator<StackAllocator> first("ALLOC_TEMP_THREAD");
    EXPECT_EQ(capture.WriteCount(), 0u);
    {
        TLSAllocator<StackAllocator> second("ALLOC_TEMP_THREAD");
        EXPECT_TRUE(capture.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
        // The second instance is reported but still constructed and counted. Its destruction at
        // the end of the scope brings the count back to 1.
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 2);
    }
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 1);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(StackAllocatorTest, SanitizerCatchesUseOfReleasedTemporaryMemory)
{
    // In this style the child process runs the test again from its start up to the failing
    // statement, so the forbidden writes never happen in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char* first = static_cast<char*>(Stack().Allocate(40, 16));
    char* second = static_cast<char*>(Stack().Allocate(40, 16));
    first[39] = 1;
    EXPECT_DEATH(first[40] = 1, "use-after-poison"); // the gap before the next header
    Stack().Deallocate(second);
    EXPECT_DEATH(second[0] = 1, "use-after-poison");
    Stack().Deallocate(first);
}
#endif
