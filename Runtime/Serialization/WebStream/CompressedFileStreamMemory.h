#pragma once
// CompressedFileStreamMemory: an LZMA payload decoded into memory blocks
// (FileStreamBlocks). Its entries point into the blocks, which live as long
// as the stream. Lists a file once all its bytes are decoded.

#include "Runtime/Serialization/WebStream/CompressedFileStream.h"
#include "Runtime/Serialization/WebStream/FileStreamBlocks.h"

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory() = default;

    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    // Parses the directory (strictly), checks the CRC, releases the decoder.
    void Finish() override;
    FileStreamKind GetKind() const override { return kCompressedFileStreamMemory; }

protected:
    void WriteDecompressed(size_t count) override;
    uint8_t* const* GetBlocks() const override { return m_Blocks.GetTable(); }

private:
    FileStreamBlocks m_Blocks;
};

// The error text of a stream whose payload memory ran out.
extern const char kFileStreamOutOfMemoryError[];
