// The audio kit's mixer beside OpenAL Soft's software renderer (a loopback
// device rendering on the caller's thread) and a plain mixing loop: 100 3D
// voices of a looping mono clip, each at its own pitch (resampled, linear),
// position and a low-pass of its own, into 8,192 stereo float frames. And
// the kit's Ogg Vorbis decoding (sound creation as a decoded sample) beside
// libvorbisfile's ov_read_float on the same clip. Ratios read ours / peer.
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Shared by the three mixing benchmarks so that each does the same work: one iteration is 8192 x
// 100 = 819,200 voice-frames, or about 186 ms of sound at 44.1 kHz.
constexpr int kVoices = 100;
constexpr unsigned kFrames = 8192;
constexpr float kCutoff = 2000;

// The clip: a second of a mono tone with some noise (decoded floats).
const std::vector<float>& Clip()
{
    // Built on the first call and shared afterwards. Each mixing benchmark fetches it during
    // setup, so generating it never falls inside a timed loop.
    static const std::vector<float> clip = [] {
        std::vector<float> samples = AudioKitTest::Sine(220, 1.0, 44100, 1, 0.4f);
        uint32_t seed = 1;
        for (float& s : samples)
        {
            // A linear congruential step that relies on unsigned wraparound. The fixed seed gives
            // every run the same noise.
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves a signed 24-bit value, -8388608 to 8388607, so the noise added
            // stays within 0.1 either way.
            s += float(int32_t(seed) >> 8) * (0.1f / 8388608.0f);
        }
        return samples;
    }();
    return clip;
}

// Spreads the voices from 0.75 (voice 0) to 1.245 (voice 99). Voice 50 lands on exactly 1.
float Pitch(int voice) { return 0.75f + 0.5f * float(voice) / kVoices; }
// Places the voices evenly on a circle of radius 10 around the origin, at height 0: voice 0 at (0,
// 0, 10), voice 25 at about (10, 0, 0).
AudioKit::Vector3 Position(int voice)
{
    const float angle = 6.2831853f * float(voice) / kVoices;
    return {10 * std::sin(angle), 0, 10 * std::cos(angle)};
}

// The floor of 1 keeps the gain from exceeding 1 and avoids a division by zero. At the radius of
// 10 used here the gain is 0.1, the same as in the plain loop.
float InverseDistance(AudioKit::Channel, float distance) { return 1.0f / std::max(distance, 1.0f); }

