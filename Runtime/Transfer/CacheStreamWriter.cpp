/*
 * Writes bytes through a cursor into one locked sink block at a time. InitWrite must come first
 * and locks block 0; SetPosition swaps blocks, and CompleteWriting releases the last one and
 * reports the size. Large writes are cut into pieces of at most one block, which Write splits at a
 * boundary.
 */
#include "Runtime/Transfer/CacheStreamWriter.h"

#include "Runtime/Transfer/CacheWriterBase.h"

#include <algorithm>
#include <cassert>

CacheStreamWriter::~CacheStreamWriter() { UnlockBlock(); }

void CacheStreamWriter::LockBlock(size_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Sink->LockCacheBlock(block, &start, &end);
    m_BlockIndex = block;
    m_BlockLocked = true;
    m_BlockStart = start;
    m_BlockEnd = end;
    m_Current = start;
}

void CacheStreamWriter::UnlockBlock()
{
    if (!m_BlockLocked)
        return;
    m_Sink->UnlockCacheBlock(m_BlockIndex);
    m_BlockLocked = false;
}

void CacheStreamWriter::InitWrite(CacheWriterBase& sink)
{
    UnlockBlock();
    m_Sink = &sink;
    m_BlockSize = sink.GetCacheSize();
    assert(m_BlockSize > 0 && m_BlockSize % 4 == 0);
    LockBlock(0);
}

bool CacheStreamWriter::CompleteWriting()
{
    // The total is the cursor's position, not the highest byte written, so after seeking back a
    // caller must return to the end first.
    const size_t size = GetPosition();
    // Unlocked first, since the sink may free blocks on completion, as BlockMemoryCacheWriter
    // does.
    UnlockBlock();
    return m_Sink->CompleteWriting(size);
}

void CacheStreamWriter::SetPosition(size_t position)
{
    const size_t block = position / m_BlockSize;
    if (!m_BlockLocked || block != m_BlockIndex)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Current = m_BlockStart + (position - block * m_BlockSize);
}

void CacheStreamWriter::Write(const void* source, size_t size)
{
    if (size > m_BlockSize)
    {
        WriteDirect(source, size);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t position = GetPosition();
    // A pointer resting at the end of a block moves to the start of the next
    // one first; otherwise a write of a whole block would skip a block.
    SetPosition(position);
    const size_t inBlock = std::min(size, static_cast<size_t>(m_BlockEnd - m_Current));
    std::memcpy(m_Current, in, inBlock);
    m_Current += inBlock;
    if (inBlock < size)
    {
        // Eight bytes at 250 with 256-byte blocks put 6 in block 0 and 2 in block 1, leaving the
        // cursor at 258.
        SetPosition(position + size);
        std::memcpy(m_BlockStart, in + inBlock, size - inBlock);
    }
}

void CacheStreamWriter::WriteDirectSlow(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (size_t done = 0; done < size;)
    {
        const size_t piece = std::min(m_BlockSize, size - done);
        Write(in + done, piece);
        done += piece;
    }
}

void CacheStreamWriter::Align()
{
    const uint8_t zero = 0;
    // Adds at most three bytes and stays inside the block, whose size is a multiple of 4.
    while ((m_Current - m_BlockStart) % 4 != 0)
        Write(zero);
}
