#pragma once
// What the kit's tests and benchmarks share: clips made in memory (WAV,
// Ogg Vorbis through libvorbisenc), a system on the memory output whose
// blocks the test mixes on its own thread, and measurements of the rendered
// samples (frequency, level).

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AudioKitTest
{
// Frames of a sine (interleaved when channels > 1, the same in every channel).
std::vector<float> Sine(double frequency, double seconds, int rate = 44100, int channels = 1, float amplitude = 0.5f);
// A RIFF WAVE file of the samples: 16-bit PCM, or 32-bit float with asFloat.
std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate, bool asFloat = false);
// An Ogg Vorbis file of the samples (VBR quality 0.6).
std::vector<uint8_t> MakeOgg(const std::vector<float>& samples, int channels, int rate);

// A path in the temporary folder, unique to this process.
std::string TempPath(const char* name);
// The bytes of a file (none when it cannot be read).
std::vector<uint8_t> ReadFile(const std::string& path);
// The left channel of a 32-bit float stereo WAV file's data chunk (as the
// kit's WAV output writes it); empty without one.
std::vector<float> WavLeft(const std::vector<uint8_t>& wav);

// The exit status of a shell command (-1 when it did not exit).
int RunCommand(const std::string& command);
// The number written right after the first prefix in text; false without
// one.
bool NumberAfter(const std::string& text, const char* prefix, double& value);

// One channel (0 left, 1 right) of interleaved stereo frames.
std::vector<float> Side(const std::vector<float>& stereo, int side);
// Frequency from the rising zero crossings (interpolated), in Hz.
double MeasureFrequency(const std::vector<float>& mono, int rate = 44100);
// Peak-equivalent level of a sine from its RMS, in dB (20 log10(rms x sqrt 2)).
double LevelDb(const std::vector<float>& mono);
// Level of one frequency (Goertzel), in dB like LevelDb.
double ToneDb(const std::vector<float>& mono, double frequency, int rate = 44100);
// Seconds at which the tone first sounds (above -30 dB in a 10 ms window,
// windows side by side); -1 when never.
double ToneOnset(const std::vector<float>& mono, double frequency, int rate = 44100);

// A system on the memory output, initialised with channels voices.
class KitSystem
{
public:
    explicit KitSystem(int channels = 100, AudioKit::OutputType output = AudioKit::OutputType::Memory);
    ~KitSystem();
    KitSystem(const KitSystem&) = delete;
    KitSystem& operator=(const KitSystem&) = delete;

    AudioKit::System* operator->() const { return m_System; }
    AudioKit::System* Get() const { return m_System; }
    AudioKit::Result InitResult() const { return m_InitResult; }
    // Mixes frames (stereo, interleaved) on the calling thread.
    std::vector<float> Mix(unsigned frames);
    // A sound from bytes in memory; fails the test on an error.
    AudioKit::Sound* Load(const std::vector<uint8_t>& bytes, FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_2D);
    // Plays the sound (unpaused) and answers its voice.
    AudioKit::Channel Play(AudioKit::Sound* sound, bool paused = false);

private:
    AudioKit::System* m_System = nullptr;
    AudioKit::Result m_InitResult = AudioKit::Result::Ok;
};
} // namespace AudioKitTest
