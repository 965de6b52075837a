// PCM decoders: RIFF WAVE files (integer PCM of 8-32 bits, 32-bit float,
// plain or extensible headers) and headerless raw PCM. Every size in a
// header is checked against what the source holds.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <cstring>

namespace AudioKit
{
namespace
{
// With 32-bit samples the widest frame is 8 * 4 = 32 bytes, far below kChunkBytes, so one buffer
// load holds many frames.
constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr unsigned kChunkBytes = 8192;
constexpr int kMaxChunks = 4096; // chunks skipped before "data"

// Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int. Reading byte by byte also needs no alignment.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads and seeks for both decoders, counting in frames (one sample for each channel). A derived
// Open has to succeed through SetLayout before Read or Seek makes sense. The decoder owns the
// source and destroys it.
class PcmDecoder : public Decoder
{
public:
    explicit PcmDecoder(ByteSource* source) : m_Source(source) {}
    ~PcmDecoder() override { DestroySource(m_Source); }

    // Loops until the request is filled, the data ends or the source fails. *got is right in each
    // case: with 100 frames left, a request for 150 converts 100 and then returns FileEof with
    // *got at 100.
    Result Read(float* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        const unsigned block = unsigned(m_BlockAlign);
        while (*got < frames)
        {
            if (length != kUnknownLength && m_Frame >= length)
                return Result::FileEof;
            uint64_t want = frames - *got;
            // One block less than the buffer is used: for 16-bit stereo, (8192 - 4) / 4 = 2047
            // frames, or 8188 bytes.
            const uint64_t chunkFrames = (kChunkBytes - block) / block;
            if (want > chunkFrames)
                want = chunkFrames;
            if (length != kUnknownLength && want > length - m_Frame)
                want = length - m_Frame;
            // Bytes of an incomplete frame from the last round count towards this one. They are
            // fewer than one block and want is at least 1, so need stays above zero.
            const unsigned need = unsigned(want * block) - m_Pending;
            unsigned count = 0;
            const Result result = m_Source->Read(m_Bytes + m_Pending, need, &count);
            m_Pending += count;
            // A source may stop in the middle of a frame. With 4-byte frames, 10 bytes give 2
            // whole frames, and the other 2 bytes move to the front for the next round.
            const unsigned whole = m_Pending / block;
            ConvertSamples(m_Bytes, format, size_t(whole) * unsigned(channels), out + size_t(*got) * unsigned(channels));
            const unsigned used = whole * block;
            std::memmove(m_Bytes, m_Bytes + used, m_Pending - used);
            m_Pending -= used;
            *got += whole;
            m_Frame += whole;
            if (result == Result::FileEof)
            {
                // The data ends before its header said: that is the length.
                length = m_Frame;
                // A frame cut off by the end of the data can never be completed, so its bytes are
                // dropped.
                m_Pending = 0;
                return Result::FileEof;
            }
            if (result != Result::Ok)
                return result;
        }
        return Result::Ok;
    }

    // Seeking to exactly the length is allowed, and the next Read then returns FileEof. If the
    // source fails, the frame position and the pending bytes stay as they were.
    Result Seek(uint64_t frame) override
    {
        if (length != kUnknownLength && frame > length)
            return Result::InvalidParam;
        const Result result = m_Source->Seek(m_DataOffset + frame * uint64_t(m_BlockAlign));
        if (result != Result::Ok)
            return result;
        m_Frame = frame;
        // Bytes kept from the old position would otherwise be joined to the data at the new one
        // and shift every sample.
        m_Pending = 0;
        return Result::Ok;
    }

protected:
    // Checks the format and sets the data's place; FileBad or Format.
    Result SetLayout(int channelCount, int sampleRate, SoundFormat sampleFormat, uint64_t dataOffset, uint64_t dataBytes)
    {
        if (channelCount < 1 || channelCount > kMaxChannels || sampleRate < kMinRate || sampleRate > kMaxRate)
            return Result::Format;
        const int bytes = BytesPerSample(sampleFormat);
        // This also keeps m_BlockAlign above zero, which Read and the length below divide by.
        if (bytes == 0)
            return Result::Format;
        channels = channelCount;
        rate = sampleRate;
        format = sampleFormat;
        bits = bytes * 8;
        m_BlockAlign = bytes * channelCount;
        m_DataOffset = dataOffset;
        // A trailing part of a frame is not counted: 1002 bytes of 4-byte frames make 250. An
        // unknown length stays unknown until Read meets the end of the source.
        length = dataBytes == kUnknownLength ? kUnknownLength : dataBytes / uint64_t(m_BlockAlign);
        return Result::Ok;
    }

