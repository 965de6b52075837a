/*
 * Writes the files contained in a download into a private temporary folder and turns that folder
 * into a cache entry once everything checks out. WriteWindow cuts each run of payload bytes along
 * the file boundaries and updates a checksum and a byte count per file. Commit compares those with
 * the directory, adds the info file, moves the folder into place and registers it with the current
 * cache. Until that move, a failure leaves the work in the temporary folder, which the destructor
 * removes. Windows must arrive in ascending order without repeats, because the checksums are
 * running ones.
 */
#include "Runtime/Serialization/WebStream/CachedWriter.h"

#include "Runtime/Serialization/WebStream/AssetCacheFiles.h"
#include "Runtime/Serialization/WebStream/Cache.h"
#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/FileStream.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/file.h>
#include <unistd.h>

const char kCacheWriteError[] = "Couldn't write to cache file!";

namespace
{
constexpr size_t kNoEntry = std::numeric_limits<size_t>::max();

// The lock file is held under an exclusive advisory lock, which is what
// IsFileOrDirectoryInUse looks for: a stale-folder purge in this or another
// process leaves the folder alone while the download lives.
int OpenLockFile(const std::string& path)
{
    // O_CLOEXEC closes the descriptor in programs this process launches; an inherited copy would
    // keep the lock held after the download is over.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        ErrorString("Failed to open file at path: " + path);
        return -1;
    }
    // LOCK_NB makes a lock held elsewhere an immediate failure instead of a wait. The lock belongs
    // to the open descriptor, so closing it is what gives the lock up.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The names the cache writes into an entry folder itself: its info file, the
// temporary that file is written through, and the lock.
bool IsReservedName(const std::string& name)
{
    // Only names directly in the entry folder clash; the same name inside a subfolder is an
    // ordinary file.
    return name == kCacheInfoFileName || name == std::string(kCacheInfoFileName) + kCacheTemporarySuffix ||
           name == kCacheLockFileName;
}
} // namespace

CachedWriter::CachedWriter(const std::string& cacheName, int32_t cacheVersion)
    : m_OpenIndex(kNoEntry), m_CacheName(cacheName), m_CacheVersion(cacheVersion)
{
    // Must come before the temporary folder is made: the first call creates the manager, which
    // purges temporary folders without a held lock, and the new folder has none yet.
    Cache* cache = GetCachingManager().GetCurrentCache();
    m_TempFolder = CreateCacheTempFolder();
    if (m_TempFolder.empty() || !cache)
        return;
    // Only the path is worked out here. The folder itself is not created, so that MoveIntoPlace
    // can tell a new entry from a replacement.
    m_FinalPath = cache->GetPath(Cache::GetEntryFolderName(cacheName, cacheVersion), false);
    m_LockDescriptor = OpenLockFile(AppendPathName(m_TempFolder, kCacheLockFileName));
}

CachedWriter::~CachedWriter()
{
    CloseOutput();
    if (!m_TempFolder.empty() && DirectoryExists(m_TempFolder))
    {
        // With an empty folder name only the descriptor is closed; the lock file itself goes with
        // the folder on the next line.
        ReleaseLock(std::string());
        DeleteFileOrDirectory(m_TempFolder);
    }
    ReleaseLock(std::string());
}

void CachedWriter::CloseOutput()
{
    if (m_Output.IsOpen())
        m_Output.Close();
    // Forgetting the index makes the next WriteWindow open its file again instead of writing to a
    // closed one.
    m_OpenIndex = kNoEntry;
}

void CachedWriter::ReleaseLock(const std::string& folder)
{
    if (!folder.empty())
        DeleteFileOrDirectory(AppendPathName(folder, kCacheLockFileName));
    if (m_LockDescriptor >= 0)
    {
        ::close(m_LockDescriptor);
        m_LockDescriptor = -1;
    }
}

