/*
 * Builds the paths of the asset cache and reads and writes its small line-based info files. Paths
 * are put together from the library folder downwards, and an empty string passes a failure up
 * through each step. The writer and the two readers agree on the files by line position alone, so
 * a change to the order of lines has to be made in all of them.
 */
#include "Runtime/Serialization/WebStream/AssetCacheFiles.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/GUID.h"

#include <cinttypes>
#include <ctime>
#include <set>

const char kCacheRootFolderName[] = "KeltoCache";
const char kCacheTempFolderName[] = "Temp";
const char kCacheInfoFileName[] = "__info";
const char kCacheLockFileName[] = "__lock";
const char kCacheTemporarySuffix[] = ".tmp";

namespace
{
// A file that cannot be read gives no lines, so the callers' line counts also catch a missing
// file.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return {};
    return SplitPathComponents(text.data(), text.size(), '\n');
}

// Writes text as path through a temporary file renamed into place, so a
// reader never sees half a file.
bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    // The temporary lies beside its target, so the move stays within one folder. It is closed
    // before the move, and deleted if writing or moving fails; the file at path is then left to
    // the earlier contents.
    const std::string temporary = path + kCacheTemporarySuffix;
    File file;
    if (!file.Open(temporary, kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
        return false;
    const bool written = file.Write(text.data(), text.size());
    file.Close();
    if (!written || !MoveFileOrDirectory(MakeAbsolutePath(temporary), MakeAbsolutePath(path)))
    {
        DeleteFileOrDirectory(temporary);
        return false;
    }
    return true;
}
} // namespace

std::string GetCacheRoot()
{
    const std::string library = GetLibraryFolder();
    if (library.empty())
        return std::string();
    return AppendPathName(library, kCacheRootFolderName);
}

std::string GetCachePath(const std::string& relative, bool create)
{
    const std::string root = GetCacheRoot();
    if (root.empty())
        return std::string();
    const std::string path = relative.empty() ? root : AppendPathName(root, relative);
    // Without create the path is only put together, and the folder need not exist.
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

std::string CreateCacheTempFolder()
{
    GUID guid;
    guid.Generate();
    // A fresh identifier keeps downloads running at the same time apart; missing parents, Temp
    // included, are made on the way.
    return GetCachePath(AppendPathName(kCacheTempFolderName, GUIDToString(guid)), true);
}

int64_t GetCacheTimeNow() { return static_cast<int64_t>(std::time(nullptr)); }

uint64_t WriteEntryInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    // For names a and b at time 1700000000 the text is "-1\n1700000000\n2\na\nb\n", and 20 is
    // returned. The text is never empty, so 0 can only mean failure.
    std::string text = "-1\n";
    text += FormatString("%" PRId64 "\n", GetCacheTimeNow());
    text += FormatString("%zu\n", names.size());
    for (const std::string& name : names)
        text += name + "\n";
    if (!WriteFileAtomically(AppendPathName(folder, kCacheInfoFileName), text))
        return 0;
    return text.size();
}

int64_t ReadEntryInfoFile(const std::string& folder)
{
    const std::vector<std::string> lines = ReadLines(AppendPathName(folder, kCacheInfoFileName));
    // Entry files start with -1, so a first line of 0 or more is refused.
    if (lines.size() < 2 || StringToInt(lines[0].c_str()) >= 0)
        return 0;
    return StringToInt(lines[1].c_str());
}

bool ReadCacheInfoFile(const std::string& folder, int64_t& expiration)
{
    const std::vector<std::string> lines = ReadLines(AppendPathName(folder, kCacheInfoFileName));
    // All three lines must be there and the second be positive; otherwise expiration keeps the
    // caller's value.
    if (lines.size() < 3 || StringToInt(lines[1].c_str()) <= 0)
        return false;
    expiration = StringToInt(lines[0].c_str());
    return true;
}

uint64_t GetDirectorySize(const std::string& path)
{
    std::set<std::string> entries;
    if (!ListDirectory(path, entries))
        return 0;
    uint64_t size = 0;
    for (const std::string& entry : entries)
    {
        // Entries are used directly as paths. Folders add only what lies in them: a 10-byte file
        // beside a folder with a 5-byte file gives 15.
        if (DirectoryExists(entry))
            size += GetDirectorySize(entry);
        else
            size += static_cast<uint64_t>(GetFileLength(entry));
    }
    return size;
}