void MixKelto(benchmark::State& state)
{
    using namespace AudioKit;
    AudioKitTest::KitSystem system(kVoices + 4);
    system->set3DRolloffCallback(&InverseDistance);
    // Looping keeps all voices sounding however many iterations run. A block takes up to about
    // 10,200 clip frames, so a one-second clip would otherwise run out within a few blocks.
    Sound* sound = system.Load(AudioKitTest::MakeWav(Clip(), 1, 44100, true), FMOD_LOOP_NORMAL | FMOD_3D);
    for (int v = 0; v < kVoices; ++v)
    {
        // The low-pass is attached to a group, so a filter per voice needs a group per voice.
        ChannelGroup* group = nullptr;
        system->createChannelGroup("voice", &group);
        DSP* lowPass = nullptr;
        system->createDSPByType(DspType::LowPass, &lowPass);
        lowPass->setParameter(0, kCutoff);
        group->addDSP(lowPass);
        // Started paused and released only at the end of the loop body, so that group, frequency
        // and position are in place before the voice is mixed.
        Channel voice = system.Play(sound, true);
        voice.setChannelGroup(group);
        // Takes a rate in Hz, not a ratio: voice 0 plays at 33,075.
        voice.setFrequency(44100 * Pitch(v));
        const Vector3 position = Position(v);
        voice.set3DAttributes(&position, nullptr);
        voice.setPaused(false);
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state)
    {
        system->mixToMemory(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kVoices);
}

void MixOpenAl(benchmark::State& state)
{
    // The loopback calls are an extension, so they are looked up at run time. Without them the
    // benchmark is skipped with an error, and nothing is measured.
    auto loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!loopbackOpen || !render)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    ALCdevice* device = loopbackOpen(nullptr);
    // Key and value pairs closed by a 0. Stereo float makes the rendered frames fit the output
    // vector, two floats each.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 44100, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kVoices + 4, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // The al calls below act on the current context, so this must come before them.
    alcMakeContextCurrent(context);
    auto genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    auto filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    auto filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    auto deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    auto getStringi = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    // Stays -1 when the resampler list is unavailable or has no matching name, and the sources
    // then keep the default resampler. If several names contain "Linear", the last one is used.
    ALint linear = -1;
    if (getStringi)
    {
        const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint i = 0; i < count; ++i)
            if (std::strstr(getStringi(AL_RESAMPLER_NAME_SOFT, i), "Linear"))
                linear = i;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, Clip().data(), ALsizei(Clip().size() * sizeof(float)), 44100);
    std::vector<ALuint> sources(kVoices), filters(kVoices);
    alGenSources(kVoices, sources.data());
    genFilters(kVoices, filters.data());
    for (int v = 0; v < kVoices; ++v)
    {
        // EFX's low-pass is a high shelf: its gain at 5 kHz stands for the cutoff.
        filteri(filters[size_t(v)], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        filterf(filters[size_t(v)], AL_LOWPASS_GAINHF, 0.25f);
        const ALuint source = sources[size_t(v)];
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_PITCH, Pitch(v));
        const AudioKit::Vector3 p = Position(v);
        alSource3f(source, AL_POSITION, p.x, p.y, -p.z); // OpenAL is right-handed
        // Attaching copies the filter's settings into the source, so the type and gain have to be
        // set beforehand.
        alSourcei(source, AL_DIRECT_FILTER, ALint(filters[size_t(v)]));
        if (linear >= 0)
            alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, linear);
        alSourcePlay(source);
    }
    std::vector<float> out(2 * kFrames);
    for (auto _ : state)
    {
        render(device, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kVoices);
    // Sources go first because a buffer still attached to a source cannot be deleted. The context
    // is then released before it is destroyed, and the device is closed last.
    alDeleteSources(kVoices, sources.data());
    deleteFilters(kVoices, filters.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// What a user would write by hand: linear resampling, a biquad low-pass,
// a constant-power pan and 1/d gain per voice.
void MixPlainLoop(benchmark::State& state)
{
    // The playback position in clip frames, the pan gains, and the filter's coefficients and
    // memory. position, s1 and s2 carry over from block to block, so the sound continues without a
    // break.
    struct PlainVoice
    {
        double position = 0;
        double step = 1;
        float left = 0, right = 0;
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
    };
    const std::vector<float>& clip = Clip();
    const double length = double(clip.size());
    std::vector<PlainVoice> voices(kVoices);
    // The cutoff as an angle per sample, about 0.285, and the biquad's alpha for a Q of 0.7071,
    // about 0.199.
    const double w = 2 * 3.14159265358979 * kCutoff / 44100, alpha = std::sin(w) / (2 * 0.70710678);
    for (int v = 0; v < kVoices; ++v)
    {
        PlainVoice& voice = voices[size_t(v)];
        // The clip and the output are both at 44.1 kHz, so the pitch is directly the number of
        // clip frames per output frame.
        voice.step = Pitch(v);
        const AudioKit::Vector3 p = Position(v);
        const float gain = 1.0f / std::sqrt(p.x * p.x + p.z * p.z);
        // The sine of the direction, -1 to 1, maps to an angle from 0 to a quarter turn. Straight
        // ahead gives both sides 0.0707; fully right gives 0 and 0.1. The squares of the two gains
        // add up to gain squared, so the power does not depend on direction.
        const float theta = (std::sin(std::atan2(p.x, p.z)) + 1) * 3.14159265f / 4;
        voice.left = gain * std::cos(theta);
        voice.right = gain * std::sin(theta);
        const double a0 = 1 + alpha;
        voice.b0 = (1 - std::cos(w)) / 2 / a0;
        voice.b1 = (1 - std::cos(w)) / a0;
        voice.b2 = voice.b0;
        voice.a1 = -2 * std::cos(w) / a0;
        voice.a2 = (1 - alpha) / a0;
    }
    std::vector<float> out(2 * kFrames), mono(kFrames);
    for (auto _ : state)
    {
        // The voices add into this buffer, so the previous block must be cleared first.
        std::fill(out.begin(), out.end(), 0.0f);
        for (PlainVoice& voice : voices)
        {
            for (unsigned i = 0; i < kFrames; ++i)
            {
                const size_t index = size_t(voice.position);
                const float t = float(voice.position - double(index));
                // After the clip's last frame the neighbour is frame 0, so interpolation runs
                // smoothly across the loop point.
                const float a = clip[index], b = clip[index + 1 < clip.size() ? index + 1 : 0];
                const double x = a + (b - a) * t;
                // A biquad in transposed direct form II. The order matters: y needs the old s1,
                // and the new s1 needs the old s2.
                const double y = voice.b0 * x + voice.s1;
                voice.s1 = voice.b1 * x - voice.a1 * y + voice.s2;
                voice.s2 = voice.b2 * x - voice.a2 * y;
                mono[i] = float(y);
                voice.position += voice.step;
                // One subtraction is enough, as a step is at most 1.245 frames. It keeps position
                // below the clip's length, so index is always valid on the next pass.
                if (voice.position >= length)
                    voice.position -= length;
            }
            for (unsigned i = 0; i < kFrames; ++i)
            {
                out[2 * i] += mono[i] * voice.left;
                out[2 * i + 1] += mono[i] * voice.right;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kVoices);
}

// Ten seconds of stereo Ogg Vorbis.
const std::vector<uint8_t>& OggClip()
{
    // Encoded once, and fetched by both decoding benchmarks before their timed loops.
    static const std::vector<uint8_t> ogg = AudioKitTest::MakeOgg(AudioKitTest::Sine(440, 10.0, 44100, 2), 2, 44100);
    return ogg;
}

void DecodeKelto(benchmark::State& state)
{
    using namespace AudioKit;
    AudioKitTest::KitSystem system(4);
    const std::vector<uint8_t>& ogg = OggClip();
    for (auto _ : state)
    {
        FMOD_CREATESOUNDEXINFO exinfo;
        exinfo.cbsize = sizeof(exinfo);
        // The name argument below carries a pointer to the bytes, so their count has to be passed
        // here.
        exinfo.length = ogg.size();
        Sound* sound = nullptr;
        // The data is used in place rather than copied, so it must outlive the sound; the static
        // vector does.
        system->createSound(reinterpret_cast<const char*>(ogg.data()), FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT,
                            &exinfo, &sound);
        benchmark::DoNotOptimize(sound);
        // Releasing is part of the measured time, just as the peer frees its decoder and float
        // array in every pass.
        sound->release();
    }
    // Counts encoded bytes, as the peer does, so the two throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ogg.size()));
}

// A read cursor over bytes it does not own. position must stay between 0 and the size, or the
// subtraction in the read callback would wrap around.
struct MemoryFile
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

void DecodeVorbisFile(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = OggClip();
    // Zeroed so that the close callback stays null: ov_clear then leaves the MemoryFile on the
    // stack alone.
    ov_callbacks callbacks{};
    // Follows fread: copies what is left at most and returns whole items, so 0 marks the end.
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) {
        MemoryFile* file = static_cast<MemoryFile*>(source);
        const size_t bytes = std::min(size * count, file->bytes->size() - file->position);
        std::memcpy(out, file->bytes->data() + file->position, bytes);
        file->position += bytes;
        return bytes / size;
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) {
        MemoryFile* file = static_cast<MemoryFile*>(source);
        // Any origin other than SEEK_SET and SEEK_CUR counts from the end. Going to exactly the
        // size is allowed; anything outside is refused and leaves the position unchanged.
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(file->position) : int64_t(file->bytes->size());
        if (base + offset < 0 || base + offset > int64_t(file->bytes->size()))
            return -1;
        file->position = size_t(base + offset);
        return 0;
    };
    callbacks.tell_func = [](void* source) { return long(static_cast<MemoryFile*>(source)->position); };
    for (auto _ : state)
    {
        // A new cursor for each pass, since decoding leaves the old one moved.
        MemoryFile file{&ogg, 0};
        OggVorbis_File vorbis;
        ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks);
        // The total for the whole stream in frames per channel. It needs a seekable source, which
        // the seek and tell callbacks provide.
        const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
        const int channels = ov_info(&vorbis, -1)->channels;
        std::vector<float> pcm(size_t(frames) * size_t(channels));
        size_t done = 0;
        int section = 0;
        float** planes = nullptr;
        long got;
        // got is in frames, at most 4096 a call and often fewer. Both 0 at the end and a negative
        // error code end the loop.
        while ((got = ov_read_float(&vorbis, &planes, 4096, &section)) > 0)
        {
            // The library returns one array per channel; this interleaves them behind the frames
            // already done. In stereo, frame 3 of channel 1 goes to index 7.
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c)
                    pcm[(done + size_t(i)) * size_t(channels) + size_t(c)] = planes[c][i];
            done += size_t(got);
        }
        benchmark::DoNotOptimize(pcm.data());
        ov_clear(&vorbis);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ogg.size()));
}
} // namespace

