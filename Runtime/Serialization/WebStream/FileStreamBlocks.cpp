/*
 * Stores a payload in separately allocated blocks found through a pointer table. Create makes the
 * zeroed table and must come before Write, which allocates a block when it first reaches it and
 * splits the copy at block borders. The destructor frees the blocks and then the table.
 */
#include "Runtime/Serialization/WebStream/FileStreamBlocks.h"

#include "Runtime/Serialization/WebStream/FileStream.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
std::atomic<int> s_FailAllocationCountdown{-1};

uint8_t* AllocateBlock()
{
    // With the countdown at 2, two allocations succeed and leave it at 0; the third fails and sets
    // it to -1, which ends the fault.
    const int countdown = s_FailAllocationCountdown.load(std::memory_order_relaxed);
    if (countdown >= 0)
    {
        s_FailAllocationCountdown.store(countdown - 1, std::memory_order_relaxed);
        if (countdown == 0)
            return nullptr;
    }
    return static_cast<uint8_t*>(MallocWithLabel(kFileStreamBlockSize, 16, kMemFile,
                                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}
} // namespace

void FileStreamBlocks::FailAllocationForTests(int index) { s_FailAllocationCountdown.store(index); }

FileStreamBlocks::~FileStreamBlocks()
{
    if (!m_Table)
        return;
    for (size_t i = 0; i < m_BlockCount; ++i)
        KELTO_FREE(kMemFile, m_Table[i]);
    KELTO_FREE(kMemFile, m_Table);
}

bool FileStreamBlocks::Create(uint64_t size)
{
    // The extra slot covers a partly filled last block. Size 0 still gives one slot, so the first
    // table entry can be read for any size.
    const uint64_t count = size / kFileStreamBlockSize + 1;
    void* table = MallocWithLabel(static_cast<size_t>(count * sizeof(uint8_t*)), 16, kMemFile,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (!table)
        return false;
    // Null marks a block not reached yet; Write depends on it to know when to allocate.
    std::memset(table, 0, static_cast<size_t>(count * sizeof(uint8_t*)));
    m_Table = static_cast<uint8_t**>(table);
    m_BlockCount = static_cast<size_t>(count);
    return true;
}

bool FileStreamBlocks::Write(uint64_t position, const uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        const uint64_t block = position / kFileStreamBlockSize;
        const size_t offset = static_cast<size_t>(position % kFileStreamBlockSize);
        if (!m_Table || block >= m_BlockCount)
            return false;
        if (!m_Table[block])
        {
            m_Table[block] = AllocateBlock();
            if (!m_Table[block])
            {
                ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n",
                              static_cast<int>(kFileStreamBlockSize));
                return false;
            }
        }
        // At position 102300 with 300 bytes, 100 go to the end of block 0 and 200 to the start of
        // block 1. Pieces copied before a failure stay.
        const size_t piece = std::min(kFileStreamBlockSize - offset, count);
        std::memcpy(m_Table[block] + offset, bytes, piece);
        bytes += piece;
        count -= piece;
        position += piece;
    }
    return true;
}
