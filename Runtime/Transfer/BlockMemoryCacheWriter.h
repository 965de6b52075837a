#pragma once
// BlockMemoryCacheWriter: the in-memory block sink. Written bytes go into
// blocks of 256 bytes (block i holds bytes [256 i, 256 i + 256)) allocated
// with the writer's label, so that MemoryCacherReadBlocks can read them back
// in place (cloning writes an object into one and reads it into the copy).
// A writer can be written again: the next sequence reuses the blocks from
// offset 0.
//
// Thread: one thread at a time; no locking.

#include "Runtime/Transfer/CacheWriterBase.h"

#include "Runtime/Core/Memory/MemLabel.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    // Room for 256 block pointers (label "File"), no blocks yet, length 0.
    explicit BlockMemoryCacheWriter(MemLabel label);
    // Frees every block (last first), then the pointer array.
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Stores the length and keeps size / 256 + 1 blocks. Always true.
    bool CompleteWriting(size_t size) override;
    // Allocates blocks up to and including block.
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_FileLength; }

    // The blocks, for MemoryCacherReadBlocks (valid until the next write or
    // the writer's destruction).
    uint8_t* const* GetCacheBlocks() const { return m_Blocks; }
    size_t GetBlockCount() const { return m_BlockCount; }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    size_t m_FileLength = 0;
    int32_t m_LockCount = 0;
    MemLabel m_Label;
    uint8_t** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
    size_t m_BlockCapacity = 0;
};
