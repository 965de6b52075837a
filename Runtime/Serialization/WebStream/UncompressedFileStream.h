#pragma once
// UncompressedFileStream: a stored ("KeltoRaw") payload kept in memory blocks
// (FileStreamBlocks). The loader sets the expected size right after
// construction. Bytes past the expected size are dropped with an error log;
// the received count still grows, so the loader's length check fails.

#include "Runtime/Serialization/WebStream/FileStream.h"
#include "Runtime/Serialization/WebStream/FileStreamBlocks.h"

#include <atomic>

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream() = default;

    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    void Abort() override {}
    void Feed(const uint8_t* bytes, size_t count) override;
    FileStreamKind GetKind() const override { return kUncompressedFileStream; }
    uint64_t GetCompleteSize() const override { return m_ExpectedSize; }
    uint64_t GetProcessedSize() const override { return m_ReceivedCount.load(std::memory_order_acquire); }

    // Payload bytes the header announces (complete size - header size).
    void SetExpectedSize(uint64_t size) { m_ExpectedSize = size; }

protected:
    uint8_t* const* GetBlocks() const override { return m_Blocks.GetTable(); }
    uint64_t GetReceivedCount() const { return m_ReceivedCount.load(std::memory_order_relaxed); }
    void SetReceivedCount(uint64_t count) { m_ReceivedCount.store(count, std::memory_order_release); }

private:
    FileStreamBlocks m_Blocks;
    uint64_t m_ExpectedSize = 0;
    std::atomic<uint64_t> m_ReceivedCount{0};
};
