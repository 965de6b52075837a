// Ogg Vorbis on libogg and libvorbis: pages from the byte source, the
// first logical stream's packets, PCM out trimmed to the last page's
// granule position. Seeking restarts at the headers and decodes up to the
// frame, so positions are exact whatever the page layout.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>

namespace AudioKit
{
namespace
{
// Turns the first Vorbis stream of an Ogg source into interleaved floats on demand. Open has to
// succeed before Read or Seek, because the headers it parses set up the synthesis state both rely
// on. Read pulls: it drains the PCM libvorbis already holds, and when that runs dry asks
// NextPacket, which asks NextPage, which asks Feed for bytes. m_Limit is the frame where output
// stops; FindLength sets it from the tail, and the page that ends the stream may lower it. Seek
// rebuilds the libogg and libvorbis states and reads forward, so its cost grows with the target
// frame.
constexpr unsigned kReadBytes = 4096;
constexpr uint64_t kTailBytes = 65536; // searched for the last granule position
constexpr int kMaxChannels = 8;

class OggDecoder final : public Decoder
{
public:
    explicit OggDecoder(ByteSource* source) : m_Source(source) { InitStates(); }
    // The decoder owns its source and destroys it here, after the library states are freed.
    ~OggDecoder() override
    {
        ClearStates();
        DestroySource(m_Source);
    }

    Result Open() override
    {
        type = SoundType::OggVorbis;
        format = SoundFormat::Pcm16; // what Vorbis encoders take in
        bits = 16;
        const Result result = ReadHeaders();
        if (result != Result::Ok)
            return result;
        channels = m_Info.channels;
        rate = int(m_Info.rate);
        // The upper channel bound also protects Seek, whose scratch buffer has room for
        // kMaxChannels channels and no more.
        if (channels < 1 || channels > kMaxChannels || rate < 1000 || rate > 768000)
            return Result::Format;
        // Must follow ReadHeaders: the tail search matches pages by the serial number that the
        // first page put in m_Stream.
        length = FindLength();
        m_Limit = length;
        return m_Broken ? Result::FileCouldNotSeek : Result::Ok;
    }

    // Fills out with up to frames frames; *got counts what was written even when the result is
    // NotReady, FileEof or an error, so a partial block is still usable.
    Result Read(float* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        while (*got < frames)
        {
            float** pcm = nullptr;
            const int available = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
            if (available > 0)
            {
                uint64_t take = frames - *got;
                if (take > uint64_t(available))
                    take = uint64_t(available);
                // Drops the padding that the last Vorbis block decodes to. With a limit of 100000,
                // m_Frame at 99900 and 256 frames available, take becomes 100 and the next pass
                // returns FileEof.
                if (m_Limit != kUnknownLength)
                {
                    if (m_Frame >= m_Limit)
                        return Result::FileEof;
                    if (take > m_Limit - m_Frame)
                        take = m_Limit - m_Frame;
                }
                float* destination = out + size_t(*got) * unsigned(channels);
                for (uint64_t i = 0; i < take; ++i)
                    for (int c = 0; c < channels; ++c)
                    {
                        // A NaN is the one value unequal to itself; it becomes silence here.
                        const float value = pcm[c][i];
                        *destination++ = value == value ? value : 0.0f;
                    }
                // Tells libvorbis how many frames were used up; without it the next pcmout call
                // would hand out the same ones again.
                vorbis_synthesis_read(&m_Dsp, int(take));
                *got += unsigned(take);
                m_Frame += take;
                continue;
            }
            if (m_Ended)
            {
                if (m_Limit == kUnknownLength || m_Frame < m_Limit)
                    m_Limit = m_Frame; // the stream stopped short of its last granule
                return Result::FileEof;
            }
            // Ok means progress, not samples: the first audio packet yields none, since Vorbis
            // overlaps each block with the one before. The loop simply asks again.
            const Result more = NextPacket();
            if (more == Result::NotReady)
                return Result::NotReady;
            if (more != Result::Ok)
                return more;
        }
        return Result::Ok;
    }

