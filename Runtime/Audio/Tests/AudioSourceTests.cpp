// Audio sources: the rolloff table (computed and heard), delays, pause and
// resume of the voice, clip changes, velocities from the physics module's
// rigid body, the refusals and pitch messages, the low-pass curve, one-shots
// and the mixing thread's copy of the rolloff settings.
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Runtime/Objects/Transform.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace AudioKitTest;

namespace
{
// The handle is const, so the query is made on a copy; the copy names the same voice, and the kit
// answers with the velocity that voice has now.
AudioKit::Vector3 VoiceVelocity(const AudioKit::Channel& voice)
{
    AudioKit::Vector3 position, velocity;
    AudioKit::Channel(voice).get3DAttributes(&position, &velocity);
    return velocity;
}


// A null group gives -1 and not 0, so a test that expects an empty group does not pass when there
// is no group.
int NumDSPsOf(AudioKit::ChannelGroup* group)
{
    int count = -1;
    if (group)
        group->getNumDSPs(&count);
    return count;
}

// The tangents of both keys equal the slope between the values, which makes the cubic segment a
// straight line: LinearCurve(1, 0) gives 0.5 at time 0.5. Expected values can so be worked out by
// hand.
AnimationCurve LinearCurve(float v0, float v1)
{
    AnimationCurve curve;
    const float slope = v1 - v0;
    const Keyframe keys[2] = {Keyframe(0.0f, v0, slope, slope), Keyframe(1.0f, v1, slope, slope)};
    curve.Assign(keys, keys + 2);
    return curve;
}
} // namespace

TEST_F(AudioTest, RolloffGainFollowsModeDistancesAndScale)
{
    StartManager();
    // Mode 0 gives minimum / (minimum + scale * (distance - minimum)), at most 1: with scale 2 at
    // distance 3 that is 1 / (1 + 2 * 2) = 0.2. It goes on falling past the maximum of 500. Mode 1
    // is a straight line, (11 - 6) / (11 - 1) = 0.5. Mode 2 reads the curve at distance / maximum,
    // 5 / 10. Equal distances in mode 1, a maximum of 0 in mode 2 and the mode 7 give 1.
    const struct
    {
        int32_t mode;
        float minimum, maximum, scale, distance, gain;
    } kCases[] = {
        {0, 1, 500, 1, 0.5f, 1.0f}, {0, 1, 500, 1, 2, 0.5f},   {0, 1, 500, 1, 0, 1.0f},  {0, 1, 500, 1, 1000, 0.001f},
        {0, 1, 500, 2, 3, 0.2f},    {0, 2, 500, 2, 1, 1.0f},   {1, 1, 11, 1, 6, 0.5f},   {1, 1, 11, 1, 0, 1.0f},
        {1, 1, 11, 1, 20, 0.0f},    {1, 4, 4, 1, 100, 1.0f},   {2, 1, 10, 1, 5, 0.5f},   {2, 1, 10, 1, 20, 0.0f},
        {2, 0, 0, 1, 5, 1.0f},      {7, 1, 10, 1, 1000, 1.0f},
    };
    Kelto::GameObject& object = MakeObject("rolloff");
    AudioSource& source = AddSource(object, nullptr);
    for (const auto& c : kCases)
    {
        // The scale belongs to the manager and not to the source, so a row that did not set it
        // would inherit the one before.
        Manager().SetRolloffScale(c.scale);
        source.SetRolloffMode(c.mode);
        source.SetMinDistance(c.minimum);
        source.SetMaxDistance(c.maximum);
        source.SetRolloffCurve(LinearCurve(1, 0));
        EXPECT_NEAR(source.CalculateRolloff(c.distance), c.gain, 1e-5f)
            << "mode " << c.mode << " min " << c.minimum << " max " << c.maximum << " scale " << c.scale << " at "
            << c.distance;
    }
}

