// Where a sound's bytes come from: memory, a region of a file or the
// caller's file callbacks; and the conversion of PCM bytes to floats.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace AudioKit
{
namespace
{
// A source of a known size read from a position of its own.
class SizedSource : public ByteSource
{
public:
    explicit SizedSource(uint64_t size) : m_Size(size) {}
    // Position may equal the size, which is the end and reads as end of file; anything beyond is
    // refused and leaves the old position in place.
    Result Seek(uint64_t position) override
    {
        if (position > m_Size)
            return Result::FileCouldNotSeek;
        m_Position = position;
        return Result::Ok;
    }
    uint64_t Tell() const override { return m_Position; }
    uint64_t Size() const override { return m_Size; }

protected:
    // Bytes a read of size may take from the position.
    unsigned Available(unsigned size) const
    {
        // Cannot wrap below zero: Seek refuses positions past the size and reads advance by no
        // more than this function allowed. With size 100 and position 90, a read of 16 is cut to
        // 10.
        const uint64_t left = m_Size - m_Position;
        return unsigned(left < size ? left : size);
    }

    uint64_t m_Size;
    uint64_t m_Position = 0;
};

// Borrows the caller's bytes without copying or freeing them, so they must outlive the source and
// whatever decoder reads from it.
class MemorySource final : public SizedSource
{
public:
    MemorySource(const uint8_t* data, uint64_t size) : SizedSource(size), m_Data(data) {}
    Result Read(void* buffer, unsigned size, unsigned* got) override
    {
        const unsigned count = Available(size);
        // With nothing to copy the data pointer may be null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (count)
            std::memcpy(buffer, m_Data + m_Position, count);
        m_Position += count;
        *got = count;
        // End of file is reported along with the last bytes, so callers must use got before acting
        // on the result. With 10 bytes left, asking for 16 gives 10 and FileEof; asking for
        // exactly 10 gives Ok, and the next read gives 0 and FileEof.
        return count < size ? Result::FileEof : Result::Ok;
    }
    // The start of the data, not the current position.
    const uint8_t* Memory() const override { return m_Data; }

private:
    const uint8_t* m_Data;
};

// Presents a region of an open file as if it began at zero. It takes over the FILE and closes it
// when destroyed.
class FileSource final : public SizedSource
{
public:
    FileSource(FILE* file, uint64_t offset, uint64_t size) : SizedSource(size), m_File(file), m_Offset(offset) {}
    ~FileSource() override { std::fclose(m_File); }
    Result Read(void* buffer, unsigned size, unsigned* got) override
    {
        const unsigned want = Available(size);
        *got = 0;
        if (want == 0)
            return size ? Result::FileEof : Result::Ok;
        // Positions are relative to the region, so the file is placed anew before reading: offset
        // 1000 and position 24 read from byte 1024.
        if (fseeko(m_File, off_t(m_Offset + m_Position), SEEK_SET) != 0)
            return Result::FileCouldNotSeek;
        const size_t count = std::fread(buffer, 1, want, m_File);
        m_Position += count;
        *got = unsigned(count);
        return count < size ? Result::FileEof : Result::Ok;
    }

private:
    FILE* m_File;
    uint64_t m_Offset;
};

// Reads through the functions in the caller's exinfo and keeps its own count of the position. They
// are called without a null test, so close, read and seek must all be set.
class CallbackSource final : public ByteSource
{
public:
    CallbackSource(const FMOD_CREATESOUNDEXINFO& exinfo, void* handle, uint64_t size)
        : m_Close(exinfo.userclose), m_Read(exinfo.userread), m_Seek(exinfo.userseek), m_UserData(exinfo.userdata),
          m_Handle(handle), m_Size(size)
    {
    }
    // Pairs with the useropen call in CreateCallbackSource; the handle belongs to this object from
    // construction on.
    ~CallbackSource() override { m_Close(m_Handle, m_UserData); }
    Result Read(void* buffer, unsigned size, unsigned* got) override
    {
        unsigned count = 0;
        Result result = m_Read(m_Handle, buffer, size, &count, m_UserData);
        if (count > size)
            count = size; // a callback that claims more than it was given
        // Any other failure discards the bytes, so the position stays where the last usable read
        // left it.
        if (result != Result::Ok && result != Result::FileEof && result != Result::NotReady)
            count = 0;
        m_Position += count;
        *got = count;
        // A short read with Ok is first turned into FileEof and then judged below. With an
        // announced size of 1000 and position 400, 100 bytes for a request of 256 move the
        // position to 500 and answer NotReady; with an unknown size the answer stays FileEof.
        if (result == Result::Ok && count < size)
            result = Result::FileEof;
        // A download answers the end of what has arrived so far: before the
        // size it announced, that end is only "not yet".
        if (result == Result::FileEof && m_Size != kUnknownLength && m_Position < m_Size)
            result = Result::NotReady;
        return result;
    }
    Result Seek(uint64_t position) override
    {
        // The range is left to the callback; the position follows only when it succeeds, so both
        // stay in step.
        const Result result = m_Seek(m_Handle, position, m_UserData);
        if (result == Result::Ok)
            m_Position = position;
        return result;
    }
    uint64_t Tell() const override { return m_Position; }
    uint64_t Size() const override { return m_Size; }

private:
    FMOD_FILE_CLOSECALLBACK m_Close;
    FMOD_FILE_READCALLBACK m_Read;
    FMOD_FILE_SEEKCALLBACK m_Seek;
    void* m_UserData;
    void* m_Handle;
    // kUnknownLength when the open callback reported no size.
    uint64_t m_Size;
    uint64_t m_Position = 0;
};

// Little-endian 24-bit value, placed in the top three bytes so that the shift back down extends
// the sign: 00 00 80 becomes 0x80000000 and then -8388608.
int32_t Read24(const uint8_t* p) { return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8; }
} // namespace

ByteSource* CreateMemorySource(const uint8_t* data, uint64_t size)
{
    return KitNew<MemorySource>(kMemoryNormal, data, size);
}

// Opens length bytes from offset, or everything from offset to the end when length is 0. On
// failure it returns null with the reason in result and leaves no file open.
ByteSource* CreateFileSource(const char* path, uint64_t offset, uint64_t length, Result* result)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
    {
        *result = Result::FileNotFound;
        return nullptr;
    }
    off_t end = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        end = ftello(file);
    // Compares against what is left after offset, since offset + length could overflow. In a file
    // of 1000 bytes, offset 600 with length 500 is refused because only 400 remain, while length 0
    // gives those 400.
    if (end < 0 || offset > uint64_t(end) || (length != 0 && length > uint64_t(end) - offset))
    {
        std::fclose(file);
        *result = end < 0 ? Result::FileBad : Result::FileCouldNotSeek;
        return nullptr;
    }
    const uint64_t size = length != 0 ? length : uint64_t(end) - offset;
    ByteSource* source = KitNew<FileSource>(kMemoryNormal, file, offset, size);
    if (!source)
    {
        // No FileSource exists to close the file, so it is closed here.
        std::fclose(file);
        *result = Result::Memory;
        return nullptr;
    }
    *result = Result::Ok;
    return source;
}

