#pragma once
// The one memory manager every engine allocation goes through. A label picks
// the allocator; until the main thread is initialised every request is served
// by the start-up heap "ALLOC_FALLBACK". MemoryManager::ThreadInitialize on
// the main thread creates the real allocators; every engine thread gets its
// temporary stack (label TempAlloc) there. MemoryManager::ThreadCleanup on the
// main thread tears them down again and returns every label to the start-up
// heap.
//
// Thread safety: allocation, release and the queries may be called from any
// thread. The tables are written only by the main thread, at start-up and at
// exit. The manager takes no lock of its own; each allocator guards itself.

#include "Runtime/Core/Memory/MemLabel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;
class SmallBlockHeap;
class StackAllocator;
template<class Stack>
class TLSAllocator;
template<class LLAllocator>
class DynamicHeapAllocator;
class LowLevelAllocator;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempBlockSize = 524288;
    static constexpr size_t kThreadTempBlockSize = 65536;
    static constexpr size_t kFallbackBlockSize = 1048576;

    // A manager with its own arena taken from the system heap, not yet
    // initialised (tests build private ones; the engine uses GetMemoryManager).
    MemoryManager();
    // Tears down whatever is still set up; blocks still live stay allocated.
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // align is a byte count, raised to a multiple of 16. options bit 0
    // (kAllocateOptionReturnNullIfOutOfMemory): a failure returns null without
    // the out-of-memory report. file and line name the caller for reports.
    void* Allocate(size_t size, size_t align, MemLabel label, int options, const char* file, int line);
    // Null pointer: Allocate. On failure null, the old block stays valid.
    // Moves the block when the label's allocator does not own it.
    void* Reallocate(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                     int line);
    // Null is ignored. A pointer that no allocator owns is logged and leaked
    // (only logged once the manager is initialised).
    void Deallocate(void* pointer, MemLabel label);

    // The allocator of a fixed label; null for label 87 and above.
    BaseAllocator* GetAllocator(MemLabel label) const;
    // The allocator owning pointer, or null.
    BaseAllocator* GetAllocatorContainingPtr(const void* pointer) const;

    // Per-thread set-up: gives the calling thread its temporary stack of
    // tempBlockSize bytes (0: 524288 on the main thread when it creates the
    // allocators, else 65536). On the main thread the first call creates the
    // allocators. A second call on the same thread does nothing.
    void ThreadInitialize(size_t tempBlockSize = 0);
    // Per-thread tear-down; on the main thread also the process-wide one.
    void ThreadCleanup();
    // Resizes the calling thread's temporary block; only at the start of a
    // thread, while nothing is on its stack (false otherwise, logged).
    bool SetThreadTempAllocatorSize(size_t bytes);
    // End-of-frame maintenance of every allocator (none does work here).
    void FrameMaintenance(bool cleanup);

    // Prints the out-of-memory report with the memory overview and logs it
    // as an out-of-memory error. Does not end the process.
    void OutOfMemory(size_t size, size_t align, MemLabel label, int line, const char* file);

    // Global operator new's allocation under label NewDelete: size 0 becomes
    // 4; on failure the report runs, then the installed new-handler and a
    // retry, and finally std::bad_alloc is thrown. Never returns null.
    void* NewOperatorAllocate(size_t size, size_t align, const char* file);
    // The no-throw forms: size passed unchanged; the report, then null.
    void* NewOperatorAllocateNoThrow(size_t size, size_t align, const char* file) noexcept;

    bool IsInitialized() const { return m_Initialized.load(std::memory_order_relaxed); }
    bool AllocatorsCreated() const { return m_AllocatorsCreated; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    // Registered allocators in registration order: ALLOC_DEFAULT, IOS
    // new_delete, ALLOC_GAMEOBJECT, ALLOC_GFX, ALLOC_PROFILER.
    BaseAllocator* GetRegisteredAllocator(int index) const;
    BaseAllocator* GetFallbackAllocator() const;
    // Null before the main thread is initialised and after its tear-down.
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator.load(std::memory_order_relaxed); }
    // The small-block front end of the allocator serving label (null when
    // that allocator has none), for the entry points' fast path: what it
    // allocates and frees is exactly what the label's allocator would.
    SmallBlockHeap* GetSmallBlockHeap(MemLabel label) const
    {
        return static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount)
                   ? m_SmallBlockHeaps[label].load(std::memory_order_relaxed)
                   : nullptr;
    }

private:
    friend MemoryManager& CreateMemoryManager();
    struct StaticArenaTag {};
    MemoryManager(StaticArenaTag, unsigned char* arena);

    void Construct();
    void* ArenaAllocate(size_t size);
    void InitializeDefaultAllocators();
    void RegisterAllocator(BaseAllocator* allocator);
    void TearDown();
    BaseAllocator* LabelAllocator(MemLabel label) const;
    void ReleaseThroughOwnerSearch(void* pointer, MemLabel label, const BaseAllocator* alreadyAsked);

    unsigned char* m_Arena;
    size_t m_ArenaUsed = 0;
    bool m_OwnsArena;
    bool m_IsProcessManager;

    int m_AllocatorCount = 0;
    bool m_AllocatorsCreated = false;
    std::atomic<bool> m_Initialized{false};
    std::atomic<TLSAllocator<StackAllocator>*> m_TempAllocator{nullptr};
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    std::atomic<BaseAllocator*> m_Allocators[kMaxAllocators] = {};
    std::atomic<BaseAllocator*> m_Labels[kMemLabelCount] = {};
    std::atomic<SmallBlockHeap*> m_SmallBlockHeaps[kMemLabelCount] = {};
};

// The process-wide manager, built on first call in a static area (it works
// before any heap exists and is never destroyed).
extern MemoryManager* g_MemoryManager;
MemoryManager& CreateMemoryManager();
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManager;
    return manager ? *manager : CreateMemoryManager();
}

// Main-thread start-up and shut-down of the process-wide manager, called by
// the runtime: the first creates the allocators, the main thread's temporary
// stack and installs the per-thread set-up on every Thread; the second runs
// the final frame maintenance and the tear-down.
void InitializeMainThreadMemory();
void CleanupMainThreadMemory();
