#pragma once
// CachedWriter: what the two cache-writing file streams share. It owns the
// download's private temporary folder in the asset cache (held by a locked
// "__lock" file while it lives), writes windows of payload bytes into the
// contained files, keeps a CRC-32 per file while writing, and at the end
// moves the finished folder into the cache under the entry's final name.
//
// The old entry of the same key stays in place until the new folder is
// complete, verified and ready: the two are swapped in one step, so a failed
// or aborted download never costs the good cached copy.
//
// Decoding thread only (destruction may happen on the main thread).

#include "Runtime/Core/Files/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FileStreamEntry;

class CachedWriter
{
public:
    // Creates the temporary folder and takes its lock; IsReady tells whether
    // that worked. Creates the caching manager on first use.
    CachedWriter(const std::string& cacheName, int32_t cacheVersion);
    // Removes the temporary folder with everything in it, unless it was moved
    // into the cache.
    ~CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    bool IsReady() const { return m_LockDescriptor >= 0; }
    const std::string& GetTempFolder() const { return m_TempFolder; }
    // The entry folder the download moves to (set by the constructor).
    const std::string& GetFinalPath() const { return m_FinalPath; }
    uint64_t GetBytesWritten() const { return m_BytesWritten; }

    // A directory these streams can write: names that stay inside the
    // folder, are not the cache's own files and do not repeat, and files that
    // do not overlap. False with error set otherwise.
    static bool ValidateEntries(const std::vector<FileStreamEntry>& entries, std::string& error);
    // True when the current cache can hold needed more bytes (old entries are
    // dropped if necessary); else error is set.
    bool CheckSpace(uint64_t needed, std::string& error);
    // Writes payload window [position, position + count) into every file it
    // overlaps. False with error set when a file cannot be opened or written.
    bool WriteWindow(const std::vector<FileStreamEntry>& entries, uint64_t position, const uint8_t* bytes,
                     size_t count, std::string& error);
    // Checks that every file is complete and, when expectedCrc is not 0, that
    // their CRC-32 in entry order matches; writes the info file and moves the
    // folder into the cache, replacing an older entry; registers the entry.
    // False with error set when anything fails (nothing is then committed).
    bool Commit(const std::vector<FileStreamEntry>& entries, uint32_t expectedCrc, std::string& error);

private:
    void PrepareEntries(const std::vector<FileStreamEntry>& entries);
    void CloseOutput();
    void ReleaseLock(const std::string& folder);
    bool MoveIntoPlace();

    File m_Output;
    size_t m_OpenIndex;
    int m_LockDescriptor = -1;
    std::string m_TempFolder;
    std::string m_FinalPath;
    std::string m_CacheName;
    int32_t m_CacheVersion;
    uint64_t m_BytesWritten = 0;
    std::vector<size_t> m_Order;        // entry indices by start
    std::vector<uint32_t> m_EntryCrc;   // running CRC-32 per entry
    std::vector<uint64_t> m_EntryBytes; // bytes written per entry
};

extern const char kCacheWriteError[]; // "Couldn't write to cache file!"
