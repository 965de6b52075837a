/*
 * Holds the shared part of an allocator: its name, a process-wide identifier, memory counters and
 * neutral answers for optional operations. The counters are relaxed atomics, so statistics can be
 * read from any thread, but they order no other memory.
 */
#include "Runtime/Core/Memory/BaseAllocator.h"

namespace
{
std::atomic<uint32_t> s_NextIdentifier{0};

void Store(std::atomic<size_t>& counter, size_t value) { counter.store(value, std::memory_order_relaxed); }
size_t Load(const std::atomic<size_t>& counter) { return counter.load(std::memory_order_relaxed); }
} // namespace

// fetch_add returns the old value, so the added 1 makes the first identifier 1.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(s_NextIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

void* BaseAllocator::Reallocate(void*, size_t, size_t) { return nullptr; }
bool BaseAllocator::IsAssigned() const { return true; }
bool BaseAllocator::CheckIntegrity() { return true; }
bool BaseAllocator::ValidatePointer(void*) { return true; }
size_t BaseAllocator::GetAllocatedMemorySize() const { return Load(m_UsedBytes); }
// Two separate loads: during a concurrent update the sum may mix old and new values.
size_t BaseAllocator::GetAllocatorSizeTotalUsed() const { return Load(m_UsedBytes) + Load(m_OverheadBytes); }
size_t BaseAllocator::GetReservedSizeTotal() const { return Load(m_ReservedBytes); }
size_t BaseAllocator::GetPeakAllocatedMemorySize() const { return Load(m_PeakUsedBytes); }
// The caller's array is left untouched, so it must already hold sensible values.
void BaseAllocator::GetFreeBlockHistogram(int*, int) {}
void BaseAllocator::GetUsedBlockHistogram(int*, int) {}
size_t BaseAllocator::GetPtrSize(const void*) const { return 0; }
void* BaseAllocator::GetAllocationStart(const void*) { return nullptr; }
const char* BaseAllocator::GetName() const { return m_Name; }
void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::ThreadCleanup() {}
void BaseAllocator::FrameMaintenance(bool) {}
uint32_t BaseAllocator::GetAllocationCount() const { return m_AllocationCount.load(std::memory_order_relaxed); }

bool BaseAllocator::TryDeallocate(void* pointer)
{
    // Ownership is checked before freeing; on false the pointer hasn't been released and still
    // belongs to the caller.
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

// Load and store are separate steps, so two threads changing the same counter at once could lose
// an update; writers must be serialized. The values are unsigned, so removing more than was added
// wraps around.
void BaseAllocator::AddReserved(size_t bytes) { Store(m_ReservedBytes, Load(m_ReservedBytes) + bytes); }
void BaseAllocator::RemoveReserved(size_t bytes) { Store(m_ReservedBytes, Load(m_ReservedBytes) - bytes); }
void BaseAllocator::AddOverhead(size_t bytes) { Store(m_OverheadBytes, Load(m_OverheadBytes) + bytes); }
void BaseAllocator::RemoveOverhead(size_t bytes) { Store(m_OverheadBytes, Load(m_OverheadBytes) - bytes); }
