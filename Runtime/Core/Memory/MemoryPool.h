#pragma once
// Hands out blocks of one fixed size from larger chunks ("bubbles") taken
// from the memory manager, with an intrusive free list, for objects created
// and destroyed in great numbers. Freed blocks are reused most recently freed
// first; bubbles are returned only by DeallocateAll or destruction.
// A pool takes no lock: one thread uses it, or its owner serialises it.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemLabel.h"

#include <cstddef>
#include <cstdint>

class MemoryPool
{
public:
    // blockSize is raised to 8 (a free block holds the next-free pointer) and
    // bubbleSize to one block. threadCheck and name are accepted for callers
    // and not kept.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemLabel label = kMemPoolAlloc);
    ~MemoryPool(); // DeallocateAll
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of at least amount bytes; null (logged) when amount exceeds the
    // block size or no bubble could be had.
    void* Allocate(size_t amount);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored. Debug builds refuse (and log) a pointer that is not a
    // block of this pool.
    void Deallocate(void* pointer);
    // Frees every bubble; blocks handed out become invalid.
    void DeallocateAll();

    // A pool that may not grow serves only the bubbles it already has.
    void SetMayGrow(bool mayGrow) { m_MayGrow = mayGrow; }
    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBubbleSize() const { return m_BubbleSize; }
    size_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    void AddBubble();
    bool OwnsBlock(const void* pointer) const;

    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    uint32_t m_BlocksPerBubble;
    DynamicArray<void*> m_Bubbles;
    void* m_FreeList = nullptr;
    bool m_MayGrow = true;
    MemLabel m_Label;
};

// Process-wide list of pools that the runtime destroys at clean-up. The pool
// must have been made with KELTO_NEW(MemoryPool, kMemPoolAlloc); the registry
// owns it from then on. Main thread only.
void RegisterMemoryPool(MemoryPool* pool);
// Creates the (empty) registry; run among the runtime's initialise callbacks.
void InitializeMemoryPoolRegistry();
// Destroys every registered pool and the registry.
void CleanupMemoryPoolRegistry();
// Adds the two above to the initialise and clean-up registry.
void RegisterMemoryPoolCallbacks();
size_t GetRegisteredMemoryPoolCount();
