#pragma once
// System.IO.FileStream: a file opened through the C library, unbuffered.
// Modes follow FileMode (OpenOrCreate keeps the old content; Append writes
// at the end). Open failures raise FileNotFoundException,
// DirectoryNotFoundException, UnauthorizedAccessException (also for a
// directory) or IOException; invalid mode and access pairs raise
// ArgumentException. The file closes on Close, or when the collector
// finalises a forgotten stream. Thread: one thread at a time.

#include "Platform/Aotrun/System/IO/Stream.h"

namespace System::IO
{
class FileStream final : public Stream
{
    KELTO_MANAGED_CLASS(FileStream, Stream)

    // Access: Write for Append, else ReadWrite.
    void ctor(String* path, FileMode mode);
    void ctor(String* path, FileMode mode, FileAccess access);
    void ctor(String* path, FileMode mode, FileAccess access, FileShare share);

    Aotrun::Ref<String> get_Name() { return m_Name; }
    bool get_CanRead() override { return m_Handle != 0 && m_CanRead; }
    bool get_CanWrite() override { return m_Handle != 0 && m_CanWrite; }
    bool get_CanSeek() override { return m_Handle != 0; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    int32_t ReadRaw(void* destination, int32_t count) override;
    void WriteRaw(const void* source, int32_t count) override;
    // flushToDisk: also asks the system to put the written bytes on the
    // disk (fsync) before returning; a failure raises IOException.
    void Flush(bool flushToDisk);
    void Close() override;
    void Finalize() override;

    KELTO_FIELD(internal, int32_t, m_Handle); // file descriptor + 1; 0 once closed
    KELTO_FIELD(internal, bool, m_CanRead);
    KELTO_FIELD(internal, bool, m_CanWrite);
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_Name);

private:
    int Descriptor();
};
} // namespace System::IO