ByteSource* CreateCallbackSource(const char* name, const FMOD_CREATESOUNDEXINFO& exinfo, Result* result)
{
    void* handle = nullptr;
    uint64_t size = 0;
    *result = exinfo.useropen(name, &size, &handle, exinfo.userdata);
    if (*result != Result::Ok)
        return nullptr;
    // An open callback that leaves the size at 0 means the length is not known, not that the file
    // is empty.
    ByteSource* source = KitNew<CallbackSource>(kMemoryNormal, exinfo, handle, size ? size : kUnknownLength);
    if (!source)
    {
        // The open succeeded, so the handle must still be given back although no source was made
        // to do it.
        exinfo.userclose(handle, exinfo.userdata);
        *result = Result::Memory;
    }
    return source;
}

// Must name the same memory kind that the Create functions pass to KitNew.
void DestroySource(ByteSource* source) { KitDelete(source, kMemoryNormal); }

void DestroyDecoder(Decoder* decoder) { KitDelete(decoder, kMemoryNormal); }

int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
    case SoundFormat::Pcm8: return 1;
    case SoundFormat::Pcm16: return 2;
    case SoundFormat::Pcm24: return 3;
    case SoundFormat::Pcm32:
    case SoundFormat::PcmFloat: return 4;
    // Zero marks a format with no fixed sample size; check for it before dividing.
    default: return 0;
    }
}

