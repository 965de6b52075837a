#pragma once
// System.IO.MemoryStream: a stream over a managed byte array. The
// parameterless form grows as it is written; one made over a given array
// writes into that array and cannot grow (NotSupportedException).
// Thread: one thread at a time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::IO
{
class MemoryStream final : public Stream
{
    KELTO_MANAGED_CLASS(MemoryStream, Stream)

    void ctor();                  // growable, empty
    void ctor(int32_t capacity);  // growable
    void ctor(Bytes* buffer);     // fixed: reads and overwrites buffer

    bool get_CanRead() override { return !m_Closed; }
    bool get_CanWrite() override { return !m_Closed; }
    bool get_CanSeek() override { return !m_Closed; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    int32_t ReadRaw(void* destination, int32_t count) override;
    void WriteRaw(const void* source, int32_t count) override;
    void Close() override { m_Closed = true; }
    // The bytes written so far, as a new array.
    Aotrun::Ref<Bytes> ToArray();
    // The backing array itself (may be longer than Length).
    Aotrun::Ref<Bytes> GetBuffer() { return m_Buffer; }

    KELTO_FIELD(internal, Aotrun::Ref<Bytes>, m_Buffer);
    KELTO_FIELD(internal, int32_t, m_Length);
    KELTO_FIELD(internal, int32_t, m_Position);
    KELTO_FIELD(internal, bool, m_Fixed);
    KELTO_FIELD(internal, bool, m_Closed);

private:
    void CheckOpen();
    void EnsureCapacity(int64_t capacity);
};
} // namespace System::IO
