#pragma once
// Carves allocations out of large blocks taken from the system heap, each
// block managed as a TLSF pool, and passes requests too big for a block
// straight to the system heap ("large allocations"). A block is returned to
// the system as soon as it holds no allocation. Uses the allocation header of
// the default allocator. The memory manager's start-up heap "ALLOC_FALLBACK"
// is one of these.
//
// With locking on, every operation holds the allocator's recursive lock;
// without it the caller serialises. Requests of 2 GiB or more fail.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/TLSF.h"
#include "Runtime/Core/Memory/RecursiveSpinLock.h"

template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // blockSize: bytes of each pool block. Requests whose rounded size is
    // below splitSize use the small-pool list, the others the pool list.
    DynamicHeapAllocator(size_t blockSize, size_t splitSize, bool useLocking, const char* name);
    // Frees every pool block; large blocks still allocated stay allocated.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* pointer, size_t size, size_t align) override;
    // A pointer the heap does not hold logs "Could not find reallocpointer in
    // LargeAllocationlist" and is left alone.
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    // True for any address inside one of the pool blocks, or the user pointer
    // of a large allocation.
    bool Contains(const void* pointer) override;
    bool CheckIntegrity() override;
    void GetFreeBlockHistogram(int* counts, int binCount) override;
    void GetUsedBlockHistogram(int* counts, int binCount) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetAllocationStart(const void* pointer) override;

    // Inspection for tests and reports.
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    struct PoolRecord
    {
        PoolRecord* previous;
        PoolRecord* next;
        TlsfPool pool;
        char* blockStart;
        uint32_t blockSize;
        uint32_t allocationCount;
    };
    struct PoolList
    {
        PoolRecord* first = nullptr;
        PoolRecord* last = nullptr;
    };
    struct LargeRecord
    {
        LargeRecord* next;
        void* raw;
        void* user;
        size_t size;
    };

    void Lock() const;
    void Unlock() const;
    PoolList& ListFor(size_t roundedSize);
    void* AllocateFromNewPool(PoolList& list, size_t size, size_t roundedSize);
    void* AllocateLarge(size_t rawSize);
    PoolRecord* FindPool(const void* address, PoolList** list = nullptr) const;
    bool ReleaseLocked(void* pointer);
    void Unlink(PoolList& list, PoolRecord* record);
    void PushFront(PoolList& list, PoolRecord* record);
    void AddHistogram(int* counts, int binCount, bool used);

    size_t m_SplitSize;
    PoolList m_SmallPools;
    PoolList m_Pools;
    mutable RecursiveSpinLock m_Mutex;
    bool m_UseLocking;
    size_t m_BlockSize;
    LargeRecord* m_Large = nullptr;
};
