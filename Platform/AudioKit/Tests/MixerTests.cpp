// The mixer measured on its rendered samples: a sine's pitch and level
// through volume, pan and frequency; start and end delays to the frame;
// voices taken by priority; group volumes; the kit's memory.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A second of a 440 Hz sine at 0.5, 16-bit mono, looping.
std::vector<uint8_t> SineWav(double frequency = 440) { return MakeWav(Sine(frequency, 1.0), 1, 44100); }
// Each further halving of a volume takes off another 6.0206 dB, which is where the expected levels
// below come from.
constexpr double kSineDb = -6.0206; // 20 log10(0.5)

// A constant signal makes the frame where a voice starts or stops visible as a step; a sine would
// itself be zero at its first frame.
std::vector<uint8_t> ConstantWav(float value, double seconds)
{
    return MakeWav(std::vector<float>(size_t(seconds * 44100), value), 1, 44100, true);
}
} // namespace

TEST(Mixer, SineKeepsPitchAndLevelThroughVolumePanAndFrequency)
{
    struct Case
    {
        const char* what;
        float volume, pan, frequency;
        double hertz, leftDb, rightDb;
    };
    // Pan at centre leaves both sides at the clip's full level, and a hard pan silences one side,
    // which LevelDb reports as its -240 dB floor. Playing the 44100 Hz clip at 88200 doubles 440
    // Hz to 880 Hz without touching the level; the clip then loops to fill the mixed second.
    const Case cases[] = {
        {"centre", 1, 0, 44100, 440, kSineDb, kSineDb},
        {"volume 0.5", 0.5f, 0, 44100, 440, kSineDb - 6.0206, kSineDb - 6.0206},
        {"pan left", 1, -1, 44100, 440, kSineDb, -240},
        {"pan right", 1, 1, 44100, 440, -240, kSineDb},
        {"double frequency", 1, 0, 88200, 880, kSineDb, kSineDb},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KitSystem system;
        Sound* sound = system.Load(SineWav());
        // Started paused so that volume, pan and frequency are all in place from the first mixed
        // frame; a late change would blend two settings in the measurement.
        Channel voice = system.Play(sound, true);
        ASSERT_EQ(voice.setVolume(c.volume), Result::Ok);
        ASSERT_EQ(voice.setPan(c.pan), Result::Ok);
        ASSERT_EQ(voice.setFrequency(c.frequency), Result::Ok);
        ASSERT_EQ(voice.setPaused(false), Result::Ok);
        const std::vector<float> mix = system.Mix(44100);
        for (int side = 0; side < 2; ++side)
        {
            const std::vector<float> channel = Side(mix, side);
            const double expected = side == 0 ? c.leftDb : c.rightDb;
            // A silent side has no zero crossings to measure, so it is checked for level alone.
            // The -200 limit sits above the -240 dB floor and far below the levels expected of a
            // sounding side.
            if (expected < -200)
            {
                EXPECT_LT(LevelDb(channel), -200) << "side " << side;
                continue;
            }
            EXPECT_NEAR(MeasureFrequency(channel), c.hertz, 0.5) << "side " << side;
            EXPECT_NEAR(LevelDb(channel), expected, 0.1) << "side " << side;
        }
    }
}

TEST(Mixer, StartAndEndDelaysLandOnExactFrames)
{
    KitSystem system;
    Sound* sound = system.Load(ConstantWav(0.25f, 1.0));
    // Odd frames inside the second and fourth blocks.
    const uint64_t start = 1024 + 333, end = 3 * 1024 + 77;
    // The delays are absolute DSP clock values. This system's clock has not advanced yet, so they
    // double as indexes into the mix below: start is frame 1357 and end is frame 3149.
    Channel voice = system.Play(sound, true);
    ASSERT_EQ(voice.setDelay(DelayType::DspClockStart, start), Result::Ok);
    ASSERT_EQ(voice.setDelay(DelayType::DspClockEnd, end), Result::Ok);
    uint64_t read = 0;
    EXPECT_EQ(voice.getDelay(DelayType::DspClockEnd, &read), Result::Ok);
    EXPECT_EQ(read, end);
    ASSERT_EQ(voice.setPaused(false), Result::Ok);
    // Six blocks reach well past the end delay, so one mix holds the silence before, the sound and
    // the silence after.
    const std::vector<float> left = Side(system.Mix(6 * 1024), 0);
    // The voice sounds over a half-open range: the start frame is the first one heard, and the end
    // frame is already silent. Both limits fall inside a block, so rounding to block edges would
    // fail these four checks.
    EXPECT_EQ(left[start - 1], 0.0f);
    EXPECT_FLOAT_EQ(left[start], 0.25f);
    EXPECT_FLOAT_EQ(left[end - 1], 0.25f);
    EXPECT_EQ(left[end], 0.0f);
    bool paused = false;
    // The sound loops, so nothing but the end delay could have finished this voice; its handle is
    // dead afterwards.
    EXPECT_EQ(voice.getPaused(&paused), Result::InvalidHandle) << "ended at its end delay";
    uint64_t clock = 0;
    EXPECT_EQ(system->getDSPClock(&clock), Result::Ok);
    EXPECT_EQ(clock, 6u * 1024);
}