// The count is in single samples, not frames, so stereo needs twice the frame count. The input
// must hold count times BytesPerSample bytes; integer formats are read as little-endian and scaled
// to the range -1 to 1.
void ConvertSamples(const uint8_t* bytes, SoundFormat format, size_t count, float* out)
{
    switch (format)
    {
    case SoundFormat::Pcm8: // unsigned, as WAV keeps it
        // 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
        for (size_t i = 0; i < count; ++i)
            out[i] = (float(bytes[i]) - 128.0f) * (1.0f / 128.0f);
        break;
    case SoundFormat::Pcm16:
        // The cast to int16_t restores the sign: bytes 00 80 give -32768 and so -1.0, while FF 7F
        // give 32767 and stay just below 1.
        for (size_t i = 0; i < count; ++i)
            out[i] = float(int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8))) * (1.0f / 32768.0f);
        break;
    case SoundFormat::Pcm24:
        for (size_t i = 0; i < count; ++i)
            out[i] = float(Read24(bytes + 3 * i)) * (1.0f / 8388608.0f);
        break;
    case SoundFormat::Pcm32:
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = bytes + 4 * i;
            // Widened to unsigned before shifting, so the top byte never shifts into the sign bit
            // of an int.
            const int32_t value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            out[i] = float(double(value) * (1.0 / 2147483648.0));
        }
        break;
    case SoundFormat::PcmFloat:
        for (size_t i = 0; i < count; ++i)
        {
            float value;
            // Copied rather than cast, because the bytes need not be aligned for a float.
            std::memcpy(&value, bytes + 4 * i, 4);
            // Non-finite samples would poison every mix they reach.
            out[i] = value == value && value < 1e30f && value > -1e30f ? value : 0.0f;
        }
        break;
    default:
        // An unknown format gives silence, so the output is still filled.
        for (size_t i = 0; i < count; ++i)
            out[i] = 0;
        break;
    }
}

// Takes over the source whatever happens: on each failure it is destroyed here, and the caller
// must not use it again. After NotReady a new source has to be made for the next try.
Decoder* CreateDecoder(ByteSource* source, bool raw, const RawFormat& rawFormat, Result* result)
{
    if (raw)
    {
        Decoder* decoder = CreateRawDecoder(source, rawFormat);
        if (!decoder)
            DestroySource(source);
        *result = decoder ? Result::Ok : Result::Memory;
        return decoder;
    }
    uint8_t magic[12] = {};
    unsigned got = 0;
    // Only NotReady stops here; after other results got decides, so a file of 3 bytes matches no
    // signature and ends as Format.
    const Result read = source->Read(magic, sizeof(magic), &got);
    if (read == Result::NotReady)
    {
        *result = Result::NotReady;
        DestroySource(source);
        return nullptr;
    }
    // The decoders expect to start at the first byte, so the probe is undone.
    const Result seek = source->Seek(0);
    if (seek != Result::Ok)
    {
        *result = seek;
        DestroySource(source);
        return nullptr;
    }
    Decoder* decoder = nullptr;
    // Bytes 4 to 7 hold the RIFF chunk size and are not compared.
    if (got >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        decoder = CreateWavDecoder(source);
    else if (got >= 4 && std::memcmp(magic, "OggS", 4) == 0)
        decoder = CreateOggDecoder(source);
    else
    {
        // A cut-off RIFF header is a broken file; anything else is a format we do not read.
        *result = got >= 4 && std::memcmp(magic, "RIFF", 4) == 0 ? Result::FileBad : Result::Format;
        DestroySource(source);
        return nullptr;
    }
    if (!decoder)
        DestroySource(source);
    *result = decoder ? Result::Ok : Result::Memory;
    return decoder;
}
} // namespace AudioKit