int main(int argc, char** argv)
{
    // These names must match the strings given to AddComparison below, which pair each kit result
    // with its peer.
    benchmark::RegisterBenchmark("Mix100/Kelto", MixKelto)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Mix100/OpenALSoft", MixOpenAl)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Mix100/PlainLoop", MixPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Wall time matters here: the kit decodes on its stream thread, and the calling thread's CPU
    // time would leave that work out.
    benchmark::RegisterBenchmark("OggDecode/Kelto", DecodeKelto)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("OggDecode/VorbisFile", DecodeVorbisFile)->Unit(benchmark::kMillisecond)->UseRealTime();
    BenchmarkReport report("kelto_bench_audiokit", "the audio kit's mixer and Ogg decoding against OpenAL Soft, "
                                                   "a plain loop and libvorbisfile");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100 resampled 3D voices, a low-pass each, 8192 frames: OpenAL Soft", "Mix100/Kelto",
                         "Mix100/OpenALSoft");
    report.AddComparison("100 resampled 3D voices, a low-pass each, 8192 frames: plain loop", "Mix100/Kelto",
                         "Mix100/PlainLoop");
    report.AddComparison("10 s stereo Ogg Vorbis decoded to floats: libvorbisfile", "OggDecode/Kelto",
                         "OggDecode/VorbisFile");
    report.AddNote("Kelto: memory output mixed on the benchmark's thread, each voice in its own group with a 12 dB/octave "
                   "low-pass at 2 kHz, the gain from a 1/d rolloff callback, 32.32 fixed-point linear resampling.");
    report.AddNote("OpenAL Soft 1.19 (libopenal1): ALC_SOFT_loopback device, stereo float at 44.1 kHz, no HRTF, the "
                   "linear resampler, an EFX low-pass (gain HF 0.25) per source as its direct filter, inverse "
                   "distance clamped. Plain loop: double-precision biquad and pan per voice, written as a user would.");
    report.AddNote("Ogg: the kit decodes through libogg and libvorbis directly (sound creation as a decoded sample, "
                   "on its stream thread); the peer is ov_open_callbacks + ov_read_float from memory into a float array.");
    return report.Run();
}