    Result Seek(uint64_t frame) override
    {
        // A frame equal to length is accepted and leaves the decoder at the end.
        if (length != kUnknownLength && frame > length)
            return Result::InvalidParam;
        Result result = m_Source->Seek(0);
        if (result != Result::Ok)
            return result;
        ClearStates();
        InitStates();
        result = ReadHeaders();
        // The source already opened as Vorbis, so headers that no longer parse mean damaged data
        // rather than another format.
        if (result != Result::Ok)
            return result == Result::FileBad || result == Result::Format ? Result::FileBad : result;
        m_Limit = length;
        float scratch[1024 * kMaxChannels];
        // Decodes and discards up to the target: frame 2500 takes reads of 1024, 1024 and 452.
        // Reaching the end early counts as success and leaves the position there.
        while (m_Frame < frame)
        {
            uint64_t want = frame - m_Frame;
            if (want > 1024)
                want = 1024;
            unsigned got = 0;
            result = Read(scratch, unsigned(want), &got);
            if (result == Result::FileEof)
                return Result::Ok;
            if (result != Result::Ok)
                return result;
        }
        return Result::Ok;
    }

private:
    void InitStates()
    {
        ogg_sync_init(&m_Sync);
        vorbis_info_init(&m_Info);
        vorbis_comment_init(&m_Comment);
        m_StreamReady = m_DspReady = false;
        m_Frame = 0;
        m_Ended = m_LastPage = false;
    }

    void ClearStates()
    {
        // The block goes before the DSP state, and that before m_Info, which it points to. The
        // flags guard the parts that are set up later than InitStates.
        if (m_DspReady)
        {
            vorbis_block_clear(&m_Block);
            vorbis_dsp_clear(&m_Dsp);
        }
        if (m_StreamReady)
            ogg_stream_clear(&m_Stream);
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
        ogg_sync_clear(&m_Sync);
        m_StreamReady = m_DspReady = false;
    }

    // More bytes into the sync layer: Ok, NotReady, FileEof (none left) or an error.
    Result Feed()
    {
        char* buffer = ogg_sync_buffer(&m_Sync, kReadBytes);
        if (!buffer)
            return Result::Memory;
        unsigned got = 0;
        const Result result = m_Source->Read(buffer, kReadBytes, &got);
        // Called even when nothing arrived, to close the ogg_sync_buffer request with the true
        // byte count.
        ogg_sync_wrote(&m_Sync, long(got));
        // Bytes that came along with an end or a wait are parsed first; the condition itself is
        // reported by a later call that gets none.
        if (got > 0 && (result == Result::FileEof || result == Result::NotReady))
            return Result::Ok;
        return result;
    }

    // The next page of our stream into the stream layer.
    Result NextPage()
    {
        for (;;)
        {
            ogg_page page;
            const int found = ogg_sync_pageout(&m_Sync, &page);
            if (found == 1)
            {
                if (!m_StreamReady)
                {
                    // Pages before the first stream start are ignored. The stream is chosen
                    // whatever its codec; if it isn't Vorbis, ReadHeaders finds out.
                    if (!ogg_page_bos(&page))
                        continue;
                    if (ogg_stream_init(&m_Stream, ogg_page_serialno(&page)) != 0)
                        return Result::Memory;
                    m_StreamReady = true;
                }
                else if (ogg_page_serialno(&page) != m_Stream.serialno)
                {
                    // A chained stream's start ends ours; other streams' pages are skipped.
                    if (ogg_page_bos(&page) && m_DspReady)
                        m_LastPage = true;
                    if (m_LastPage)
                        return Result::FileEof;
                    continue;
                }
                if (ogg_stream_pagein(&m_Stream, &page) != 0)
                    continue;
                if (ogg_page_eos(&page))
                {
                    // Packets of this page are still decoded, because callers come back for
                    // another page only once the stream layer has run out.
                    m_LastPage = true;
                    const int64_t granule = ogg_page_granulepos(&page);
                    // The limit is only ever lowered here, so a larger granule can't extend a
                    // length found earlier.
                    if (m_DspReady && granule >= 0 && (m_Limit == kUnknownLength || uint64_t(granule) < m_Limit))
                        m_Limit = uint64_t(granule);
                }
                return Result::Ok;
            }
            if (found < 0)
                continue; // lost sync: the next page is searched for
            if (m_LastPage)
                return Result::FileEof;
            const Result fed = Feed();
            if (fed != Result::Ok)
                return fed;
        }
    }

