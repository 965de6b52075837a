#pragma once
// FileCacherRead: a block source over a file on disk that keeps a few
// recently used blocks in memory (label "File"). A block is read from the
// file when first locked; when more than the maximum are cached, the least
// recently locked block without locks is freed. Blocks that are all locked
// are never freed, so the cache grows past the maximum until they unlock.
// Blocks and direct reads come straight from the file (positioned reads, no
// stream buffer between the file and the destination).

#include "Runtime/Transfer/CacheReaderBase.h"

#include "Runtime/Core/Files/File.h"

#include <map>

class FileCacherRead : public CacheReaderBase
{
public:
    // Resolves the path (MakeAbsolutePath), takes the file length and opens
    // the file for reading. A file that cannot be opened logs "Could not open
    // file <path> for read"; its length is then 0 and nothing is ever read.
    // blockSize: a multiple of 4; maxCachedBlocks: at least 1.
    FileCacherRead(const std::string& path, size_t blockSize, size_t maxCachedBlocks);
    // Frees every cached block and closes the file.
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    // Reads straight from the file, bypassing the cache. A range past the end
    // logs "m_FileSize - position < size" and reads what the file has.
    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileLength; }

    // For tests and reports: the blocks held now.
    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t block) const { return m_Blocks.count(block) != 0; }

private:
    struct CachedBlock
    {
        uint8_t* data = nullptr;
        uint32_t lockCount = 0;
        uint32_t lastUse = 0;
    };

    // Removes the least recently locked block without locks and hands back
    // its memory; null when every block is locked.
    uint8_t* TakeLeastRecentlyUsedUnlockedBlock();

    std::string m_Path;
    size_t m_FileLength = 0;
    File m_File;
    size_t m_BlockSize;
    size_t m_MaxCachedBlocks;
    std::map<size_t, CachedBlock> m_Blocks;
    uint32_t m_UseCounter = 0;
};
