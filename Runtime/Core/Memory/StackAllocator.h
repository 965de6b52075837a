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
#include "Runtime/Core/Memory/MemoryPoisoning.h"

#include <cstdint>
#include <cstring>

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
    // Used bytes plus 16 header bytes per live block.
    size_t GetAllocatorSizeTotalUsed() const override;

    // The in-block part of Allocate, inline for the temporary-memory fast
    // path: null when the block cannot hold the request. align is a power of
    // two.
    void* AllocateInBlock(size_t size, size_t align)
    {
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_Top) + align - 1) & ~(uintptr_t(align) - 1);
        const size_t header = (kHeaderSize + align - 1) & ~(align - 1);
        const size_t needed = (size + header + align - 1) & ~(align - 1);
        if (size > kMaxSize || needed > static_cast<size_t>(m_BlockEnd - m_Top) ||
            aligned - reinterpret_cast<uintptr_t>(m_Top) > static_cast<size_t>(m_BlockEnd - m_Top) - needed)
            return nullptr;
        char* user = reinterpret_cast<char*>(aligned + header);
        KELTO_UNPOISON_MEMORY(user - kHeaderSize, kHeaderSize + size);
        std::memcpy(user - 16, &m_Last, sizeof(m_Last));
        SetSizeWord(user, static_cast<uint32_t>(size << 1));
        m_Last = user;
        m_Top = user + size;
        CountAllocation(size);
        return user;
    }
    // Releases pointer when it is the most recent block (popping the blocks
    // released out of order below it); false otherwise.
    bool ReleaseTop(void* pointer)
    {
        if (pointer != m_Last || !pointer)
            return false;
        CountRelease(SizeWord(m_Last) >> 1);
        char* last = Previous(m_Last);
        while (last && (SizeWord(last) & kReleasedBit))
            last = Previous(last);
        m_Last = last;
        char* oldTop = m_Top;
        m_Top = last ? last + (SizeWord(last) >> 1) : m_Block;
        KELTO_POISON_MEMORY(m_Top, static_cast<size_t>(oldTop - m_Top));
        return true;
    }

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
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kMaxSize = 0x7fffffffu;
    static constexpr uint32_t kReleasedBit = 1;

    static char* Previous(const char* user)
    {
        char* previous;
        std::memcpy(&previous, user - 16, sizeof(previous));
        return previous;
    }
    static uint32_t SizeWord(const char* user)
    {
        uint32_t word;
        std::memcpy(&word, user - 8, sizeof(word));
        return word;
    }
    static void SetSizeWord(char* user, uint32_t word) { std::memcpy(user - 8, &word, sizeof(word)); }

    bool InBlock(const void* pointer) const
    {
        const char* at = static_cast<const char*>(pointer);
        return at >= m_Block && at < m_Block + m_BlockSize;
    }
    // The header bytes are not counted one by one: overhead is 16 per block.
    void CountAllocation(size_t size)
    {
        const size_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void CountRelease(size_t size)
    {
        m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
        m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }

    char* m_Block = nullptr;
    char* m_BlockEnd = nullptr;
    size_t m_BlockSize = 0;
    char* m_Last = nullptr;
    char* m_Top = nullptr; // end of the most recent block, or the block start
    MemoryManager* m_Manager;
};
