/*
 * Keeps written bytes in separately allocated blocks reached through a growable pointer array.
 * Growth moves only that array, never the blocks, so an address from LockCacheBlock stays valid
 * until ResizeBlocks frees its block.
 */
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cstring>

namespace
{
constexpr size_t kInitialBlockCapacity = 256;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabel label) : m_Label(label)
{
    m_Blocks = static_cast<uint8_t**>(KELTO_MALLOC(kMemFile, kInitialBlockCapacity * sizeof(uint8_t*)));
    m_BlockCapacity = kInitialBlockCapacity;
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
    KELTO_FREE(kMemFile, m_Blocks);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_BlockCount > count)
        KELTO_FREE(m_Label, m_Blocks[--m_BlockCount]);
    if (count > m_BlockCapacity)
    {
        // Capacity doubles until it fits: a request for 300 blocks at capacity 256 gives 512.
        size_t capacity = m_BlockCapacity > 0 ? m_BlockCapacity : 1;
        while (capacity < count)
            capacity *= 2;
        uint8_t** grown = static_cast<uint8_t**>(KELTO_MALLOC(kMemFile, capacity * sizeof(uint8_t*)));
        if (m_BlockCount > 0)
            std::memcpy(grown, m_Blocks, m_BlockCount * sizeof(uint8_t*));
        KELTO_FREE(kMemFile, m_Blocks);
        m_Blocks = grown;
        m_BlockCapacity = capacity;
    }
    while (m_BlockCount < count)
        m_Blocks[m_BlockCount++] = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(m_Label, kBlockSize, 16));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FileLength = size;
    // Also frees surplus blocks of a longer earlier write. 255 bytes keep one block, 256 keep two,
    // and 0 keeps one.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    if (block + 1 > m_BlockCount)
        ResizeBlocks(block + 1);
    *start = m_Blocks[block];
    *end = *start + kBlockSize;
    ++m_LockCount;
}

// The count is bookkeeping only; ResizeBlocks does not consult it.
void BlockMemoryCacheWriter::UnlockCacheBlock(size_t) { --m_LockCount; }
