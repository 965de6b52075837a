#pragma once
// MemoryCacherReadBlocks: a block source over blocks that are already in
// memory (asset bundles, web streams, clones). Nothing is copied or owned:
// the blocks must outlive the source and are not changed while it is read.

#include "Runtime/Transfer/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks: one pointer per block that holds data (ceil(fileLength /
    // blockSize)), each to blockSize bytes; blockSize a multiple of 4.
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t fileLength, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_FileLength; }
    // The first block's address.
    void* GetAddressOfMemory() override;

private:
    uint8_t* const* m_Blocks;
    size_t m_FileLength;
    size_t m_BlockSize;
};
