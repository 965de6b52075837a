#pragma once
// Serves the global operator new and delete ("IOS new_delete"). It keeps no
// counters. Blocks of up to 1 KiB aligned to at most 16 bytes come from a
// per-thread size-class front end (SmallBlockHeap, as the default
// allocators'); the others straight from the system heap, an exact pointer
// registry recording which are its own, so ownership is never asked of the
// system heap about a pointer it did not return. Thread-safe.

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/PointerRegistry.h"
#include "Runtime/Core/Memory/SmallBlockHeap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();
    ~IphoneNewLabelAllocator() override;

    // align above the system heap's own 16 bytes uses posix_memalign, else
    // malloc. Null on failure.
    void* Allocate(size_t size, size_t align) override;
    // Null for a pointer this allocator does not own, or on failure (the old
    // block then stays valid).
    void* Reallocate(void* pointer, size_t size, size_t align) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    // The usable size of an owned block (at least the requested size: the
    // system heap's usable size, or the requested size of a small block), so
    // that moving a block to another label copies its contents; 0 for
    // pointers this allocator does not own.
    size_t GetPtrSize(const void* pointer) const override;
    size_t GetSystemPtrSize(const void* pointer) const;
    // Hands the calling thread's small-block pages back to the allocator.
    void ThreadCleanup() override;
    // The front end, for the global operator new's fast path.
    SmallBlockHeap& GetSmallBlockHeap() { return m_SmallBlocks; }

private:
    mutable PointerRegistry m_Registry;
    SmallBlockHeap m_SmallBlocks;
};
