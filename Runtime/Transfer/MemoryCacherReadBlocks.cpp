#include "Runtime/Transfer/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cassert>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t fileLength, size_t blockSize)
    : m_Blocks(blocks), m_FileLength(fileLength), m_BlockSize(blockSize)
{
    assert(blockSize > 0 && blockSize % 4 == 0);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    ReadFileCache(*this, destination, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const size_t blockBegin = block * m_BlockSize;
    if (blockBegin >= m_FileLength)
    {
        // A block at or past the end holds no bytes; the array may not even
        // have a pointer for it.
        static uint8_t s_NoBytes[4];
        *start = *end = s_NoBytes;
        return;
    }
    *start = m_Blocks[block];
    *end = *start + std::min(m_BlockSize, m_FileLength - blockBegin);
}

void* MemoryCacherReadBlocks::GetAddressOfMemory() { return m_Blocks ? m_Blocks[0] : nullptr; }
