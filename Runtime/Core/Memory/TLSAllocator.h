#pragma once
// The allocator behind label TempAlloc: forwards every request to the calling
// thread's own stack allocator, bound with ThreadInitialize. A thread without
// a stack gets null (the memory manager then serves it under label Default).
// Only one may exist in the process: the binding is one thread-local slot.
// Constructing a second logs "Only one instance of the TLS allocator is
// allowed because of TLS implementation".
//
// Requests need no lock. Statistics sum over up to 128 registered stacks.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class MemoryManager;

// The process-wide thread-local binding of the calling thread's stack: one
// slot, hence one TLSAllocator. Written only by TLSAllocator.
extern constinit thread_local void* g_ThreadTempStack;

template<class Stack>
class TLSAllocator final : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    // manager: where released stack objects are freed (label Manager); null
    // means the process-wide manager.
    explicit TLSAllocator(const char* name, MemoryManager* manager = nullptr);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    // Null unless the calling thread's stack (or its overflow allocator) owns
    // pointer.
    void* Reallocate(void* pointer, size_t size, size_t align) override;
    void Deallocate(void* pointer) override;
    // Releases pointer if the calling thread's stack or its overflow
    // allocator owns it; false otherwise (another thread's block, say).
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    bool IsAssigned() const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetPtrSize(const void* pointer) const override;

    // Binds stack (a Stack*) to the calling thread and records it for
    // statistics (when all 128 entries are taken it is bound but not counted).
    void ThreadInitialize(BaseAllocator* stack) override;
    // Unbinds the calling thread's stack, destroys it and frees its object
    // with label Manager.
    void ThreadCleanup() override;

    // The calling thread's stack, or null.
    Stack* GetThreadAllocator() const { return static_cast<Stack*>(g_ThreadTempStack); }
    // The same without an instance, for the temporary-memory fast path.
    static Stack* GetCurrentThreadStack() { return static_cast<Stack*>(g_ThreadTempStack); }
    static int GetInstanceCount();

private:
    template<class Sum>
    size_t SumOverStacks(Sum sum) const;

    Stack* m_Stacks[kMaxThreads] = {};
    mutable Mutex m_TableMutex; // guards m_Stacks against stacks being destroyed while summed
    MemoryManager* m_Manager;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
