// Units on a group's mix, measured on the rendered samples: the filters'
// pass and stop bands, the echo's repeats, the reverb's tail, bypass, the
// chain's order, custom units on every block and a unit played as a voice.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Renders a second of a tone at frequency through a unit on the master group.
double ToneThrough(DspType type, const std::vector<std::pair<int, float>>& parameters, double frequency)
{
    // The result is relative to the untouched sine: adding 6.0206 cancels the sine's own level, so
    // 0 means that the unit left the tone as it was and -24 that it took away 24 dB.
    KitSystem system;
    DSP* unit = nullptr;
    EXPECT_EQ(system->createDSPByType(type, &unit), Result::Ok);
    for (const auto& [index, value] : parameters)
        EXPECT_EQ(unit->setParameter(index, value), Result::Ok);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // In the chain before the tone starts, so that the whole tone passes through the unit.
    EXPECT_EQ(master->addDSP(unit), Result::Ok);
    system.Play(system.Load(MakeWav(Sine(frequency, 1.0), 1, 44100)));
    const std::vector<float> left = Side(system.Mix(44100), 0);
    // After the filter has settled.
    return ToneDb(std::vector<float>(left.begin() + 4410, left.end()), frequency) + 6.0206;
}

// An impulse of 1 in the first frame, then silence.
std::vector<uint8_t> Impulse(double seconds)
{
    // The length in samples, 22050 for half a second. It must come to at least one, as the first
    // sample is written next.
    std::vector<float> samples(size_t(seconds * 44100), 0.0f);
    samples[0] = 1;
    return MakeWav(samples, 1, 44100, true);
}
} // namespace

TEST(Units, FiltersPassAndStopTheirBands)
{
    // Parameter 0 is the cutoff in Hz. The stop band is tested at ten times the cutoff for the
    // low-pass and at a fifth of it for the high-pass.
    EXPECT_LE(ToneThrough(DspType::LowPass, {{0, 500}}, 5000), -24) << "low-pass stops 5 kHz";
    EXPECT_NEAR(ToneThrough(DspType::LowPass, {{0, 500}}, 100), 0, 1) << "low-pass passes 100 Hz";
    EXPECT_LE(ToneThrough(DspType::HighPass, {{0, 500}}, 100), -24) << "high-pass stops 100 Hz";
    EXPECT_NEAR(ToneThrough(DspType::HighPass, {{0, 500}}, 5000), 0, 1) << "high-pass passes 5 kHz";
    EXPECT_NEAR(ToneThrough(DspType::LowPass, {{0, 22000}}, 10000), 0, 1) << "wide open";
    EXPECT_NEAR(ToneThrough(DspType::Distortion, {{0, 0}}, 440), 0, 0.01) << "level 0 leaves the signal";
    EXPECT_NEAR(ToneThrough(DspType::Chorus, {{0, 1}, {1, 0}, {2, 0}, {3, 0}}, 440), 0, 0.01) << "dry only";
}

TEST(Units, EchoRepeatsAtItsDelayWithItsDecay)
{
    KitSystem system;
    DSP* echo = nullptr;
    ASSERT_EQ(system->createDSPByType(DspType::Echo, &echo), Result::Ok);
    ASSERT_EQ(echo->setParameter(0, 100), Result::Ok); // ms
    // Each repeat is this fraction of the one before.
    ASSERT_EQ(echo->setParameter(1, 0.5f), Result::Ok);
    ASSERT_EQ(echo->setParameter(4, 0.8f), Result::Ok); // wet
    // A built-in unit accepts a value out of range and moves it to the nearest limit: 3 ms becomes
    // the minimum of 10, and getParameter gives back the value in use. The delay is then set to
    // 100 again for the measurement.
    EXPECT_EQ(echo->setParameter(0, 3), Result::Ok) << "clamped into range";
    float delay = 0;
    EXPECT_EQ(echo->getParameter(0, &delay), Result::Ok);
    EXPECT_EQ(delay, 10.0f);
    ASSERT_EQ(echo->setParameter(0, 100), Result::Ok);
    // The echo's last parameter is 4, and an index beyond the end is refused rather than clamped.
    EXPECT_EQ(echo->setParameter(5, 1), Result::InvalidParam);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(echo), Result::Ok);
    system.Play(system.Load(Impulse(0.5), FMOD_LOOP_OFF));
    // 100 ms is 4410 frames, so the impulse returns at 4410, 8820 and 13230 with levels of 0.8,
    // 0.4 and 0.2. Silence in frame 4409 shows that the delay is exact to the frame.
    const std::vector<float> left = Side(system.Mix(22050), 0);
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_FLOAT_EQ(left[4410], 0.8f);
    EXPECT_FLOAT_EQ(left[8820], 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(left[13230], 0.8f * 0.25f);
    EXPECT_EQ(left[4409], 0.0f);
}

