/*
 * Hands out memory by moving a cursor through a linked chain of blocks, each with its header at
 * the start. Allocate serves from the last block and falls back on AppendBlock, which Reserve also
 * uses to set up room in advance. Reset frees the chain and returns the object to its empty state,
 * from which Allocate can start again.
 */
#include "Runtime/Animation/Memory/ChainedAllocator.h"

#include "Runtime/Core/Memory/Memory.h"

namespace vorlix
{
namespace memory
{
namespace
{
// Room for the block header and for aligning the payload to 16 behind it.
constexpr size_t kBlockOverhead = 39;
// With 8-byte pointers the header takes 24 bytes and the alignment at most 15 more, which makes
// 39.
static_assert(sizeof(void*) * 3 + 15 <= kBlockOverhead);

uint8_t* AlignUp(uint8_t* address, size_t alignment)
{
    // Adds alignment - 1 and clears the low bits: 0x1009 at 16 becomes 0x1018, then 0x1010. The
    // mask needs a power of two.
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    return reinterpret_cast<uint8_t*>((value + alignment - 1) & ~(uintptr_t(alignment) - 1));
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::AppendBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = MallocWithLabel(capacity + kBlockOverhead, 16, kMemAnimation,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    // Nothing has been linked yet, so a failure leaves the chain and the cursor as they were.
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->payload = AlignUp(static_cast<uint8_t*>(memory) + sizeof(Block), 16);
    block->capacity = capacity;
    if (m_Last != nullptr)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    m_Cursor = block->payload;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    // An alignment of 0 would make the mask in AlignUp zero and the result a null address.
    if (alignment == 0)
        alignment = 1;
    if (m_Last == nullptr && AppendBlock(m_BlockSize) == nullptr)
        return nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->payload) + m_Last->capacity;
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    // Written so that no sum can wrap: size and alignment may come from files.
    const bool fits = size <= end - cursor && alignment - 1 <= end - cursor - size;
    if (!fits)
    {
        if (size > SIZE_MAX - alignment)
            return nullptr;
        // The new block also has room for the alignment beyond its payload's 16.
        const size_t needed = alignment > 16 ? size + alignment : size;
        // For 5000 bytes at 64 with a block size of 4096, the new block holds 5064.
        if (AppendBlock(needed > m_BlockSize ? needed : m_BlockSize) == nullptr)
            return nullptr;
    }
    uint8_t* result = AlignUp(m_Cursor, alignment);
    m_Cursor = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    // Appends even when the last block still has room; the cursor leaves that remainder behind.
    AppendBlock(size);
}

void ChainedAllocator::Reset()
{
    Block* block = m_First;
    while (block != nullptr)
    {
        // The link lives inside the block, so it is read before the block is freed.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Cursor = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

size_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    const Block* block = m_First;
    for (; block != nullptr && index > 0; --index)
        block = block->next;
    return block != nullptr ? block->capacity : 0;
}

size_t ChainedAllocator::GetLastBlockUsed() const
{
    // Alignment padding counts as used, since the cursor has moved past it.
    return m_Last != nullptr ? size_t(m_Cursor - m_Last->payload) : 0;
}
} // namespace memory
} // namespace vorlix