    // Feeds the three Vorbis header packets to libvorbis, then builds the synthesis state from
    // them. A first packet that is refused gives Format; trouble after it gives FileBad, as does a
    // source that ends too soon.
    Result ReadHeaders()
    {
        int headers = 0;
        while (headers < 3)
        {
            ogg_packet packet;
            const int out = m_StreamReady ? ogg_stream_packetout(&m_Stream, &packet) : 0;
            // A gap is fatal here, unlike in NextPacket: nothing can be decoded without complete
            // headers.
            if (out < 0)
                return Result::FileBad;
            if (out == 1)
            {
                if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0)
                    return headers == 0 ? Result::Format : Result::FileBad;
                ++headers;
                continue;
            }
            const Result page = NextPage();
            if (page == Result::FileEof)
                return Result::FileBad;
            if (page != Result::Ok)
                return page;
        }
        if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
            return Result::FileBad;
        if (vorbis_block_init(&m_Dsp, &m_Block) != 0)
        {
            // m_DspReady is still false, so ClearStates would not free this.
            vorbis_dsp_clear(&m_Dsp);
            return Result::FileBad;
        }
        m_DspReady = true;
        return Result::Ok;
    }

    Result NextPacket()
    {
        ogg_packet packet;
        const int out = ogg_stream_packetout(&m_Stream, &packet);
        if (out == 1)
        {
            // A packet that libvorbis rejects is dropped and decoding goes on with the next one.
            if (vorbis_synthesis(&m_Block, &packet) == 0)
                vorbis_synthesis_blockin(&m_Dsp, &m_Block);
            return Result::Ok;
        }
        if (out < 0)
            return Result::Ok; // a hole in the data: go on with the next packet
        const Result page = NextPage();
        if (page == Result::FileEof)
        {
            // The end is only noted; Read still hands out the PCM left in libvorbis before it
            // reports FileEof.
            m_Ended = true;
            return Result::Ok;
        }
        return page;
    }

    // The last granule position of our stream, from the source's tail.
    uint64_t FindLength()
    {
        const uint64_t size = m_Source->Size();
        if (size == kUnknownLength)
            return kUnknownLength;
        const uint64_t resume = m_Source->Tell();
        // A 100000-byte source is searched from byte 34464, a 50000-byte one from 0.
        const uint64_t start = size > kTailBytes ? size - kTailBytes : 0;
        uint64_t result = kUnknownLength;
        if (m_Source->Seek(start) == Result::Ok)
        {
            // A separate sync state keeps the bytes already buffered in m_Sync for decoding.
            ogg_sync_state sync;
            ogg_sync_init(&sync);
            for (;;)
            {
                char* buffer = ogg_sync_buffer(&sync, kReadBytes);
                unsigned got = 0;
                const Result read = buffer ? m_Source->Read(buffer, kReadBytes, &got) : Result::Memory;
                ogg_sync_wrote(&sync, long(got));
                ogg_page page;
                int found;
                // Starting in the middle of a page gives negative results until sync is found, so
                // only 0 ends the loop. Each match overwrites the last, which leaves the final
                // granule; negative ones mark pages where no packet ends.
                while ((found = ogg_sync_pageout(&sync, &page)) != 0)
                {
                    if (found == 1 && ogg_page_serialno(&page) == m_Stream.serialno && ogg_page_granulepos(&page) >= 0)
                        result = uint64_t(ogg_page_granulepos(&page));
                }
                if (read != Result::Ok)
                {
                    // A tail that could not be read whole says nothing for sure.
                    if (read != Result::FileEof)
                        result = kUnknownLength;
                    break;
                }
            }
            ogg_sync_clear(&sync);
        }
        // m_Sync continues from this position, so failing to return to it makes Open fail.
        if (m_Source->Seek(resume) != Result::Ok)
            m_Broken = true;
        return result;
    }

    ByteSource* m_Source;
    ogg_sync_state m_Sync;
    ogg_stream_state m_Stream;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    bool m_StreamReady = false;
    bool m_DspReady = false;
    // No page after the current one belongs to our stream; m_Ended follows once its packets are
    // used up too.
    bool m_LastPage = false;
    bool m_Ended = false;
    bool m_Broken = false;
    // Index of the next frame Read will deliver, counted from the start of the stream.
    uint64_t m_Frame = 0;
    uint64_t m_Limit = kUnknownLength;
};
} // namespace

Decoder* CreateOggDecoder(ByteSource* source) { return KitNew<OggDecoder>(kMemoryNormal, source); }
} // namespace AudioKit
