/*
 * Moves a cursor through a byte range of a block source, holding at most one block locked.
 * InitRead must come first; it locks a block, and SetPosition swaps blocks as the cursor moves.
 * Slow reads first pass CheckBounds, whose failure sets a lasting error flag and empties the fast
 * path, so later reads deliver zeros. End checks the final position and releases the block.
 */
#include "Runtime/Transfer/CacheStreamReader.h"

#include "Runtime/Transfer/CacheReaderBase.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cassert>

CacheStreamReader::~CacheStreamReader() { UnlockBlock(); }

std::string CacheStreamReader::GetPathName() const { return m_Source ? m_Source->GetPathName() : std::string(); }

void CacheStreamReader::LockBlock(size_t block)
{
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    m_Source->LockCacheBlock(block, &start, &end);
    m_BlockIndex = block;
    m_BlockLocked = true;
    m_BlockStart = start;
    // The range may end inside any block, not only the first: cutting the end
    // there keeps the inline fast path from reading the next object's bytes.
    const size_t blockBegin = block * m_BlockSize;
    // With 256-byte blocks and a range ending at 300, block 1 gets a limit of 44; a block wholly
    // past the range gets 0 and is empty.
    const size_t limit = m_MaxPosition > blockBegin ? m_MaxPosition - blockBegin : 0;
    m_BlockEnd = static_cast<size_t>(end - start) > limit ? start + limit : end;
    m_Current = m_BlockStart;
}

void CacheStreamReader::UnlockBlock()
{
    // Lets End, InitRead and the destructor follow one another without unlocking a block twice.
    if (!m_BlockLocked)
        return;
    m_Source->UnlockCacheBlock(m_BlockIndex);
    m_BlockLocked = false;
}

void CacheStreamReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    // Must come before m_Source changes, because the unlock has to go to the source that handed
    // out the block.
    UnlockBlock();
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    assert(m_BlockSize > 0 && m_BlockSize % 4 == 0);
    m_MinPosition = position;
    m_MaxPosition = position + size;
    m_Error = false;
    // A start past the source's end is refused by SetPosition below; lock a
    // block that exists meanwhile.
    LockBlock(std::min(position, source.GetFileLength()) / m_BlockSize);
    SetPosition(position);
}

size_t CacheStreamReader::End()
{
    const size_t position = GetPosition();
    // Align moves the cursor without a check: in a range ending at 10, aligning from 9 gives 12,
    // which is caught here.
    CheckBounds(position, 0);
    UnlockBlock();
    return position;
}

void CacheStreamReader::ReportOutOfBounds(uint64_t end, const char* relation, uint64_t limit)
{
    const std::string text = FormatString(
        "The file '%s' is corrupted! Remove it and launch kelto again!\n[Position out of bounds! %zu %s %zu]",
        GetPathName().c_str(), static_cast<size_t>(end), relation, static_cast<size_t>(limit));
    LogWithMode(text, kModeCorruptFile, 0, __LINE__);
    m_Error = true;
}

bool CacheStreamReader::CheckBounds(uint64_t position, uint64_t size)
{
    // After a failure nothing more is checked or logged until InitRead clears the flag.
    if (m_Error)
        return false;
    const uint64_t end = position + size;
    const uint64_t length = m_Source->GetFileLength();
    if (length < end)
        ReportOutOfBounds(end, ">", length);
    if (m_MaxPosition < end)
        ReportOutOfBounds(end, ">", m_MaxPosition);
    if (position < m_MinPosition)
        ReportOutOfBounds(end, "<", m_MinPosition);
    if (m_Error)
    {
        // Freeze the fast paths: every later read comes to the slow path,
        // which yields zeros.
        m_BlockEnd = m_Current;
        return false;
    }
    return true;
}

bool CacheStreamReader::CanRead(uint64_t size) { return CheckBounds(GetPosition(), size); }

size_t CacheStreamReader::GetBytesLeft() const
{
    if (m_Error || m_Source == nullptr)
        return 0;
    // The range may reach past the source, so the nearer end counts.
    const uint64_t end = std::min<uint64_t>(m_MaxPosition, m_Source->GetFileLength());
    const uint64_t position = GetPosition();
    return position >= end ? 0 : size_t(end - position);
}

void CacheStreamReader::SetPosition(size_t position)
{
    if (!CheckBounds(position, 0))
        return;
    // A position on a boundary belongs to the following block: with 256-byte blocks, 256 is block
    // 1, offset 0.
    const size_t block = position / m_BlockSize;
    if (!m_BlockLocked || block != m_BlockIndex)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Current = m_BlockStart + (position - block * m_BlockSize);
}

void CacheStreamReader::Read(void* destination, size_t size)
{
    if (size > m_BlockSize)
    {
        ReadDirect(destination, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t position = GetPosition();
    // The whole request is checked up front, so a failing read gives all zeros, not a partial
    // copy.
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // The cursor may rest at a block's end; this moves it to the next block, so at most one
    // crossing remains.
    SetPosition(position);
    const size_t inBlock = std::min(size, static_cast<size_t>(m_BlockEnd - m_Current));
    std::memcpy(out, m_Current, inBlock);
    m_Current += inBlock;
    if (inBlock < size)
    {
        // Eight bytes at 250 with 256-byte blocks: 6 come from block 0, then the cursor goes to
        // 258 and the last 2 are copied from the start of block 1.
        SetPosition(position + size);
        std::memcpy(out + inBlock, m_BlockStart, size - inBlock);
    }
}

void CacheStreamReader::ReadDirectSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(out, 0, size);
        return;
    }
    // Reads up to the block boundary first. For 600 bytes at 250 with 256-byte blocks that is 6
    // bytes, then two whole blocks (512) directly from 256, then 82 through the loop below.
    size_t done = std::min(size, m_BlockSize - position % m_BlockSize);
    Read(out, done);
    const size_t wholeBlocks = (size - done) / m_BlockSize;
    if (wholeBlocks > 0 && position + done + wholeBlocks * m_BlockSize <= m_Source->GetFileLength())
    {
        const size_t bytes = wholeBlocks * m_BlockSize;
        m_Source->DirectRead(out + done, position + done, bytes);
        done += bytes;
        // DirectRead bypasses the cursor, so it has to be moved past the copied bytes.
        SetPosition(position + done);
    }
    while (done < size)
    {
        const size_t piece = std::min(m_BlockSize, size - done);
        Read(out + done, piece);
        done += piece;
    }
}

void CacheStreamReader::Skip(size_t size)
{
    if (m_Current + size <= m_BlockEnd)
        m_Current += size;
    else
        SetPosition(GetPosition() + size);
}

void CacheStreamReader::Align()
{
    if (m_Error)
        return;
    const size_t offset = static_cast<size_t>(m_Current - m_BlockStart);
    // The block starts at a multiple of 4, so rounding the offset is enough: 5 becomes 8, and 8
    // stays.
    m_Current = m_BlockStart + ((offset + 3) & ~static_cast<size_t>(3));
}
