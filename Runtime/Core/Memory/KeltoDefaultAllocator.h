#pragma once
// General-purpose allocator over a system-heap wrapper (LowLevelAllocator):
// each block is one system allocation with the allocation header in front of
// the user pointer, and an exact pointer registry answers Contains. Serves
// "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX" and "ALLOC_PROFILER".
// Thread-safe; threads whose blocks lie in different address ranges do not
// contend. Each allocation adds 19 to overhead bytes and size + 19 to reserved
// bytes; the registry's tables are overhead too. Requests of 2 GiB or more fail.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/PointerRegistry.h"

template<class LLAllocator>
class KeltoDefaultAllocator : public BaseAllocator
{
public:
    explicit KeltoDefaultAllocator(const char* name);
    // Live blocks stay allocated; only the registry is released.
    ~KeltoDefaultAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* pointer, size_t size, size_t align) override;
    // A pointer this allocator does not own is left alone.
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    // Answers by 16-byte granule: the user pointer of a live block and any
    // address in its first 16-byte granule are contained.
    bool Contains(const void* pointer) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    // With blocks in several address ranges this is the sum of each range's
    // peak, an upper bound of the true peak.
    size_t GetPeakAllocatedMemorySize() const override;
    uint32_t GetAllocationCount() const override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetAllocationStart(const void* pointer) override;

private:
    PointerRegistry m_Registry;
};
