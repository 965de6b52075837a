/*
 * File and folder operations by path, built on POSIX calls and C streams. Most of them resolve a
 * relative path against the shared s_BasePath just before the system call, so changing the base
 * path affects the calls that follow. ListDirectory returns its entries joined to the path as it
 * was given, which lets them go straight back into these functions, as IsFileOrDirectoryInUse
 * does. Failures are mostly reported through the return value alone.
 */
#include "Runtime/Core/Files/FileUtilities.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string s_BasePath;

bool StatPath(const std::string& absolute, struct stat& status)
{
    // stat follows symbolic links, so a link to a file or folder counts as what it points to.
    return ::stat(absolute.c_str(), &status) == 0;
}

bool IsRegularFile(const std::string& absolute)
{
    struct stat status;
    return StatPath(absolute, status) && S_ISREG(status.st_mode);
}

bool IsDirectory(const std::string& absolute)
{
    struct stat status;
    return StatPath(absolute, status) && S_ISDIR(status.st_mode);
}

bool EndsWithIgnoreCase(const char* name, size_t length, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    // Without this the comparison would start before the beginning of name.
    if (length < suffixLength)
        return false;
    return strncasecmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

bool RemoveRecursively(const std::string& absolute)
{
    struct stat status;
    // lstat does not follow links: a link to a folder is itself removed below, and the folder it
    // points to keeps its contents.
    if (::lstat(absolute.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(absolute.c_str()) == 0;

    DIR* directory = ::opendir(absolute.c_str());
    if (!directory)
        return false;
    while (const dirent* entry = ::readdir(directory))
    {
        // Following these would recurse into the same folder or climb into its parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // The first failure ends the whole removal; what was deleted before it stays deleted.
        if (!RemoveRecursively(AppendPathName(absolute, entry->d_name)))
        {
            ::closedir(directory);
            return false;
        }
    }
    ::closedir(directory);
    // rmdir takes only an empty folder, so the contents have to go first.
    return ::rmdir(absolute.c_str()) == 0;
}

// A file that cannot be opened counts as in use.
bool IsFileInUse(const std::string& path)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (!stream)
    {
        ErrorString("Failed to open file at path: " + path);
        return true;
    }
    // flock locks belong to the open file description, so a lock held through
    // another descriptor of this very process is seen as well as another
    // process's.
    const int descriptor = fileno(stream);
    // LOCK_NB makes the call return at once instead of waiting for the holder. Only flock locks
    // are noticed: a file merely open elsewhere is not in use.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (locked)
        ::flock(descriptor, LOCK_UN);
    std::fclose(stream);
    return !locked;
}
} // namespace

void SetBasePath(const std::string& path) { s_BasePath = path; }
void ClearBasePath() { s_BasePath.clear(); }
const std::string& GetBasePath() { return s_BasePath; }

std::string MakeAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return AppendPathName(s_BasePath, path);
}

std::string MakeAbsoluteFromWorkingFolder(const std::string& path)
{
    char cwd[4096];
    // When the working folder cannot be read, or does not fit the buffer, the path comes back
    // unchanged.
    if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof(cwd)))
        return path;
    return std::string(cwd) + "/" + path;
}

FILE* OpenFileStream(const std::string& path, FileMode mode)
{
    // Indexed by the FileMode value, so the order must match the enum; the range check below
    // guards the index.
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    if (mode < kReadPermission || mode > kAppendPermission)
        return nullptr;
    return std::fopen(MakeAbsolutePath(path).c_str(), kModes[mode]);
}

// Gives 0 for a file that cannot be opened as well as for an empty one.
int64_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (!stream)
        return 0;
    int64_t length = 0;
    if (fseeko(stream, 0, SEEK_END) == 0)
        length = static_cast<int64_t>(ftello(stream));
    std::fclose(stream);
    return length < 0 ? 0 : length;
}

