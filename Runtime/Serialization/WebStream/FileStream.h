#pragma once
// FileStream: the payload of a web-stream file consumed piece by piece while
// it downloads. The payload starts with a directory of the contained files:
//   u32 file count, then per file: name (NUL-terminated), u32 offset, u32 size
// (big-endian; offsets count from the first payload byte). A concrete stream
// keeps the payload in memory blocks or writes the files into the asset
// cache; this base holds the directory, the error text and the CRC check.
//
// Driven by one web-stream loader: its decoding thread feeds, finishes or
// aborts; the main thread may parse the directory from the blocks and read
// the entries (under the entries lock, see CopyEntries). The payload comes
// from the network: directory entries are bounded by the payload size and
// their names never leave the stream's own folder.

#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One contained file: payload bytes [start, end).
struct FileStreamEntry
{
    std::string name; // normalised: relative, no "." or ".." components
    uint64_t end = 0;
    // The owning stream's payload blocks (kFileStreamBlockSize bytes each,
    // payload byte p in block p / size); null for streams that write the
    // files to disk. Valid while the stream lives.
    uint8_t* const* blocks = nullptr;
    uint64_t start = 0;
};

enum FileStreamKind : int
{
    kCompressedFileStreamMemory = 0,
    kCompressedFileStreamDiskCache = 1,
    kUncompressedFileStream = 2,
    kUncompressedFileStreamDiskCache = 3,
};

// Bytes of one payload block of the in-memory streams.
constexpr size_t kFileStreamBlockSize = 102400;

// The error texts of the streams, byte for byte.
extern const char kFileStreamDirectoryError[]; // "Invalid Kelto Web File (Can't read Directory)."

class FileStream
{
public:
    FileStream() = default;
    virtual ~FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Records one contained file (called by ParseDirectory with the entries lock held).
    virtual void AddFile(const std::string& name, uint64_t start, uint64_t end) = 0;
    // Every payload byte has been fed.
    virtual void Finish() = 0;
    // Processing stops (after an error, a failed length check or at shutdown).
    virtual void Abort() = 0;
    // The next payload bytes in arrival order (the web-stream header removed).
    virtual void Feed(const uint8_t* bytes, size_t count) = 0;
    virtual FileStreamKind GetKind() const = 0;
    // Payload size expected in all.
    virtual uint64_t GetCompleteSize() const = 0;
    // Payload bytes processed so far; may be read from any thread.
    virtual uint64_t GetProcessedSize() const = 0;

    // Rebuilds the entry list from the directory in bytes[0, count). False
    // with the directory error text when the directory is cut off or an entry
    // lies past the payload; entries read before the fault stay.
    bool ParseDirectory(const uint8_t* bytes, size_t count);
    // In-memory kinds: parses the directory from the first block over the
    // bytes processed so far. With no block yet: true when tolerant, else
    // the directory error.
    // tolerant: a failed parse leaves the error text alone (the directory may
    // just be incomplete); the result still tells. The main thread parses
    // tolerantly while the decoding thread feeds.
    bool ParseDirectoryFromBlocks(bool tolerant);
    // Sets the CRC mismatch text when an expected CRC is set and the CRC-32
    // over the entries' bytes (in entry order) differs.
    void VerifyCrc();

    // A copy of the entries, taken under the entries lock.
    std::vector<FileStreamEntry> CopyEntries() const;
    size_t GetEntryCount() const;

    bool HasError() const { return !m_Error.empty(); }
    // Empty: no error. Written by the decoding thread; read it after the
    // loader has seen the failure.
    const std::string& GetError() const { return m_Error; }
    void SetError(const std::string& error) { m_Error = error; }

    // 0: no check.
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }

protected:
    // Parses into the entry list; sets the error text only when setError.
    bool ParseDirectoryInto(const uint8_t* bytes, size_t count, bool setError);
    // The block table of the in-memory kinds; null elsewhere.
    virtual uint8_t* const* GetBlocks() const { return nullptr; }
    // Called at the start of ParseDirectory, lock held, before AddFile runs:
    // a stream may refuse a directory it cannot store (false, error set).
    virtual bool ValidateDirectory(const std::vector<FileStreamEntry>&) { return true; }

    std::vector<FileStreamEntry> m_Entries; // guarded by m_EntriesMutex
    mutable Mutex m_EntriesMutex;
    std::string m_Error;
    uint32_t m_ExpectedCrc = 0;
};

// CRC-32 (IEEE 802.3) of the entries' bytes in entry order, read from
// their blocks; entries without blocks add nothing.
uint32_t ComputeFileStreamCrc(const std::vector<FileStreamEntry>& entries);
// The mismatch text for an expected and a computed CRC.
std::string FormatCrcMismatch(uint32_t expected, uint32_t computed);