TEST(Mixer, VoicesEndOrAreTakenByRank)
{
    // Two voices in all, so the third play below has to take one that is in use.
    KitSystem system(2);
    Sound* loop = system.Load(ConstantWav(0.1f, 0.5));
    Channel first = system.Play(loop);
    Channel second = system.Play(loop);
    // Equal rank: the oldest voice is taken.
    Channel third = system.Play(loop);
    bool paused = false;
    EXPECT_EQ(first.getPaused(&paused), Result::InvalidHandle);
    EXPECT_EQ(second.getPaused(&paused), Result::Ok);
    EXPECT_EQ(third.getPaused(&paused), Result::Ok);
    // The third voice reuses the first one's slot, with the same index but a different handle, so
    // the old handle cannot steer the new voice.
    EXPECT_NE(first, third) << "the slot's handle carries a new generation";
    EXPECT_EQ(first.getIndex(), third.getIndex());

    // A voice ranking above the new one is never taken.
    ASSERT_EQ(second.setPriority(0), Result::Ok);
    ASSERT_EQ(third.setPriority(10), Result::Ok);
    // The last argument is the priority a new voice starts with, and a larger number ranks lower.
    // At 200 the newcomer ranks below both playing voices, at 0 and 10, so it gets no slot.
    ASSERT_EQ(loop->setDefaults(44100, 1, 0, 200), Result::Ok);
    Channel refused;
    // Called on the system directly, because Play would throw on the refusal that is expected
    // here.
    EXPECT_EQ(system->playSound(loop, false, &refused), Result::ChannelAlloc);
    EXPECT_TRUE(refused.isNull());
    // The lowest-ranked one not above the new one goes.
    ASSERT_EQ(loop->setDefaults(44100, 1, 0, 10), Result::Ok);
    Channel fourth = system.Play(loop);
    EXPECT_EQ(third.getPaused(&paused), Result::InvalidHandle);
    EXPECT_EQ(second.getPaused(&paused), Result::Ok);

    // A one-shot that plays out ends by itself.
    Sound* once = system.Load(ConstantWav(0.1f, 0.01), FMOD_LOOP_OFF);
    // Frees a slot, so the one-shot does not have to compete with the second voice.
    ASSERT_EQ(fourth.stop(), Result::Ok);
    Channel shot = system.Play(once);
    bool playing = false;
    EXPECT_EQ(shot.isPlaying(&playing), Result::Ok);
    EXPECT_TRUE(playing);
    // The clip lasts 0.01 s, or 441 frames, so 2048 frames run well past its end.
    system.Mix(2048);
    EXPECT_EQ(shot.isPlaying(&playing), Result::InvalidHandle);
    // The flag was true before the call, so this shows that isPlaying writes false even when it
    // returns InvalidHandle.
    EXPECT_FALSE(playing);
    int count = 0;
    EXPECT_EQ(system->getChannelsPlaying(&count), Result::Ok);
    // The second voice is still looping; the finished one-shot is no longer counted.
    EXPECT_EQ(count, 1);
    // A default-constructed channel refers to no voice, and calls on it return an error.
    EXPECT_EQ(Channel().stop(), Result::InvalidHandle);
}

