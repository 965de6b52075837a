/*
 * Makes test clips, drives an AudioKit system and measures the samples it renders. A test encodes
 * generated samples, hands the bytes to Load, starts a voice with Play and pulls interleaved
 * stereo floats with Mix. Side then cuts out one channel, because the pitch and level functions
 * expect mono input. A failing kit call in the wrapper throws std::runtime_error, apart from init,
 * whose result is stored for the test to read.
 */
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include "Platform/AudioKit/AudioEncoders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>

namespace AudioKitTest
{

std::vector<float> Sine(double frequency, double seconds, int rate, int channels, float amplitude)
{
    return AudioKit::MakeSine(frequency, seconds, rate, channels, amplitude);
}

std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, bool asFloat)
{
    return AudioKit::EncodeWav(samples, channels, rate, asFloat);
}

std::vector<uint8_t> MakeOgg(const std::vector<float>& samples, int channels, int rate)
{
    std::vector<uint8_t> out = AudioKit::EncodeOgg(samples, channels, rate);
    // An empty result is how the encoder reports failure, so it becomes an exception here instead
    // of reaching a test as an empty clip.
    if (out.empty())
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    return out;
}

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("kelto-audiokit-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<float> WavLeft(const std::vector<uint8_t>& wav)
{
    std::vector<float> left;
    // Chunks start after the 12-byte RIFF/WAVE header, each with a 4-byte id and a 4-byte size.
    for (size_t at = 12; at + 8 <= wav.size();)
    {
        uint32_t size = 0;
        std::memcpy(&size, wav.data() + at + 4, 4);
        if (std::memcmp(wav.data() + at, "data", 4) == 0)
        {
            // Clamped to the bytes present, so a data chunk that claims more than the file holds
            // is read up to the file's end.
            const size_t end = std::min(wav.size(), at + 8 + size_t(size));
            // One frame is two 4-byte floats: the first is the left sample, and a partial last
            // frame is dropped.
            for (size_t i = at + 8; i + 8 <= end; i += 8)
            {
                float sample = 0;
                std::memcpy(&sample, wav.data() + i, 4);
                left.push_back(sample);
            }
            break;
        }
        // RIFF pads odd chunks to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return left;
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
            // Linear interpolation between the two samples: going from -0.1 at frame 4 to 0.3 at
            // frame 5 crosses at 4 + 0.1 / 0.4 = 4.25.
            const double at = double(i - 1) + double(-mono[i - 1]) / double(mono[i] - mono[i - 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    // N crossings enclose N - 1 periods: 3 crossings spread over 200 frames at 44100 Hz give 2 *
    // 44100 / 200 = 441 Hz.
    return double(crossings - 1) * rate / (last - first);
}

double LevelDb(const std::vector<float>& mono)
{
    double sum = 0;
    for (float v : mono)
        sum += double(v) * v;
    const double rms = std::sqrt(sum / double(std::max<size_t>(mono.size(), 1)));
    // The 1e-12 floor keeps log10 away from zero, so silence or an empty vector reads as -240 dB.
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
        // Divides by n - 1, so the input needs at least two samples.
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        const double s = double(mono[i]) * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A leaves a magnitude of A * n / 2, halved again by the window. For A =
    // 0.5 that is n / 8, and 2 * (n / 8) / (n / 2) returns 0.5. Rounding can push power just below
    // zero, hence the clamp before the root.
    const double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / (double(n) * 0.5);
    return 20 * std::log10(std::max(amplitude, 1e-12));
}

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool NumberAfter(const std::string& text, const char* prefix, double& value)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return false;
    // atof reads 0 when no number follows the prefix, and the result is still true.
    value = std::atof(text.c_str() + at + std::strlen(prefix));
    return true;
}

double ToneOnset(const std::vector<float>& mono, double frequency, int rate)
{
    // 441 frames at 44100 Hz, so the answer is a multiple of 10 ms; a shorter rest at the end is
    // not examined.
    const size_t window = size_t(rate) / 100;
    for (size_t start = 0; start + window <= mono.size(); start += window)
        if (ToneDb(std::vector<float>(mono.begin() + start, mono.begin() + start + window), frequency, rate) > -30.0)
            return double(start) / rate;
    return -1.0;
}

KitSystem::KitSystem(int channels, AudioKit::OutputType output)
{
    if (AudioKit::System_Create(&m_System) != AudioKit::Result::Ok)
        throw std::runtime_error("System_Create failed");
    // The output is chosen before init, which starts the system on it.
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
    // The pointer passed to createSound carries no length, so the byte count travels in exinfo.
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
    // With paused set, a test can apply volume, pan or delays before the voice's first frame is
    // mixed.
    AudioKit::Channel channel;
    if (m_System->playSound(sound, paused, &channel) != AudioKit::Result::Ok)
        throw std::runtime_error("playSound failed");
    return channel;
}
} // namespace AudioKitTest
