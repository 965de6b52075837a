// The audio manager: start-up on the WAV output and on the silent one when
// audio is disabled, the speaker-mode table, the four routings as heard, the
// global pause with scheduled starts and script pauses, kit errors and the
// update kind.
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include "Runtime/Objects/Transform.h"

#include <cstdio>

using namespace AudioKitTest;

namespace
{
// The buffer starts zeroed and a null group is skipped, so a missing group gives an empty name and
// a failed comparison instead of a crash.
std::string GroupName(AudioKit::ChannelGroup* group)
{
    char name[64] = {};
    if (group)
        group->getName(name, sizeof(name));
    return name;
}

// Null in gives null out, which lets GroupName(Parent(group)) be written without checks.
AudioKit::ChannelGroup* Parent(AudioKit::ChannelGroup* group)
{
    AudioKit::ChannelGroup* parent = nullptr;
    if (group)
        group->getParentGroup(&parent);
    return parent;
}

} // namespace

// The player's path without a real device or real time: a virtual clock is stepped by frames, and
// the finished WAV file is then measured for length and pitch.
TEST_F(AudioTest, StartsOnTheWavOutputAndWritesWhatPlayedOnThePlayersClock)
{
    // Installed before the manager starts, so that the kit runs on this clock from its first
    // frame. The length of the file then depends on the steps below and not on the speed of the
    // machine.
    VirtualClock clock;
    ScopedMonotonicClock installed(clock);
    const std::string path = TempPath("audio-manager-out.wav");
    // Removes a file left by an earlier run, so that whatever is read at the end was written by
    // this one.
    std::remove(path.c_str());
    StartManager(AudioKit::OutputType::WavWriter, path.c_str());
    AudioKit::OutputType output = AudioKit::OutputType::AutoDetect;
    ASSERT_NE(Manager().GetKitSystem(), nullptr);
    Manager().GetKitSystem()->getOutput(&output);
    EXPECT_EQ(output, AudioKit::OutputType::AutoDetect); // the process default: the WAV file

    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    Kelto::GameObject& object = MakeObject("speaker");
    AddSource(object, clip).Play();
    // 25 steps of 0.02 s are 0.5 s, or 22050 frames at 44100 Hz. That is the upper bound below;
    // the lower one allows about 2000 frames not yet mixed at the stop.
    for (int frame = 0; frame < 25; ++frame)
    {
        clock.Advance(0.02);
        Manager().Update();
    }
    StopManager(); // closes the file
    const std::vector<float> left = WavLeft(ReadFile(path));
    EXPECT_GE(left.size(), 20000u);
    EXPECT_LE(left.size(), 22050u);
    EXPECT_NEAR(MeasureFrequency(left), 440.0, 1.0);
    std::remove(path.c_str());
}

// Disabling audio does not mean having no kit: the system exists and clips still get sounds, but
// sources refuse to start.
TEST_F(AudioTest, DisabledAudioRunsTheSilentOutputAndRefusesPlay)
{
    ConsoleCapture capture;
    StartManager(AudioKit::OutputType::Memory, nullptr, true);
    ASSERT_NE(Manager().GetKitSystem(), nullptr);
    AudioKit::OutputType output = AudioKit::OutputType::AutoDetect;
    Manager().GetKitSystem()->getOutput(&output);
    // The default output mixes on the caller's clock, so the silent one does too.
    EXPECT_EQ(output, AudioKit::OutputType::NoSoundClock);
    AudioClip* clip = MakeClip(SineWav(440, 0.5), 20, 0);
    // The clip has its sound, so the refusals below are due to the disabled audio and not to a
    // clip that failed to load.
    ASSERT_NE(clip->GetSound(), nullptr);
    Kelto::GameObject& object = MakeObject("muted");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    source.PlayOneShot(*clip);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.GetMainVoice().isNull());
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_EQ(capture.Count("Can not play"), 0); // refused quietly
}

TEST_F(AudioTest, SpeakerModeFallsBackToTheDriversUnlessItIsStereoMatrix)
{
    // The memory output's driver reports stereo (2).
    const struct
    {
        // Modes 0, 1, 2 and 7 reach the kit as asked, while 5, 6 and 8 are replaced by the
        // driver's 2.
        int32_t project;
        int32_t applied;
    } kCases[] = {{2, 2}, {1, 1}, {0, 0}, {5, 2}, {6, 2}, {7, 7}, {8, 2}};
    for (const auto& c : kCases)
    {
        AudioKit::SetDefaultOutput(AudioKit::OutputType::Memory, nullptr);
        // Made by hand instead of through StartManager, because each row needs its own kit and the
        // mode has to be set before InitializeAudio.
        auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
        manager->ResetToDefaults();
        manager->SetSpeakerMode(c.project);
        ASSERT_TRUE(manager->InitializeAudio());
        AudioKit::SpeakerMode mode = AudioKit::SpeakerMode::Raw;
        manager->GetKitSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(static_cast<int32_t>(mode), c.applied) << c.project;
        // Despite its name this getter gives the mode the project asked for: in the row {5, 2} the
        // kit runs on 2 and this returns 5.
        EXPECT_EQ(manager->GetAppliedSpeakerMode(), c.project);
        // Destroyed in every round, so the next row starts with a new manager.
        DestroySingleObject(manager);
    }
}

