#pragma once
// General-purpose allocator. Blocks of up to 1 KiB aligned to at most 16
// bytes come from a per-thread size-class front end (SmallBlockHeap: no lock,
// no atomic operation when a thread frees its own blocks); every other block
// is one system allocation through LowLevelAllocator with the allocation
// header in front of the user pointer, recorded in an exact pointer registry.
// Both kinds carry the same header, so GetPtrSize reads any block alike.
// Serves "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX" and
// "ALLOC_PROFILER". Thread-safe; a block may be freed on any thread. Each
// allocation adds 19 to overhead bytes and size + 19 to reserved bytes; the
// registry's tables and the front end's page headers and thread caches are
// overhead too. Requests of 2 GiB or more fail.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/PointerRegistry.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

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
    // An upper bound of the true peak: the sum of each address range's peak
    // and of each thread's peak of its small blocks.
    size_t GetPeakAllocatedMemorySize() const override;
    uint32_t GetAllocationCount() const override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetAllocationStart(const void* pointer) override;
    // Hands the calling thread's small-block pages back to the allocator.
    void ThreadCleanup() override;
    // The front end, for the labelled entry points' fast path.
    SmallBlockHeap& GetSmallBlockHeap() { return m_SmallBlocks; }

private:
    PointerRegistry m_Registry;
    SmallBlockHeap m_SmallBlocks;
};