// Heard: the listener at the origin, the source straight ahead.
TEST_F(AudioTest, RolloffIsHeardInTheRenderedLevel)
{
    StartManager();
    MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    // The levels are 20 * log10 of the gain. Mode 0 with minimum 1 gives 1 / 2 at distance 2
    // (-6.02 dB) and 1 / 4 at distance 4 (-12.04 dB); mode 1 between 1 and 10 gives (10 - 5.5) / 9
    // = 0.5 at 5.5.
    const struct
    {
        int32_t mode;
        float distance;
        double db; // against distance 0.5 (gain 1 in every mode here)
    } kCases[] = {{0, 2, -6.02}, {0, 4, -12.04}, {1, 5.5f, -6.02}};
    for (const auto& c : kCases)
    {
        double levels[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            Kelto::GameObject& object = MakeObject("voice");
            object.GetTransform()->SetPosition(Vector3f(0, 0, i == 0 ? 0.5f : c.distance));
            AudioSource& source = AddSource(object, clip);
            source.SetRolloffMode(c.mode);
            source.SetMinDistance(1);
            source.SetMaxDistance(10);
            source.SetDopplerLevel(0);
            source.Play();
            Manager().Update();
            levels[i] = LevelDb(MixLeft(4096));
            // The source goes before the next one is made; two sounding together would add up in
            // the mix and spoil the level.
            Kelto::DestroyGameObjectHierarchy(object);
        }
        EXPECT_NEAR(levels[1] - levels[0], c.db, 0.3) << "mode " << c.mode << " at " << c.distance;
    }
}

// A negative delay counts seconds from the clock: -0.5 is 0.5 * 44100 = 22050 samples. The clock
// is the one of the manager's next update and not of Play, so the 1024 frames mixed in between
// push the start back too: 2048 + 1024 + 22050 = 25122.
TEST_F(AudioTest, RelativeDelayStartsAfterTheNextUpdatesClock)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 0.5), 20, 0);
    Kelto::GameObject& object = MakeObject("delayed");
    AudioSource& source = AddSource(object, clip);
    MixLeft(2048);
    source.Play(-0.5);
    std::vector<float> early = MixLeft(1024); // before the update: nothing yet
    EXPECT_EQ(FirstSound(early), early.size());
    Manager().Update(); // clock 3072
    uint64_t start = 0;
    source.GetMainVoice().getDelay(AudioKit::DelayType::DspClockStart, &start);
    EXPECT_EQ(start, 3072u + 22050u);
    const std::vector<float> heard = MixLeft(1024 * 24);
    EXPECT_EQ(FirstSound(heard), 22050u + 1); // a sine starts at 0
}

// A paused source keeps its voice, and Play takes it up where it stood. Handle and play position
// are noted before the pause; a new voice would differ in the handle.
TEST_F(AudioTest, PlayingAPausedSourceResumesItsVoice)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    Kelto::GameObject& object = MakeObject("resumed");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    Manager().Update();
    MixLeft(4096);
    const AudioKit::Channel voice = source.GetMainVoice();
    unsigned before = 0;
    AudioKit::Channel(voice).getPosition(&before, AudioKit::TimeUnit::Pcm);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // Silence is compared with the level of a buffer of zeros, so the test need not know what
    // LevelDb returns for it. The mixed frames also show that the position stands still while
    // paused.
    EXPECT_EQ(LevelDb(MixLeft(2048)), LevelDb(std::vector<float>(2048, 0.0f)));
    source.Play();
    EXPECT_TRUE(source.GetMainVoice() == voice);
    EXPECT_TRUE(source.IsPlaying());
    unsigned after = 0;
    AudioKit::Channel(voice).getPosition(&after, AudioKit::TimeUnit::Pcm);
    EXPECT_EQ(after, before);
    EXPECT_NEAR(MeasureFrequency(MixLeft(4096)), 440.0, 1.0);
}