// Volume 0.5 lowers the *_UseVol routes only; the listener's low-pass filter
// (on FX_IgnoreVol) reaches the FX routes only.
TEST_F(AudioTest, FourRoutingsAreHeardThroughTheirGroups)
{
    StartManager();
    Kelto::GameObject& ears = MakeObject("ears", {"AudioListener", "AudioLowPassFilter"});
    auto& lowPass = Get<AudioLowPassFilter>(ears);
    // The tone at 5000 Hz lies 25 times above this cutoff, so a route through the filter loses far
    // more than the 20 dB the table asks for.
    lowPass.m_CutoffFrequency = 200;
    lowPass.SendParameters();
    // Half volume is 20 * log10(0.5) = -6.02 dB, the figure in the NoFX_UseVol row.
    Manager().SetVolume(0.5f);
    AudioClip* clip = MakeClip(SineWav(5000, 0.5), 20, 0);
    // The first row must stay first: its expectedDb of 0.0 marks it as the reference, and every
    // later row is measured against the level it records.
    const struct
    {
        bool bypassListenerEffects;
        bool ignoreListenerVolume;
        const char* group;
        double expectedDb; // against the route with neither
    } kCases[] = {
        {true, true, "NoFX_IgnoreVol", 0.0},
        {true, false, "NoFX_UseVol", -6.02},
        {false, true, "FX_IgnoreVol", -20.0}, // the low-pass takes at least this much
        {false, false, "FX_UseVol", -26.0},
    };
    double reference = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.group);
        Kelto::GameObject& object = MakeObject("route");
        AudioSource& source = AddSource(object, clip);
        source.SetBypassListenerEffects(c.bypassListenerEffects);
        source.SetIgnoreListenerVolume(c.ignoreListenerVolume);
        source.Play();
        Manager().Update();
        EXPECT_EQ(GroupName(Parent(source.GetWetGroup())), c.group);
        // The groups are nested: the dry group feeds the wet group, and the wet group feeds the
        // route.
        EXPECT_EQ(Parent(source.GetDryGroup()), source.GetWetGroup());
        MixLeft(4096); // the filter settles
        // 4096 frames to settle and 8192 to measure make 12288, well within the clip's 22050, so
        // the tone lasts through the measurement.
        const double level = ToneDb(MixLeft(8192), 5000);
        // The volume alone gives an exact loss, checked to 0.2 dB. The filtered rows are only
        // upper bounds, as the filter's loss is not pinned down; -26 is the -20 with the volume's
        // 6 dB added.
        if (c.expectedDb == 0.0)
            reference = level;
        else if (c.bypassListenerEffects)
            EXPECT_NEAR(level - reference, c.expectedDb, 0.2);
        else
            EXPECT_LT(level - reference, c.expectedDb);
        Kelto::DestroyGameObjectHierarchy(object);
    }
    // Bypassing the source's own effects puts its dry group straight under the route.
    Kelto::GameObject& object = MakeObject("bypass");
    AudioSource& source = AddSource(object, clip);
    // With the effects bypassed the wet group, which carries the source's filters, is left out of
    // the path.
    source.SetBypassEffects(true);
    EXPECT_EQ(GroupName(Parent(source.GetDryGroup())), "FX_UseVol");
}

// InitializeAudio is deliberately not called. The new volume is dropped rather than kept for
// later, so the manager still reports its default of 1.
TEST_F(AudioTest, VolumeBeforeTheKitStartedChangesNothing)
{
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    manager->ResetToDefaults();
    manager->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(manager->GetVolume(), 1.0f);
    manager->Update();      // nothing without a kit
    manager->FixedUpdate(); // nothing without a kit
    DestroySingleObject(manager);
}

