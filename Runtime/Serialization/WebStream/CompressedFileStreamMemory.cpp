#include "Runtime/Serialization/WebStream/CompressedFileStreamMemory.h"

const char kFileStreamOutOfMemoryError[] = "Invalid Kelto Web File (Out of memory for the downloaded data).";

void CompressedFileStreamMemory::AddFile(const std::string& name, uint64_t start, uint64_t end)
{
    if (GetProcessedSize() < end)
        return;
    m_Entries.push_back(FileStreamEntry{name, end, m_Blocks.GetTable(), start});
}

void CompressedFileStreamMemory::Finish()
{
    if (RequireLzmaHeader())
    {
        ParseDirectoryFromBlocks(false);
        VerifyCrc();
    }
    CompressedFileStream::Finish();
}

void CompressedFileStreamMemory::WriteDecompressed(size_t count)
{
    if (!m_Blocks.IsCreated() && !m_Blocks.Create(GetCompleteSize()))
    {
        m_Error = kFileStreamOutOfMemoryError;
        return;
    }
    // A block that could not be allocated ends the stream: nothing is
    // written through it and nothing after it is listed.
    if (!m_Blocks.Write(GetDecompressedCount(), GetOutputBuffer(), count))
        m_Error = kFileStreamOutOfMemoryError;
}
