#pragma once
// CacheStreamWriter: the byte cursor under StreamWriteTransfer. It writes into
// the blocks of a CacheWriterBase, one locked block at a time; a value that
// fits the current block is copied inline (Write<T>), block crossings take
// the out-of-line slow path. Writes cannot fail.
//
// Thread: one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CacheStreamWriter
{
public:
    CacheStreamWriter() = default;
    // Releases a block that CompleteWriting did not release.
    ~CacheStreamWriter();
    CacheStreamWriter(const CacheStreamWriter&) = delete;
    CacheStreamWriter& operator=(const CacheStreamWriter&) = delete;

    // Starts at position 0 of sink (which must outlive the writing).
    void InitWrite(CacheWriterBase& sink);
    // Unlocks the block and tells the sink the total size; the sink's answer.
    bool CompleteWriting();

    template<class T>
    void Write(const T& data)
    {
        if (m_Current + sizeof(T) <= m_BlockEnd)
        {
            std::memcpy(m_Current, &data, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            Write(&data, sizeof(T));
        }
    }
    // The slow path of a small write (sizes above one block go to WriteDirect).
    void Write(const void* source, size_t size);
    void WriteDirect(const void* source, size_t size)
    {
        if (m_Current + size <= m_BlockEnd)
        {
            if (size > 0)
                std::memcpy(m_Current, source, size);
            m_Current += size;
        }
        else
        {
            WriteDirectSlow(source, size);
        }
    }
    // Writes zero bytes up to the next multiple of 4.
    void Align();
    void SetPosition(size_t position);
    size_t GetPosition() const { return static_cast<size_t>(m_Current - m_BlockStart) + m_BlockIndex * m_BlockSize; }

    CacheWriterBase* GetSink() const { return m_Sink; }

private:
    void WriteDirectSlow(const void* source, size_t size);
    void LockBlock(size_t block);
    void UnlockBlock();

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    size_t m_BlockIndex = 0;
    size_t m_BlockSize = 4;
    bool m_BlockLocked = false;
    CacheWriterBase* m_Sink = nullptr;
};
