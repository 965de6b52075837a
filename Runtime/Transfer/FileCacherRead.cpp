/*
 * Serves a file as fixed-size blocks kept in a map by block number, each with a lock count and the
 * counter value of its last lock. Locking finds the block or reads it in, raises its count and
 * hands out pointers into its memory. Those pointers hold until the matching unlocks bring the
 * count to zero; after that a later lock may reuse the memory, or an unlock may free it. Direct
 * reads share the file handle but neither consult nor fill the map.
 */
#include "Runtime/Transfer/FileCacherRead.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cassert>
#include <cstring>

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maxCachedBlocks)
    : m_Path(MakeAbsolutePath(path)), m_BlockSize(blockSize), m_MaxCachedBlocks(std::max<size_t>(maxCachedBlocks, 1))
{
    assert(blockSize > 0 && blockSize % 4 == 0);
    if (!m_File.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
    {
        ErrorString(FormatString("Could not open file %s for read", path.c_str()));
        return;
    }
    // A negative length becomes 0 first, since the cast would turn it into a huge size.
    m_FileLength = static_cast<size_t>(std::max<int64_t>(::GetFileLength(m_Path), 0));
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        KELTO_FREE(kMemFile, entry.second.data);
    m_Blocks.clear();
    if (m_File.IsOpen())
        m_File.Close();
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // Testing position first keeps the subtraction from wrapping below zero.
    if (position > m_FileLength || m_FileLength - position < size)
        LogWithMode("m_FileSize - position < size", kModeOutOfMemory, 0, __LINE__);
    if (size == 0)
        return;
    const size_t got = m_File.IsOpen() ? m_File.ReadUnbuffered(static_cast<int64_t>(position), destination, size) : 0;
    // What the file does not have reads as zero bytes rather than stale memory.
    if (got < size)
        std::memset(static_cast<uint8_t*>(destination) + got, 0, size - got);
}

uint8_t* FileCacherRead::TakeLeastRecentlyUsedUnlockedBlock()
{
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        // The end() test must precede the lastUse comparison, which dereferences victim.
        if (it->second.lockCount == 0 && (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == m_Blocks.end())
        return nullptr;
    uint8_t* data = victim->second.data;
    m_Blocks.erase(victim);
    return data;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const size_t offset = block * m_BlockSize;
    // With 4096-byte blocks and a 10000-byte file, block 2 starts at 8192 and has 1808 valid
    // bytes; block 3 has none, so its start equals its end.
    const size_t valid = offset < m_FileLength ? std::min(m_BlockSize, m_FileLength - offset) : 0;
    auto it = m_Blocks.find(block);
    if (it == m_Blocks.end())
    {
        CachedBlock entry;
        // The freed block's memory serves the new one.
        if (m_Blocks.size() >= m_MaxCachedBlocks)
            entry.data = TakeLeastRecentlyUsedUnlockedBlock();
        // Still null when the cache has room or every block is locked; the map then grows by one.
        if (!entry.data)
            entry.data = static_cast<uint8_t*>(KELTO_MALLOC(kMemFile, m_BlockSize));
        size_t got = 0;
        if (valid > 0 && m_File.IsOpen())
            got = m_File.ReadUnbuffered(static_cast<int64_t>(offset), entry.data, valid);
        // A file that shrank under us gives zeros, never uninitialised bytes.
        std::memset(entry.data + got, 0, m_BlockSize - got);
        it = m_Blocks.emplace(block, entry).first;
    }
    it->second.lastUse = ++m_UseCounter;
    ++it->second.lockCount;
    *start = it->second.data;
    *end = it->second.data + valid;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    const auto it = m_Blocks.find(block);
    assert(it != m_Blocks.end() && it->second.lockCount > 0);
    if (it == m_Blocks.end() || it->second.lockCount == 0)
        return;
    // One block at most goes per unlock, and it may be an older one than the block just unlocked.
    if (--it->second.lockCount == 0 && m_Blocks.size() > m_MaxCachedBlocks)
    {
        if (uint8_t* data = TakeLeastRecentlyUsedUnlockedBlock())
            KELTO_FREE(kMemFile, data);
    }
}