// Assigning the clip already set leaves the main voice and the one-shot alone; another clip stops
// both and takes the source out of the manager's playing list.
TEST_F(AudioTest, TheSameClipKeepsPlayingAnotherStopsEveryVoice)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    AudioClip* other = MakeClip(SineWav(660, 1.0), 20, 0);
    Kelto::GameObject& object = MakeObject("switch");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    source.PlayOneShot(*clip);
    const AudioKit::Channel voice = source.GetMainVoice();
    source.SetAudioClip(clip);
    EXPECT_TRUE(source.GetMainVoice() == voice);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    source.SetAudioClip(other);
    EXPECT_TRUE(source.GetMainVoice().isNull());
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(Manager().IsInPlayingList(source));
}

// The source reads the body's velocity through the physics module (no
// physics step runs here, so the body keeps the velocity it was given).
TEST_F(AudioTest, RigidbodyOnTheSourceGivesItsVelocityOneOnAParentOnlyTheFixedStep)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    Kelto::GameObject& body = MakeObject("body", {"Rigidbody"});
    // The body gets a velocity but stands still, so a velocity worked out from its movement would
    // be 0. The 3 and -1 found below come from the rigid body.
    Get<Rigidbody>(body).SetVelocity(Vector3f(3, 0, -1));
    AudioSource& onBody = AddSource(body, clip);
    Kelto::GameObject& child = MakeObject("child");
    child.GetTransform()->SetParent(body.GetTransform());
    AudioSource& onChild = AddSource(child, clip);
    onBody.Play();
    onChild.Play();
    Manager().Update();
    EXPECT_EQ(onBody.GetUpdateKind(), kAudioUpdateFixedStep);
    EXPECT_EQ(onChild.GetUpdateKind(), kAudioUpdateFixedStep);

    child.GetTransform()->SetPosition(child.GetTransform()->GetPosition() + Vector3f(0, 2, 0));
    Manager().Update(); // frame step: neither moves on in the kit
    EXPECT_FLOAT_EQ(VoiceVelocity(onChild.GetMainVoice()).y, 0.0f);
    // The fixed step hands the velocities to the kit. The source on the body has the body's own;
    // the child has no body itself and gets its move since the last step, (0, 2, 0) times 1, and
    // not its parent's velocity.
    Manager().FixedUpdate();
    const AudioKit::Vector3 bodyVelocity = VoiceVelocity(onBody.GetMainVoice());
    EXPECT_FLOAT_EQ(bodyVelocity.x, 3.0f);
    EXPECT_FLOAT_EQ(bodyVelocity.z, -1.0f);
    // No time manager here: the inverse step is 1, so the velocity is the move.
    const AudioKit::Vector3 childVelocity = VoiceVelocity(onChild.GetMainVoice());
    EXPECT_FLOAT_EQ(childVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(childVelocity.y, 2.0f);
}

TEST_F(AudioTest, DisabledSourceWarnsAndPlaysNothing)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 0.5), 20, 0);
    Kelto::GameObject& object = MakeObject("disabled");
    AudioSource& source = AddSource(object, clip);
    source.SetEnabled(false);
    ConsoleCapture capture;
    source.Play();
    source.PlayOneShot(*clip);
    EXPECT_EQ(capture.Count("Can not play a disabled audio source"), 2);
    EXPECT_TRUE(source.GetMainVoice().isNull());
    EXPECT_EQ(source.GetOneShotCount(), 0u);
}

// A refused value must leave the old pitch in place, here 1. A finite pitch scales the playing
// speed, so the 440 Hz sine is heard at 2 * 440 = 880 Hz.
TEST_F(AudioTest, PitchRefusesInfinityAndNaNAndShiftsTheHeardFrequency)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0);
    Kelto::GameObject& object = MakeObject("pitch");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    Manager().Update();
    ConsoleCapture capture;
    source.SetPitch(std::numeric_limits<float>::infinity());
    source.SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(capture.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1);
    EXPECT_EQ(capture.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1);
    EXPECT_FLOAT_EQ(source.GetPitch(), 1.0f);
    source.SetPitch(2.0f);
    MixLeft(1024);
    EXPECT_NEAR(MeasureFrequency(MixLeft(4096)), 880.0, 2.0);
}

