/*
 * Routes labelled requests to allocators built in a fixed arena, and searches for the real owner
 * when a pointer does not belong to the allocator its label names. Before initialisation and after
 * the tear-down, requests go to the fallback heap, which lives as long as the manager.
 * ThreadInitialize on the main thread creates the other allocators and ThreadCleanup there
 * destroys them. The process-wide manager also installs thread hooks, through which other threads
 * set up and release their temporary stacks.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KeltoDefaultAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/SpinLock.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;
using DefaultAllocator = KeltoDefaultAllocator<LowLevelAllocator>;
using TempAllocator = TLSAllocator<StackAllocator>;

// Rounds up to a multiple of 64, which keeps each object in the arena on a 64-byte boundary: 1
// gives 64, 64 stays 64 and 65 gives 128.
constexpr size_t ArenaSlot(size_t size) { return (size + 63) & ~size_t(63); }
// Exactly the start-up heap, the temporary allocator and the five registered
// allocators.
constexpr size_t kArenaSize = ArenaSlot(sizeof(FallbackAllocator)) + ArenaSlot(sizeof(TempAllocator)) +
                              4 * ArenaSlot(sizeof(DefaultAllocator)) + ArenaSlot(sizeof(IphoneNewLabelAllocator));

// A plain byte array has no destructor, so the manager built in it remains usable while static
// objects are being destroyed at exit.
alignas(64) unsigned char s_ManagerStorage[sizeof(MemoryManager)];
alignas(64) unsigned char s_Arena[kArenaSize];
std::atomic<int> s_CreateState{0}; // 0 none, 1 being built, 2 built

// Gives the next multiple of 16: 1 to 16 become 16 and 24 becomes 32. The result need not be a
// power of two, as 48 stays 48.
size_t RaiseAlign(size_t align) { return ((align - 1) | 15) + 1; }

const MemLabel kGfxLabels[] = {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry,
                               kMemGeometry,        kMemBatchedGeometry, kMemTexture};
const MemLabel kProfilerLabels[] = {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString};

void ThreadStartHook() { GetMemoryManager().ThreadInitialize(0); }
void ThreadExitHook() { GetMemoryManager().ThreadCleanup(); }

[[noreturn]] void FatalArenaExhausted()
{
    std::fputs("Memory manager: static arena exhausted while creating the allocators\n", stderr);
    std::abort();
}
} // namespace

MemoryManager* g_MemoryManager = nullptr;

MemoryManager& CreateMemoryManager()
{
    int expected = 0;
    // Only the thread that moves the state from 0 to 1 builds the manager; the others spin until
    // it is 2. The release store pairs with their acquire load, so they see the finished object
    // and the global pointer. Construction must not call this function again, since it would wait
    // for itself.
    if (s_CreateState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        MemoryManager* manager = new (s_ManagerStorage) MemoryManager(MemoryManager::StaticArenaTag{}, s_Arena);
        g_MemoryManager = manager;
        s_CreateState.store(2, std::memory_order_release);
        return *manager;
    }
    while (s_CreateState.load(std::memory_order_acquire) != 2)
        SpinLock::CpuRelax();
    return *g_MemoryManager;
}

MemoryManager::MemoryManager(StaticArenaTag, unsigned char* arena)
    : m_Arena(arena), m_OwnsArena(false), m_IsProcessManager(true)
{
    Construct();
}

// aligned_alloc wants a size that is a multiple of the alignment, which kArenaSize is, being a sum
// of 64-byte slots.
MemoryManager::MemoryManager()
    : m_Arena(static_cast<unsigned char*>(std::aligned_alloc(64, kArenaSize))), m_OwnsArena(true),
      m_IsProcessManager(false)
{
    if (!m_Arena)
        FatalArenaExhausted();
    Construct();
}

void MemoryManager::Construct()
{
    // The fallback heap must take the first slot, because TearDown resets the arena to just behind
    // it.
    m_FallbackAllocator = new (ArenaAllocate(sizeof(FallbackAllocator)))
        FallbackAllocator(kFallbackBlockSize, 0, true, "ALLOC_FALLBACK");
    // Each label starts at the fallback heap, so that requests made before initialisation find an
    // allocator.
    for (auto& entry : m_Labels)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
}

MemoryManager::~MemoryManager()
{
    // The order matters: the created allocators go first, then the fallback heap, and last the
    // arena that holds all of these objects.
    if (m_AllocatorsCreated)
        TearDown();
    m_FallbackAllocator->~FallbackAllocator();
    if (m_OwnsArena)
        std::free(m_Arena);
}

void* MemoryManager::ArenaAllocate(size_t size)
{
    const size_t slot = ArenaSlot(size);
    // The arena has no spare room. An allocator added to InitializeDefaultAllocators needs its
    // slot in kArenaSize too, or the program aborts here.
    if (m_ArenaUsed + slot > kArenaSize)
        FatalArenaExhausted();
    void* memory = m_Arena + m_ArenaUsed;
    m_ArenaUsed += slot;
    return memory;
}

// The order of registration is also the order in which owner searches ask the allocators; TearDown
// destroys them in reverse.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
        FatalArenaExhausted();
    m_Allocators[m_AllocatorCount++].store(allocator, std::memory_order_relaxed);
}

void MemoryManager::InitializeDefaultAllocators()
{
    // The temporary allocator is deliberately left out of RegisterAllocator: it has its own
    // pointer, and owner searches ask it last.
    TempAllocator* temp = new (ArenaAllocate(sizeof(TempAllocator))) TempAllocator("ALLOC_TEMP_THREAD", this);

    DefaultAllocator* defaultAllocator = new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    // Default takes over all labels first and the stores below replace single entries, so a label
    // without a store of its own stays with Default.
    for (auto& entry : m_Labels)
        entry.store(defaultAllocator, std::memory_order_relaxed);
    m_Labels[kMemTempAlloc].store(temp, std::memory_order_relaxed);
    // Static strings stay in the fallback heap, which TearDown does not destroy.
    m_Labels[kMemStaticString].store(m_FallbackAllocator, std::memory_order_relaxed);

    IphoneNewLabelAllocator* newDelete = new (ArenaAllocate(sizeof(IphoneNewLabelAllocator))) IphoneNewLabelAllocator();
    RegisterAllocator(newDelete);
    m_Labels[kMemNewDelete].store(newDelete, std::memory_order_relaxed);

    DefaultAllocator* gameObject = new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObject);
    DefaultAllocator* gfx = new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GFX");
    RegisterAllocator(gfx);
    DefaultAllocator* profiler = new (ArenaAllocate(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_PROFILER");
    RegisterAllocator(profiler);

    for (MemLabel label : kGfxLabels)
        m_Labels[label].store(gfx, std::memory_order_relaxed);
    m_Labels[kMemBaseObject].store(gameObject, std::memory_order_relaxed);
    for (MemLabel label : kProfilerLabels)
        m_Labels[label].store(profiler, std::memory_order_relaxed);

    // Runs after the label table is complete, because it compares each label's final allocator
    // with the four default ones. kMemTempAlloc and kMemStaticString match none of them and get no
    // front end, and kMemNewDelete is entered separately below.
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        BaseAllocator* allocator = m_Labels[label].load(std::memory_order_relaxed);
        for (DefaultAllocator* owner : {defaultAllocator, gameObject, gfx, profiler})
        {
            if (allocator == owner && owner->GetSmallBlockHeap().IsEnabled())
                m_SmallBlockHeaps[label].store(&owner->GetSmallBlockHeap(), std::memory_order_relaxed);
        }
    }

    if (newDelete->GetSmallBlockHeap().IsEnabled())
        m_SmallBlockHeaps[kMemNewDelete].store(&newDelete->GetSmallBlockHeap(), std::memory_order_relaxed);

    m_TempAllocator.store(temp, std::memory_order_release);
    m_AllocatorsCreated = true;
    // Stored last with release order, so that a thread reading true with an acquire load also sees
    // the tables filled above.
    m_Initialized.store(true, std::memory_order_release);
}

void MemoryManager::TearDown()
{
    // The hooks go first, so that threads starting or ending from now on no longer call into
    // allocators that are being destroyed.
    if (m_IsProcessManager)
        Thread::SetThreadHooks(nullptr, nullptr);
    // New requests go to the start-up heap before anything is destroyed.
    m_Initialized.store(false, std::memory_order_release);
    for (auto& entry : m_Labels)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
    for (auto& entry : m_SmallBlockHeaps)
        entry.store(nullptr, std::memory_order_relaxed);
    // The temporary allocator goes before the registered ones, since the thread stacks were
    // allocated from the one that serves kMemManager.
    TempAllocator* temp = m_TempAllocator.exchange(nullptr);
    if (temp)
        temp->~TempAllocator();
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Allocators[i].exchange(nullptr);
        // Only the destructor runs: the object lies in the arena, whose slots are reused or
        // released as a whole.
        allocator->~BaseAllocator();
    }
    m_AllocatorCount = 0;
    m_AllocatorsCreated = false;
    m_ArenaUsed = ArenaSlot(sizeof(FallbackAllocator)); // the allocators may be created again
}

BaseAllocator* MemoryManager::GetAllocator(MemLabel label) const
{
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    return m_Labels[label].load(std::memory_order_relaxed);
}

// Unlike GetAllocator, which answers null for a label out of range, this one gives an allocator
// for any value.
BaseAllocator* MemoryManager::LabelAllocator(MemLabel label) const
{
    // Labels without an allocator are a caller error; Default serves them.
    if (label < 0 || label >= kMemLabelCount)
        label = kMemDefault;
    return m_Labels[label].load(std::memory_order_relaxed);
}

BaseAllocator* MemoryManager::GetRegisteredAllocator(int index) const
{
    if (index < 0 || index >= m_AllocatorCount)
        return nullptr;
    return m_Allocators[index].load(std::memory_order_relaxed);
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const { return m_FallbackAllocator; }

void* MemoryManager::Allocate(size_t size, size_t align, MemLabel label, int options, const char* file, int line)
{
    align = RaiseAlign(align);
    void* pointer = nullptr;
    // Until initialisation the label is ignored, even kMemTempAlloc, and the block comes from the
    // fallback heap. Deallocate copes with that later by searching for the owner.
    if (!IsInitialized())
        pointer = m_FallbackAllocator->Allocate(size, align);
    else
    {
        if (label == kMemTempAlloc)
        {
            pointer = GetTempAllocator()->Allocate(size, align);
            if (pointer)
                return pointer;
            label = kMemDefault; // no stack on this thread, or its overflow failed
        }
        pointer = LabelAllocator(label)->Allocate(size, align);
    }
    // With the quiet option the caller just gets null; otherwise the failure is reported under the
    // label that was tried last, so a temporary request shows up as kMemDefault.
    if (!pointer && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        OutOfMemory(size, align, label, line, file);
    return pointer;
}

void MemoryManager::Deallocate(void* pointer, MemLabel label)
{
    if (!pointer)
        return;
    // Without the full set of allocators the label does not tell who owns the block, so the search
    // starts at once with nobody excluded.
    if (!IsInitialized())
    {
        ReleaseThroughOwnerSearch(pointer, label, nullptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (GetTempAllocator()->TryDeallocate(pointer))
            return;
        // Allocate serves temporary requests from Default when the stack cannot, so Default is
        // asked next.
        label = kMemDefault;
    }
    BaseAllocator* allocator = LabelAllocator(label);
    // False means that another allocator owns the block, for example one taken from the fallback
    // heap before initialisation and freed afterwards.
    if (allocator->TryDeallocate(pointer))
        return;
    ReleaseThroughOwnerSearch(pointer, label, allocator);
}

// Asks the registered allocators, then the fallback heap, then the temporary allocator.
// TryDeallocate both tests and frees, so the first to accept ends the search; alreadyAsked has
// refused the pointer and is skipped.
void MemoryManager::ReleaseThroughOwnerSearch(void* pointer, MemLabel label, const BaseAllocator* alreadyAsked)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
        if (allocator != alreadyAsked && allocator->IsAssigned() && allocator->TryDeallocate(pointer))
            return;
    }
    if (m_FallbackAllocator != alreadyAsked && m_FallbackAllocator->TryDeallocate(pointer))
        return;
    TempAllocator* temp = GetTempAllocator();
    if (temp && temp->TryDeallocate(pointer))
        return;
    // Handing an unknown pointer to the system heap could corrupt it (a
    // temporary block freed on another thread, a pointer from elsewhere).
    // Before start-up and after the tear-down this is expected: quiet leak.
    if (IsInitialized())
        ErrorString(FormatString("Could not find the allocator of pointer %p freed with label %s; the memory is "
                                 "leaked instead of freed",
                                 pointer, GetMemLabelName(label)));
}

// Uses the same order as ReleaseThroughOwnerSearch but only asks, and answers null when nobody
// owns the pointer.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* pointer) const
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
        if (allocator->IsAssigned() && allocator->Contains(pointer))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    TempAllocator* temp = GetTempAllocator();
    if (temp && temp->Contains(pointer))
        return temp;
    return nullptr;
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t align, MemLabel label, int options,
                                const char* file, int line)
{
    if (!pointer)
        return Allocate(size, align, label, options, file, line);
    align = RaiseAlign(align);
    const bool quiet = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
    BaseAllocator* allocator = m_FallbackAllocator;
    // While the manager is not initialised only the fallback heap can resize a block; other
    // pointers are refused with null and left as they are.
    if (!IsInitialized() && !m_FallbackAllocator->Contains(pointer))
    {
        ErrorString(FormatString("Could not find the allocator of pointer %p reallocated with label %s", pointer,
                                 GetMemLabelName(label)));
        return nullptr;
    }
    if (IsInitialized())
    {
        if (label == kMemTempAlloc)
        {
            // On null the request goes on as kMemDefault. A temporary block that could not be
            // resized is then found by the owner search below and moved to Default.
            if (void* moved = GetTempAllocator()->Reallocate(pointer, size, align))
                return moved;
            label = kMemDefault;
        }
        allocator = LabelAllocator(label);
        if (!allocator->Contains(pointer))
        {
            // Another allocator owns the block: move it under this label.
            BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
            if (!owner)
            {
                ErrorString(FormatString("Could not find the allocator of pointer %p reallocated with label %s",
                                         pointer, GetMemLabelName(label)));
                return nullptr;
            }
            // The new block is obtained before the old one is touched, so on failure the caller's
            // data remains valid.
            void* moved = Allocate(size, align, label, options, file, line);
            if (!moved)
                return nullptr;
            // Copies no more than either block holds: if the owner reports 256 bytes, shrinking to
            // 100 copies 100 and growing to 400 copies 256.
            std::memcpy(moved, pointer, std::min(size, owner->GetPtrSize(pointer)));
            owner->Deallocate(pointer);
            return moved;
        }
    }
    void* moved = allocator->Reallocate(pointer, size, align);
    if (!moved && !quiet)
        OutOfMemory(size, align, label, line, file);
    return moved;
}

// Gives the calling thread its temporary stack, and on the first call from the main thread creates
// the allocators before that. A tempBlockSize of 0 selects the default size, which is larger or
// smaller depending on the constant for the main thread or for other threads.
void MemoryManager::ThreadInitialize(size_t tempBlockSize)
{
    size_t blockSize = kThreadTempBlockSize;
    if (Thread::CurrentThreadIsMainThread() && !m_AllocatorsCreated)
    {
        InitializeDefaultAllocators();
        blockSize = kMainThreadTempBlockSize;
        if (m_IsProcessManager)
            Thread::SetThreadHooks(&ThreadStartHook, &ThreadExitHook);
    }
    if (tempBlockSize != 0)
        blockSize = tempBlockSize;
    TempAllocator* temp = GetTempAllocator();
    // Without a temporary allocator, as on another thread before the main thread has initialised,
    // there is nothing to set up. A thread that already has a stack keeps it, and tempBlockSize is
    // then ignored.
    if (!temp || temp->GetThreadAllocator())
        return;
    void* memory = Allocate(sizeof(StackAllocator), alignof(StackAllocator), kMemManager, 0, __FILE__, __LINE__);
    if (!memory)
        return;
    temp->ThreadInitialize(new (memory) StackAllocator(blockSize, "ALLOC_TEMP_THREAD", this));
}

// Other threads only give back their own caches and temporary stack. The main thread goes on to
// TearDown, after which new requests are served by the fallback heap.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i].load(std::memory_order_relaxed)->ThreadCleanup();
    if (TempAllocator* temp = GetTempAllocator())
        temp->ThreadCleanup();
    if (Thread::CurrentThreadIsMainThread() && m_AllocatorsCreated)
        TearDown();
}

bool MemoryManager::SetThreadTempAllocatorSize(size_t bytes)
{
    TempAllocator* temp = GetTempAllocator();
    StackAllocator* stack = temp ? temp->GetThreadAllocator() : nullptr;
    if (!stack)
        return false;
    // Live temporary blocks lie in the stack's memory, so it may be replaced only while the stack
    // is empty.
    if (!stack->IsEmpty())
    {
        ErrorString("SetThreadTempAllocatorSize: the thread's temporary stack is in use and cannot be resized");
        return false;
    }
    if (!stack->Resize(bytes))
    {
        ErrorString(FormatString("SetThreadTempAllocatorSize: could not get %zu bytes", bytes));
        return false;
    }
    return true;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (TempAllocator* temp = GetTempAllocator())
        temp->FrameMaintenance(cleanup);
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i].load(std::memory_order_relaxed)->FrameMaintenance(cleanup);
}

void* MemoryManager::NewOperatorAllocate(size_t size, size_t align, const char* file)
{
    // operator new must return a usable, non-null pointer even for size 0, so a few bytes are
    // requested.
    if (size == 0)
        size = 4;
    // This is the retry loop that C++ prescribes for operator new. A handler may free memory and
    // return, which leads to another attempt, or throw to leave the loop. It is fetched anew each
    // round because it may install another handler, or none, which ends in bad_alloc.
    for (;;)
    {
        if (void* pointer = Allocate(size, align, kMemNewDelete, 0, file, 0))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Makes a single attempt and passes null on to the caller, without consulting the new handler.
void* MemoryManager::NewOperatorAllocateNoThrow(size_t size, size_t align, const char* file) noexcept
{
    return Allocate(size, align, kMemNewDelete, 0, file, 0);
}

// Must run on the main thread, since on any other ThreadInitialize does not create the allocators.
void InitializeMainThreadMemory() { GetMemoryManager().ThreadInitialize(0); }

void CleanupMainThreadMemory()
{
    MemoryManager& manager = GetMemoryManager();
    // Maintenance has to come first, while the allocators still exist; ThreadCleanup on the main
    // thread destroys them.
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}
