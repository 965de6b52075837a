#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <stdexcept>

namespace AudioKitTest
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
} // namespace

std::vector<float> Sine(double frequency, double seconds, int rate, int channels, float amplitude)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        const float value = amplitude * float(std::sin(2.0 * M_PI * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = value;
    }
    return out;
}

std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, bool asFloat)
{
    const uint32_t bytesPerSample = asFloat ? 4 : 2;
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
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
            Put16(out, uint32_t(uint16_t(int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value))));
        }
    }
    return out;
}

std::vector<uint8_t> MakeOgg(const std::vector<float>& samples, int channels, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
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
    while (ogg_stream_flush(&stream, &page))
        append(page);
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended)
    {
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
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("kelto-audiokit-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::vector<float> Side(const std::vector<float>& stereo, int side)
{
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + size_t(side)];
    return out;
}

double MeasureFrequency(const std::vector<float>& mono, int rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < mono.size(); ++i)
    {
        if (mono[i - 1] < 0 && mono[i] >= 0)
        {
            const double at = double(i - 1) + double(-mono[i - 1]) / double(mono[i] - mono[i - 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return double(crossings - 1) * rate / (last - first);
}

double LevelDb(const std::vector<float>& mono)
{
    double sum = 0;
    for (float v : mono)
        sum += double(v) * v;
    const double rms = std::sqrt(sum / double(std::max<size_t>(mono.size(), 1)));
    return 20 * std::log10(std::max(rms * std::sqrt(2.0), 1e-12));
}

double ToneDb(const std::vector<float>& mono, double frequency, int rate)
{
    // Goertzel over a Hann window; the window's gain of 1/2 is put back.
    const size_t n = mono.size();
    const double w = 2 * M_PI * frequency / rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        const double s = double(mono[i]) * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / (double(n) * 0.5);
    return 20 * std::log10(std::max(amplitude, 1e-12));
}

KitSystem::KitSystem(int channels, AudioKit::OutputType output)
{
    if (AudioKit::System_Create(&m_System) != AudioKit::Result::Ok)
        throw std::runtime_error("System_Create failed");
    m_System->setOutput(output);
    m_InitResult = m_System->init(channels, AudioKit::kInitNormal, nullptr);
}

KitSystem::~KitSystem() { m_System->release(); }

std::vector<float> KitSystem::Mix(unsigned frames)
{
    std::vector<float> out(size_t(frames) * 2);
    if (m_System->mixToMemory(out.data(), frames) != AudioKit::Result::Ok)
        throw std::runtime_error("mixToMemory failed");
    return out;
}

AudioKit::Sound* KitSystem::Load(const std::vector<uint8_t>& bytes, FMOD_MODE mode)
{
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = bytes.size();
    AudioKit::Sound* sound = nullptr;
    const AudioKit::Result result =
        m_System->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &exinfo, &sound);
    if (result != AudioKit::Result::Ok)
        throw std::runtime_error(std::string("createSound failed: ") + AudioKit::GetErrorString(result));
    return sound;
}

AudioKit::Channel KitSystem::Play(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (m_System->playSound(sound, paused, &channel) != AudioKit::Result::Ok)
        throw std::runtime_error("playSound failed");
    return channel;
}
} // namespace AudioKitTest
