#pragma once
// An allocator for the records of one test Animator (GenericAnimator): it
// places records one after another in blocks taken from a parent allocator,
// so that the records of one owner (an Animator's memories and workspaces)
// lie together instead of scattered among everyone's: a frame then walks a
// few contiguous cache lines per owner. Blocks are cache-line aligned and
// sized in whole lines, so owners on different threads never share a line.
// Deallocate only counts: the memory goes back to the parent, block by
// block, when the allocator is destroyed. Not thread-safe.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace vorlix
{
namespace testing
{
class LinearAllocator final : public memory::Allocator
{
public:
    LinearAllocator(memory::Allocator& parent, size_t blockSize);
    ~LinearAllocator();
    LinearAllocator(const LinearAllocator&) = delete;
    LinearAllocator& operator=(const LinearAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    // Allocations not yet handed back.
    size_t LiveAllocations() const { return m_Live; }
    size_t BlockCount() const { return m_BlockCount; }

private:
    struct Block;
    memory::Allocator& m_Parent;
    size_t m_BlockSize;
    Block* m_Blocks = nullptr; // newest first
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_End = nullptr;
    size_t m_Live = 0;
    size_t m_BlockCount = 0;
};
} // namespace testing
} // namespace vorlix