    ByteSource* m_Source;

private:
    uint64_t m_DataOffset = 0;
    int m_BlockAlign = 1;
    uint64_t m_Frame = 0;
    unsigned m_Pending = 0;
    uint8_t m_Bytes[kChunkBytes];
};

// Walks the chunks up to "data" and leaves the source at the first sample, so Read can follow Open
// without a Seek.
class WavDecoder final : public PcmDecoder
{
public:
    using PcmDecoder::PcmDecoder;

    Result Open() override
    {
        type = SoundType::Wav;
        uint8_t header[12];
        Result result = ReadExactly(header, 12);
        if (result != Result::Ok)
            return result;
        // Format says that this is another kind of file, while FileBad below means a WAVE file
        // that is damaged.
        if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
            return Result::Format;
        bool haveFormat = false;
        int channelCount = 0, sampleRate = 0;
        SoundFormat sampleFormat = SoundFormat::None;
        for (int chunk = 0; chunk < kMaxChunks; ++chunk)
        {
            uint8_t chunkHeader[8];
            result = ReadExactly(chunkHeader, 8);
            if (result != Result::Ok)
                return result;
            const uint32_t size = Le32(chunkHeader + 4);
            const uint64_t body = m_Source->Tell();
            const uint64_t total = m_Source->Size();
            if (std::memcmp(chunkHeader, "fmt ", 4) == 0)
            {
                // 16 bytes hold the fields read below, and 1024 is the size of the stack buffer.
                if (size < 16 || size > 1024)
                    return Result::FileBad;
                uint8_t fmt[1024];
                result = ReadExactly(fmt, size);
                if (result != Result::Ok)
                    return result;
                uint16_t tag = Le16(fmt);
                channelCount = Le16(fmt + 2);
                sampleRate = int(Le32(fmt + 4));
                const int blockAlign = Le16(fmt + 12);
                const int sampleBits = Le16(fmt + 14);
                // The extensible header keeps the real tag in its 16-byte sub-format GUID at
                // offset 24, hence the 40 bytes needed.
                if (tag == 0xFFFE)
                {
                    if (size < 40)
                        return Result::FileBad;
                    tag = Le16(fmt + 24); // the sub-format GUID's first bytes
                }
                if (tag == 1 && (sampleBits == 8 || sampleBits == 16 || sampleBits == 24 || sampleBits == 32))
                    sampleFormat = sampleBits == 8 ? SoundFormat::Pcm8
                                   : sampleBits == 16 ? SoundFormat::Pcm16
                                   : sampleBits == 24 ? SoundFormat::Pcm24
                                                      : SoundFormat::Pcm32;
                else if (tag == 3 && sampleBits == 32)
                    sampleFormat = SoundFormat::PcmFloat;
                else
                    return Result::Format;
                // 24-bit stereo must give 2 * 24 / 8 = 6. This makes the header agree with the
                // block size that SetLayout works out itself.
                if (blockAlign != channelCount * sampleBits / 8)
                    return Result::FileBad;
                haveFormat = true;
            }
            else if (std::memcmp(chunkHeader, "data", 4) == 0)
            {
                if (!haveFormat)
                    return Result::FileBad;
                uint64_t bytes = size;
                if (total != kUnknownLength && bytes > total - body)
                    bytes = total - body; // a writer that never fixed the size
                return SetLayout(channelCount, sampleRate, sampleFormat, body, bytes);
            }
            // Skip the chunk and its pad byte.
            const uint64_t next = body + size + (size & 1);
            if (total != kUnknownLength && next > total)
                return Result::FileBad;
            result = m_Source->Seek(next);
            if (result != Result::Ok)
                return result;
        }
        return Result::FileBad;
    }

private:
    // Running out of data inside a header means a damaged file, so FileEof is left to mean the end
    // of the samples.
    Result ReadExactly(uint8_t* buffer, unsigned size)
    {
        unsigned got = 0;
        const Result result = m_Source->Read(buffer, size, &got);
        if (result == Result::FileEof)
            return Result::FileBad;
        return result;
    }
};

// The samples start at byte 0 and the caller supplies the format. Open does not seek, so the
// source has to be at its start.
class RawDecoder final : public PcmDecoder
{
public:
    RawDecoder(ByteSource* source, const RawFormat& raw) : PcmDecoder(source), m_Raw(raw) {}
    Result Open() override
    {
        type = SoundType::Raw;
        const Result result = SetLayout(m_Raw.channels, m_Raw.rate, m_Raw.format, 0, m_Source->Size());
        // The layout came from the caller and not from a file, so a bad one is reported as a bad
        // parameter.
        return result == Result::Format ? Result::InvalidParam : result;
    }

private:
    RawFormat m_Raw;
};
} // namespace

Decoder* CreateWavDecoder(ByteSource* source) { return KitNew<WavDecoder>(kMemoryNormal, source); }

Decoder* CreateRawDecoder(ByteSource* source, const RawFormat& format)
{
    return KitNew<RawDecoder>(kMemoryNormal, source, format);
}
} // namespace AudioKit