// An absolute start moves later by exactly the frames spent paused.
TEST_F(AudioTest, PauseAndResumeMoveAnAbsoluteScheduledStartByThePause)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 0.5), 20, 0);
    Kelto::GameObject& object = MakeObject("scheduled");
    AudioSource& source = AddSource(object, clip);
    // An absolute start of 1.0 s is frame 44100 of the mixer's clock, read back from the voice
    // below.
    source.Play(1.0); // mixer time 1 s
    Manager().Update();
    uint64_t start = 0;
    source.GetMainVoice().getDelay(AudioKit::DelayType::DspClockStart, &start);
    EXPECT_EQ(start, 44100u);
    EXPECT_TRUE(source.HasScheduledStart());

    // 10240 frames, well short of the start, so the pause falls while the sound is still waiting.
    std::vector<float> heard = MixLeft(1024 * 10);
    Manager().SetPause(true);
    EXPECT_TRUE(Manager().IsInPausedList(source));
    MixLeft(1024 * 7); // 7168 frames pass while paused
    Manager().SetPause(false);
    EXPECT_TRUE(Manager().IsInPlayingList(source));
    // The resume has rewritten the voice's start: 44100 + 7168 = 51268. Left at 44100, the sound
    // would come 7168 frames too early by the listener's count.
    source.GetMainVoice().getDelay(AudioKit::DelayType::DspClockStart, &start);
    EXPECT_EQ(start, 44100u + 7168u);
    EXPECT_EQ(Manager().GetAccumulatedPauseTicks(), 7168u);
    Manager().Update();
    const std::vector<float> rest = MixLeft(1024 * 40);
    // The paused frames are left out, so the moved start, mixer frame 51268, is index 44100 of the
    // 51200 frames collected. The extra 1 below is there because a sine's first sample is zero and
    // the first audible one follows it.
    heard.insert(heard.end(), rest.begin(), rest.end());
    // Heard from the moved start on (the paused frames are not in heard).
    EXPECT_EQ(FirstSound(heard) + 7168, 44100u + 7168u + 1);
}

// Two sources differ only in that one was paused by its own Pause call before the global pause.
// The resume may wake only the sources that the global pause itself stopped.
TEST_F(AudioTest, SourcePausedByItsScriptStaysPausedAfterTheGlobalResume)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    Kelto::GameObject& a = MakeObject("playing");
    Kelto::GameObject& b = MakeObject("script paused");
    AudioSource& playing = AddSource(a, clip);
    AudioSource& scriptPaused = AddSource(b, clip);
    playing.Play();
    scriptPaused.Play();
    Manager().Update();
    scriptPaused.Pause();
    Manager().SetPause(true);
    EXPECT_FALSE(playing.IsPlaying());
    Manager().SetPause(false);
    Manager().Update();
    EXPECT_TRUE(playing.IsPlaying());
    EXPECT_FALSE(scriptPaused.IsPlaying());
    // Also asks the voice, as the kit must hold it paused and not just the source report that it
    // is not playing.
    bool paused = false;
    scriptPaused.GetMainVoice().getPaused(&paused);
    EXPECT_TRUE(paused);
}

TEST_F(AudioTest, KitFailuresBecomeTheLastErrorAndAreLogged)
{
    StartManager();
    // Made after the start, so that messages from starting up are not captured.
    ConsoleCapture capture;
    EXPECT_TRUE(Manager().CheckKitResult(AudioKit::Result::Ok, "never "));
    EXPECT_FALSE(Manager().CheckKitResult(AudioKit::Result::FileNotFound, "Loading failed: "));
    EXPECT_EQ(Manager().GetLastErrorCode(), 12);
    EXPECT_EQ(Manager().GetLastErrorString(), AudioKit::GetErrorString(AudioKit::Result::FileNotFound));
    // The log line is the caller's prefix followed directly by the kit's text, and it must appear
    // exactly once.
    EXPECT_EQ(capture.Count(std::string("Loading failed: ") + Manager().GetLastErrorString()), 1);
    // 200 is not a result the kit has a text for, so the last error falls back to a fixed string.
    EXPECT_FALSE(Manager().CheckKitResult(static_cast<AudioKit::Result>(200), "Odd: "));
    EXPECT_EQ(Manager().GetLastErrorString(), "Unknown error.");
}

// Needs no running manager, since GetUpdateKind is static and looks only at the object and its
// parents.
TEST_F(AudioTest, ObjectsUnderARigidbodyUpdateInTheFixedStep)
{
    Kelto::GameObject& body = MakeObject("body", {"Rigidbody"});
    Kelto::GameObject& plain = MakeObject("plain");
    Kelto::GameObject& child = MakeObject("child");
    // The child has no Rigidbody of its own, so its fixed-step answer can come only from the
    // parent.
    child.GetTransform()->SetParent(body.GetTransform());
    EXPECT_EQ(AudioManager::GetUpdateKind(body), kAudioUpdateFixedStep);
    EXPECT_EQ(AudioManager::GetUpdateKind(child), kAudioUpdateFixedStep);
    EXPECT_EQ(AudioManager::GetUpdateKind(plain), kAudioUpdateFrame);
}
