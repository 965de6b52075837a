// System.IO.Stream defaults.
#include "Platform/Aotrun/System/IO/Stream.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Operations.h"

namespace System::IO
{
namespace
{
// Supplies the base behaviour of streams: the positioning and raw transfer operations raise until
// a derived class overrides them. The array and single-byte forms are built on ReadRaw and
// WriteRaw, so a stream that overrides those two gets the others as well. Being noreturn, this
// helper lets the defaults that have a result type end without a return statement.
[[noreturn]] void RaiseUnsupported()
{
    Aotrun::RaiseNotSupported("Stream does not support this operation.");
}
} // namespace

int64_t Stream::get_Length() { RaiseUnsupported(); }
int64_t Stream::get_Position() { RaiseUnsupported(); }
void Stream::set_Position(int64_t) { RaiseUnsupported(); }
int64_t Stream::Seek(int64_t, SeekOrigin) { RaiseUnsupported(); }
void Stream::SetLength(int64_t) { RaiseUnsupported(); }
int32_t Stream::ReadRaw(void*, int32_t) { RaiseUnsupported(); }
void Stream::WriteRaw(const void*, int32_t) { RaiseUnsupported(); }

void Stream::CheckBuffer(Bytes* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    // Must come before the range test below, which relies on count not being negative.
    if (offset < 0 || count < 0)
        Aotrun::RaiseArgumentOutOfRange(offset < 0 ? "offset" : "count", "Non-negative number required.");
    // Written as a subtraction because offset + count could overflow. With length 10, offset 8 and
    // count 3, 8 > 7 raises; offset 10 with count 0 passes.
    if (offset > buffer->Length() - count)
        Aotrun::RaiseArgument("Offset and length were out of bounds for the array or count is greater than the number "
                              "of elements from index to the end of the source collection.");
}

int32_t Stream::Read(Bytes* buffer, int32_t offset, int32_t count)
{
    CheckBuffer(buffer, offset, count);
    return ReadRaw(buffer->Data() + offset, count);
}

void Stream::Write(Bytes* buffer, int32_t offset, int32_t count)
{
    CheckBuffer(buffer, offset, count);
    WriteRaw(buffer->Data() + offset, count);
}

int32_t Stream::ReadByte()
{
    uint8_t value = 0;
    // A byte widens to 0..255, so -1 cannot be mistaken for data.
    return ReadRaw(&value, 1) == 1 ? value : -1;
}

void Stream::WriteByte(uint8_t value)
{
    WriteRaw(&value, 1);
}
} // namespace System::IO

using System::IO::Stream;

KELTO_REGISTER_CLASS(System::IO::Stream, "mscorlib", "System.IO", "Stream")
{
    // ReadRaw and WriteRaw are not in this list, as they take native pointers; the registered
    // Read, Write, ReadByte and WriteByte lead to them.
    c.Abstract().Serializable();
    KELTO_LIBRARY_METHOD(get_CanRead);
    KELTO_LIBRARY_METHOD(get_CanWrite);
    KELTO_LIBRARY_METHOD(get_CanSeek);
    KELTO_LIBRARY_METHOD(get_Length);
    KELTO_LIBRARY_METHOD(get_Position);
    KELTO_LIBRARY_METHOD(set_Position);
    KELTO_LIBRARY_METHOD(Seek);
    KELTO_LIBRARY_METHOD(Read);
    KELTO_LIBRARY_METHOD(Write);
    KELTO_LIBRARY_METHOD(ReadByte);
    KELTO_LIBRARY_METHOD(WriteByte);
    KELTO_LIBRARY_METHOD(Flush);
    KELTO_LIBRARY_METHOD(Close);
    KELTO_LIBRARY_METHOD(Dispose);
}

KELTO_REGISTER_VALUE_TYPE(System::IO::FileMode, "mscorlib", "System.IO", "FileMode")
{
}
KELTO_REGISTER_VALUE_TYPE(System::IO::FileAccess, "mscorlib", "System.IO", "FileAccess")
{
}
KELTO_REGISTER_VALUE_TYPE(System::IO::FileShare, "mscorlib", "System.IO", "FileShare")
{
}
KELTO_REGISTER_VALUE_TYPE(System::IO::SeekOrigin, "mscorlib", "System.IO", "SeekOrigin")
{
}
