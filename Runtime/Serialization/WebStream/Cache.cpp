/*
 * Tracks how many bytes the entry folders of one cache take up on disk and deletes old ones to
 * make room. Open starts a background scan that measures each folder it finds and hands it to
 * AddEntry, which finished downloads also use, so both meet in m_Entries and m_UsedSize under
 * m_Lock. FreeSpace walks that map from the oldest caching time and lowers the used size as
 * folders go. m_ScanFinished reports the end of the scan and also asks a running one to stop.
 */
#include "Runtime/Serialization/WebStream/Cache.h"

#include "Runtime/Serialization/WebStream/AssetCacheFiles.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <openssl/evp.h>

#include <set>

Cache::~Cache()
{
    // Set before the join: Scan tests this flag at each folder, so the join need not wait for the
    // rest of the cache to be measured.
    m_ScanFinished.store(true, std::memory_order_release);
    m_ScanThread.WaitForExit(true);
}

void Cache::Open(const std::string& name, bool scan)
{
    m_Name = name;
    // Stands only when no info file can be read: a new cache expires one full delay from now, an
    // existing one keeps its stored time.
    m_ExpirationTime = GetCacheTimeNow() + m_ExpirationDelay;
    int64_t expiration = 0;
    if (ReadCacheInfoFile(GetPath("", false), expiration))
        m_ExpirationTime = expiration;
    if (!scan)
    {
        m_ScanFinished.store(true, std::memory_order_release);
        return;
    }
    // Flag and totals are reset before the thread starts. Scan would stop at its first folder if
    // the flag were still true, and leftover entries would be counted beside the new ones.
    m_ScanFinished.store(false, std::memory_order_release);
    {
        Mutex_AutoLock lock(m_Lock);
        m_UsedSize = 0;
        m_Entries.clear();
    }
    m_ScanThread.Run(&Cache::ScanThread, this);
}

std::string Cache::GetPath(const std::string& relative, bool create) const
{
    return GetCachePath(relative.empty() ? m_Name : AppendPathName(m_Name, relative), create);
}

std::string Cache::GetEntryFolderName(const std::string& cacheName, int32_t version)
{
    // The whole URL tells two files of one name apart; the query and fragment
    // (an access token, say) may change between requests for the same file.
    std::string key = cacheName.substr(0, cacheName.find_first_of("?#"));
    // The version is part of the hashed text, so the name keeps its length: "files/a?x=1" with
    // version 3 hashes "files/a@3", with version 0 just "files/a".
    if (version != 0)
        key += FormatString("@%d", version);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return std::string();
    std::string name;
    for (unsigned int i = 0; i < length; ++i)
        name += FormatString("%02x", digest[i]);
    return name;
}

void* Cache::ScanThread(void* userData)
{
    static_cast<Cache*>(userData)->Scan();
    return nullptr;
}

void Cache::Scan()
{
    std::set<std::string> paths;
    ListDirectory(GetPath("", false), paths);
    for (const std::string& path : paths)
    {
        if (IsScanFinished() || m_ScanThread.IsQuitSignaled())
            break;
        // Passes over plain files, such as the cache's own info file, which lies beside the entry
        // folders.
        if (DirectoryExists(path))
            AddEntry(path, GetDirectorySize(path));
    }
    Mutex_AutoLock lock(m_Lock);
    WriteInfo(false);
    m_ScanFinished.store(true, std::memory_order_release);
}

void Cache::WaitForScan() { m_ScanThread.WaitForExit(false); }

void Cache::AddEntry(const std::string& path, uint64_t size)
{
    const int64_t time = ReadEntryInfoFile(path);
    // A time of 0 is unknown, not old, so that folder is kept. With the default delay of 12960000,
    // an entry stamped 1000 expires once the clock passes 12961000.
    if (time > 0 && time < GetCacheTimeNow() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    Mutex_AutoLock lock(m_Lock);
    // The map is keyed by time, so a path must be searched for entry by entry. A match is normal:
    // the scan can reach a folder that a download has just registered.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->second.path == path)
        {
            m_UsedSize -= static_cast<uint64_t>(it->second.size);
            m_Entries.erase(it);
            break;
        }
    }
    m_UsedSize += size;
    m_Entries.insert({time, CacheEntry{path, static_cast<int64_t>(size), time}});
}