TEST(Mixer, GroupVolumesMultiplyDownTheTree)
{
    KitSystem system;
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(system->createChannelGroup("outer", &outer), Result::Ok);
    ASSERT_EQ(system->createChannelGroup("inner", &inner), Result::Ok);
    ASSERT_EQ(outer->addGroup(inner), Result::Ok);
    // The outer group already contains the inner one, so the reverse link would close a cycle and
    // is refused.
    EXPECT_EQ(inner->addGroup(outer), Result::DspConnection) << "no loops";
    ASSERT_EQ(outer->setVolume(0.5f), Result::Ok);
    ASSERT_EQ(inner->setVolume(0.5f), Result::Ok);
    // Held paused until it sits in the inner group, so no frame is mixed with the master group's
    // volume alone.
    Channel voice = system.Play(system.Load(SineWav()), true);
    ASSERT_EQ(voice.setChannelGroup(inner), Result::Ok);
    ASSERT_EQ(voice.setPaused(false), Result::Ok);
    // The volumes multiply, 0.5 * 0.5 = 0.25, which is 12.041 dB below the clip's own level: about
    // -18.06 dB.
    EXPECT_NEAR(LevelDb(Side(system.Mix(44100), 0)), kSineDb - 12.041, 0.1);

    // Releasing a group hands its voices and children to the master group.
    ASSERT_EQ(outer->release(), Result::Ok);
    ChannelGroup* parent = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), Result::Ok);
    ASSERT_EQ(inner->getParentGroup(&parent), Result::Ok);
    EXPECT_EQ(parent, master);
    EXPECT_EQ(master->release(), Result::BadCommand);
    // With the outer group gone, only the inner 0.5 still applies, so the level rises to about
    // -12.04 dB. The looping voice keeps playing through the release.
    EXPECT_NEAR(LevelDb(Side(system.Mix(44100), 0)), kSineDb - 6.0206, 0.1);
}

namespace
{
// Bytes handed out minus bytes given back, so zero means that no counted block is outstanding.
std::atomic<int64_t> s_Allocated{0};
std::atomic<int> s_SampleBlocks{0};
void* CountingAlloc(unsigned size, uint32_t type)
{
    s_Allocated += size;
    if (type == kMemorySampleData)
        ++s_SampleBlocks;
    // The free callback receives no size, so the size is kept in 16 bytes in front of the block. A
    // request for 100 bytes allocates 116 and returns the address 16 bytes in, which keeps
    // malloc's usual 16-byte alignment.
    void* block = std::malloc(size + 16);
    *static_cast<uint64_t*>(block) = size;
    return static_cast<char*>(block) + 16;
}
void CountingFree(void* pointer, uint32_t)
{
    // Steps back over the header to the address malloc returned; the offset must match the one in
    // CountingAlloc.
    char* block = static_cast<char*>(pointer) - 16;
    s_Allocated -= int64_t(*reinterpret_cast<uint64_t*>(block));
    std::free(block);
}
} // namespace

TEST(Mixer, MemoryGoesThroughTheCallbacksAndComesBack)
{
    // Installed before any system exists here, since the same call is refused once the kit holds
    // memory.
    ASSERT_EQ(Memory_Initialize(nullptr, 0, &CountingAlloc, nullptr, &CountingFree, kMemoryAll), Result::Ok);
    {
        // The inner scope destroys the system, and so releases it, before the count is compared
        // with zero.
        KitSystem system;
        EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, kMemoryAll), Result::Initialized)
            << "not while the kit holds memory";
        Sound* sound = system.Load(SineWav());
        system.Play(sound);
        DSP* echo = nullptr;
        ASSERT_EQ(system->createDSPByType(DspType::Echo, &echo), Result::Ok);
        system.Mix(4096);
        // One second of mono at 4 bytes a sample is 176400 bytes, twice the size of the 16-bit
        // samples in the clip.
        EXPECT_GT(s_Allocated.load(), 44100 * 4) << "the decoded sample came from the callbacks";
        EXPECT_GT(s_SampleBlocks.load(), 0);
        int64_t current = 0, maximum = 0;
        EXPECT_EQ(Memory_GetStats(&current, &maximum), Result::Ok);
        EXPECT_GT(current, 0);
        EXPECT_GE(maximum, current);
    }
    EXPECT_EQ(s_Allocated.load(), 0) << "everything was given back";
    // The call that returned Initialized inside the scope is accepted now that the system is gone.
    EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, kMemoryAll), Result::Ok);
    // A non-null block with a length asks the kit to work from the caller's own memory, which it
    // answers with Unsupported.
    EXPECT_EQ(Memory_Initialize(&s_Allocated, 64, nullptr, nullptr, nullptr, kMemoryAll), Result::Unsupported);
}

TEST(Mixer, ErrorTextsCoverEveryCode)
{
    // The codes run from 0 to 95 without a gap. A new code at the end moves this limit and the 96
    // checked below together.
    for (int code = 0; code <= 95; ++code)
    {
        EXPECT_STRNE(GetErrorString(code), "Unknown error.") << code;
        // Catches a code whose text is empty or a bare stub, which the comparison above would let
        // through.
        EXPECT_GT(std::strlen(GetErrorString(code)), 5u) << code;
    }
    EXPECT_STREQ(GetErrorString(96), "Unknown error.");
    EXPECT_STREQ(GetErrorString(-1), "Unknown error.");
    EXPECT_STREQ(GetErrorString(Result::InvalidHandle),
                 "The voice is gone: it ended, was stopped or was taken by another voice.");
}

