/*
 * Writes a build's files in three passes over the same list: it works out and checks the
 * destinations, writes the bytes to temporaries, then moves these into place. The passes share the
 * paths list, where paths[i] is the destination of files[i], so the first pass must fill it in
 * order.
 */
#include "Tools/DataBuilder/DataBuilderOutput.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Beside the destination, so the final move stays inside one folder: Raw/a.bin is first written as
// Raw/a.bin.tmp.
std::string TemporaryPath(const std::string& path) { return path + ".tmp"; }

// Removes what an earlier, interrupted build may have left at the temporary's
// name. unlink removes a link itself, not what it points at.
bool ClearTemporary(const std::string& temporary)
{
    // ENOENT means nothing was there to remove; on other failures errno is left for the caller's
    // message.
    return ::unlink(temporary.c_str()) == 0 || errno == ENOENT;
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    // lstat does not follow links, so a link to a folder does not count as one.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The temporaries of paths [from, to).
void RemoveTemporaries(const std::vector<std::string>& paths, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        ::unlink(TemporaryPath(paths[i]).c_str());
}
} // namespace

bool WriteOutputFiles(const std::string& folder, const std::vector<DataBuilderOutputFile>& files,
                      std::string& error)
{
    if (!CreateDirectoryRecursive(folder))
    {
        error = "Could not create the folder '" + folder + "'";
        return false;
    }
    const std::string absoluteFolder = MakeAbsolutePath(folder);
    std::vector<std::string> paths;
    for (const DataBuilderOutputFile& file : files)
    {
        const std::string path = AppendPathName(absoluteFolder, file.name);
        const std::string parent = GetParentPath(path);
        // A name with a sub-folder, such as Raw/a.bin, has a parent other than the output folder.
        if (parent != absoluteFolder && !CreateDirectoryRecursive(parent))
        {
            error = "Could not create the folder '" + parent + "'";
            return false;
        }
        if (IsFolder(path))
        {
            error = "Could not write '" + path + "': a folder of that name is in the way";
            return false;
        }
        paths.push_back(path);
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string temporary = TemporaryPath(paths[i]);
        if (!ClearTemporary(temporary) ||
            !WriteBytesToNewFile(files[i].bytes.data(), files[i].bytes.size(), temporary))
        {
            // Saved first, since the unlink calls of the cleanup may overwrite errno.
            const int cause = errno;
            RemoveTemporaries(paths, 0, i);
            error = "Could not write '" + temporary + "': " + std::strerror(cause);
            return false;
        }
    }
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!MoveFileOrDirectory(TemporaryPath(paths[i]), paths[i]))
        {
            const int cause = errno;
            // Starts at i because the earlier temporaries have already been renamed away.
            RemoveTemporaries(paths, i, paths.size());
            error = "Could not move '" + TemporaryPath(paths[i]) + "' into place: " + std::strerror(cause);
            return false;
        }
    }
    return true;
}
