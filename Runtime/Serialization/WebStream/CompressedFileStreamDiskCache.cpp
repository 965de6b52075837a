/*
 * Passes the decoded bytes of an LZMA payload to a CachedWriter step by step. The first step
 * checks the space for the whole payload and parses the directory, which fills m_Entries; that
 * step and the later ones are then written with those entries. Finish commits only when no error
 * was recorded.
 */
#include "Runtime/Serialization/WebStream/CompressedFileStreamDiskCache.h"

#include "Runtime/Serialization/WebStream/CachedWriter.h"

#include <algorithm>

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion)
    : m_Writer(std::make_unique<CachedWriter>(cacheName, cacheVersion))
{
    if (!m_Writer->IsReady())
        m_Error = kCacheWriteError;
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() = default;

const std::string& CompressedFileStreamDiskCache::GetFinalPath() const { return m_Writer->GetFinalPath(); }

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

bool CompressedFileStreamDiskCache::ValidateDirectory(const std::vector<FileStreamEntry>& entries)
{
    return CachedWriter::ValidateEntries(entries, m_Error);
}

void CompressedFileStreamDiskCache::WriteDecompressed(size_t count)
{
    const uint64_t position = GetDecompressedCount();
    if (position == 0)
    {
        if (!m_Writer->CheckSpace(GetCompleteSize(), m_Error))
            return;
        if (!ParseDirectory(GetOutputBuffer(), count))
            return;
    }
    // Limits a step to the announced size: with 300000 bytes in all and 262144 done, a step of
    // 50000 passes on 37856.
    const size_t window = static_cast<size_t>(std::min<uint64_t>(count, GetCompleteSize() - position));
    // Only this thread changes the entries; readers elsewhere take the lock.
    m_Writer->WriteWindow(m_Entries, position, GetOutputBuffer(), window, m_Error);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (RequireLzmaHeader() && GetDecompressedCount() == 0 && !HasError())
        m_Error = kFileStreamDirectoryError; // nothing was decoded, not even the directory
    // The entries have no blocks, so VerifyCrc would have nothing to sum; the expected CRC goes to
    // the writer instead.
    if (!HasError())
        m_Writer->Commit(m_Entries, GetExpectedCrc(), m_Error);
    CompressedFileStream::Finish();
}

void CompressedFileStreamDiskCache::Abort() { CompressedFileStream::Abort(); }
