#pragma once
// A file opened through the C standard streams, with positioned reads and
// writes. Relative paths resolve against the base path (FileUtilities.h).
// A File is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum FileMode : int32_t
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb": creates or truncates
    kReadWritePermission = 2, // "r+b": the file must exist
    kAppendPermission = 3,    // "ab"
};

// Bits of the flags given to File::Open.
enum FileOpenFlags : int32_t
{
    kNormalOpen = 0,
    kSilentReturnOnOpenFail = 1 << 0, // no error message when opening fails
    kRetryOnOpenFail = 1 << 1,        // up to 5 attempts, 0.2 s apart
};

class File
{
public:
    static constexpr int kOpenAttempts = 5;
    static constexpr double kRetryDelaySeconds = 0.2;

    File() = default;
    // Releases the path only; owners call Close.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes any open handle first. path is kept as given (it is the one
    // printed in messages) and resolved with MakeAbsolutePath. Modes outside
    // FileMode open nothing. Logs "Failed to open file at path: <path>"
    // unless kSilentReturnOnOpenFail is set.
    bool Open(const std::string& path, FileMode mode, int32_t flags = kNormalOpen);
    // Always true; a failing close logs "Closing file <path>".
    bool Close();
    bool IsOpen() const { return m_Handle != nullptr; }

    // Writes at the current position; a short write returns false and leaves
    // the position as it was.
    bool Write(const void* data, size_t length);
    // Writes at offset (bytes from the start); a failure leaves the position -1.
    bool Write(int64_t offset, const void* data, size_t length);
    // Reads up to length bytes at offset; returns the count (0 at and beyond
    // the end). A failed seek or read returns 0 and leaves the position -1.
    size_t Read(int64_t offset, void* buffer, size_t length);
    // Reads up to length bytes at offset straight from the file (pread): no
    // stream buffer, and the position is left as it was. Returns the count,
    // short only at the end of the file; a failed read returns what came
    // before it and leaves the position -1. For files only read from.
    size_t ReadUnbuffered(int64_t offset, void* buffer, size_t length);

    // Offset of the next unpositioned write; -1 after a failed seek, read or write.
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

private:
    enum class LastAccess : uint8_t { None, Read, Write };
    bool SeekTo(int64_t offset, LastAccess access);
    bool SyncForAccess(LastAccess access);

    int64_t m_Position = 0;
    LastAccess m_LastAccess = LastAccess::None;
    std::string m_Path;
    FILE* m_Handle = nullptr;
};
