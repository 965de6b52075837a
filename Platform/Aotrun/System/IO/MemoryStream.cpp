// System.IO.MemoryStream.
#include "Platform/Aotrun/System/IO/MemoryStream.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/System/IO/IOException.h"

#include <cstring>

namespace System::IO
{
// Keeps a stream's bytes in a managed array. m_Length counts the valid bytes, the array's own
// length is the capacity, and m_Position may lie beyond both. Writes and SetLength go through
// EnsureCapacity, which swaps in a larger array, so a pointer into m_Buffer must not be kept
// across them. Apart from ToArray, the operations here call CheckOpen first.
void MemoryStream::ctor()
{
    ctor(0);
}

void MemoryStream::ctor(int32_t capacity)
{
    if (capacity < 0)
        Aotrun::RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    m_Buffer = Bytes::New(capacity);
    m_Fixed = false;
}

void MemoryStream::ctor(Bytes* buffer)
{
    if (buffer == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    // The caller's array is used directly, not copied, so writes change it. All of it counts as
    // content at once, and m_Fixed stops it from being replaced by a larger one.
    m_Buffer = buffer;
    m_Length = buffer->Length();
    m_Fixed = true;
}

void MemoryStream::CheckOpen()
{
    if (m_Closed)
        Aotrun::Raise<ObjectDisposedException>("Cannot access a closed Stream.");
}

void MemoryStream::EnsureCapacity(int64_t capacity)
{
    if (capacity <= m_Buffer->Length())
        return;
    if (m_Fixed)
        Aotrun::RaiseNotSupported("Memory stream is not expandable.");
    if (capacity > 0x7FFFFFFF)
        Aotrun::Raise<IOException>("Stream was too long.");
    // Doubling keeps repeated small writes from copying each time: 256 grows to 512, but a first
    // request for 300 gets exactly 300. 2LL makes the product 64-bit, so it can't overflow before
    // the cap below.
    int64_t grown = m_Buffer->Length() > 0 ? m_Buffer->Length() * 2LL : 256;
    if (grown < capacity)
        grown = capacity;
    if (grown > 0x7FFFFFFF)
        grown = 0x7FFFFFFF;
    Bytes* larger = Bytes::New(static_cast<int32_t>(grown));
    std::memcpy(larger->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    m_Buffer = larger;
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Length;
}

int64_t MemoryStream::get_Position()
{
    CheckOpen();
    return m_Position;
}

void MemoryStream::set_Position(int64_t position)
{
    CheckOpen();
    if (position < 0 || position > 0x7FFFFFFF)
        Aotrun::RaiseArgumentOutOfRange("value", "Non-negative number required.");
    // A position past the end is accepted and allocates nothing until a write.
    m_Position = static_cast<int32_t>(position);
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    const int64_t base = origin == SeekOrigin::Begin ? 0 : (origin == SeekOrigin::Current ? m_Position : m_Length);
    const int64_t target = base + offset;
    if (target < 0)
        Aotrun::Raise<IOException>("An attempt was made to move the position before the beginning of the stream.");
    if (target > 0x7FFFFFFF)
        Aotrun::RaiseArgumentOutOfRange("offset");
    m_Position = static_cast<int32_t>(target);
    return target;
}

void MemoryStream::SetLength(int64_t length)
{
    CheckOpen();
    if (length < 0 || length > 0x7FFFFFFF)
        Aotrun::RaiseArgumentOutOfRange("value");
    EnsureCapacity(length);
    // The array may still hold bytes from before a shrink. Going from 10 to 4 and then to 8 clears
    // bytes 4 to 7.
    if (length > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(length - m_Length));
    m_Length = static_cast<int32_t>(length);
    if (m_Position > m_Length)
        m_Position = m_Length;
}

int32_t MemoryStream::ReadRaw(void* destination, int32_t count)
{
    CheckOpen();
    if (count < 0)
        Aotrun::RaiseArgumentOutOfRange("count");
    // Negative when the position is past the end, which reads as 0 bytes. With length 10, position
    // 7 and count 5, the result is 3.
    int32_t available = m_Length - m_Position;
    if (available <= 0)
        return 0;
    if (available > count)
        available = count;
    std::memcpy(destination, m_Buffer->Data() + m_Position, static_cast<size_t>(available));
    m_Position += available;
    return available;
}

void MemoryStream::WriteRaw(const void* source, int32_t count)
{
    CheckOpen();
    if (count < 0)
        Aotrun::RaiseArgumentOutOfRange("count");
    // Added in 64 bits, so a sum above the int32_t range reaches EnsureCapacity intact and raises
    // there.
    const int64_t end = static_cast<int64_t>(m_Position) + count;
    EnsureCapacity(end);
    // Clears the gap left by moving past the end: with length 4 and position 10, bytes 4 to 9
    // become zero.
    if (m_Position > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    // memmove allows the source to overlap the stream's own array.
    std::memmove(m_Buffer->Data() + m_Position, source, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
    if (m_Position > m_Length)
        m_Length = m_Position;
}

Aotrun::Ref<Stream::Bytes> MemoryStream::ToArray()
{
    // Sized by m_Length, so spare capacity is left out and later writes do not affect the copy.
    Bytes* copy = Bytes::New(m_Length);
    std::memcpy(copy->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return copy;
}
} // namespace System::IO

using System::IO::MemoryStream;

KELTO_REGISTER_CLASS(System::IO::MemoryStream, "mscorlib", "System.IO", "MemoryStream")
{
    c.Serializable();
    c.Constructor<static_cast<void (MemoryStream::*)(System::IO::Stream::Bytes*)>(&MemoryStream::ctor)>();
    KELTO_LIBRARY_METHOD(ToArray);
    KELTO_LIBRARY_METHOD(GetBuffer);
}
