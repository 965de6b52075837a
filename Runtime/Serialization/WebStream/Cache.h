#pragma once
// Cache: the bookkeeping of one asset cache folder (below the cache root, see
// AssetCacheFiles.h): its entries ordered by caching time, used and maximum
// size, and the expiration time written to its info file. Opening a cache
// starts a scanning thread that registers the entry folders already on disk
// and deletes those older than the expiration delay.
//
// Thread safety: Open and destruction on the owning thread (the caching
// manager's user); AddEntry, FreeSpace, WriteInfo and the getters from any
// thread (the scanning thread and the web streams' decoding threads meet here).

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CacheEntry
{
    std::string path; // full path of the entry folder
    int64_t size = 0; // bytes, as measured or written
    int64_t time = 0; // caching time, seconds since 1970 (0: unknown)
};

class Cache
{
public:
    static constexpr uint64_t kUnlimitedSize = 0x7FFFFFFFFFFFFFFFull;
    static constexpr int64_t kDefaultExpirationDelay = 12960000; // 150 days, in seconds
    static constexpr int64_t kInitialExpirationTime = 0x7FFFFFFF;

    Cache() = default;
    // Stops the scan (at its next entry) and joins it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Names the cache (its folder below the root), reads the expiration time
    // from its info file and, with scan, starts the scanning thread (the
    // entries are rebuilt from the folders); without, the scan counts as done.
    void Open(const std::string& name, bool scan);

    // The cache folder joined with relative; created (with its parents) when
    // create is set, "" answering a failure.
    std::string GetPath(const std::string& relative, bool create) const;
    const std::string& GetName() const { return m_Name; }

    // The entry folder name for a cached download: the 40 lowercase
    // hexadecimal digits of the SHA-1 of the URL without its query and
    // fragment, with "@<version>" appended when the version is not 0. URLs
    // that differ only there share an entry; files of one name at different
    // places do not.
    static std::string GetEntryFolderName(const std::string& cacheName, int32_t version);

    // True when maximum - used >= needed, after deleting the oldest entries
    // that are not in use if that was necessary. When dropping all of those
    // would still not make the room (needed may come from a download's
    // header), false at once with nothing deleted.
    bool FreeSpace(uint64_t needed);
    // Registers an entry folder with its size, unless its info file says it
    // has expired (then the folder is deleted). A folder registered before is
    // replaced, not counted twice.
    void AddEntry(const std::string& path, uint64_t size);
    // Writes the cache info file when the cache folder exists; with touch the
    // expiration time moves to now + expiration delay first.
    void WriteInfo(bool touch);

    bool IsScanFinished() const { return m_ScanFinished.load(std::memory_order_acquire); }
    // Joins the scanning thread (tests and shutdown).
    void WaitForScan();

    uint64_t GetUsedSize() const;
    uint64_t GetMaximumSize() const;
    void SetMaximumSize(uint64_t size);
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int64_t GetExpirationDelay() const { return m_ExpirationDelay; }
    // The entries, oldest first.
    std::vector<CacheEntry> CopyEntries() const;

private:
    static void* ScanThread(void* userData);
    uint64_t FreeBytes() const; // lock held
    void Scan();

    std::string m_Name;
    std::atomic<int64_t> m_ExpirationTime{kInitialExpirationTime};
    int64_t m_ExpirationDelay = kDefaultExpirationDelay;
    uint64_t m_UsedSize = 0;              // guarded by m_Lock
    uint64_t m_MaximumSize = kUnlimitedSize; // guarded by m_Lock
    std::multimap<int64_t, CacheEntry> m_Entries; // by caching time; guarded by m_Lock
    mutable Mutex m_Lock;
    Thread m_ScanThread;
    std::atomic<bool> m_ScanFinished{false};
};
