// System.IO.FileStream over POSIX file descriptors.
#include "Platform/Aotrun/System/IO/FileStream.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/IO/IOException.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO
{
namespace
{
// Runs a managed stream directly on a POSIX descriptor. The shorter constructors fill in defaults
// and forward to the longest one, which validates, opens and only then sets the fields. Later
// calls get the descriptor from Descriptor, which raises once Close has cleared m_Handle; the
// position is kept by the system, not in the object. ModeName serves the constructor's error
// message and names any unlisted value "Append", so the mode's range must be checked before it is
// called.
const char* ModeName(FileMode mode)
{
    switch (mode)
    {
    case FileMode::CreateNew: return "CreateNew";
    case FileMode::Create: return "Create";
    case FileMode::Open: return "Open";
    case FileMode::OpenOrCreate: return "OpenOrCreate";
    case FileMode::Truncate: return "Truncate";
    default: return "Append";
    }
}
} // namespace

void FileStream::ctor(String* path, FileMode mode)
{
    // Append is valid only with Write access, so it can't share the ReadWrite default of the other
    // modes.
    ctor(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite, FileShare::Read);
}

void FileStream::ctor(String* path, FileMode mode, FileAccess access)
{
    ctor(path, mode, access, FileShare::Read);
}

// Every argument check comes before open, so an invalid call never creates or truncates a file.
void FileStream::ctor(String* path, FileMode mode, FileAccess access, FileShare)
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull("path");
    if (path->Length() == 0)
        Aotrun::RaiseArgument("Path is empty", "path");
    const int32_t modeValue = static_cast<int32_t>(mode);
    const int32_t accessValue = static_cast<int32_t>(access);
    // The casts let any integer arrive as an enum, so 0 or 7 is refused here before the switch
    // below could treat it as a plain Open.
    if (modeValue < 1 || modeValue > 6)
        Aotrun::RaiseArgumentOutOfRange("mode", "Enum value was out of legal range.");
    if (accessValue < 1 || accessValue > 3)
        Aotrun::RaiseArgumentOutOfRange("access", "Enum value was out of legal range.");
    // These modes create, empty or extend a file, which needs write access. Open and OpenOrCreate
    // remain valid with Read.
    if (access == FileAccess::Read &&
        (mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate || mode == FileMode::Append))
        Aotrun::RaiseArgument((std::string("Combining FileMode: ") + ModeName(mode) +
                               " with FileAccess: Read is invalid.").c_str());
    if (mode == FileMode::Append && access != FileAccess::Write)
        Aotrun::RaiseArgument("Append access can be requested only in write-only mode.");

    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : (access == FileAccess::Write ? O_WRONLY : O_RDWR);
    switch (mode)
    {
    // O_EXCL makes open fail with EEXIST if the file is there, so the check and the creation are
    // one step.
    case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    case FileMode::Truncate: flags |= O_TRUNC; break;
    case FileMode::Append: flags |= O_CREAT | O_APPEND; break;
    // Open adds no flag, so a missing file fails with ENOENT.
    default: break;
    }
    const std::string name = path->ToUtf8();
    int descriptor;
    // A signal can interrupt open, which is then simply repeated. The 0644 permissions matter only
    // when the file is created, and the process umask narrows them.
    do
        descriptor = open(name.c_str(), flags, 0644);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        Aotrun::RaiseIOError(errno, name);
    struct stat info{};
    // A read-only open of a folder succeeds, so it is refused here, after closing the descriptor
    // that would otherwise leak.
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(descriptor);
        Aotrun::RaiseIOError(EACCES, name);
    }
    // Descriptor 0 is valid, so it is stored as 1 and zero is left to mean closed.
    m_Handle = descriptor + 1;
    m_CanRead = access != FileAccess::Write;
    m_CanWrite = access != FileAccess::Read;
    m_Name = path;
}

void FileStream::Flush(bool flushToDisk)
{
    // Fetched even without flushToDisk, so flushing a closed stream raises in both cases. EINVAL
    // and EROFS are tolerated because fsync gives them for files that do not support syncing.
    const int descriptor = Descriptor();
    // Writes are unbuffered: only the disk flush is left to do.
    if (flushToDisk && fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS)
        Aotrun::RaiseIOError(errno, m_Name ? m_Name->ToUtf8() : std::string());
}

