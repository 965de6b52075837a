#pragma once
// CacheStreamReader: the byte cursor under StreamReadTransfer. It owns no
// storage: it locks one block of a CacheReaderBase at a time and keeps a
// pointer into it, so reading a small value is one comparison and one copy
// (Read<T>, inline). Block crossings and everything unusual take the
// out-of-line slow path.
//
// A reader covers one range [minimum, maximum) of its source (one object's
// bytes). The first request that leaves the range, or the source, logs "The
// file '<path>' is corrupted! Remove it and launch kelto again!\n[Position out
// of bounds! <end> <op> <limit>]" (corrupt-file mode) and sets the error
// state: from then on every read yields zero bytes, the position stops moving
// and nothing more is logged. Callers learn of it from HasError() and from
// the byte count that End() returns.
//
// Positions are absolute byte positions in the source. Thread: one thread.

#include "Runtime/Transfer/ResourceImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CacheReaderBase;

class CacheStreamReader
{
public:
    CacheStreamReader() = default;
    // Releases a block that End() did not release.
    ~CacheStreamReader();
    CacheStreamReader(const CacheStreamReader&) = delete;
    CacheStreamReader& operator=(const CacheStreamReader&) = delete;

    // Starts reading [position, position + size) of source (which must outlive
    // the reading); clears the error state.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Unlocks the block and returns the final position (after a bounds check
    // of it). Reading afterwards needs a new InitRead.
    size_t End();

    // A value that fits the current block is copied in place; anything else
    // goes through the slow path.
    template<class T>
    void Read(T& data)
    {
        if (m_Current + sizeof(T) <= m_BlockEnd)
        {
            std::memcpy(&data, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            Read(&data, sizeof(T));
        }
    }
    // The slow path of a small read (sizes above one block go to ReadDirect).
    void Read(void* destination, size_t size);
    // Any size; whole blocks in the middle of a large request are read from
    // the source directly, bypassing the block cache.
    void ReadDirect(void* destination, size_t size)
    {
        if (m_Current + size <= m_BlockEnd)
        {
            if (size > 0)
                std::memcpy(destination, m_Current, size);
            m_Current += size;
        }
        else
        {
            ReadDirectSlow(destination, size);
        }
    }
    void Skip(size_t size);
    // Rounds the position up to a multiple of 4 (block sizes are multiples of 4).
    void Align();
    void SetPosition(size_t position);
    size_t GetPosition() const { return static_cast<size_t>(m_Current - m_BlockStart) + m_BlockIndex * m_BlockSize; }

    // Runs the bounds check for the next size bytes without reading them:
    // false (with the one message) when they do not all lie in the range, or
    // when the reader is in error already. Array readers check their element
    // count with it before allocating.
    bool CanRead(uint64_t size);
    // The bytes between the position and the end of the range (0 in the
    // error state); lets a reader bound a reservation without a message.
    size_t GetBytesLeft() const;
    bool HasError() const { return m_Error; }

    CacheReaderBase* GetSource() const { return m_Source; }
    std::string GetPathName() const;

    // The resource images of the file being read (copied in by the file).
    void SetResourceImages(const ResourceImageGroup& images) { m_ResourceImages = images; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    void ReadDirectSlow(void* destination, size_t size);
    bool CheckBounds(uint64_t position, uint64_t size);
    void ReportOutOfBounds(uint64_t end, const char* relation, uint64_t limit);
    void LockBlock(size_t block);
    void UnlockBlock();

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    size_t m_BlockIndex = 0;
    bool m_BlockLocked = false;
    bool m_Error = false;
    size_t m_BlockSize = 4;
    size_t m_MinPosition = 0;
    size_t m_MaxPosition = 0;
    ResourceImageGroup m_ResourceImages;
};
