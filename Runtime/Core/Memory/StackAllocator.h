#pragma once
// A last-in-first-out allocator over one pre-allocated block: allocation
// bumps a pointer, release of the most recent block pops it. A block released
// out of order is only marked; its space comes back as soon as everything
// above it is released. What does not fit in the block is passed on to the
// allocator of label TempOverflow. Each allocation costs a 16-byte header
// (previous allocation, size << 1 | released bit).
//
// Not thread-safe and not locked: one thread owns a stack (the per-thread
// temporary stacks), or its owner serialises it.

#include "Runtime/Core/Memory/BaseAllocator.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    // manager: whose TempOverflow allocator takes what does not fit; null
    // means the process-wide manager. A block the system refuses leaves a
    // stack of size 0 that overflows every request.
    StackAllocator(size_t blockSize, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override; // frees the block, whatever is still on it

    void* Allocate(size_t size, size_t align) override;
    // In place for the most recent block (growing while the block has room)
    // and for any block that does not grow; else moves. Null on failure, the
    // old block then stays valid.
    void* Reallocate(void* pointer, size_t size, size_t align) override;
    // Pointers outside the block go to the overflow allocator; one that it
    // does not own either is logged and left alone.
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetAllocationStart(const void* pointer) override;

    // Whether pointer is the most recent block, or lies in the block while
    // the stack is not empty (the stack's own part of Contains).
    bool OwnsInBlock(const void* pointer) const;
    bool IsEmpty() const { return m_Last == nullptr; }
    size_t GetBlockSize() const { return m_BlockSize; }
    // Replaces the block by one of blockSize bytes; only while empty. False
    // (block unchanged) when not empty or the system refuses.
    bool Resize(size_t blockSize);
    // The allocator that takes what the block cannot hold.
    BaseAllocator* GetOverflowAllocator() const;

private:
    bool InBlock(const void* pointer) const
    {
        const char* at = static_cast<const char*>(pointer);
        return at >= m_Block && at < m_Block + m_BlockSize;
    }
    char* Top() const;

    char* m_Block = nullptr;
    size_t m_BlockSize = 0;
    char* m_Last = nullptr;
    MemoryManager* m_Manager;
};