bool CachedWriter::ValidateEntries(const std::vector<FileStreamEntry>& entries, std::string& error)
{
    std::vector<const FileStreamEntry*> byStart;
    std::set<std::string> names;
    for (const FileStreamEntry& entry : entries)
    {
        // A trailing slash would name a folder, a reserved name would collide with the lock or
        // info file, and a repeated name would send two entries into one file.
        if (entry.name.empty() || entry.name.back() == '/' || IsReservedName(entry.name) ||
            !names.insert(entry.name).second)
        {
            error = kFileStreamDirectoryError;
            return false;
        }
        byStart.push_back(&entry);
    }
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const FileStreamEntry* a, const FileStreamEntry* b) { return a->start < b->start; });
    // After sorting, comparing neighbours is enough. Ends are exclusive: [0, 10) and [10, 30)
    // pass, [0, 10) and [5, 20) fail.
    for (size_t i = 1; i < byStart.size(); ++i)
    {
        // One file is open at a time, so files must not share bytes.
        if (byStart[i]->start < byStart[i - 1]->end)
        {
            error = kFileStreamDirectoryError;
            return false;
        }
    }
    return true;
}

bool CachedWriter::CheckSpace(uint64_t needed, std::string& error)
{
    // Nothing is reserved here; the bytes count as used only when Commit registers the folder.
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (!cache || !cache->FreeSpace(needed))
    {
        error = "Not enough space in cache to write file.";
        return false;
    }
    return true;
}

void CachedWriter::PrepareEntries(const std::vector<FileStreamEntry>& entries)
{
    // The equal count marks the tables as already built, so every call for one download must pass
    // the same directory. Rebuilding them would lose the running checksums.
    if (m_Order.size() == entries.size())
        return;
    // The directory was read: its files in payload order.
    CloseOutput();
    m_Order.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        m_Order[i] = i;
    std::stable_sort(m_Order.begin(), m_Order.end(),
                     [&](size_t a, size_t b) { return entries[a].start < entries[b].start; });
    // The checksums and byte counts are indexed by directory position, not by payload order, since
    // Commit joins them in directory order.
    m_EntryCrc.assign(entries.size(), static_cast<uint32_t>(crc32(0L, Z_NULL, 0)));
    m_EntryBytes.assign(entries.size(), 0);
}

bool CachedWriter::WriteWindow(const std::vector<FileStreamEntry>& entries, uint64_t position, const uint8_t* bytes,
                               size_t count, std::string& error)
{
    PrepareEntries(entries);
    const uint64_t windowEnd = position + count;
    for (size_t index : m_Order)
    {
        const FileStreamEntry& entry = entries[index];
        // Files are visited by rising start, so none of the later ones can overlap this window
        // either.
        if (entry.start > windowEnd)
            break;
        if (position >= entry.end)
            continue;
        // A file that spans several windows stays open between them and is opened only when the
        // window moves on to another entry.
        if (m_OpenIndex != index)
        {
            CloseOutput();
            const std::string path = AppendPathName(m_TempFolder, entry.name);
            const std::string parent = GetParentPath(entry.name);
            if ((!parent.empty() && !CreateDirectoryRecursive(AppendPathName(m_TempFolder, parent))) ||
                !m_Output.Open(path, kWritePermission))
            {
                error = kCacheWriteError;
                return false;
            }
            m_OpenIndex = index;
        }
        const uint64_t size = entry.end - entry.start;
        // Example: a window at 200 with 100 bytes meets files [100, 250) and [250, 400). The first
        // has file offset 100 and source offset 0 and takes min(50, 100) = 50 bytes, which
        // completes it. The second has file offset 0 and source offset 50, takes min(150, 50) = 50
        // bytes and stays open for the window at 300. The checks above keep these unsigned
        // differences from wrapping.
        const uint64_t fileOffset = position > entry.start ? position - entry.start : 0;
        const uint64_t sourceOffset = entry.start > position ? entry.start - position : 0;
        const uint64_t written = std::min(size - fileOffset, count - sourceOffset);
        if (written > 0)
        {
            if (!m_Output.Write(static_cast<int64_t>(fileOffset), bytes + sourceOffset, static_cast<size_t>(written)))
            {
                error = kCacheWriteError;
                return false;
            }
            m_EntryCrc[index] = static_cast<uint32_t>(
                crc32(m_EntryCrc[index], bytes + sourceOffset, static_cast<uInt>(written)));
            m_EntryBytes[index] += written;
            m_BytesWritten += written;
        }
        if (fileOffset + written == size)
            CloseOutput();
    }
    return true;
}