TEST_F(AudioTest, LowPassCutoffFollowsItsCurveByDistance)
{
    StartManager();
    MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    Kelto::GameObject& object = MakeObject("muffled");
    AudioSource& source = AddSource(object, clip);
    Kelto::AddComponent(object, "AudioLowPassFilter", nullptr);
    auto& lowPass = Get<AudioLowPassFilter>(object);
    lowPass.m_LowpassLevelCustomCurve = LinearCurve(0, 1);
    source.SetMaxDistance(100);
    // The cutoff is 22000 - 21990 * value, the curve being read at distance / maximum distance. At
    // 25 of 100 it gives 0.25, so 16502.5; at 400 it stays at its last key, 1, and the cutoff at
    // 10.
    const struct
    {
        float distance;
        float cutoff;
    } kCases[] = {{0, 22000}, {25, 22000 - 21990 * 0.25f}, {50, 22000 - 21990 * 0.5f}, {400, 10}};
    source.Play();
    for (const auto& c : kCases)
    {
        object.GetTransform()->SetPosition(Vector3f(0, 0, c.distance));
        Manager().Update();
        EXPECT_NEAR(lowPass.m_CutoffFrequency, c.cutoff, 0.05f) << c.distance;
        // The value is read back from the kit's unit as well: the component's field could be right
        // while the unit still filters with the old cutoff.
        float sent = 0;
        ASSERT_NE(lowPass.GetExistingUnit(), nullptr);
        lowPass.GetExistingUnit()->getParameter(0, &sent);
        EXPECT_NEAR(sent, c.cutoff, 0.05f);
    }
}

// One-shots need no main voice: Play is not called here, yet the source joins the playing list.
// The scale multiplies the level, so 1 against 0.5 is 20 * log10(2) = 6.02 dB.
TEST_F(AudioTest, OneShotsPlayBesideTheMainVoiceAtTheirScaleAndEnd)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 0.1), 20, 0);
    Kelto::GameObject& object = MakeObject("shots");
    AudioSource& source = AddSource(object, clip);
    source.PlayOneShot(*clip, 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_TRUE(Manager().IsInPlayingList(source));
    Manager().Update();
    const double half = LevelDb(MixLeft(2048));
    source.PlayOneShot(*clip, 1.0f);
    Manager().Update();
    // The clip lasts 0.1 s, 4410 frames. The first one-shot has 2048 behind it and the second
    // starts now, so 8192 frames carry both past their end and the next shot is measured alone.
    MixLeft(8192); // both end
    Manager().Update();
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    source.PlayOneShot(*clip, 1.0f);
    Manager().Update();
    EXPECT_NEAR(LevelDb(MixLeft(2048)) - half, 6.02, 0.2);
}