TEST(Mixer, SettingsBeforeInitAndFormatsAfter)
{
    System* system = nullptr;
    // Uses a raw system instead of KitSystem, because KitSystem calls init in its constructor and
    // the first half needs the state before that.
    ASSERT_EQ(System_Create(&system), Result::Ok);
    ASSERT_EQ(system->setOutput(OutputType::Memory), Result::Ok);
    EXPECT_EQ(system->setDSPBufferSize(100, 4), Result::InvalidParam);
    EXPECT_EQ(system->setDSPBufferSize(512, 4), Result::Ok);
    EXPECT_EQ(system->setSpeakerMode(SpeakerMode::FivePointOne), Result::Ok);
    EXPECT_EQ(system->setStreamBufferSize(64000, TimeUnit::PcmBytes), Result::Ok);
    int drivers = 0;
    EXPECT_EQ(system->getNumDrivers(&drivers), Result::Ok);
    EXPECT_EQ(drivers, 1);
    EXPECT_EQ(system->createChannelGroup("early", nullptr), Result::InvalidParam);
    Sound* sound = nullptr;
    // Settings can be stored before init, but creating a sound cannot succeed until init has run.
    EXPECT_EQ(system->createSound("x", FMOD_DEFAULT, nullptr, &sound), Result::Uninitialized);
    const IosDriverData data{4, false, false};
    ASSERT_EQ(system->init(100, kInitEnableProfile, &data), Result::Ok);
    // From here the system is running: a second init and a change of speaker mode are both refused
    // with Initialized.
    EXPECT_EQ(system->init(100, 0, nullptr), Result::Initialized);
    EXPECT_EQ(system->setSpeakerMode(SpeakerMode::Stereo), Result::Initialized);
    // Starts from a value other than the expected one, so a getter that wrote nothing would fail
    // the check.
    SpeakerMode mode = SpeakerMode::Raw;
    EXPECT_EQ(system->getSpeakerMode(&mode), Result::Ok);
    EXPECT_EQ(mode, SpeakerMode::FivePointOne) << "stored and reported";
    int rate = 0, outputs = 0, inputs = 0, bits = 0;
    SoundFormat format = SoundFormat::None;
    EXPECT_EQ(system->getSoftwareFormat(&rate, &format, &outputs, &inputs, &bits), Result::Ok);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(outputs, 2) << "the mix stays stereo";
    unsigned length = 0;
    int count = 0;
    EXPECT_EQ(system->getDSPBufferSize(&length, &count), Result::Ok);
    EXPECT_EQ(length, 512u);
    IosDriverData stored;
    EXPECT_EQ(system->getIosDriverData(&stored), Result::Ok);
    EXPECT_EQ(stored.audioCategory, 4);
    std::vector<float> block(2 * 700);
    // Mixing happens in whole blocks: 700 frames need two of 512, so the clock moves to 1024
    // although fewer frames were delivered.
    EXPECT_EQ(system->mixToMemory(block.data(), 700), Result::Ok);
    uint64_t clock = 0;
    system->getDSPClock(&clock);
    EXPECT_EQ(clock, 1024u) << "two blocks of 512 mixed for 700 frames";
    const std::vector<uint8_t> clip = MakeWav(Sine(440, 0.1), 1, 44100);
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = clip.size();
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(clip.data()), FMOD_OPENMEMORY, &exinfo, &sound),
              Result::Ok);
    // Kept across the close, to be compared with a handle from after it.
    Channel before;
    ASSERT_EQ(system->playSound(sound, true, &before), Result::Ok);
    // Close keeps the settings: init runs again.
    EXPECT_EQ(system->close(), Result::Ok);
    // No setting is repeated here: the memory output chosen before the first init still holds.
    EXPECT_EQ(system->init(8, 0, nullptr), Result::Ok);
    system->getDSPClock(&clock);
    // The clock starts again from zero with the new init.
    EXPECT_EQ(clock, 0u);
    // The sound is created anew after the close; clip and exinfo are reused unchanged.
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(clip.data()), FMOD_OPENMEMORY, &exinfo, &sound),
              Result::Ok);
    Channel after;
    ASSERT_EQ(system->playSound(sound, true, &after), Result::Ok);
    // Both voices land in the same slot, so the index alone could not tell the old handle from the
    // new one. The next check shows that the old handle is refused all the same.
    EXPECT_EQ(after.getIndex(), before.getIndex());
    bool paused = false;
    EXPECT_EQ(before.getPaused(&paused), Result::InvalidHandle) << "a handle from before the close";
    EXPECT_EQ(after.getPaused(&paused), Result::Ok);
    EXPECT_EQ(system->release(), Result::Ok);
}
