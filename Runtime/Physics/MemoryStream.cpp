/*
 * Keeps a byte buffer that grows at its end while a separate read position walks it from the
 * start, so one stream can be filled and then read back. Stores go through storeBuffer, which
 * checks the size limit, moves to a larger buffer when needed and appends. Reads go through
 * readBuffer, which copies and advances only when the whole request is available.
 */
#include "Runtime/Physics/MemoryStream.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <cstring>

namespace
{
constexpr uint64_t kMaxStreamBytes = 0x7FFFFFFF;
constexpr uint32_t kSmallGrowth = 4096;
} // namespace

MemoryStream::MemoryStream(uint32_t capacity)
    : m_Owned(true), m_Length(0), m_Capacity(capacity),
      m_Buffer(capacity ? static_cast<uint8_t*>(KELTO_MALLOC(kMemFile, capacity)) : nullptr)
{
}

MemoryStream::MemoryStream(void* memory, uint32_t capacity, uint32_t length)
    : m_Owned(false), m_Length(length <= capacity ? length : capacity), m_Capacity(capacity),
      m_Buffer(static_cast<uint8_t*>(memory))
{
}

MemoryStream::~MemoryStream()
{
    if (m_Owned && m_Buffer)
        KELTO_FREE(kMemFile, m_Buffer);
}

bool MemoryStream::readBuffer(void* destination, uint32_t size)
{
    // Bounded by what was written, not by the buffer: the bytes past the
    // written length were never stored.
    if (uint64_t(m_ReadPosition) + size > m_Length)
        return false;
    if (size)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

PhysicsKit::Stream& MemoryStream::storeBuffer(const void* data, uint32_t size)
{
    if (uint64_t(m_Length) + size > kMaxStreamBytes)
    {
        ErrorString("MemoryStream: the data does not fit in 2 GiB");
        return *this;
    }
    // Equality grows too: 16 bytes stored into an empty 16-byte stream move it to a buffer of 16 +
    // 4096 = 4112 bytes.
    if (uint64_t(m_Length) + size >= m_Capacity)
    {
        const uint64_t growth = size <= kSmallGrowth ? kSmallGrowth : 2 * uint64_t(size);
        uint64_t capacity = uint64_t(m_Capacity) + growth;
        // The length and size together are at most 0x7FFFFFFF here, so this smaller capacity fits
        // the 32-bit field.
        if (capacity > 0xFFFFFFFFu)
            capacity = uint64_t(m_Length) + size + 1;
        uint8_t* buffer = static_cast<uint8_t*>(KELTO_MALLOC(kMemFile, size_t(capacity)));
        if (m_Length)
            std::memcpy(buffer, m_Buffer, m_Length);
        if (m_Owned && m_Buffer)
            KELTO_FREE(kMemFile, m_Buffer);
        m_Buffer = buffer;
        m_Owned = true;
        m_Capacity = uint32_t(capacity);
    }
    if (size)
        std::memcpy(m_Buffer + m_Length, data, size);
    m_Length += size;
    return *this;
}