// Setter and CheckConsistency do not have the same limits: the setter lets a maximum distance of 0
// stand, CheckConsistency raises it to 0.000001; the setter takes a pitch of 7, CheckConsistency
// brings it down to 3. No audio manager is needed for this.
TEST_F(AudioTest, CheckConsistencyClampsEveryRangedField)
{
    Kelto::GameObject& object = MakeObject("clamped", {"AudioSource"});
    AudioSource& source = Get<AudioSource>(object);
    source.SetVolume(0.5f);
    source.SetMinDistance(-3);
    EXPECT_FLOAT_EQ(source.GetMinDistance(), 0.0f);
    source.SetMaxDistance(-1);
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 0.0f);
    source.SetPriority(400);
    EXPECT_EQ(source.GetPriority(), 255);
    source.SetDopplerLevel(9);
    EXPECT_FLOAT_EQ(source.GetDopplerLevel(), 5.0f);
    source.SetPan(-4);
    EXPECT_FLOAT_EQ(source.GetPan(), -1.0f);
    source.SetPitch(7);
    EXPECT_FLOAT_EQ(source.GetPitch(), 7.0f); // the setter takes any finite pitch
    source.CheckConsistency();
    EXPECT_FLOAT_EQ(source.GetPitch(), 3.0f);
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 0.000001f);
    // Curves are put right as well: the lone key's value 4 comes down to 1, and a rolloff curve
    // emptied through its reference gets two keys again, the second at 0.
    AnimationCurve oneKey;
    oneKey.AddKey(Keyframe(0.0f, 4.0f));
    source.SetPanLevelCurve(oneKey);
    source.GetRolloffCurve().Assign(nullptr, nullptr);
    source.CheckConsistency();
    EXPECT_FLOAT_EQ(source.GetPanLevelCurve().GetKey(0).value, 1.0f);
    ASSERT_EQ(source.GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(source.GetRolloffCurve().GetKey(1).value, 0.0f);
}

