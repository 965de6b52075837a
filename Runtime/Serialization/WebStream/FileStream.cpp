/*
 * Turns the directory at the start of a payload into the entry list and checks the CRC-32 of the
 * listed files. Both parse entry points end in ParseDirectoryInto, which reads all entries, lets
 * the concrete stream refuse them, and then gives them to its AddFile. The in-memory streams parse
 * from their first block and then call VerifyCrc, which reads the file bytes back through the
 * block table.
 */
#include "Runtime/Serialization/WebStream/FileStream.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

const char kFileStreamDirectoryError[] = "Invalid Kelto Web File (Can't read Directory).";

namespace
{
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}
} // namespace

bool FileStream::ParseDirectoryInto(const uint8_t* bytes, size_t count, bool setError)
{
    Mutex_AutoLock lock(m_EntriesMutex);
    // Starting from an empty list lets the same directory be parsed again as more bytes arrive
    // without listing a file twice.
    m_Entries.clear();

    // Read every entry first so that a stream can refuse the directory whole.
    std::vector<FileStreamEntry> parsed;
    bool complete = count >= 4;
    if (complete)
    {
        const uint32_t fileCount = ReadBigEndian32(bytes);
        const uint64_t payloadSize = GetCompleteSize();
        size_t at = 4;
        // The count is not used to reserve memory. An entry takes at least 9 bytes, so an inflated
        // count ends the loop as soon as the bytes run out.
        for (uint32_t i = 0; i < fileCount; ++i)
        {
            const void* nul = std::memchr(bytes + at, 0, count - at);
            if (!nul)
            {
                complete = false;
                break;
            }
            const size_t nameEnd = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes);
            // The NUL lies below count, so the subtraction cannot wrap. This check also keeps at
            // from passing count, which the next memchr length relies on.
            if (count - nameEnd - 1 < 8)
            {
                complete = false;
                break;
            }
            FileStreamEntry entry;
            entry.name = NormalizePath(std::string(reinterpret_cast<const char*>(bytes + at), nameEnd - at), true);
            entry.start = ReadBigEndian32(bytes + nameEnd + 1);
            // The sum is made in 64 bits: offset 0xFFFFFFFF with size 2 gives 0x100000001, which
            // the payload check can refuse, and not 1.
            entry.end = entry.start + ReadBigEndian32(bytes + nameEnd + 5);
            at = nameEnd + 9;
            // A file that cannot lie inside the payload makes the directory a lie.
            if (entry.end > payloadSize)
            {
                complete = false;
                break;
            }
            parsed.push_back(std::move(entry));
        }
    }
    // A refusal leaves the list empty, as no AddFile has run yet. A directory that is cut off
    // skips this step and still lists the entries read so far.
    if (complete && !ValidateDirectory(parsed))
        return false;
    for (const FileStreamEntry& entry : parsed)
        AddFile(entry.name, entry.start, entry.end);
    if (!complete && setError)
        m_Error = kFileStreamDirectoryError;
    return complete;
}

bool FileStream::ParseDirectory(const uint8_t* bytes, size_t count) { return ParseDirectoryInto(bytes, count, true); }

bool FileStream::ParseDirectoryFromBlocks(bool tolerant)
{
    // The processed count is published after the bytes below it (and the table).
    const uint64_t processed = GetProcessedSize();
    uint8_t* const* blocks = GetBlocks();
    if (!blocks || processed == 0 || !blocks[0])
    {
        // Nothing yet is fine while bytes arrive; at the end a payload
        // without a directory is not.
        if (!tolerant)
            m_Error = kFileStreamDirectoryError;
        return tolerant;
    }
    // Blocks are separate allocations, so the directory has to fit in the first one: with 250000
    // bytes processed, only 102400 are parsed.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(processed, kFileStreamBlockSize));
    return ParseDirectoryInto(blocks[0], count, !tolerant);
}

uint32_t ComputeFileStreamCrc(const std::vector<FileStreamEntry>& entries)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const FileStreamEntry& entry : entries)
    {
        if (!entry.blocks)
            continue;
        // Splits the file at block borders: bytes 102000 to 205000 are summed as 400 from block 0,
        // 102400 from block 1 and 200 from block 2.
        for (uint64_t at = entry.start; at < entry.end;)
        {
            const uint64_t block = at / kFileStreamBlockSize;
            const uint64_t offset = at % kFileStreamBlockSize;
            const uint64_t piece = std::min<uint64_t>(kFileStreamBlockSize - offset, entry.end - at);
            crc = crc32(crc, entry.blocks[block] + offset, static_cast<uInt>(piece));
            at += piece;
        }
    }
    return static_cast<uint32_t>(crc);
}

std::string FormatCrcMismatch(uint32_t expected, uint32_t computed)
{
    return FormatString("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                        expected, computed);
}

void FileStream::VerifyCrc()
{
    if (m_ExpectedCrc == 0)
        return;
    uint32_t computed;
    {
        Mutex_AutoLock lock(m_EntriesMutex);
        computed = ComputeFileStreamCrc(m_Entries);
    }
    if (computed != m_ExpectedCrc)
        m_Error = FormatCrcMismatch(m_ExpectedCrc, computed);
}

std::vector<FileStreamEntry> FileStream::CopyEntries() const
{
    Mutex_AutoLock lock(m_EntriesMutex);
    return m_Entries;
}

size_t FileStream::GetEntryCount() const
{
    Mutex_AutoLock lock(m_EntriesMutex);
    return m_Entries.size();
}
