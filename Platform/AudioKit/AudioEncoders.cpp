/*
 * Generates test tones and turns interleaved float samples into complete WAV or Ogg Vorbis files
 * held in memory. The functions keep no state between calls, so a buffer from the sine generator
 * can go straight to either encoder with the same channel count and rate. The WAV path writes a
 * fixed header and then the samples in one pass. The Vorbis path feeds the encoder in chunks, and
 * its output passes from blocks to packets to Ogg pages before reaching the result.
 */
#include "Platform/AudioKit/AudioEncoders.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
// Low byte first by shifting, so the bytes are little-endian, as RIFF needs, whatever the host's
// order.
void Put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
} // namespace

std::vector<float> MakeSine(double frequency, double seconds, int rate, int channels, float amplitude)
{
    // The fraction is cut off: 0.0001 s at 44100 Hz is 4.41, giving 4 frames.
    const size_t frames = size_t(seconds * rate);
    std::vector<float> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        // The phase comes from the frame index in double, not from a running sum, so rounding
        // errors don't build up over long sounds.
        const float value = amplitude * float(std::sin(2.0 * M_PI * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = value;
    }
    return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate, bool asFloat)
{
    const uint32_t bytesPerSample = asFloat ? 4 : 2;
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36. 100 mono 16-bit samples give 200 data bytes, a size of 236 and
    // a file of 244 bytes.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, asFloat ? 3 : 1);
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * uint32_t(channels) * bytesPerSample);
    Put16(out, uint32_t(channels) * bytesPerSample);
    Put16(out, bytesPerSample * 8);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (float sample : samples)
    {
        if (asFloat)
        {
            uint32_t bits;
            std::memcpy(&bits, &sample, 4);
            Put32(out, bits);
        }
        else
        {
            const long value = std::lround(double(sample) * 32767.0);
            // Clamped before narrowing, since a sample beyond full scale would otherwise wrap to
            // the opposite sign: 1.5 rounds to 49151 and is stored as 32767.
            Put16(out, uint32_t(uint16_t(int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value))));
        }
    }
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (channels < 1 || rate < 1 || vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
    {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    std::vector<uint8_t> out;
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing forces the three header packets out now, because Vorbis audio must begin on a fresh
    // page.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    // A trailing partial frame is dropped: 7 stereo samples make 3 frames.
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next chunk is 0, which tells the encoder
        // that the input has ended. Empty input reaches that step at once.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        // The encoder buffers input, so a chunk may yield no block or several; all that are ready
        // must be drained before more is fed.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                {
                    append(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (chunk == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page))
        append(page);
    // The block and the DSP state are cleared before the info they were set up from.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace AudioKit
