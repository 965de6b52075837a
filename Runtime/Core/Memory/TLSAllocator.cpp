/*
 * Serves temporary allocations from a stack allocator held in a thread-local slot, so a request
 * touches only the calling thread's own stack. ThreadInitialize fills the slot and also enters the
 * stack in a shared table, which the size statistics walk under a mutex. ThreadCleanup undoes both
 * before it destroys the stack. A thread must be initialised before its requests can succeed, and
 * it must release its blocks itself.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"

#include "Runtime/Core/Log/Log.h"

constinit thread_local void* g_ThreadTempStack = nullptr;

namespace
{
std::atomic<int> s_InstanceCount{0};
} // namespace

template<class Stack>
TLSAllocator<Stack>::TLSAllocator(const char* name, MemoryManager* manager) : BaseAllocator(name), m_Manager(manager)
{
    // fetch_add returns the count before this instance, so the first one sees 0. A later one is
    // only reported: it is still constructed and shares the same slot.
    if (s_InstanceCount.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template<class Stack>
TLSAllocator<Stack>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template<class Stack>
int TLSAllocator<Stack>::GetInstanceCount()
{
    return s_InstanceCount.load();
}

template<class Stack>
void* TLSAllocator<Stack>::Allocate(size_t size, size_t align)
{
    Stack* stack = GetThreadAllocator();
    return stack ? stack->Allocate(size, align) : nullptr;
}

template<class Stack>
void* TLSAllocator<Stack>::Reallocate(void* pointer, size_t size, size_t align)
{
    Stack* stack = GetThreadAllocator();
    if (!stack)
        return nullptr;
    // Ownership is settled before the stack sees the pointer, so a block of another thread is left
    // untouched.
    if (!stack->OwnsInBlock(pointer))
    {
        BaseAllocator* overflow = stack->GetOverflowAllocator();
        if (!overflow || !overflow->Contains(pointer))
            return nullptr;
    }
    return stack->Reallocate(pointer, size, align);
}

template<class Stack>
bool TLSAllocator<Stack>::TryDeallocate(void* pointer)
{
    Stack* stack = GetThreadAllocator();
    if (!stack || !pointer)
        return false;
    if (stack->OwnsInBlock(pointer))
    {
        stack->Deallocate(pointer);
        return true;
    }
    // Overflow blocks bypass the stack; the overflow allocator's own TryDeallocate decides whether
    // the pointer is its block.
    BaseAllocator* overflow = stack->GetOverflowAllocator();
    return overflow && overflow->TryDeallocate(pointer);
}

template<class Stack>
void TLSAllocator<Stack>::Deallocate(void* pointer)
{
    // Unlike TryDeallocate, this passes the pointer on unchecked, so the caller must already know
    // that it belongs to this thread.
    if (Stack* stack = GetThreadAllocator())
        stack->Deallocate(pointer);
}

template<class Stack>
bool TLSAllocator<Stack>::Contains(const void* pointer)
{
    Stack* stack = GetThreadAllocator();
    return stack && stack->Contains(pointer);
}

template<class Stack>
bool TLSAllocator<Stack>::IsAssigned() const
{
    return GetThreadAllocator() != nullptr;
}

template<class Stack>
template<class Sum>
size_t TLSAllocator<Stack>::SumOverStacks(Sum sum) const
{
    // ThreadCleanup needs this mutex to clear its entry before it destroys the stack, so each
    // stack found here stays alive during the sum.
    Mutex_AutoLock lock(m_TableMutex);
    size_t total = 0;
    for (Stack* stack : m_Stacks)
    {
        if (stack)
            total += sum(*stack);
    }
    return total;
}

template<class Stack>
size_t TLSAllocator<Stack>::GetAllocatedMemorySize() const
{
    return SumOverStacks([](const Stack& stack) { return stack.GetAllocatedMemorySize(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::GetAllocatorSizeTotalUsed() const
{
    return SumOverStacks([](const Stack& stack) { return stack.GetAllocatorSizeTotalUsed(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::GetReservedSizeTotal() const
{
    return SumOverStacks([](const Stack& stack) { return stack.GetReservedSizeTotal(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::GetPeakAllocatedMemorySize() const
{
    // Adds separate peaks, which threads may reach at different times: 3 MB and 5 MB give 8 MB
    // even if they never coincided.
    return SumOverStacks([](const Stack& stack) { return stack.GetPeakAllocatedMemorySize(); });
}

template<class Stack>
size_t TLSAllocator<Stack>::GetPtrSize(const void* pointer) const
{
    Stack* stack = GetThreadAllocator();
    return stack ? stack->GetPtrSize(pointer) : 0;
}

template<class Stack>
void TLSAllocator<Stack>::ThreadInitialize(BaseAllocator* allocator)
{
    Stack* stack = static_cast<Stack*>(allocator);
    g_ThreadTempStack = stack;
    Mutex_AutoLock lock(m_TableMutex);
    // Takes the first empty entry, so entries given up by finished threads are reused. Stopping
    // there keeps the stack from being counted twice.
    for (Stack*& entry : m_Stacks)
    {
        if (!entry)
        {
            entry = stack;
            break;
        }
    }
}

template<class Stack>
void TLSAllocator<Stack>::ThreadCleanup()
{
    Stack* stack = GetThreadAllocator();
    if (!stack)
        return;
    g_ThreadTempStack = nullptr;
    {
        Mutex_AutoLock lock(m_TableMutex);
        for (Stack*& entry : m_Stacks)
        {
            if (entry == stack)
            {
                entry = nullptr;
                break;
            }
        }
    }
    // The destructor is called by hand because the object's memory goes back to the manager
    // separately.
    stack->~Stack();
    MemoryManager& manager = m_Manager ? *m_Manager : GetMemoryManager();
    manager.Deallocate(stack, kMemManager);
}

// The member templates are defined in this source file, so this instantiation supplies the code
// that the header's extern template declaration relies on.
template class TLSAllocator<StackAllocator>;