bool CachedWriter::Commit(const std::vector<FileStreamEntry>& entries, uint32_t expectedCrc, std::string& error)
{
    // The last file may still be open if its data stopped short; it has to be closed before the
    // folder is moved.
    CloseOutput();
    if (!IsReady())
    {
        error = kCacheWriteError;
        return false;
    }
    // Needed when no window ever arrived, as with a directory of empty files: the tables read
    // below would otherwise have no elements.
    PrepareEntries(entries);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint64_t size = entries[i].end - entries[i].start;
        // Catches a payload that ended early, which would otherwise go unnoticed when no checksum
        // is expected.
        if (m_EntryBytes[i] != size)
        {
            error = kCacheWriteError;
            return false;
        }
        if (size == 0)
        {
            // Never reached by a window: its file is made here.
            File empty;
            const std::string parent = GetParentPath(entries[i].name);
            if ((!parent.empty() && !CreateDirectoryRecursive(AppendPathName(m_TempFolder, parent))) ||
                !empty.Open(AppendPathName(m_TempFolder, entries[i].name), kWritePermission))
            {
                error = kCacheWriteError;
                return false;
            }
            empty.Close();
        }
        // crc32_combine gives the checksum of two pieces joined together from their separate
        // checksums and the second one's length. The files can thus arrive in payload order and
        // still be checked in directory order, without reading them back.
        crc = crc32_combine(crc, m_EntryCrc[i], static_cast<z_off_t>(size));
    }
    if (expectedCrc != 0 && static_cast<uint32_t>(crc) != expectedCrc)
    {
        error = FormatCrcMismatch(expectedCrc, static_cast<uint32_t>(crc));
        return false;
    }

    // The move needs an existing parent folder, so the cache folder is created now if this is its
    // first entry.
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache)
        cache->GetPath("", true);
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : entries)
        names.push_back(entry.name);
    const uint64_t infoSize = WriteEntryInfoFile(m_TempFolder, names);
    if (infoSize == 0)
    {
        error = "Couldn't write cache header file.";
        return false;
    }
    if (m_FinalPath.empty() || !MoveIntoPlace())
    {
        error = "Couldn't move cache data into place.";
        return false;
    }
    // The held lock travels with the folder through the rename, so the entry counts as in use
    // until this point. The lock file now lies under the final path and is deleted there.
    ReleaseLock(m_FinalPath);
    m_BytesWritten += infoSize;
    ConsolePrintf("%s cached to %s\n", m_CacheName.c_str(), m_FinalPath.c_str());
    // Comes after the move because AddEntry reads the caching time from the info file under the
    // final path. The size includes that info file.
    if (cache)
        cache->AddEntry(m_FinalPath, m_BytesWritten);
    return true;
}

bool CachedWriter::MoveIntoPlace()
{
    const std::string from = MakeAbsolutePath(m_TempFolder);
    const std::string to = MakeAbsolutePath(m_FinalPath);
    // Nothing to replace, so a plain rename is enough.
    if (!DirectoryExists(to) && !FileExists(to))
        return ::rename(from.c_str(), to.c_str()) == 0;
    // Swap the two folders in one step; the old entry ends up in the
    // temporary folder's place and goes with it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
    {
        DeleteFileOrDirectory(from);
        return true;
    }
    // File systems without the exchange: move the old entry aside first and
    // put it back if the new one cannot take its place.
    const std::string aside = CreateCacheTempFolder();
    // rename can replace an existing directory only if it is empty, which is why a freshly made
    // temporary folder serves as the target.
    if (aside.empty() || ::rename(to.c_str(), aside.c_str()) != 0)
        return false;
    if (::rename(from.c_str(), to.c_str()) != 0)
    {
        ::rename(aside.c_str(), to.c_str());
        return false;
    }
    DeleteFileOrDirectory(aside);
    return true;
}
