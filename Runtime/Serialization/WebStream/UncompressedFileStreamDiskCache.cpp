/*
 * Writes a stored payload to the asset cache in windows of up to kWindowSize bytes. The first
 * window must hold the whole directory, since the entries parsed from it tell the writer which
 * files the bytes belong to. Finish commits the files if no error was recorded on the way.
 */
#include "Runtime/Serialization/WebStream/UncompressedFileStreamDiskCache.h"

#include "Runtime/Serialization/WebStream/CachedWriter.h"

#include <algorithm>

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion)
    : m_Writer(std::make_unique<CachedWriter>(cacheName, cacheVersion))
{
    if (!m_Writer->IsReady())
        m_Error = kCacheWriteError;
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() = default;

const std::string& UncompressedFileStreamDiskCache::GetFinalPath() const { return m_Writer->GetFinalPath(); }

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    m_Entries.push_back(FileStreamEntry{name, end, nullptr, start});
}

bool UncompressedFileStreamDiskCache::ValidateDirectory(const std::vector<FileStreamEntry>& entries)
{
    return CachedWriter::ValidateEntries(entries, m_Error);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError() || count == 0 || GetReceivedCount() > GetCompleteSize())
        return;
    while (count > 0 && !HasError())
    {
        // A feed of 600000 bytes is handled as windows of 262144, 262144 and 75712.
        const size_t piece = std::min(count, kWindowSize);
        const uint64_t position = GetReceivedCount();
        if (!m_DirectoryRead)
        {
            // The parse is strict, so a first feed that cuts the directory off sets the error, and
            // later feeds return at once instead of trying again.
            if (!ParseDirectory(bytes, piece) || !m_Writer->CheckSpace(GetCompleteSize(), m_Error))
                return;
            m_DirectoryRead = true;
        }
        m_Writer->WriteWindow(m_Entries, position, bytes, piece, m_Error);
        SetReceivedCount(position + piece);
        bytes += piece;
        count -= piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    // Covers a payload of which no byte was ever fed, where Feed had no chance to report a bad
    // directory.
    if (!m_DirectoryRead && !HasError())
        m_Error = kFileStreamDirectoryError;
    if (!HasError())
        m_Writer->Commit(m_Entries, GetExpectedCrc(), m_Error);
}
