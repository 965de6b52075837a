// The outputs: a WAV file mixed on the player's (virtual) clock, the same on
// every run; the no-sound output mixing on the kit's own thread; SDL2 audio
// (its dummy driver on a machine without sound) and device-list changes
// reaching the system callback.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A WAV file of a run: init, play the sine, update at 60 frames a second
// for frames steps of the virtual clock, close.
std::vector<uint8_t> RenderToFile(const std::string& path, int frames, bool throughDefault)
{
    // Clears what an earlier run left behind; otherwise the check that the file does not exist
    // before close would fail.
    std::remove(path.c_str());
    VirtualClock clock;
    // Installed before the system is created, so the whole run follows virtual time and does not
    // depend on the machine's speed.
    ScopedMonotonicClock installed(clock);
    System* system = nullptr;
    EXPECT_EQ(System_Create(&system), Result::Ok);
    // Two ways to choose the same output: the process-wide default or the system's own settings.
    // The test compares the files from both. The default is set after System_Create and still
    // takes effect, so it only has to be in place before init.
    if (throughDefault)
        SetDefaultOutput(OutputType::WavWriter, path.c_str());
    else
    {
        EXPECT_EQ(system->setOutput(OutputType::WavWriter), Result::Ok);
        EXPECT_EQ(system->setOutputFile(path.c_str()), Result::Ok);
    }
    EXPECT_EQ(system->init(32, kInitNormal, nullptr), Result::Ok);
    // The default is shared by the process, so it is put back at once and later systems do not
    // write to this file.
    SetDefaultOutput(OutputType::AutoDetect, nullptr);
    const std::vector<uint8_t> clip = MakeWav(Sine(440, 1.0), 1, 44100);
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = clip.size();
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(clip.data()), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL,
                                  &exinfo, &sound),
              Result::Ok);
    Channel voice;
    EXPECT_EQ(system->playSound(sound, false, &voice), Result::Ok);
    for (int frame = 0; frame < frames; ++frame)
    {
        clock.Advance(1.0 / 60.0);
        EXPECT_EQ(system->update(), Result::Ok);
    }
    uint64_t mixed = 0;
    system->getDSPClock(&mixed);
    // With 30 steps the clock stands at 0.5 s, or 22050 frames. That holds 21 whole blocks, so
    // 21504 frames are mixed and the rest waits.
    EXPECT_EQ(mixed, uint64_t(frames / 60.0 * 44100) / 1024 * 1024) << "whole blocks up to the clock";
    EXPECT_FALSE(std::filesystem::exists(path)) << "written whole at close, not before";
    // Release closes the output and writes the file, so the read must come after it.
    EXPECT_EQ(system->release(), Result::Ok);
    return ReadFile(path);
}
} // namespace

TEST(Outputs, WavFileFollowsThePlayersClockAndRepeatsExactly)
{
    const std::string path = TempPath("mix.wav");
    const std::vector<uint8_t> first = RenderToFile(path, 30, false);
    // A 44-byte header and 21 * 1024 frames of two 4-byte floats make 172076 bytes.
    ASSERT_EQ(first.size(), 44u + 21u * 1024 * 8) << "half a second: 21 blocks of stereo floats";
    const std::vector<uint8_t> second = RenderToFile(path, 30, true);
    EXPECT_EQ(second, first) << "the same run writes the same file";
    std::remove(path.c_str());

    // The file reads back as the mix it holds.
    KitSystem system;
    Sound* sound = system.Load(first, FMOD_LOOP_OFF);
    SoundFormat format = SoundFormat::None;
    int channels = 0;
    sound->getFormat(nullptr, &format, &channels, nullptr);
    EXPECT_EQ(format, SoundFormat::PcmFloat);
    EXPECT_EQ(channels, 2);
    system.Play(sound);
    // Mixes exactly the frames the file holds; any more would add silence after the one-shot and
    // lower the measured level.
    const std::vector<float> left = Side(system.Mix(21 * 1024), 0);
    EXPECT_NEAR(MeasureFrequency(left), 440, 0.5);
    EXPECT_NEAR(LevelDb(left), -6.0206, 0.1);

    // Without a file the clock still drives the mix.
    {
        VirtualClock clock;
        ScopedMonotonicClock installed(clock);
        KitSystem silent(8, OutputType::NoSoundClock);
        ASSERT_EQ(silent.InitResult(), Result::Ok);
        clock.Advance(0.1);
        EXPECT_EQ(silent->update(), Result::Ok);
        uint64_t mixed = 0;
        silent->getDSPClock(&mixed);
        // 0.1 s is 4410 frames, which holds four whole blocks, or 4096 frames.
        EXPECT_EQ(mixed, 4u * 1024);
    }

    System* unwritable = nullptr;
    ASSERT_EQ(System_Create(&unwritable), Result::Ok);
    unwritable->setOutput(OutputType::WavWriter);
    // A failed init leaves the system able to try again: the next attempt gets as far as the
    // unwritable path instead of returning Initialized.
    EXPECT_EQ(unwritable->init(8, 0, nullptr), Result::OutputFile) << "no file named";
    unwritable->setOutputFile("/nonexistent-folder/mix.wav");
    EXPECT_EQ(unwritable->init(8, 0, nullptr), Result::OutputFile);
    unwritable->release();
}

