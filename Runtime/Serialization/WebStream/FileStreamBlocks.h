#pragma once
// The payload of an in-memory web stream in fixed blocks of
// kFileStreamBlockSize bytes: no single large allocation and no copying when
// it grows. The pointer table is sized once from the announced payload size;
// each block is allocated only when the first byte for it arrives, so an
// announced size that never comes costs nothing but the table.
//
// One writer (the decoding thread) fills the blocks in payload order; readers
// on other threads read only bytes below the count the stream has published.

#include <cstddef>
#include <cstdint>

class FileStreamBlocks
{
public:
    FileStreamBlocks() = default;
    ~FileStreamBlocks(); // frees every block
    FileStreamBlocks(const FileStreamBlocks&) = delete;
    FileStreamBlocks& operator=(const FileStreamBlocks&) = delete;

    // Sizes the table for size payload bytes (size / block + 1 blocks); false
    // when even the table cannot be allocated. Call once.
    bool Create(uint64_t size);
    bool IsCreated() const { return m_Table != nullptr; }

    // Copies count bytes to payload position [position, position + count).
    // Allocates the blocks it reaches; false when one cannot be allocated
    // (after the console message) or the range lies past the table: nothing
    // is then written from that block on.
    bool Write(uint64_t position, const uint8_t* bytes, size_t count);

    // The table (null before Create); blocks not yet reached are null.
    uint8_t* const* GetTable() const { return m_Table; }
    size_t GetBlockCount() const { return m_BlockCount; }

    // Tests: the index-th block allocation from now on fails (0: the next);
    // -1 turns the fault off. Process-wide.
    static void FailAllocationForTests(int index);

private:
    uint8_t** m_Table = nullptr;
    size_t m_BlockCount = 0;
};