TEST(Units, LongerDecayGivesALongerReverbTail)
{
    // Sends one impulse through the reverb and returns the level around one second later, long
    // after the 0.1 s clip has ended.
    auto tail = [](float decay) {
        KitSystem system;
        DSP* reverb = nullptr;
        EXPECT_EQ(system->createDSPByType(DspType::SfxReverb, &reverb), Result::Ok);
        reverb->setParameter(1, 0);      // room
        reverb->setParameter(3, decay);  // decay time
        ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        master->addDSP(reverb);
        system.Play(system.Load(Impulse(0.1), FMOD_LOOP_OFF));
        const std::vector<float> mix = system.Mix(2 * 44100);
        // Energy from 0.8 s to 1.2 s.
        return LevelDb(std::vector<float>(mix.begin() + 2 * 35280, mix.begin() + 2 * 52920));
    };
    // A decay time is by convention the time to fall by 60 dB. One second on, a 1 s decay has lost
    // about 60 dB and a 4 s decay about 15, so a margin of 10 dB is modest.
    const double short1 = tail(1), long4 = tail(4);
    EXPECT_GT(long4, short1 + 10) << "a 4 s decay rings on where a 1 s one has died down";
    // The short tail must still be there, or the comparison above would be one with plain silence.
    EXPECT_GT(short1, -200);
}

TEST(Units, BypassedOrInactiveUnitsPassTheMixBitExact)
{
    // The reference goes straight to the master group, so the test also shows that a group in
    // between leaves the samples unchanged.
    const std::vector<uint8_t> clip = MakeWav(Sine(1000, 0.3), 1, 44100);
    KitSystem plain;
    plain.Play(plain.Load(clip));
    const std::vector<float> expected = plain.Mix(8192);
    for (bool bypass : {true, false})
    {
        KitSystem system;
        ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("filtered", &group), Result::Ok);
        std::vector<DSP*> units;
        for (DspType type : {DspType::LowPass, DspType::Echo, DspType::SfxReverb, DspType::Distortion})
        {
            DSP* unit = nullptr;
            ASSERT_EQ(system->createDSPByType(type, &unit), Result::Ok);
            // The two ways to switch a unit off, one for each pass of the loop; both have to leave
            // every sample exactly as it was, with no rounding.
            ASSERT_EQ(bypass ? unit->setBypass(true) : unit->setActive(false), Result::Ok);
            ASSERT_EQ(group->addDSP(unit), Result::Ok);
        }
        // Paused while it moves to the group, so that none of its blocks are mixed before the
        // units are in its way.
        Channel voice = system.Play(system.Load(clip), true);
        voice.setChannelGroup(group);
        voice.setPaused(false);
        EXPECT_EQ(system.Mix(8192), expected) << (bypass ? "bypassed" : "inactive");
    }
}

namespace
{
// What one custom unit notes about its calls. Several recorders share one order vector, so their
// ids appear there in the order in which the units ran.
struct Recorder
{
    std::vector<int>* order;
    int id;
    float gain;
    int blocks = 0;
    unsigned frames = 0;
    // Turns false at the first block that breaks the rule and stays so, which lets one check at
    // the end cover all the blocks.
    bool sawInput = true;
};

// Finds its Recorder through the unit's user data, which createDSP takes from the description. The
// length counts frames, so a block holds length * inchannels samples.
Result RecordingRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inchannels, int outchannels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    Recorder* recorder = static_cast<Recorder*>(data);
    ++recorder->blocks;
    recorder->frames += length;
    recorder->order->push_back(recorder->id);
    // This has to come before the loop that writes out, because it checks that the block arrives
    // with its input already copied to the output.
    recorder->sawInput = recorder->sawInput && inchannels == 2 && outchannels == 2 && out[0] == in[0];
    for (unsigned i = 0; i < length * unsigned(inchannels); ++i)
        out[i] = in[i] * recorder->gain;
    return Result::Ok;
}

DSP* MakeRecorder(KitSystem& system, Recorder& recorder)
{
    FMOD_DSP_DESCRIPTION description;
    description.read = &RecordingRead;
    description.userdata = &recorder;
    DSP* unit = nullptr;
    EXPECT_EQ(system->createDSP(&description, &unit), Result::Ok);
    return unit;
}
} // namespace