namespace
{
// Atomic because the kit's mixer thread adds to it while the main thread reads it.
std::atomic<int> s_Blocks{0};
std::atomic<bool> s_OffMainThread{false};

Result CountBlocks(FMOD_DSP_STATE*, float*, float*, unsigned, int, int)
{
    s_Blocks.fetch_add(1);
    return Result::Ok;
}
} // namespace

TEST(Outputs, NoSoundMixesInRealTimeOnItsOwnThread)
{
    KitSystem system(32, OutputType::NoSound);
    ASSERT_EQ(system.InitResult(), Result::Ok);
    // Reset before the unit is attached, so that just this system's blocks are counted.
    s_Blocks = 0;
    FMOD_DSP_DESCRIPTION description;
    description.read = &CountBlocks;
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(&description, &unit), Result::Ok);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // Sits on the master group, where the whole mix passes through, so it can count blocks.
    ASSERT_EQ(master->addDSP(unit), Result::Ok);
    Channel voice = system.Play(system.Load(MakeWav(Sine(440, 0.2), 1, 44100)));
    // The main thread keeps changing the voice while the kit mixes.
    ASSERT_TRUE(WaitFor([&] {
        voice.setVolume(0.5f);
        return s_Blocks.load() >= 8;
    })) << "the mixer thread ran";
    uint64_t clock = 0;
    system->getDSPClock(&clock);
    // At least, not exactly: the mixer thread may have gone on between the end of the wait and
    // this read.
    EXPECT_GE(clock, 8u * 1024);
    std::vector<float> block(2048);
    // The buffer fits the request, 1024 frames of two floats; the refusal comes from the output
    // type, whose own thread does the mixing.
    EXPECT_EQ(system->mixToMemory(block.data(), 1024), Result::BadCommand) << "only the memory output mixes on demand";
}

namespace
{
std::atomic<int> s_DeviceChanges{0};
Result OnDeviceChange(System* system, SystemCallbackType type, void*, void*)
{
    // Other callback types are accepted without being counted, so the counter reflects device
    // changes alone.
    if (type != SystemCallbackType::DeviceListChanged)
        return Result::Ok;
    ++s_DeviceChanges;
    int drivers = 0;
    const Result counted = system->getNumDrivers(&drivers);
    // With no driver left there is nothing to switch to, and the result of the count is passed on.
    if (counted != Result::Ok || drivers == 0)
        return counted;
    // Switches the driver from inside the callback, so the test also covers a system being changed
    // while it reports an event.
    return system->setDriver(0);
}
} // namespace

TEST(Outputs, SdlAudioMixesAndReportsDeviceChanges)
{
    // Tests make no sound on a machine that has some.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // Resets the hint on every way out, including an ASSERT that returns early. Declared before
    // the system, it is destroyed after it, so the hint stays in force until the audio is
    // released.
    struct ResetHint
    {
        ~ResetHint() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
    } reset;
    KitSystem system(32, OutputType::Sdl);
    ASSERT_EQ(system.InitResult(), Result::Ok) << "SDL audio, or its dummy driver";
    int drivers = 0;
    ASSERT_EQ(system->getNumDrivers(&drivers), Result::Ok);
    EXPECT_GE(drivers, 1);
    char name[64];
    EXPECT_EQ(system->getDriverInfo(0, name, sizeof(name)), Result::Ok);
    EXPECT_STREQ(name, "Default device");
    unsigned caps = 0;
    int rate = 0;
    SpeakerMode mode = SpeakerMode::Raw;
    EXPECT_EQ(system->getDriverCaps(0, &caps, &rate, &mode), Result::Ok);
    EXPECT_GT(rate, 0);
    ASSERT_EQ(system->setCallback(&OnDeviceChange), Result::Ok);
    system.Play(system.Load(MakeWav(Sine(440, 0.2), 1, 44100)));
    ASSERT_TRUE(WaitFor([&] {
        uint64_t clock = 0;
        system->getDSPClock(&clock);
        // Nobody calls mixToMemory here, so a clock that reaches four blocks shows that the output
        // drives the mix itself.
        return clock >= 4 * 1024;
    })) << "SDL's audio thread mixes";

    // Opening may itself have announced devices; from here on, only ours.
    EXPECT_EQ(system->update(), Result::Ok);
    // The update before this delivered whatever was pending. Counting from zero, the next update
    // must report nothing, which gives the pushed event a known baseline.
    s_DeviceChanges = 0;
    EXPECT_EQ(system->update(), Result::Ok);
    EXPECT_EQ(s_DeviceChanges.load(), 0);
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEADDED;
    event.adevice.which = 0;
    // Zero marks a playback device; a capture device would have a nonzero value.
    event.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    // The pushed event waits in SDL's queue until update picks it up and calls the callback. The
    // second update finds it consumed, so the count stays at one.
    EXPECT_EQ(system->update(), Result::Ok);
    EXPECT_EQ(s_DeviceChanges.load(), 1) << "reached the callback";
    EXPECT_EQ(system->update(), Result::Ok);
    EXPECT_EQ(s_DeviceChanges.load(), 1) << "once";
    // After the handler's switch to driver 0 the mix goes on.
    uint64_t before = 0;
    // Read after the switch, so the wait needs two further blocks, 2048 frames, that were mixed on
    // the reopened driver.
    system->getDSPClock(&before);
    ASSERT_TRUE(WaitFor([&] {
        uint64_t clock = 0;
        system->getDSPClock(&clock);
        return clock >= before + 2 * 1024;
    }));
    // Empties SDL's queue, which the whole process shares, so that no leftover event reaches a
    // later test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