// The mixing thread evaluates the custom curve while the main thread keeps
// replacing it: it reads its own copy (run under the sanitizers).
TEST_F(AudioTest, RolloffCurveChangesWhileTheMixerEvaluatesIt)
{
    StartManager();
    MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    Kelto::GameObject& object = MakeObject("far");
    object.GetTransform()->SetPosition(Vector3f(0, 0, 5));
    AudioSource& source = AddSource(object, clip);
    // How many blocks get mixed is not known, so the voice loops; a voice that ended would leave
    // the mixer no rolloff to evaluate.
    source.SetLoop(true);
    source.SetRolloffMode(AudioSource::kRolloffCustom);
    source.SetMaxDistance(10);
    source.Play();
    Manager().Update();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    AudioKit::System* kit = Manager().GetKitSystem();
    // The thread uses locals of this test by reference, so it has to be joined before they go out
    // of scope.
    std::thread mixer([&] {
        std::vector<float> buffer(2 * 256);
        while (!stop.load())
        {
            kit->mixToMemory(buffer.data(), 256);
            blocks.fetch_add(1);
        }
    });
    // The end value runs through 0, 1/7 up to 6/7 and round again, so a curve differs from the one
    // it replaces.
    for (int i = 0; i < 300; ++i)
        source.SetRolloffCurve(LinearCurve(1.0f, float(i % 7) / 7.0f));
    // At least one block mixed, however the threads ran.
    while (blocks.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    mixer.join();
    source.SetRolloffCurve(LinearCurve(1.0f, 0.0f));
    EXPECT_NEAR(source.CalculateRolloff(5), 0.5f, 1e-5f);
}

// The cone points where the source faces (its forward axis); facing away
// from the listener with a closed cone it is not heard.
TEST_F(AudioTest, ConeFollowsTheDirectionTheSourceFaces)
{
    StartManager();
    MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    double levels[2] = {};
    // Pass 0 leaves the source at z = 5 facing +z, away from the listener at the origin; pass 1
    // turns it about y to face the listener.
    for (int facingListener = 0; facingListener < 2; ++facingListener)
    {
        Kelto::GameObject& object = MakeObject("horn");
        object.GetTransform()->SetPosition(Vector3f(0, 0, 5));
        if (facingListener)
            object.GetTransform()->SetRotation(Quaternionf(0, 1, 0, 0)); // half a turn: forward is -z
        AudioSource& source = AddSource(object, clip);
        // Full level inside the 60 degree cone, the outside volume beyond 90 degrees. The listener
        // lies 180 degrees off the axis in pass 0 and on it in pass 1, clear of the blend between
        // the two angles.
        source.SetConeInsideAngle(60);
        source.SetConeOutsideAngle(90);
        source.SetConeOutsideVolume(0);
        source.Play();
        Manager().Update();
        MixLeft(2048);
        levels[facingListener] = LevelDb(MixLeft(4096));
        Kelto::DestroyGameObjectHierarchy(object);
    }
    EXPECT_LT(levels[0], -100.0);
    EXPECT_GT(levels[1], -30.0);
}

// One velocity per step for every voice of a source.
TEST_F(AudioTest, EveryVoiceOfAMovingSourceGetsItsVelocity)
{
    StartManager();
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    Kelto::GameObject& object = MakeObject("moving");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    source.PlayOneShot(*clip);
    // This update fixes the position the move is measured from; the next one finds the source 1.5
    // further on.
    Manager().Update();
    object.GetTransform()->SetPosition(Vector3f(0, 0, 1.5f));
    Manager().Update(); // no time manager: the inverse step is 1
    EXPECT_FLOAT_EQ(VoiceVelocity(source.GetMainVoice()).z, 1.5f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    // The one-shot gets the same 1.5 as the main voice. If the move were taken anew per voice
    // after the position was stored, the second voice would see no move and get 0.
    EXPECT_FLOAT_EQ(VoiceVelocity(source.GetOneShots()[0]->channel).z, 1.5f);
}

// The rolloff callback reads the source of a voice: a destroyed source
// takes its voices with it (run under AddressSanitizer).
TEST_F(AudioTest, DestroyedSourceLeavesNoVoiceBehind)
{
    StartManager();
    MakeObject("ears", {"AudioListener"});
    AudioClip* clip = MakeClip(SineWav(440, 1.0), 20, 0, true);
    Kelto::GameObject& object = MakeObject("gone");
    object.GetTransform()->SetPosition(Vector3f(0, 0, 2));
    AudioSource& source = AddSource(object, clip);
    source.Play();
    source.PlayOneShot(*clip);
    Manager().Update();
    MixLeft(1024);
    Kelto::DestroyGameObjectHierarchy(object);
    Manager().Update();
    const std::vector<float> after = MixLeft(4096);
    // FirstSound returns the size when it finds nothing, so this asks for 4096 samples of exact
    // silence. The kit's count is checked too, since a voice can be silent and still play.
    EXPECT_EQ(FirstSound(after), after.size());
    int playing = -1;
    Manager().GetKitSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
}

// Without a clip a source plays the first filter unit of its game object on
// its own; with none it says what is missing.
TEST_F(AudioTest, SourceWithoutClipPlaysItsFirstFilterUnitAlone)
{
    StartManager();
    Kelto::GameObject& empty = MakeObject("empty");
    AudioSource& nothing = AddSource(empty, nullptr);
    ConsoleCapture capture;
    nothing.Play();
    EXPECT_TRUE(nothing.GetMainVoice().isNull());
    EXPECT_EQ(capture.Count("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                            "audiosource (empty)."),
              1);

    Kelto::GameObject& object = MakeObject("filtered");
    AudioSource& source = AddSource(object, nullptr);
    Kelto::AddComponent(object, "AudioDistortionFilter", nullptr);
    source.Play();
    ASSERT_FALSE(source.GetMainVoice().isNull());
    AudioKit::Sound* sound = nullptr;
    AudioKit::Channel(source.GetMainVoice()).getCurrentSound(&sound);
    EXPECT_EQ(sound, nullptr); // the unit's voice
    // The unit is seen from two sides: attached while the source plays it, yet absent from the wet
    // group, which holds 0 DSPs. Stopping the source detaches it.
    AudioKit::DSP* unit = Get<AudioDistortionFilter>(object).GetExistingUnit();
    bool attached = false;
    unit->isAttached(&attached);
    EXPECT_TRUE(attached);
    EXPECT_EQ(NumDSPsOf(source.GetWetGroup()), 0); // played, not in the chain
    source.Stop(true);
    unit->isAttached(&attached);
    EXPECT_FALSE(attached);
}
