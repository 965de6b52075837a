/*
 * Serves requests by moving a cursor through the newest block, and takes another block from the
 * parent when a request does not fit. What remained in the older block is then left unused. Blocks
 * form a list through a header in their first cache line, which the destructor follows to return
 * them.
 */
#include "Runtime/Animation/Vorlix/Testing/LinearAllocator.h"

namespace vorlix
{
namespace testing
{
namespace
{
constexpr size_t kCacheLine = 64;

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }
} // namespace

struct LinearAllocator::Block
{
    Block* next;
};

LinearAllocator::LinearAllocator(memory::Allocator& parent, size_t blockSize)
    : m_Parent(parent), m_BlockSize(RoundUp(blockSize < kCacheLine ? kCacheLine : blockSize, kCacheLine))
{
}

LinearAllocator::~LinearAllocator()
{
    while (m_Blocks != nullptr)
    {
        Block* next = m_Blocks->next;
        m_Parent.Deallocate(m_Blocks);
        m_Blocks = next;
    }
}

void* LinearAllocator::Allocate(size_t size, size_t alignment)
{
    // Rejects zero and anything that is not a power of two.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    auto place = [&]() -> void* {
        if (m_Cursor == nullptr)
            return nullptr;
        const uintptr_t at = RoundUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
        // Comparing size with the space left, instead of adding it to at, cannot overflow for a
        // huge size.
        if (at > reinterpret_cast<uintptr_t>(m_End) || size > reinterpret_cast<uintptr_t>(m_End) - at)
            return nullptr;
        m_Cursor = reinterpret_cast<uint8_t*>(at + size);
        return reinterpret_cast<void*>(at);
    };
    void* memory = place();
    if (memory == nullptr)
    {
        // A new block, larger than usual when one request needs it; the
        // header takes the block's first line.
        const size_t align = alignment > kCacheLine ? alignment : kCacheLine;
        // Header, worst-case alignment and size together, so the second place() fits.
        const size_t needed = RoundUp(kCacheLine + align + size, kCacheLine);
        const size_t bytes = needed > m_BlockSize ? needed : m_BlockSize;
        void* raw = m_Parent.Allocate(bytes, kCacheLine);
        if (raw == nullptr)
            return nullptr;
        Block* block = static_cast<Block*>(raw);
        block->next = m_Blocks;
        m_Blocks = block;
        ++m_BlockCount;
        m_Cursor = static_cast<uint8_t*>(raw) + kCacheLine;
        m_End = static_cast<uint8_t*>(raw) + bytes;
        memory = place();
        if (memory == nullptr)
            return nullptr;
    }
    ++m_Live;
    return memory;
}

// The cursor does not move back, so freed space is not reused.
void LinearAllocator::Deallocate(void*)
{
    if (m_Live > 0)
        --m_Live;
}
} // namespace testing
} // namespace vorlix
