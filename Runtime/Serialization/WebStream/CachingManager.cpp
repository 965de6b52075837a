/*
 * Creates, replaces and destroys the one cache that all downloads share, and clears out abandoned
 * temporary folders. The first GetCachingManager call does the whole set-up under s_ManagerMutex,
 * so other threads wait until the purge is over before they can start a download.
 */
#include "Runtime/Serialization/WebStream/CachingManager.h"

#include "Runtime/Serialization/WebStream/AssetCacheFiles.h"
#include "Runtime/Serialization/WebStream/Cache.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <set>

namespace
{
Mutex s_ManagerMutex;
CachingManager* s_Manager = nullptr;
} // namespace

CachingManager::~CachingManager() { KELTO_DELETE(m_Cache, kMemFile); }

Cache& CachingManager::CreateCache(const std::string& name, uint64_t maximumSize)
{
    // Deleting the old cache joins its scan first, so two scans never run for this manager at
    // once. References returned by earlier calls end here.
    KELTO_DELETE(m_Cache, kMemFile);
    m_Cache = KELTO_NEW(Cache, kMemFile)();
    m_Cache->SetMaximumSize(maximumSize);
    m_Cache->Open(name, true);
    return *m_Cache;
}

void RemoveStaleCacheTempFolders()
{
    const std::string temp = GetCachePath(kCacheTempFolderName, false);
    if (temp.empty())
        return;
    std::set<std::string> folders;
    ListDirectory(temp, folders);
    for (const std::string& folder : folders)
    {
        // The lock file's presence is not enough, because a crashed process leaves it behind; what
        // counts is whether its lock is still held.
        if (!FileExists(AppendPathName(folder, kCacheLockFileName)) || !IsFileOrDirectoryInUse(folder))
            DeleteFileOrDirectory(folder);
    }
}

CachingManager& GetCachingManager()
{
    Mutex_AutoLock lock(s_ManagerMutex);
    if (!s_Manager)
    {
        s_Manager = KELTO_NEW(CachingManager, kMemFile)();
        s_Manager->CreateCache(CachingManager::kSharedCacheName, Cache::kUnlimitedSize);
        RemoveStaleCacheTempFolders();
    }
    return *s_Manager;
}

void DestroyCachingManager()
{
    // The scan thread is joined while this mutex is held, so scanning code must not call
    // GetCachingManager: each would wait for the other.
    Mutex_AutoLock lock(s_ManagerMutex);
    KELTO_DELETE(s_Manager, kMemFile);
    s_Manager = nullptr;
}
