#pragma once
// The arena of the animation assets (clips, avatars, controllers): their
// runtime constants are many small records and arrays that are made
// together and die together, so they are carved from a chain of large
// blocks by moving a cursor and are freed all at once by Reset. Deallocate
// does nothing.
//
// Blocks come from the labelled allocator ("Animation", alignment 16). When
// it cannot supply one, Allocate returns null and Reserve leaves the chain as
// it was: callers then keep an empty array or no record (unlike the
// runtime's own AllocateOrDie, an asset read from a bad file must not end the
// process).
//
// One owner, one thread at a time; no lock.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace vorlix
{
namespace memory
{
class ChainedAllocator final : public Allocator
{
public:
    static constexpr size_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // size bytes at alignment (a power of two) from the last block, or from a
    // new block of max(block size, size) when they do not fit; what was left
    // in the former last block is not used again. Null when no block can be
    // had. A size of 0 still returns an aligned address.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    // Appends a block of exactly size bytes (nothing for 0), so that the next
    // allocations totalling size land in one block.
    void Reserve(size_t size);
    // Frees every block; the next allocation starts a fresh chain.
    void Reset();

    size_t GetBlockSize() const { return m_BlockSize; }
    void SetBlockSize(size_t blockSize) { m_BlockSize = blockSize; }

    // For tests and reports: the number of blocks, the capacity of block
    // index (0 first), and the bytes handed out of the last block so far.
    size_t GetBlockCount() const;
    size_t GetBlockCapacity(size_t index) const;
    size_t GetLastBlockUsed() const;

private:
    struct Block
    {
        Block* next;
        uint8_t* payload;
        size_t capacity;
    };

    // A block of capacity bytes appended to the chain (cursor at its
    // payload), or null with the chain unchanged.
    Block* AppendBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
} // namespace memory
} // namespace vorlix
