/*
 * Builds the blob by keeping a stack of open structures over one growing buffer: Push reserves
 * zeroed space at the end, writes go through the top context, and Pop returns to the enclosing
 * structure. Context offsets count from the start of the buffer, while write positions count from
 * the start of the structure. An offset pointer is written before its target exists, so the
 * matching Push must come next, with the same alignment and no other growth in between.
 */
#include "Runtime/Serialization/BlobWrite.h"

#include "Runtime/Transfer/TransferFlags.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cassert>

namespace
{
// Targets whose pointers are 64 bits wide.
bool IsTarget64Bit(int32_t targetPlatform)
{
    switch (targetPlatform)
    {
    case BlobWrite::kRunningPlatform:
    case 19:
    case 22:
    case 24:
    case 25: return true;
    default: return false;
    }
}

// Division rather than a bit mask, so align need not be a power of two; 0 and 1 leave the value as
// it is. RoundUp(13, 8) gives 20 / 8 * 8 = 16.
size_t RoundUp(size_t value, size_t align) { return align > 1 ? (value + align - 1) / align * align : value; }
} // namespace

BlobWrite::BlobWrite(Container& buffer, uint32_t transferFlags, int32_t targetPlatform)
    : m_Buffer(buffer),
      m_Flags(transferFlags),
      m_TargetPlatform(targetPlatform),
      m_64Bit(IsTarget64Bit(targetPlatform)),
      m_Swap((transferFlags & kTransferSwapEndianess) != 0)
{
}

size_t BlobWrite::GetOffsetPtrSlotSize() const { return (m_64Bit ? 8 : 4) + (IsNativeTarget() ? 8 : 0); }

void BlobWrite::Resize(size_t size)
{
    const size_t old = m_Buffer.size();
    if (size <= old)
    {
        m_Buffer.resize_uninitialized(size);
        return;
    }
    // Exactly the new size: blobs are built once and copied out.
    if (!m_Buffer.reserve(size) || !m_Buffer.resize_uninitialized(size))
    {
        ErrorString("BlobWrite: could not grow the blob buffer");
        return;
    }
    // Padding and the second half of a 16-byte pointer slot are not written later, so this fill
    // gives them their value. ReduceCopy compares raw bytes and needs them equal in equal
    // structures.
    std::memset(m_Buffer.data() + old, 0, size - old);
}

void BlobWrite::Push(size_t size, const void* source, size_t align)
{
    const size_t start = RoundUp(m_Buffer.size(), align);
    // The context is pushed even when Resize fails, which keeps Push and Pop balanced; WriteBytes
    // then drops what falls outside the buffer.
    m_Contexts.push_back({static_cast<int64_t>(start), 0, source, static_cast<int64_t>(size)});
    Resize(start + size);
    m_PushNext = false;
}

void BlobWrite::Pop()
{
    assert(!m_Contexts.empty());
    if (!m_Contexts.empty())
        m_Contexts.pop_back();
}

size_t BlobWrite::AlignWritePosition(size_t align)
{
    if (m_Contexts.empty())
        return 0;
    // The rounded position is only returned, not stored; the caller moves the context on with
    // Advance once it knows where its value ends.
    return RoundUp(static_cast<size_t>(m_Contexts.back().position), align);
}

void BlobWrite::Advance(size_t position)
{
    if (!m_Contexts.empty())
        m_Contexts.back().position = static_cast<int64_t>(position);
}

void BlobWrite::WriteBytes(size_t position, const void* bytes, size_t count)
{
    if (m_Contexts.empty())
        return;
    const Context& top = m_Contexts.back();
    const size_t at = static_cast<size_t>(top.offset) + position;
    // A structure that writes past its declared size is a fault of its transfer routine.
    assert(position + count <= static_cast<size_t>(top.size));
    if (at + count > m_Buffer.size())
        return;
    uint8_t* out = m_Buffer.data() + at;
    std::memcpy(out, bytes, count);
    // The whole range is reversed, so a call must carry exactly one value; two fields passed
    // together would also change places.
    if (m_Swap)
        std::reverse(out, out + count);
}

void BlobWrite::WritePtrValue(int64_t position, int64_t value)
{
    const size_t width = m_64Bit ? 8 : 4;
    if (position < 0 || static_cast<size_t>(position) + width > m_Buffer.size())
        return;
    uint8_t* out = m_Buffer.data() + position;
    if (m_64Bit)
    {
        std::memcpy(out, &value, 8);
    }
    else
    {
        const int32_t narrow = static_cast<int32_t>(value);
        std::memcpy(out, &narrow, 4);
    }
    if (m_Swap)
        std::reverse(out, out + width);
}

void BlobWrite::TransferOffsetPtr(bool notNull, ReduceCopyData& record, size_t align)
{
    m_PushNext = notNull;
    const size_t width = m_64Bit ? 8 : 4;
    const size_t target = RoundUp(m_Buffer.size(), align);
    const size_t position = AlignWritePosition(width);
    // Example on the running platform: a 24-byte root at offset 0 with its write position at 4
    // puts the slot at 8. With align 16 the target is 32, so 32 - 8 = 24 is stored, record becomes
    // {8, 32, 24} and the position advances to 24.
    const int64_t location = m_Contexts.empty() ? 0 : m_Contexts.back().offset + static_cast<int64_t>(position);
    WritePtrValue(location, notNull ? static_cast<int64_t>(target) - location : 0);
    if (notNull)
        record = {location, static_cast<int64_t>(target), static_cast<int64_t>(m_Buffer.size())};
    else
        record = {};
    Advance(position + GetOffsetPtrSlotSize());
}

void BlobWrite::ReduceCopy(const ReduceCopyData& record, size_t align)
{
    if (!m_ReduceCopies || record.target == kNullRecord || record.target == 0)
        return;
    const size_t target = static_cast<size_t>(record.target);
    if (target > m_Buffer.size())
        return;
    const size_t count = m_Buffer.size() - target;
    const size_t step = std::max<size_t>(align, 1);
    const uint8_t* bytes = m_Buffer.data();
    // Scanning upwards from 0 makes the lowest matching offset win.
    for (size_t start = 0; start < target; start += step)
    {
        if (std::memcmp(bytes + start, bytes + target, count) != 0)
            continue;
        // A pointer at 40 whose structure matches the bytes at 64 gets 24. Shrinking to the
        // recorded size also removes the alignment padding put in before the structure.
        WritePtrValue(record.position, static_cast<int64_t>(start) - record.position);
        Resize(static_cast<size_t>(record.bufferSize));
        return;
    }
}