bool ReadFromFile(const std::string& path, void* buffer, size_t length)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (!stream)
        return false;
    bool ok = false;
    if (fseeko(stream, 0, SEEK_END) == 0)
    {
        const off_t size = ftello(stream);
        // The file may be longer than length, and then only its beginning is read. A shorter one
        // is refused before the buffer is touched.
        if (size >= 0 && static_cast<uint64_t>(size) >= length && fseeko(stream, 0, SEEK_SET) == 0)
            ok = std::fread(buffer, 1, length, stream) == length;
    }
    std::fclose(stream);
    return ok;
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    // Not blocking: opening a pipe would wait for a writer. A folder opens
    // too, and its end offset is no byte count: only regular files are read.
    const int descriptor = ::open(MakeAbsolutePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    {
        ::close(descriptor);
        return false;
    }
    // The size from fstat fixes how much is read: bytes added to the file after that are left out.
    text.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t count = ::read(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 means the file became shorter after fstat. The total then falls short and
        // the text is cleared, so no partial content is returned.
        if (count <= 0)
            break;
        done += static_cast<size_t>(count);
    }
    ::close(descriptor);
    if (done != text.size())
    {
        text.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, size_t length, const std::string& path)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    const bool written = file.Write(data, length);
    // Needed on both outcomes, because File's destructor does not close the stream.
    file.Close();
    return written;
}

bool WriteBytesToNewFile(const void* data, size_t length, const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    // O_EXCL fails if the path already exists, even as a symbolic link. An existing file is
    // therefore never overwritten, and the unlink on failure concerns a file created here.
    const int descriptor = ::open(absolute.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length)
    {
        const ssize_t written = ::write(descriptor, bytes + done, length - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    // Closed before the result is judged, so the descriptor is released either way. Some file
    // systems report a failed write only at this point, hence the check.
    const bool closed = ::close(descriptor) == 0;
    if (done == length && closed)
        return true;
    ::unlink(absolute.c_str());
    return false;
}

bool FileExists(const std::string& path) { return IsRegularFile(MakeAbsolutePath(path)); }
bool DirectoryExists(const std::string& path) { return IsDirectory(MakeAbsolutePath(path)); }

// A folder is in use as soon as something below it is. Names that ListDirectory ignores are not
// looked at, and a folder that cannot be listed counts as not in use.
bool IsFileOrDirectoryInUse(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    if (IsDirectory(absolute))
    {
        std::set<std::string> entries;
        if (!ListDirectory(path, entries))
            return false;
        for (const std::string& entry : entries)
        {
            if (IsFileOrDirectoryInUse(entry))
                return true;
        }
        return false;
    }
    if (IsRegularFile(absolute))
        return IsFileInUse(path);
    return false;
}

bool IsIgnoredFileName(const char* name, size_t length)
{
    // The test for an empty name must come first, since name[length - 1] would otherwise read
    // before the start.
    if (length == 0 || name[0] == '.' || name[length - 1] == '~')
        return true;
    if (length == 3 && strncasecmp(name, "cvs", 3) == 0)
        return true;
    return length >= 4 && EndsWithIgnoreCase(name, length, ".tmp");
}

bool ListDirectory(const std::string& path, std::set<std::string>& entries)
{
    DIR* directory = ::opendir(MakeAbsolutePath(path).c_str());
    if (!directory)
        return false;
    while (const dirent* entry = ::readdir(directory))
    {
        const size_t length = std::strlen(entry->d_name);
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (IsIgnoredFileName(entry->d_name, length))
            continue;
        // Added to what the set already holds, as entries is not cleared. The set also sorts the
        // names, so the result does not depend on readdir's order.
        entries.insert(AppendPathName(path, entry->d_name));
    }
    ::closedir(directory);
    return true;
}

// A folder that already exists is a success, a regular file in its place a failure. The parent
// must exist, because mkdir creates a single level.
bool CreateDirectory(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    if (IsRegularFile(absolute))
        return false;
    if (IsDirectory(absolute))
        return true;
    return ::mkdir(absolute.c_str(), 0755) == 0;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    // Bounded by the number of '/' in the path: each level recurses on a
    // strictly shorter parent.
    const std::string absolute = MakeAbsolutePath(path);
    const std::string parent = GetParentPath(absolute);
    // With only "/a" present, "/a/b/c" finds its parent "/a/b" missing and recurses. That call
    // finds "/a", creates "/a/b" and returns, and then "/a/b/c" is created.
    if (parent.empty() || IsDirectory(parent))
        return CreateDirectory(absolute) && IsDirectory(absolute);
    if (absolute.find('/') == std::string::npos)
        return false;
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(absolute) && IsDirectory(absolute);
}

// Resolved once here, since RemoveRecursively hands its paths directly to the system.
bool DeleteFileOrDirectory(const std::string& path) { return RemoveRecursively(MakeAbsolutePath(path)); }

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    // Both paths are passed as given, so relative ones start from the process's working folder and
    // not from the base path. rename replaces an existing target file and fails across file
    // systems.
    return std::rename(from.c_str(), to.c_str()) == 0;
}
