/*
 * Replaces a file as a whole by filling a temporary file beside it and renaming that over the
 * target once it is written and closed. The data goes out in chunks, with an optional hook told of
 * the progress, and a failing step removes the temporary file and reports through one helper. With
 * the deferred mode both the file's and the folder's flush are skipped; a FileSystemSync made
 * before such writes flushes them together afterwards. The hook and the counter for temporary
 * names are atomics shared by all callers.
 */
#include "Platform/ShellKit/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ShellKit
{
namespace
{
constexpr size_t kChunkBytes = 4096;
std::atomic<AtomicWriteProgressHook> s_ProgressHook{nullptr};
std::atomic<unsigned> s_TemporaryCounter{0};

// Reads errno, so it must run before a close or unlink that could change it. Returns false so that
// callers can return its result directly.
bool Fail(std::string& error, const std::string& what, const std::string& path)
{
    error = what + " " + path + ": " + std::strerror(errno);
    return false;
}
} // namespace

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/a" the slash is at 0 and the part before it would be empty, so the root is named
    // explicitly.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t length, std::string& error,
                         AtomicWriteSync sync)
{
    // Unique per process and call, so concurrent writers never share a file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(s_TemporaryCounter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail(error, "cannot create", temporary);
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    // A write may take fewer bytes than asked; the next pass goes on from written. A length of 0
    // skips the loop and leaves an empty file.
    while (written < length)
    {
        const size_t chunk = length - written < kChunkBytes ? length - written : kChunkBytes;
        const ssize_t n = ::write(fd, bytes + written, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since retrying without progress could loop forever.
        if (n <= 0)
        {
            Fail(error, "cannot write", temporary);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += size_t(n);
        if (AtomicWriteProgressHook hook = s_ProgressHook.load())
            hook(written, length);
    }
    // Closed whatever fsync says: a failed flush must not keep the file open.
    const bool flushed = sync == AtomicWriteSync::kDeferred || ::fsync(fd) == 0;
    // The close below may overwrite errno, so the cause of a failed fsync is kept here and put
    // back for the message.
    const int flushError = errno;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed)
    {
        if (!flushed)
            errno = flushError;
        Fail(error, "cannot flush", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        Fail(error, "cannot rename onto", path);
        ::unlink(temporary.c_str());
        return false;
    }
    if (sync == AtomicWriteSync::kDeferred)
        return true;
    // The rename itself must reach the disk for the new file to survive.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

FileSystemSync::FileSystemSync(const std::string& folder) : m_Folder(folder)
{
    m_Descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A constructor has no result to return, so the cause is kept for Sync to report.
    m_OpenError = m_Descriptor < 0 ? errno : 0;
}

FileSystemSync::~FileSystemSync()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
}

bool FileSystemSync::Sync(std::string& error)
{
    if (m_Descriptor < 0)
    {
        errno = m_OpenError;
        return Fail(error, "cannot open", m_Folder);
    }
    // syncfs reports a write-back failure on the file system since this
    // descriptor was opened, whichever file it hit.
    if (::syncfs(m_Descriptor) != 0)
        return Fail(error, "cannot sync the file system of", m_Folder);
    return true;
}

void SetAtomicWriteProgressHook(AtomicWriteProgressHook hook)
{
    s_ProgressHook.store(hook);
}
} // namespace ShellKit
