#pragma once
// CompressedFileStream: the LZMA-coded payload of a "KeltoWeb" file, decoded
// in steps of up to kOutputBufferSize bytes as it arrives. The payload starts
// with a 13-byte LZMA header: the properties (the lc/lp/pb byte, then the
// dictionary size, little-endian) and the decoded size, of which only the low
// 32 bits (bytes 5 to 8) count. Concrete streams store each decoded step
// (WriteDecompressed).
//
// Decoding thread only, except GetProcessedSize (any thread).

#include "Runtime/Serialization/WebStream/FileStream.h"

#include <atomic>

class CompressedFileStream : public FileStream
{
public:
    static constexpr size_t kLzmaHeaderSize = 13;
    static constexpr size_t kOutputBufferSize = 262144;
    // Dictionaries larger than this (after limiting them to the decoded size)
    // are refused as out of memory: the header comes from the network.
    static constexpr uint64_t kMaxDictionarySize = 64ull << 20;

    CompressedFileStream() = default;
    ~CompressedFileStream() override; // releases the decoder and the output buffer

    // Decodes bytes; the first call must hold the whole LZMA header.
    void Feed(const uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override;

    uint64_t GetCompleteSize() const override { return m_CompleteSize; }
    uint64_t GetProcessedSize() const override { return m_DecompressedCount.load(std::memory_order_acquire); }

protected:
    // The first count bytes of the output buffer are new payload bytes; the
    // decompressed count is still the position of the first of them. A
    // failure is reported through the error text, which stops decoding.
    virtual void WriteDecompressed(size_t count) = 0;
    const uint8_t* GetOutputBuffer() const { return m_Output; }
    uint64_t GetDecompressedCount() const { return m_DecompressedCount.load(std::memory_order_relaxed); }
    void ReleaseDecoder();
    // At Finish: a payload that never brought its LZMA header is an error.
    bool RequireLzmaHeader();

private:
    bool ReadLzmaHeader(const uint8_t* bytes, size_t count);

    struct Decoder; // the LZMA decoder's state
    Decoder* m_Decoder = nullptr;
    uint8_t* m_Output = nullptr;
    uint64_t m_CompleteSize = 0;
    std::atomic<uint64_t> m_DecompressedCount{0};
    bool m_HeaderRead = false;
    bool m_DecoderEnded = false;
};

// Releases the shared 8 MiB dictionary buffer that decoders reuse (a clean-up
// callback; no decoder may be alive).
void ReleaseLzmaDictionaryBuffer();
