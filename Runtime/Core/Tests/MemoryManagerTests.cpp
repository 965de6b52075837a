/*
 * Exercises the memory manager through its public calls: routing of labels to allocators,
 * per-thread temporary stacks, moves between allocators, failure reports, and the way into and out
 * of the initialised state. The fixture tests reach their manager through Manager() and allocate
 * through Alloc(); tests that need the state before ThreadInitialize build a manager of their own,
 * and the last one drives the process-wide manager. Expected console output is read back through a
 * ConsoleCapture, which has to exist before the call that writes. Usage counters are mostly
 * compared with a reading taken earlier in the same test, because the main thread's stack object
 * already occupies an allocator.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using MemoryManagerTest = PrivateManagerTest;

// The remainder works for any non-zero align, not just for powers of two; a mask would not.
bool IsAligned(const void* pointer, size_t align) { return reinterpret_cast<uintptr_t>(pointer) % align == 0; }

// Larger than the 31-bit size of an allocation header: refused without
// asking the system heap (whose sanitizer build would stop the process).
constexpr size_t kUnservableSize = size_t(3) << 30;
} // namespace

// Takes one manager through all its states: not initialised, initialised, torn down. The block
// allocated in the first state is released in the second.
TEST(MemoryManagerStartup, EveryRequestGoesToTheStartupHeapUntilTheMainThreadIsInitialised)
{
    MemoryManager manager;
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_STREQ(manager.GetFallbackAllocator()->GetName(), "ALLOC_FALLBACK");
    for (MemLabel label : {kMemDefault, kMemNewDelete, kMemTexture, kMemTempAlloc})
        EXPECT_EQ(manager.GetAllocator(label), manager.GetFallbackAllocator());

    // A temporary request, although no thread has a stack yet. Its 100 bytes are the difference
    // checked after the release.
    void* early = manager.Allocate(100, 16, kMemTempAlloc, 0, "test", 1);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(early), manager.GetFallbackAllocator());

    // Released with FreeTempMemory's label after start-up: the owner search
    // finds the start-up heap.
    manager.ThreadInitialize(0);
    ASSERT_TRUE(manager.IsInitialized());
    // Read after ThreadInitialize, so whatever start-up did to this heap is already included. The
    // drop of exactly 100 also shows that the counter holds requested bytes, without headers or
    // padding.
    const size_t fallbackUsed = manager.GetFallbackAllocator()->GetAllocatedMemorySize();
    manager.Deallocate(early, kMemTempAlloc);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetAllocatedMemorySize(), fallbackUsed - 100);
    // Called on the thread that initialised the manager first, this takes down the whole manager,
    // not just that thread's stack.
    manager.ThreadCleanup();

    // After the tear-down everything is served by the start-up heap again.
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(manager.GetAllocatorCount(), 0);
    EXPECT_EQ(manager.GetAllocator(kMemDefault), manager.GetFallbackAllocator());
    // The temporary allocator exists only between start-up and tear-down, so callers outside that
    // span get null here.
    EXPECT_EQ(manager.GetTempAllocator(), nullptr);
}

// The index order matters to users of GetRegisteredAllocator: the out-of-memory report lists the
// allocators in the same order. The start-up heap and the per-thread temporary allocator are not
// among the five, so loops over the registered allocators do not visit them.
TEST_F(MemoryManagerTest, RegistersTheFiveAllocatorsInOrder)
{
    const char* const expected[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                                    "ALLOC_PROFILER"};
    ASSERT_EQ(Manager().GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(Manager().GetRegisteredAllocator(i)->GetName(), expected[i]);
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 1);
}

// Checks the routing twice for each label: by the name of the allocator the lookup returns, and by
// asking that allocator whether it contains a block allocated under the label. kMemStaticString
// stays with the start-up heap even on an initialised manager.
TEST_F(MemoryManagerTest, RoutesEachLabelToItsAllocator)
{
    struct Route
    {
        MemLabel label;
        const char* allocator;
    };
    const Route routes[] = {
        {kMemDefault, "ALLOC_DEFAULT"},         {kMemPermanent, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},      {kMemManager, "ALLOC_DEFAULT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},     {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},   {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},     {kMemParticles, "ALLOC_DEFAULT"},
        {kMemTexture, "ALLOC_GFX"},             {kMemShader, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},   {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemProfiler, "ALLOC_PROFILER"},       {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"}, {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemDynamicArray, "ALLOC_DEFAULT"},    {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemWinRTTLS, "ALLOC_DEFAULT"},
    };
    for (const Route& route : routes)
    {
        // Adds the label's name to any failure below, since the line number is the same for every
        // row of the table.
        SCOPED_TRACE(GetMemLabelName(route.label));
        BaseAllocator* allocator = Manager().GetAllocator(route.label);
        ASSERT_NE(allocator, nullptr);
        EXPECT_STREQ(allocator->GetName(), route.allocator);

        // The block really comes from there.
        void* block = Alloc(64, route.label);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(allocator->Contains(block));
        Manager().Deallocate(block, route.label);
    }
    // Neither the count enumerator nor the number 200 has an allocator; the lookup answers null
    // for both.
    EXPECT_EQ(Manager().GetAllocator(kMemLabelCount), nullptr);
    EXPECT_EQ(Manager().GetAllocator(static_cast<MemLabel>(200)), nullptr);
}

TEST_F(MemoryManagerTest, RaisesAlignmentToMultiplesOfSixteen)
{
    // Each pair is the requested alignment and the one the block must have. Requests are rounded
    // up to the next multiple of 16: 1 and 8 become 16, 17 becomes 32, and 64 stays as it is.
    const size_t cases[][2] = {{1, 16}, {8, 16}, {16, 16}, {17, 32}, {32, 32}, {64, 64}, {256, 256}};
    for (const auto& entry : cases)
    {
        void* block = Alloc(24, kMemDefault, entry[0]);
        EXPECT_TRUE(IsAligned(block, entry[1])) << entry[0];
        Manager().Deallocate(block, kMemDefault);
    }
    // The thread's stack keeps the same minimum, so a request for 8 gives a multiple of 16.
    void* temp = Alloc(24, kMemTempAlloc, 8);
    EXPECT_TRUE(IsAligned(temp, 16));
    Manager().Deallocate(temp, kMemTempAlloc);
}

TEST_F(MemoryManagerTest, TempRequestsOfAThreadWithoutStackAreServedUnderDefault)
{
    BaseAllocator* defaultAllocator = Manager().GetAllocator(kMemDefault);
    // Taken before the worker starts. The main thread allocates nothing until the join, so the
    // change seen inside the worker comes from its own block alone.
    const uint32_t before = defaultAllocator->GetAllocationCount();
    // The worker deliberately skips ThreadInitialize and therefore has no stack. The block is
    // still released under kMemTempAlloc: the manager finds the default allocator as its owner
    // from the pointer, and the count returns to its old value.
    std::thread worker([&] {
        void* block = Manager().Allocate(100, 16, kMemTempAlloc, 0, "test", 1);
        EXPECT_TRUE(defaultAllocator->Contains(block));
        EXPECT_EQ(defaultAllocator->GetAllocationCount(), before + 1);
        Manager().Deallocate(block, kMemTempAlloc);
    });
    worker.join();
    EXPECT_EQ(defaultAllocator->GetAllocationCount(), before);
}

TEST_F(MemoryManagerTest, StaticStringStaysOnTheStartupHeap)
{
    void* block = Alloc(40, kMemStaticString);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(block), Manager().GetFallbackAllocator());
    Manager().Deallocate(block, kMemStaticString);
    // Zero can be expected outright because the fixture's manager keeps nothing else on the
    // start-up heap.
    EXPECT_EQ(Manager().GetFallbackAllocator()->GetAllocationCount(), 0u);
}

// Makes three moves: default to graphics while growing, graphics to game object while shrinking,
// and new/delete to default while growing. After each one the old pointer is dead, so just the
// last two results are released at the end.
TEST_F(MemoryManagerTest, ReallocatingUnderAnotherAllocatorsLabelMovesAndCopies)
{
    // A default block moved to the graphics allocator: min(new, old) bytes.
    const uint32_t defaultCount = Manager().GetAllocator(kMemDefault)->GetAllocationCount();
    char* block = static_cast<char*>(Alloc(10, kMemDefault));
    std::memcpy(block, "0123456789", 10);
    // The label names the destination. The source allocator is not passed and has to be found from
    // the pointer. Here min(64, 10) = 10 bytes are copied.
    char* moved = static_cast<char*>(Manager().Reallocate(block, 64, 16, kMemTexture, 0, "test", 1));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(moved), Manager().GetAllocator(kMemTexture));
    EXPECT_EQ(std::memcmp(moved, "0123456789", 10), 0);
    // defaultCount was read before the block was allocated, so equality means the move released
    // the original.
    EXPECT_EQ(Manager().GetAllocator(kMemDefault)->GetAllocationCount(), defaultCount);

    // Shrinking while moving copies only the new size.
    char* smaller = static_cast<char*>(Manager().Reallocate(moved, 4, 16, kMemBaseObject, 0, "test", 1));
    EXPECT_EQ(std::memcmp(smaller, "0123", 4), 0);
    // The size reported is the 4 bytes asked for, not a rounded-up one.
    EXPECT_EQ(Manager().GetAllocator(kMemBaseObject)->GetPtrSize(smaller), 4u);

    // A new/delete block (no header of its own) keeps its contents too.
    char* object = static_cast<char*>(Alloc(12, kMemNewDelete));
    std::memcpy(object, "abcdefghijkl", 12);
    char* fromObject = static_cast<char*>(Manager().Reallocate(object, 100, 16, kMemDefault, 0, "test", 1));
    EXPECT_EQ(std::memcmp(fromObject, "abcdefghijkl", 12), 0);

    Manager().Deallocate(smaller, kMemBaseObject);
    Manager().Deallocate(fromObject, kMemDefault);
}

TEST_F(MemoryManagerTest, PointerThatNoAllocatorOwnsIsLoggedAndLeaked)
{
    // Has to outlive both calls below, since its own address serves as the second unowned pointer.
    ConsoleCapture capture;
    void* foreign = std::malloc(32);
    Manager().Deallocate(foreign, kMemDefault);
    EXPECT_EQ(capture.Count("Could not find the allocator of pointer"), 1);
    EXPECT_TRUE(capture.Contains("freed with label Default; the memory is leaked instead of freed"));
    std::free(foreign); // still ours: the manager did not hand it to free
    // The address of a local object belongs to no allocator either. With no owner there is no old
    // size to copy, and the result is null instead of a new block.
    EXPECT_EQ(Manager().Reallocate(reinterpret_cast<char*>(&capture), 8, 16, kMemDefault, 0, "test", 1), nullptr);
}

// A temporary block can be released just by the thread whose stack holds it. The other thread has
// no stack, and its owner search does not reach this one, so the call ends in the same message as
// a foreign pointer.
TEST_F(MemoryManagerTest, TemporaryBlockFreedOnAnotherThreadIsLeftForItsOwner)
{
    void* block = Alloc(64, kMemTempAlloc);
    std::memset(block, 0x5a, 64);
    ConsoleCapture capture;
    std::thread other([&] { Manager().Deallocate(block, kMemTempAlloc); });
    other.join();
    EXPECT_EQ(capture.Count("Could not find the allocator of pointer"), 1);

    // The owner can still release it normally: the stack becomes empty.
    StackAllocator* stack = Manager().GetTempAllocator()->GetThreadAllocator();
    // The failed release must not have popped or marked the block: the stack still counts it until
    // the owner frees it.
    EXPECT_FALSE(stack->IsEmpty());
    Manager().Deallocate(block, kMemTempAlloc);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(MemoryManagerTest, OutOfMemoryReportNamesTheRequestAndEveryAllocator)
{
    ConsoleCapture capture;
    // The request asks for an alignment of 8 while the report shows 16, because the alignment is
    // raised before the report is written.
    void* block = Manager().Allocate(kUnservableSize, 8, kMemTexture, 0, "Texture.cpp", 77);
    EXPECT_EQ(block, nullptr);

    // The size is kUnservableSize in decimal: 3 * 2^30 = 3221225472.
    std::string expected = "Could not allocate memory: System out of memory!\n"
                           "Trying to allocate: 3221225472B with 16 alignment. MemoryLabel: Texture\n"
                           "Allocation happend at: Line:77 in Texture.cpp\n"
                           "Memory overview\n\n";
    // Builds one line for each registered allocator from its current counters. Reading them after
    // the report gives the same numbers because the refused request changes none of them, the peak
    // included.
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = Manager().GetRegisteredAllocator(i);
        expected += "\n[ " + std::string(allocator->GetName()) + " ] used: " +
                    std::to_string(allocator->GetAllocatedMemorySize()) +
                    "B | peak: " + std::to_string(allocator->GetPeakAllocatedMemorySize()) +
                    "B | reserved: " + std::to_string(allocator->GetReservedSizeTotal()) + "B \n";
    }
    const std::vector<ConsoleCapture::Write> writes = capture.Writes();
    // The report reaches the console twice: once as plain text, then as the start of an error
    // entry in the log.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].consoleClass, kConsolePlain);
    EXPECT_EQ(writes[0].text, expected);
    // Then the log entry, an error at line 920.
    EXPECT_EQ(writes[1].consoleClass, kConsoleError);
    // With position 0, rfind can match at the very start or not at all, so a result of 0 means the
    // entry begins with the report.
    EXPECT_EQ(writes[1].text.rfind(expected, 0), 0u);
    EXPECT_NE(writes[1].text.find("Line: 920"), std::string::npos);
}

TEST_F(MemoryManagerTest, QuietFailureOptionSkipsTheReport)
{
    ConsoleCapture capture;
    // The option turns off the message, not the failure: the result is still null.
    EXPECT_EQ(Manager().Allocate(kUnservableSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "t", 1),
              nullptr);
    void* block = Alloc(16, kMemDefault);
    EXPECT_EQ(Manager().Reallocate(block, kUnservableSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory,
                                   "t", 1),
              nullptr);
    EXPECT_EQ(capture.WriteCount(), 0u);
    // A failed reallocation leaves the old block valid and owned.
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Contains(block));
    Manager().Deallocate(block, kMemDefault);
}

// C++ demands a non-null pointer from operator new even for size zero, and different pointers for
// blocks alive at the same time. Both are therefore held until they have been compared.
TEST_F(MemoryManagerTest, OperatorNewGivesDistinctBlocksForSizeZero)
{
    void* a = Manager().NewOperatorAllocate(0, 16, "Overloaded New");
    void* b = Manager().NewOperatorAllocate(0, 16, "Overloaded New");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(a), Manager().GetAllocator(kMemNewDelete));
    Manager().Deallocate(a, kMemNewDelete);
    Manager().Deallocate(b, kMemNewDelete);
    // Null is accepted, as delete requires.
    Manager().Deallocate(nullptr, kMemNewDelete);
}

TEST(MemoryManagerOperatorNew, ThrowsBadAllocAfterTheReportAndNoThrowFormReturnsNull)
{
    // Before start-up the start-up heap serves operator new; it refuses sizes
    // beyond 31 bits.
    MemoryManager manager;
    ConsoleCapture capture;
    // The report is written before the exception leaves the call, so the capture can be read
    // afterwards.
    EXPECT_THROW(manager.NewOperatorAllocate(kUnservableSize, 16, "Overloaded New"), std::bad_alloc);
    // Operator new knows no source position: the text passed in takes the place of the file name,
    // and the line is 0.
    EXPECT_TRUE(capture.Contains("MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New\n"));
    // Drops the first report; otherwise the check after the no-throw call could be met by the old
    // text.
    capture.Clear();
    EXPECT_EQ(manager.NewOperatorAllocateNoThrow(kUnservableSize, 16, "Overloaded New"), nullptr);
    EXPECT_TRUE(capture.Contains("Could not allocate memory: System out of memory!"));
}

// Records are looked up by address in a registry shared by the whole process, so the test removes
// both of its keys before it ends.
TEST(MemoryExternalAllocations, KeepsTheFirstRecordAndReportsDuplicates)
{
    // An arbitrary number used as a lookup key; the test does not dereference it.
    const void* key = reinterpret_cast<const void*>(uintptr_t(0xB0000000000123));
    int owner = 0;
    RegisterExternalAllocation(key, 4096, &owner, "Gfx.cpp", 10);
    ConsoleCapture capture;
    RegisterExternalAllocation(key, 100, nullptr, "Other.cpp", 20);
    // The message gives the place and size of the first registration, then those of the second
    // call.
    EXPECT_TRUE(capture.Contains(
        "allocation 0x0xb0000000000123 already registered @ Gfx.cpp:l10 size 4096; now calling from Other.cpp:l20 size "
        "100?"));

    ExternalAllocation record{};
    ASSERT_TRUE(FindExternalAllocation(key, &record));
    // Size and owner are still those of the first call; the duplicate with 100 bytes and no owner
    // changed nothing.
    EXPECT_EQ(record.size, 4096u);
    EXPECT_EQ(record.owner, &owner);

    const void* second = reinterpret_cast<const void*>(uintptr_t(0xB0000000000456));
    RegisterExternalAllocation(second, 8, nullptr, "Gfx.cpp", 11);
    ASSERT_TRUE(FindExternalAllocation(second, &record));
    EXPECT_EQ(record.owner, second); // no owner given: the key itself

    UnregisterExternalAllocation(nullptr, "Gfx.cpp", 12);
    UnregisterExternalAllocation(key, "Gfx.cpp", 13);
    UnregisterExternalAllocation(second, "Gfx.cpp", 14);
    // The record pointer may be null when only the yes or no matters.
    EXPECT_FALSE(FindExternalAllocation(key, nullptr));
    EXPECT_EQ(GetExternalAllocationCount(), 0u);
}

TEST_F(MemoryManagerTest, SetThreadTempAllocatorSizeResizesAnEmptyStackOnly)
{
    StackAllocator* stack = Manager().GetTempAllocator()->GetThreadAllocator();
    EXPECT_EQ(stack->GetBlockSize(), MemoryManager::kMainThreadTempBlockSize);
    // Works because the stack is empty. The reserved size then equals the new block size, so the
    // old block has been given back rather than kept beside it.
    EXPECT_TRUE(Manager().SetThreadTempAllocatorSize(262144));
    EXPECT_EQ(stack->GetBlockSize(), 262144u);
    EXPECT_EQ(stack->GetReservedSizeTotal(), 262144u);

    void* block = Alloc(16, kMemTempAlloc);
    ConsoleCapture capture;
    // A single live block of 16 bytes is enough for a refusal, which writes one message and leaves
    // the size at 262144.
    EXPECT_FALSE(Manager().SetThreadTempAllocatorSize(1024));
    EXPECT_EQ(capture.WriteCount(), 1u);
    EXPECT_EQ(stack->GetBlockSize(), 262144u);
    Manager().Deallocate(block, kMemTempAlloc);
}

TEST_F(MemoryManagerTest, WorkerThreadsGetTheirOwnStacks)
{
    std::thread worker([&] {
        // Size 0 selects the default, which is kThreadTempBlockSize for a thread that joins an
        // initialised manager.
        Manager().ThreadInitialize(0);
        StackAllocator* stack = Manager().GetTempAllocator()->GetThreadAllocator();
        // On failure this returns from the lambda alone; the main thread still joins the worker.
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetBlockSize(), MemoryManager::kThreadTempBlockSize);
        void* block = Manager().Allocate(100, 16, kMemTempAlloc, 0, "test", 1);
        EXPECT_TRUE(stack->OwnsInBlock(block));
        Manager().Deallocate(block, kMemTempAlloc);
        Manager().ThreadCleanup();
        // The worker's stack is gone, but the temporary allocator itself remains for the other
        // threads.
        EXPECT_EQ(Manager().GetTempAllocator()->GetThreadAllocator(), nullptr);
    });
    worker.join();
    EXPECT_TRUE(Manager().IsInitialized()); // a worker's clean-up is not the process tear-down
    // The total covers the stacks of all threads. Being back at the main thread's size shows that
    // the worker's block was released.
    EXPECT_EQ(Manager().GetTempAllocator()->GetReservedSizeTotal(), MemoryManager::kMainThreadTempBlockSize);
}

// Threads allocate under several labels, release temporary blocks out of
// order, reallocate, and hand default blocks to each other for release.
TEST_F(MemoryManagerTest, StressFromEightThreadsBalancesEveryAllocator)
{
    constexpr int kThreads = 8;
    constexpr int kOperations = 20000;
    const MemLabel labels[] = {kMemDefault, kMemBaseObject, kMemTexture, kMemNewDelete,
                               kMemProfiler, kMemTempAlloc, kMemStaticString};

    // Guards exchange while the threads run. It is also held during the release of the oldest
    // entry.
    std::mutex exchangeMutex;
    std::vector<void*> exchange; // default blocks released by whoever picks them up
    // Workers record trouble here and the main thread checks the flag once after the joins.
    std::atomic<bool> failed{false};

    auto body = [&](int seed) {
        Manager().ThreadInitialize(16384); // small, so the overflow path runs too
        // A fixed seed repeats a thread's choices from run to run; how the threads interleave
        // still varies.
        std::mt19937 random(static_cast<uint32_t>(seed));
        // One block owned by this thread. All size bytes hold fill, so a block overlapped or
        // wrongly copied by the allocators shows up as a mismatch in check.
        struct Live
        {
            char* pointer;
            size_t size;
            MemLabel label;
            uint8_t fill;
        };
        std::vector<Live> live;
        auto check = [&](const Live& block) {
            for (size_t i = 0; i < block.size; ++i)
                if (static_cast<uint8_t>(block.pointer[i]) != block.fill)
                    failed = true;
        };
        for (int op = 0; op < kOperations; ++op)
        {
            // Of ten values, 0 to 4 allocate, 5 to 7 release, 8 reallocates and 9 trades a block
            // with other threads. With nothing live, every value allocates.
            const int action = static_cast<int>(random() % 10);
            if (action < 5 || live.empty())
            {
                const MemLabel label = labels[random() % (sizeof(labels) / sizeof(labels[0]))];
                // Sizes run from 1 to 200, or from 1 to 4000 in about one case of eight. A handful
                // of large temporary blocks is enough to fill the 16384-byte stack.
                const size_t size = 1 + random() % (random() % 8 == 0 ? 4000 : 200);
                char* pointer = static_cast<char*>(Manager().Allocate(size, 16, label, 0, "stress", op));
                if (!pointer)
                {
                    failed = true;
                    continue;
                }
                const uint8_t fill = static_cast<uint8_t>(random());
                std::memset(pointer, fill, size);
                live.push_back({pointer, size, label, fill});
            }
            else if (action < 8)
            {
                // Temporary blocks mostly from the top, sometimes from the middle.
                const size_t index = random() % 4 == 0 ? random() % live.size() : live.size() - 1;
                // The contents must be checked first; after the release they may no longer be
                // read.
                check(live[index]);
                Manager().Deallocate(live[index].pointer, live[index].label);
                // erase keeps the order of the rest, so newer blocks stay towards the back. For
                // temporary blocks, taking the last one therefore mostly means taking the top of
                // the stack.
                live.erase(live.begin() + static_cast<ptrdiff_t>(index));
            }
            else if (action < 9)
            {
                // The reference stays valid because this branch adds nothing to live and removes
                // nothing from it.
                Live& block = live[random() % live.size()];
                check(block);
                const size_t size = 1 + random() % 300;
                char* moved = static_cast<char*>(
                    Manager().Reallocate(block.pointer, size, 16, block.label, 0, "stress", op));
                if (!moved)
                {
                    failed = true;
                    // The old block survives a failed reallocation, so its entry stays unchanged
                    // and is released at the end.
                    continue;
                }
                block.pointer = moved;
                // The added bytes are undefined after growing and must get the fill value before
                // the next check. Growing from 120 to 300 writes 180 bytes from offset 120;
                // shrinking needs just the new size.
                if (size > block.size)
                    std::memset(moved + block.size, block.fill, size - block.size);
                block.size = size;
            }
            else
            {
                // Default blocks are used here because a temporary block could not be released by
                // another thread.
                void* mine = Manager().Allocate(48, 16, kMemDefault, 0, "stress", op);
                std::lock_guard<std::mutex> lock(exchangeMutex);
                exchange.push_back(mine);
                // The fifth entry pushes out the oldest, which another thread may have allocated.
                // Up to four entries remain for the main thread to release after the joins.
                if (exchange.size() > 4)
                {
                    Manager().Deallocate(exchange.front(), kMemDefault);
                    exchange.erase(exchange.begin());
                }
            }
        }
        // Everything has to go before ThreadCleanup, since the temporary blocks live in the stack
        // that it removes.
        while (!live.empty())
        {
            check(live.back());
            Manager().Deallocate(live.back().pointer, live.back().label);
            live.pop_back();
        }
        Manager().ThreadCleanup();
    };

    // The main thread's own stack object lives under label Manager.
    std::vector<std::pair<uint32_t, size_t>> before;
    // Stores block count and bytes for each allocator by registration index, and the final loop
    // reads them back by the same index.
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
        before.emplace_back(Manager().GetRegisteredAllocator(i)->GetAllocationCount(),
                            Manager().GetRegisteredAllocator(i)->GetAllocatedMemorySize());

    // Created before the threads start, so a message from any of them makes the count differ from
    // 0.
    ConsoleCapture capture;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(body, i + 1);
    for (std::thread& thread : threads)
        thread.join();
    // All threads have been joined, so exchange can be read without the lock.
    for (void* pointer : exchange)
        Manager().Deallocate(pointer, kMemDefault);

    EXPECT_FALSE(failed.load());
    EXPECT_EQ(capture.WriteCount(), 0u);
    for (int i = 0; i < Manager().GetAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = Manager().GetRegisteredAllocator(i);
        EXPECT_EQ(allocator->GetAllocationCount(), before[i].first) << allocator->GetName();
        EXPECT_EQ(allocator->GetAllocatedMemorySize(), before[i].second) << allocator->GetName();
    }
    // The kMemStaticString blocks went to this heap, which is outside the loop above. It must end
    // with no blocks and with all reserved memory given back.
    EXPECT_EQ(Manager().GetFallbackAllocator()->GetAllocationCount(), 0u);
    EXPECT_EQ(Manager().GetFallbackAllocator()->GetReservedSizeTotal(), 0u);
    EXPECT_TRUE(Manager().GetFallbackAllocator()->CheckIntegrity());
}

// The process-wide manager as the player uses it: the main thread's start-up
// creates the allocators and makes every Thread set up its own stack.
TEST(MemoryGlobalManager, MainThreadStartupServesTemporaryMemoryAndEngineThreads)
{
    // Needs a process in which no earlier test left the global manager initialised; the clean-up
    // at the end restores that state.
    ASSERT_FALSE(GetMemoryManager().IsInitialized());
    InitializeMainThreadMemory();
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsInitialized());
    StackAllocator* stack = manager.GetTempAllocator()->GetThreadAllocator();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetBlockSize(), MemoryManager::kMainThreadTempBlockSize);

    void* first = MallocWithLabel(100, 16, kMemTempAlloc, 0, "test", 1);
    // NewWithLabel takes the label before the alignment, the reverse of MallocWithLabel.
    void* second = NewWithLabel(50, kMemTempAlloc, 16, "test", 2);
    EXPECT_TRUE(stack->OwnsInBlock(first));
    EXPECT_TRUE(stack->OwnsInBlock(second));
    FreeTempMemory(first); // out of order: marked
    EXPECT_FALSE(stack->IsEmpty());
    FreeWithLabel(second, kMemTempAlloc); // pops both
    EXPECT_TRUE(stack->IsEmpty());

    // A request bigger than the stack overflows to the default allocator.
    void* big = MallocWithLabel(MemoryManager::kMainThreadTempBlockSize, 16, kMemTempAlloc, 0, "test", 3);
    // A request as large as the whole block does not fit, even on an empty stack. It goes to the
    // allocator of kMemTempOverflow, and FreeTempMemory still finds it there.
    EXPECT_TRUE(manager.GetAllocator(kMemTempOverflow)->Contains(big));
    FreeTempMemory(big);

    // Carries the thread's findings back to the main thread. If the thread had no stack, the
    // initial values remain and the expectations fail.
    struct Seen
    {
        size_t blockSize = 0;
        bool ownsBlock = false;
    } seen;
    Thread thread;
    // The body makes no ThreadInitialize call: a stack found here was set up by Thread itself.
    thread.Run([](void* data) -> void* {
        Seen* seen = static_cast<Seen*>(data);
        StackAllocator* own = GetMemoryManager().GetTempAllocator()->GetThreadAllocator();
        if (!own)
            return nullptr;
        seen->blockSize = own->GetBlockSize();
        void* block = MallocWithLabel(64, 16, kMemTempAlloc, 0, "thread", 1);
        seen->ownsBlock = own->OwnsInBlock(block);
        FreeTempMemory(block);
        return nullptr;
    }, &seen);
    // seen is a local variable written by the thread, so it may be read, or go out of scope, only
    // after this wait.
    thread.WaitForExit();
    EXPECT_EQ(seen.blockSize, MemoryManager::kThreadTempBlockSize);
    EXPECT_TRUE(seen.ownsBlock);

    CleanupMainThreadMemory();
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(manager.GetTempAllocator(), nullptr);
    void* late = MallocWithLabel(10, 16, kMemTempAlloc, 0, "test", 4); // start-up heap again
    EXPECT_EQ(manager.GetAllocatorContainingPtr(late), manager.GetFallbackAllocator());
    FreeTempMemory(late);
}
