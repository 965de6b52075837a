/*
 * Copies a stored payload into memory blocks as it arrives and publishes the received count after
 * each copy. AddFile compares that count with a file's end, so a parse during the download lists
 * just the files that have fully arrived.
 */
#include "Runtime/Serialization/WebStream/UncompressedFileStream.h"

#include "Runtime/Serialization/WebStream/CompressedFileStreamMemory.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

void UncompressedFileStream::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    if (GetProcessedSize() < end)
        return;
    m_Entries.push_back(FileStreamEntry{name, end, m_Blocks.GetTable(), start});
}

void UncompressedFileStream::Finish()
{
    ParseDirectoryFromBlocks(false);
    VerifyCrc();
}

void UncompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (!m_Blocks.IsCreated() && !m_Blocks.Create(m_ExpectedSize))
    {
        m_Error = kFileStreamOutOfMemoryError;
        return;
    }
    const uint64_t received = GetReceivedCount();
    const uint64_t newReceived = received + count;
    // The whole piece is dropped, not just its surplus: with 1000 expected and 900 received, a
    // piece of 200 stores nothing and moves the count to 1100.
    if (newReceived > m_ExpectedSize)
    {
        ErrorString(FormatString("Processing more than expected, %llu < %llu",
                                 static_cast<unsigned long long>(newReceived),
                                 static_cast<unsigned long long>(m_ExpectedSize)));
        SetReceivedCount(newReceived);
        return;
    }
    if (!m_Blocks.Write(received, bytes, count))
    {
        m_Error = kFileStreamOutOfMemoryError;
        return;
    }
    // The release store comes after the copy, so a thread that reads this count also sees the
    // bytes below it.
    SetReceivedCount(newReceived);
}