int FileStream::Descriptor()
{
    if (m_Handle == 0)
        Aotrun::Raise<ObjectDisposedException>("Cannot access a closed file.");
    return m_Handle - 1;
}

int64_t FileStream::get_Length()
{
    struct stat info{};
    // The length is asked from the system each time, so changes made through other descriptors
    // show up.
    if (fstat(Descriptor(), &info) != 0)
        Aotrun::RaiseIOError(errno, m_Name ? m_Name->ToUtf8() : std::string());
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    // Moving by 0 from the current place returns the position without changing it.
    return Seek(0, SeekOrigin::Current);
}

void FileStream::set_Position(int64_t position)
{
    if (position < 0)
        Aotrun::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    Seek(position, SeekOrigin::Begin);
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : (origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END);
    const off_t result = lseek(Descriptor(), offset, whence);
    if (result < 0)
    {
        // With a valid whence, EINVAL means the target would be negative, such as offset -5 from
        // Begin. Going past the end is allowed and does not change the length.
        if (errno == EINVAL)
            Aotrun::Raise<IOException>("An attempt was made to move the position before the beginning of the stream.");
        Aotrun::RaiseIOError(errno, m_Name ? m_Name->ToUtf8() : std::string());
    }
    return result;
}

void FileStream::SetLength(int64_t length)
{
    if (length < 0)
        Aotrun::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    if (!m_CanWrite)
        Aotrun::RaiseNotSupported("Stream does not support writing.");
    // Growing fills with zeros. The position does not move, so after shrinking it may lie beyond
    // the new end.
    if (ftruncate(Descriptor(), length) != 0)
        Aotrun::RaiseIOError(errno, m_Name ? m_Name->ToUtf8() : std::string());
}

int32_t FileStream::ReadRaw(void* destination, int32_t count)
{
    const int descriptor = Descriptor();
    if (!m_CanRead)
        Aotrun::RaiseNotSupported("Stream does not support reading.");
    // Keeps reading until count is reached or the file ends, so a short result means the end:
    // asking for 100 bytes with 60 left returns 60.
    int32_t total = 0;
    while (total < count)
    {
        const ssize_t got = read(descriptor, static_cast<char*>(destination) + total, static_cast<size_t>(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Aotrun::RaiseIOError(errno, m_Name ? m_Name->ToUtf8() : std::string());
        if (got == 0)
            break;
        total += static_cast<int32_t>(got);
    }
    return total;
}

void FileStream::WriteRaw(const void* source, int32_t count)
{
    const int descriptor = Descriptor();
    if (!m_CanWrite)
        Aotrun::RaiseNotSupported("Stream does not support writing.");
    int32_t total = 0;
    while (total < count)
    {
        const ssize_t put =
            write(descriptor, static_cast<const char*>(source) + total, static_cast<size_t>(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes while some remain is raised as EIO, as the loop would otherwise never
        // finish.
        if (put <= 0)
            Aotrun::RaiseIOError(put < 0 ? errno : EIO, m_Name ? m_Name->ToUtf8() : std::string());
        total += static_cast<int32_t>(put);
    }
}

void FileStream::Close()
{
    if (m_Handle != 0)
    {
        close(m_Handle - 1);
        // Clearing the handle makes a second Close, or Finalize after Close, do nothing. Without
        // it, a descriptor number since reused for another file could be closed.
        m_Handle = 0;
    }
}

void FileStream::Finalize()
{
    Close();
}
} // namespace System::IO

using System::IO::FileStream;

KELTO_REGISTER_CLASS(System::IO::FileStream, "mscorlib", "System.IO", "FileStream")
{
    using System::IO::FileAccess;
    using System::IO::FileMode;
    // The constructors are overloads of ctor, so the cast is needed to select the one to register.
    c.Constructor<static_cast<void (FileStream::*)(System::String*, FileMode)>(&FileStream::ctor)>();
    c.Constructor<static_cast<void (FileStream::*)(System::String*, FileMode, FileAccess)>(&FileStream::ctor)>();
    KELTO_LIBRARY_METHOD(get_Name);
    KELTO_LIBRARY_METHOD(Finalize);
}
