/*
 * Wraps one C stream and tracks its offset in m_Position, so a positioned access that continues
 * where the last one ended needs no real seek. Reads and writes on the stream first pass through
 * SeekTo or SyncForAccess, which use m_LastAccess to notice a change of direction. An offset of -1
 * means unknown and forces the next positioned access to seek. ReadUnbuffered goes past the stream
 * to its descriptor.
 */
#include "Runtime/Core/Files/File.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cerrno>
#include <unistd.h>

namespace
{
const char* ModeString(FileMode mode)
{
    switch (mode)
    {
    case kReadPermission: return "rb";
    case kWritePermission: return "wb";
    case kReadWritePermission: return "r+b";
    case kAppendPermission: return "ab";
    }
    return nullptr;
}
} // namespace

bool File::Open(const std::string& path, FileMode mode, int32_t flags)
{
    Close();
    m_Path = path;
    m_Position = 0;
    m_LastAccess = LastAccess::None;

    const char* modeString = ModeString(mode);
    const std::string absolute = MakeAbsolutePath(path);
    // An unknown mode has no mode string, so the loop is skipped and the call ends as a failed
    // open.
    for (int attempt = 1; modeString && attempt <= kOpenAttempts; ++attempt)
    {
        m_Handle = std::fopen(absolute.c_str(), modeString);
        if (m_Handle)
        {
            m_Position = mode == kAppendPermission ? static_cast<int64_t>(ftello(m_Handle)) : 0;
            return true;
        }
        // Leaves before sleeping after the last attempt: five attempts wait 4 x 0.2 = 0.8 s in
        // all.
        if (!(flags & kRetryOnOpenFail) || attempt == kOpenAttempts)
            break;
        Thread::Sleep(kRetryDelaySeconds);
    }
    if (!(flags & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    return false;
}

bool File::Close()
{
    if (m_Handle)
    {
        if (std::fclose(m_Handle) != 0)
            ErrorString("Closing file " + m_Path);
        // Dropped even when fclose failed, because a stream may not be used again after that call.
        m_Handle = nullptr;
    }
    m_Path.clear();
    return true;
}

bool File::Write(const void* data, size_t length)
{
    if (!m_Handle)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SyncForAccess(LastAccess::Write))
        return false;
    if (std::fwrite(data, 1, length, m_Handle) != length)
        return false;
    m_Position += static_cast<int64_t>(length);
    return true;
}

// The C library requires a seek between a read and a following write (and
// back) on one stream; without it the second access may hit stale buffers.
bool File::SyncForAccess(LastAccess access)
{
    const bool switching = m_LastAccess != LastAccess::None && m_LastAccess != access;
    m_LastAccess = access;
    return !switching || fseeko(m_Handle, 0, SEEK_CUR) == 0;
}

bool File::SeekTo(int64_t offset, LastAccess access)
{
    // After reading 100 bytes at 0 the offset is 100: a read at 100 skips the seek, while a write
    // at 100 goes to SyncForAccess for the change of direction.
    if (offset != m_Position || m_Position < 0)
    {
        // The seek below already satisfies the rule for changing direction, so recording the new
        // one is enough.
        m_LastAccess = access;
        if (fseeko(m_Handle, static_cast<off_t>(offset), SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
    }
    else if (!SyncForAccess(access))
    {
        m_Position = -1;
        return false;
    }
    m_Position = offset;
    return true;
}

bool File::Write(int64_t offset, const void* data, size_t length)
{
    if (!m_Handle)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(offset, LastAccess::Write))
        return false;
    if (std::fwrite(data, 1, length, m_Handle) != length)
    {
        // How much of the data went out is not known here, so the offset becomes unknown.
        m_Position = -1;
        return false;
    }
    m_Position += static_cast<int64_t>(length);
    return true;
}

size_t File::ReadUnbuffered(int64_t offset, void* buffer, size_t length)
{
    if (!m_Handle)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    const int descriptor = fileno(m_Handle);
    size_t done = 0;
    while (done < length)
    {
        // pread may return fewer bytes than asked, so each round continues behind those already
        // read.
        const ssize_t got = pread(descriptor, static_cast<char*>(buffer) + done, length - done,
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got > 0)
        {
            done += static_cast<size_t>(got);
            continue;
        }
        // A signal interrupted the call before it read anything; the same range is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_Position = -1;
        break; // the end of the file, or an error
    }
    return done;
}

size_t File::Read(int64_t offset, void* buffer, size_t length)
{
    if (!m_Handle)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(offset, LastAccess::Read))
        return 0;
    const size_t count = std::fread(buffer, 1, length, m_Handle);
    // A short count alone is just the end of the file; ferror tells a real error from it. The flag
    // stays set until cleared and would make a later short read look like a failure.
    if (count != length && std::ferror(m_Handle))
    {
        std::clearerr(m_Handle);
        m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int64_t>(count);
    return count;
}
