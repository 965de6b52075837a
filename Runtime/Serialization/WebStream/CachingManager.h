#pragma once
// CachingManager: the process-wide owner of the current asset cache
// ("Shared", unlimited size). Created on first use, which also deletes the
// temporary folders that earlier runs left behind (those without a held
// "__lock").
//
// Thread safety: GetCachingManager may be called from any thread (creation
// is serialised); CreateCache and DestroyCachingManager while no download
// writes into the cache (start-up, shutdown, tests).

#include <cstdint>
#include <string>

class Cache;

class CachingManager
{
public:
    static constexpr const char* kSharedCacheName = "Shared";

    CachingManager() = default;
    ~CachingManager(); // destroys the current cache (joins its scan)
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Replaces the current cache by a new one named name, opened with a scan.
    Cache& CreateCache(const std::string& name, uint64_t maximumSize);
    // Never null once the manager has been created through GetCachingManager.
    Cache* GetCurrentCache() const { return m_Cache; }

private:
    Cache* m_Cache = nullptr;
};

// The manager, created on first use.
CachingManager& GetCachingManager();
// Destroys the manager (the next use creates it again, as at a restart).
void DestroyCachingManager();
// Deletes every folder under the cache root's "Temp" that is not held by a
// download in progress (no "__lock", or nothing below it in use).
void RemoveStaleCacheTempFolders();