TEST(Units, CustomUnitsSeeEveryBlockInTheOrderAdded)
{
    KitSystem system;
    std::vector<int> order;
    Recorder first{&order, 1, 0.5f}, second{&order, 2, 1.0f};
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("custom", &group), Result::Ok);
    DSP* a = MakeRecorder(system, first);
    DSP* b = MakeRecorder(system, second);
    ASSERT_EQ(group->addDSP(a), Result::Ok);
    ASSERT_EQ(group->addDSP(b), Result::Ok);
    Channel voice = system.Play(system.Load(MakeWav(Sine(440, 1.0), 1, 44100)), true);
    voice.setChannelGroup(group);
    voice.setPaused(false);
    // Ten blocks of 1024 frames, so each unit must be called ten times.
    const std::vector<float> mix = system.Mix(10 * 1024);
    EXPECT_EQ(first.blocks, 10);
    EXPECT_EQ(first.frames, 10u * 1024);
    EXPECT_EQ(second.blocks, 10);
    EXPECT_TRUE(first.sawInput && second.sawInput) << "stereo in, and out starts as a copy of in";
    // The ids come in pairs, one pair to a block, and each pair must be 1 then 2.
    for (size_t i = 0; i + 1 < order.size(); i += 2)
        ASSERT_EQ((std::vector<int>{order[i], order[i + 1]}), (std::vector<int>{1, 2}));
    // The gains multiply to 0.5 * 1 = 0.5, which puts the sine another 6.0206 dB lower.
    EXPECT_NEAR(LevelDb(Side(mix, 0)), -6.0206 - 6.0206, 0.1);

    // Moved to another chain, it leaves this one; bypassed, it is not called.
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // A unit sits in one chain at a time: adding it to the master takes it out of the group, whose
    // count falls from 2 to 1.
    ASSERT_EQ(master->addDSP(a), Result::Ok);
    int count = 0;
    group->getNumDSPs(&count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(a->setBypass(true), Result::Ok);
    // One more block: the bypassed unit stays at 10 calls while the one still in the group goes to
    // 11.
    system.Mix(1024);
    EXPECT_EQ(first.blocks, 10);
    EXPECT_EQ(second.blocks, 11);
    // Takes the unit out of its chain without destroying it, so it can still be asked whether it
    // is attached.
    ASSERT_EQ(b->remove(), Result::Ok);
    bool attached = true;
    EXPECT_EQ(b->isAttached(&attached), Result::Ok);
    EXPECT_FALSE(attached);
}

TEST(Units, AUnitPlaysAsAVoiceFromSilence)
{
    KitSystem system;
    std::vector<int> order;
    Recorder recorder{&order, 1, 1.0f};
    FMOD_DSP_DESCRIPTION description;
    description.userdata = &recorder;
    // Played as a voice the unit has no input but silence, so its output is 0.25 in every sample.
    description.read = [](FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int channels, int) {
        void* data = nullptr;
        state->instance->getUserData(&data);
        ++static_cast<Recorder*>(data)->blocks;
        for (unsigned i = 0; i < length * unsigned(channels); ++i)
            out[i] = in[i] + 0.25f; // a constant out of silence
        return Result::Ok;
    };
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(&description, &unit), Result::Ok);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // Put in a chain first, so that playDSP has something to detach it from.
    ASSERT_EQ(master->addDSP(unit), Result::Ok);
    Channel voice;
    ASSERT_EQ(system->playDSP(unit, false, &voice), Result::Ok);
    // Starts at 1, so that the 0 checked below must have been written by the call.
    int count = 1;
    master->getNumDSPs(&count);
    EXPECT_EQ(count, 0) << "detached from the chain to play";
    const std::vector<float> mix = system.Mix(2048);
    EXPECT_FLOAT_EQ(mix[100], 0.25f);
    EXPECT_EQ(recorder.blocks, 2);
    Sound* sound = reinterpret_cast<Sound*>(&count);
    EXPECT_EQ(voice.getCurrentSound(&sound), Result::Ok);
    EXPECT_EQ(sound, nullptr);
    // Releasing the unit ends the voice that plays it, after which the handle is no longer valid.
    ASSERT_EQ(unit->release(), Result::Ok);
    bool playing = true;
    EXPECT_EQ(voice.isPlaying(&playing), Result::InvalidHandle) << "its unit released, the voice is gone";
}
