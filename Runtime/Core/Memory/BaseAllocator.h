#pragma once
// The interface every allocator behind the memory manager implements, so the
// manager can route, search for owners, report and tear down without knowing
// the kinds. Counters are bytes unless named otherwise; they are written by
// one thread at a time (each allocator serialises its own writers) and may be
// read from any thread for statistics.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    // name is borrowed and must outlive the allocator (a string literal).
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // align is a power of two (others are rounded up to one). Null on failure.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Null on failure; the old block then stays valid. Base: always null.
    virtual void* Reallocate(void* pointer, size_t size, size_t align);
    // pointer must be owned by this allocator (see Contains); null is ignored.
    virtual void Deallocate(void* pointer) = 0;
    // Whether pointer is a live allocation of this allocator. Never reads the
    // memory at pointer, so foreign pointers may be asked about.
    virtual bool Contains(const void* pointer) = 0;
    // Whether the allocator can serve the calling thread. Base: true.
    virtual bool IsAssigned() const;
    virtual bool CheckIntegrity();
    virtual bool ValidatePointer(void* pointer);

    virtual size_t GetAllocatedMemorySize() const;      // used bytes
    virtual size_t GetAllocatorSizeTotalUsed() const;   // used + overhead bytes
    virtual size_t GetReservedSizeTotal() const;        // bytes taken from the system
    virtual size_t GetPeakAllocatedMemorySize() const;  // highest used bytes so far
    // Adds block counts to counts[min(floor(log2(size)), binCount - 1)]. Base: nothing.
    virtual void GetFreeBlockHistogram(int* counts, int binCount);
    virtual void GetUsedBlockHistogram(int* counts, int binCount);
    // The requested size of a live allocation of this allocator. Base: 0.
    virtual size_t GetPtrSize(const void* pointer) const;
    // Start of the allocation holding pointer. Base: null.
    virtual void* GetAllocationStart(const void* pointer);
    virtual const char* GetName() const;
    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup();
    virtual void FrameMaintenance(bool cleanup);

    // Releases pointer when this allocator owns it and answers whether it did;
    // one step instead of Contains then Deallocate, so allocators that guard
    // their ownership with a lock take it once.
    virtual bool TryDeallocate(void* pointer);
    // Number of live allocations.
    virtual uint32_t GetAllocationCount() const;

    // 1 for the first allocator constructed in the process, then counting up.
    uint32_t GetIdentifier() const { return m_Identifier; }

protected:
    // Single-writer counter updates (relaxed loads and stores, no atomic
    // read-modify-write): the caller holds the allocator's own serialisation.
    void AddAllocation(size_t size, size_t overhead)
    {
        const size_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) + overhead, std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void RemoveAllocation(size_t size, size_t overhead)
    {
        m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
        m_OverheadBytes.store(m_OverheadBytes.load(std::memory_order_relaxed) - overhead, std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    void AddReserved(size_t bytes);
    void RemoveReserved(size_t bytes);
    void AddOverhead(size_t bytes);
    void RemoveOverhead(size_t bytes);

    std::atomic<size_t> m_UsedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_OverheadBytes{0};
    std::atomic<size_t> m_PeakUsedBytes{0};
    std::atomic<uint32_t> m_AllocationCount{0};

private:
    const char* m_Name;
    uint32_t m_Identifier;
};