bool Cache::FreeSpace(uint64_t needed)
{
    Mutex_AutoLock lock(m_Lock);
    if (FreeBytes() >= needed)
        return true;
    // needed is what a download declares: a size the cache cannot make room
    // for even when emptied of every entry not in use fails before anything
    // is deleted.
    if (needed > m_MaximumSize)
        return false;
    // A dry run before anything is deleted. With maximum 100, used 90 and needed 30, 10 bytes are
    // free; idle entries of 15 and 25 raise the total to 50, so deletion may start. The loop below
    // drops the 15 if it is older (25 free), then the 25 (50 free), and stops.
    uint64_t reclaimable = FreeBytes();
    for (const auto& [time, entry] : m_Entries)
    {
        if (!DirectoryExists(entry.path) || !IsFileOrDirectoryInUse(entry.path))
            reclaimable += static_cast<uint64_t>(entry.size);
    }
    if (reclaimable < needed)
        return false;
    auto it = m_Entries.begin();
    while (FreeBytes() < needed && it != m_Entries.end())
    {
        const std::string& path = it->second.path;
        // A folder that has already vanished also gives its bytes back. One that is in use or
        // cannot be deleted keeps its entry, and the walk goes on to the next.
        const bool gone = !DirectoryExists(path) || (!IsFileOrDirectoryInUse(path) && DeleteFileOrDirectory(path));
        if (!gone)
        {
            ++it;
            continue;
        }
        m_UsedSize -= static_cast<uint64_t>(it->second.size);
        it = m_Entries.erase(it);
    }
    return FreeBytes() >= needed;
}

// Used can exceed the maximum, for example after SetMaximumSize lowers it; the plain unsigned
// difference would then wrap to a huge number.
uint64_t Cache::FreeBytes() const { return m_UsedSize >= m_MaximumSize ? 0 : m_MaximumSize - m_UsedSize; }

void Cache::WriteInfo(bool touch)
{
    const std::string folder = GetPath("", false);
    if (folder.empty() || !DirectoryExists(folder))
        return;
    if (touch)
        m_ExpirationTime = GetCacheTimeNow() + m_ExpirationDelay;
    int64_t oldest = 0;
    {
        Mutex_AutoLock lock(m_Lock);
        if (!m_Entries.empty())
            oldest = m_Entries.begin()->first;
    }
    const std::string text = FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime.load()),
                                          1, static_cast<unsigned long long>(oldest));
    // Written under a temporary name and then moved, so a failed write leaves the previous info
    // file as it was.
    const std::string path = AppendPathName(folder, kCacheInfoFileName);
    const std::string temporary = path + kCacheTemporarySuffix;
    File file;
    if (!file.Open(temporary, kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return;
    const bool written = file.Write(text.data(), text.size());
    file.Close();
    if (!written || !MoveFileOrDirectory(MakeAbsolutePath(temporary), MakeAbsolutePath(path)))
        DeleteFileOrDirectory(temporary);
}

uint64_t Cache::GetUsedSize() const
{
    Mutex_AutoLock lock(m_Lock);
    return m_UsedSize;
}

uint64_t Cache::GetMaximumSize() const
{
    Mutex_AutoLock lock(m_Lock);
    return m_MaximumSize;
}

void Cache::SetMaximumSize(uint64_t size)
{
    Mutex_AutoLock lock(m_Lock);
    m_MaximumSize = size;
}

std::vector<CacheEntry> Cache::CopyEntries() const
{
    Mutex_AutoLock lock(m_Lock);
    std::vector<CacheEntry> entries;
    for (const auto& entry : m_Entries)
        entries.push_back(entry.second);
    return entries;
}
