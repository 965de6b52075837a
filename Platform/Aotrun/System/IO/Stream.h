#pragma once
// System.IO.Stream: a sequence of bytes (FileStream, MemoryStream), and the
// enumerations of opening and seeking. Operations a stream does not support
// raise NotSupportedException; any operation on a closed stream raises
// ObjectDisposedException. Thread: one thread at a time.

#include "Platform/Aotrun/Array.h"

namespace System::IO
{
// CreateNew fails when the file exists; Create replaces (truncates) an
// existing file; Open fails when the file is missing; OpenOrCreate keeps
// existing content; Append writes at the end (write-only).
KELTO_ENUM(FileMode, int32_t, CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6)
KELTO_ENUM(FileAccess, int32_t, Read = 1, Write = 2, ReadWrite = 3)
KELTO_ENUM(FileShare, int32_t, None = 0, Read = 1, Write = 2, ReadWrite = 3)
KELTO_ENUM(SeekOrigin, int32_t, Begin = 0, Current = 1, End = 2)

class Stream : public Object
{
    KELTO_MANAGED_CLASS(Stream, Object)

    using Bytes = Aotrun::ArrayOf<uint8_t>;

    virtual bool get_CanRead() { return false; }
    virtual bool get_CanWrite() { return false; }
    virtual bool get_CanSeek() { return false; }
    virtual int64_t get_Length();
    virtual int64_t get_Position();
    virtual void set_Position(int64_t position);
    virtual int64_t Seek(int64_t offset, SeekOrigin origin);
    virtual void SetLength(int64_t length);
    // Bytes read into buffer[offset...], 0 at the end.
    virtual int32_t Read(Bytes* buffer, int32_t offset, int32_t count);
    virtual void Write(Bytes* buffer, int32_t offset, int32_t count);
    virtual void Flush() {}
    virtual void Close() {}
    // The next byte, or -1 at the end.
    int32_t ReadByte();
    void WriteByte(uint8_t value);
    void Dispose() { Close(); }

    // C++ forms over native memory (the same checks).
    virtual int32_t ReadRaw(void* destination, int32_t count);
    virtual void WriteRaw(const void* source, int32_t count);

protected:
    static void CheckBuffer(Bytes* buffer, int32_t offset, int32_t count);
};
} // namespace System::IO

KELTO_VALUE_TYPE(System::IO::FileMode)
KELTO_VALUE_TYPE(System::IO::FileAccess)
KELTO_VALUE_TYPE(System::IO::FileShare)
KELTO_VALUE_TYPE(System::IO::SeekOrigin)
