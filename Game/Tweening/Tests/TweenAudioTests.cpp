// Audio tweens and one-shot clips: where volume and pitch go, the source a
// tween finds or lacks, the default curve, and a one-shot's source, clip,
// length, replays and its start in the mixer's output.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <functional>

using namespace TweeningTest;
using KeltoEngine::GameObject;

// The script classes' names inside a namespace: the engine's own AudioClip and
// AudioSource are global names where a jumbo batch holds the tweening fixture.
namespace AudioTweenTest
{
using KeltoEngine::AudioClip;
using KeltoEngine::AudioSource;

namespace
{
using TweenAudioTest = TweenTest;

// Gives a null reference when the object has no AudioSource; the tests below rely on that to show
// that none was added.
Ref<AudioSource> SourceOf(const Ref<GameObject>& object) { return object->GetComponent<AudioSource>(); }

Ref<GameObject> Speaker(float volume, float pitch)
{
    Ref<GameObject> object = TweenTest::NewObject("Speaker");
    // Added in play, it plays on awake: without a clip the engine warns.
    ConsoleCapture quiet;
    Ref<AudioSource> source = object->AddComponent<AudioSource>();
    source->set_volume(volume);
    source->set_pitch(pitch);
    return object;
}
} // namespace

// Every row with a source starts at volume 0.6 and pitch 0.8. A "to" row must leave those values
// alone at the call, while a "from" row jumps away at once and returns to them.
TEST_F(TweenAudioTest, AudioTweensEndOnTheirValuesOrLaunchNothingWithoutASource)
{
    struct Case
    {
        const char* name;
        bool source;
        std::function<void(const Ref<GameObject>&)> launch;
        // A text here means the launch itself fails and leaves no tween behind; the rest of the
        // row is then not checked.
        const char* errorAtCall;  // null: none
        // A text here means the tween is created but finds no source once it starts, so it ends
        // without its complete message.
        const char* errorAtStart; // null: none
        float volume, pitch;      // at the call, after the "from" jump
        float endVolume, endPitch;
        Game::EaseKind easing;
    };
    // A value the table leaves out stays put: the first row names only a volume, so the pitch is
    // 0.8 throughout.
    const Case cases[] = {
        {"from with a volume alone", true,
         [](const Ref<GameObject>& o) { Tweener::AudioFrom(o, Tweener::Hash("volume"_s, 0.2f, "duration"_s, 0.5f)); },
         nullptr, nullptr, 0.2f, 0.8f, 0.6f, 0.8f, Game::EaseKind::Linear},
        {"to, exactly at the end under a curve that stops short", true,
         [](const Ref<GameObject>& o) {
             Tweener::AudioTo(o, Tweener::Hash("volume"_s, 0.3f, "pitch"_s, 1.7f, "duration"_s, 0.5f, "easing"_s,
                                               "exponentialout"_s));
         },
         nullptr, nullptr, 0.6f, 0.8f, 0.3f, 1.7f, Game::EaseKind::ExponentialOut},
        {"the short form of from", true, [](const Ref<GameObject>& o) { Tweener::AudioFrom(o, 1.0f, 2.0f, 0.5f); },
         nullptr, nullptr, 1.0f, 2.0f, 0.6f, 0.8f, Game::EaseKind::Linear},
        {"from without a source", false, [](const Ref<GameObject>& o) { Tweener::AudioFrom(o, 1.0f, 2.0f, 0.5f); },
         "AudioFrom: the object has no AudioSource", nullptr, 0, 0, 0, 0, Game::EaseKind::Linear},
        {"to without a source", false, [](const Ref<GameObject>& o) { Tweener::AudioTo(o, 1.0f, 2.0f, 0.5f); },
         nullptr, "AudioTo: the tween's object has no AudioSource", 0, 0, 0, 0, Game::EaseKind::Linear},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = c.source ? Speaker(0.6f, 0.8f) : NewObject("Silent");
        AddProbe(object);
        // Opened after the object is built, so only the output of the launch and the run counts.
        ConsoleCapture console;
        c.launch(object);
        if (c.errorAtCall)
        {
            EXPECT_TRUE(console.Contains(c.errorAtCall)) << console.Text();
            EXPECT_TRUE(TweensOn(object).empty());
            // A "from" form needs the source at the call to read the values it returns to, so
            // without one nothing may reach the registry.
            EXPECT_EQ(RegistryCount(), 0);
            KeltoEngine::Object::DestroyImmediate(object);
            continue;
        }
        ASSERT_EQ(TweensOn(object).size(), 1u);
        Ref<Tweener> tween = TweensOn(object)[0];
        // Added to the tween's own table after the launch, because the short forms take no table
        // in which to name a callback.
        tween->args->set_Item("completecallback"_s.Get(), "OnEnd"_s.Get());
        EXPECT_EQ(tween->easing, c.easing);
        if (c.source)
        {
            EXPECT_FLOAT_EQ(SourceOf(object)->get_volume(), c.volume);
            EXPECT_FLOAT_EQ(SourceOf(object)->get_pitch(), c.pitch);
        }
        RunOut(object);
        if (c.errorAtStart)
        {
            EXPECT_TRUE(console.Contains(c.errorAtStart)) << console.Text();
            // A tween that could not start must not report that it completed.
            EXPECT_TRUE(TakeTrace().empty()) << "no complete message";
            EXPECT_FALSE(SourceOf(object));
        }
        else
        {
            // An exact comparison: ExponentialOut stops at 0.9990234375 of the way, which from 0.6
            // to 0.3 would leave about 0.3003, so the tween has to set the end value itself.
            EXPECT_EQ(SourceOf(object)->get_volume(), c.endVolume);
            EXPECT_EQ(SourceOf(object)->get_pitch(), c.endPitch);
            EXPECT_EQ(TakeTrace().size(), 1u) << "the complete message";
        }
        EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// The tween sits on one object and drives the source of another; the driver must neither need a
// source nor gain one.
TEST_F(TweenAudioTest, AnAudioSourceInTheTableIsTheOneTweened)
{
    Ref<GameObject> other = Speaker(1.0f, 1.0f);
    Ref<GameObject> object = NewObject("Driver");
    Tweener::AudioTo(object, Tweener::Hash("audiosource"_s, SourceOf(other), "volume"_s, 0.5f, "duration"_s, 0.25f));
    RunOut(object);
    EXPECT_EQ(SourceOf(other)->get_volume(), 0.5f);
    EXPECT_FALSE(SourceOf(object));
}

TEST_F(TweenAudioTest, AOneShotSetsUpItsSourceAndLastsItsClipAtThePitch)
{
    struct Case
    {
        const char* name;
        bool ownSource;
        std::function<Ref<Hashtable>(const Ref<AudioClip>&)> table;
        // The clip's length divided by the pitch: 2 s at pitch 2 lasts 1 s, and 2 s at pitch 0.5
        // lasts 4 s.
        float duration;
        float pitch, volume; // the source's after the start
    };
    const Case cases[] = {
        {"a new source at pitch 2", false,
         [](const Ref<AudioClip>& clip) { return Tweener::Hash("clip"_s, clip, "pitch"_s, 2, "volume"_s, 0.25f); }, 1.0f,
         2.0f, 0.25f},
        {"its own source's pitch", true, [](const Ref<AudioClip>& clip) { return Tweener::Hash("clip"_s, clip); }, 4.0f,
         0.5f, 0.7f},
    };
    StartMixer();
    Ref<AudioClip> clip = NewClip(2.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Plays add up over the rows, so each row counts from here.
        const int plays = OneShotPlays();
        Ref<GameObject> object = c.ownSource ? Speaker(0.7f, 0.5f) : NewObject("Player");
        // A clip of another length shows which one sets the duration: this one at pitch 0.5 would
        // give 1 s, not the 4 s expected.
        if (c.ownSource)
            SourceOf(object)->set_clip(NewClip(0.5));
        Tweener::OneShot(object, c.table(clip));
        // The source is set up when the tween starts, not at the call, so one frame has to run
        // before it is looked at.
        Frame(0.125);
        Ref<AudioSource> source = SourceOf(object);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->get_clip(), clip) << "the clip replaces the source's own";
        if (!c.ownSource)
        {
            // A source made for the one-shot must not start by itself, or the clip would have a
            // second way to play.
            EXPECT_FALSE(PlaysOnAwake(source));
        }
        EXPECT_FLOAT_EQ(source->get_pitch(), c.pitch);
        EXPECT_FLOAT_EQ(source->get_volume(), c.volume);
        EXPECT_FLOAT_EQ(TweensOn(object)[0]->duration, c.duration);
        EXPECT_EQ(OneShotPlays(), plays + 1);
        RunOut(object);
        EXPECT_EQ(source->get_clip(), clip) << "kept after the tween";
        KeltoEngine::Object::DestroyImmediate(object);
        TakeTrace();
    }
}

TEST_F(TweenAudioTest, AOneShotPlaysAgainOnEveryRestartAndNeedsAClip)
{
    StartMixer();
    Ref<GameObject> object = NewObject("Player");
    AddProbe(object);
    Tweener::OneShot(object, Tweener::Hash("clip"_s, NewClip(0.25), "loopmode"_s, "restart"_s, "startcallback"_s,
                                           "OnBegin"_s));
    // 17 frames are 2.125 s, several passes of a 0.25 s clip. The test asks for at least four
    // starts and then ties the plays to that number, without fixing how many frames a restart
    // takes.
    Frames(17, 0.125);
    const size_t begins = TakeTrace().size();
    EXPECT_GE(begins, 4u);
    EXPECT_EQ(OneShotPlays(), int(begins)) << "one play per pass";
    // The loop would go on for ever; it has to be gone before the registry is expected to be empty
    // below.
    KeltoEngine::Object::DestroyImmediate(object);

    Ref<GameObject> bare = NewObject("Bare");
    ConsoleCapture console;
    // Without a clip the tween is still accepted and waits out its delay. Three frames of 0.125 s
    // carry it past that, to where the error is logged and the tween removed.
    Tweener::OneShot(bare, Tweener::Hash("delay"_s, 0.125f));
    Frames(3, 0.125);
    EXPECT_TRUE(console.Contains("names no \"clip\"")) << console.Text();
    EXPECT_TRUE(TweensOn(bare).empty());
    EXPECT_EQ(RegistryCount(), 0);
    EXPECT_FALSE(SourceOf(bare)) << "no source is added for nothing";
    EXPECT_EQ(OneShotPlays(), int(begins));
}

TEST_F(TweenAudioTest, AOneShotIsHeardFromTheFrameItsDelayEnds)
{
    StartMixer();
    Ref<GameObject> object = NewObject("Player");
    Tweener::OneShot(object, NewClip(1.0), 0.5f);
    Ref<Tweener> tween = TweensOn(object)[0];
    // Each frame's game time is mixed after it: the block of a frame is
    // what plays from that frame on.
    int begun = -1;
    // Both stay -1 until the event is seen, and then hold the number of its frame.
    int heard = -1;
    float waited = 0;
    // Twelve frames of 0.1 s are 1.2 s, well past the 0.5 s delay, so a clip that never plays ends
    // the loop instead of hanging the test.
    for (int frame = 0; frame < 12 && heard < 0; ++frame)
    {
        Frame(0.1);
        if (begun < 0 && OneShotPlays() > 0)
        {
            begun = frame;
            // The tween's start time includes the time base, which is taken off here to put it on
            // the same clock as Now().
            waited = Now() - (tween->delayStartTime - TimeBase());
        }
        // 4410 samples are 0.1 s at 44100 Hz, the length of the frame just run, so sound and game
        // time advance together.
        const std::vector<float> block = MixLeft(4410);
        for (float sample : block)
            if (std::fabs(sample) > 1e-3f)
            {
                // The break leaves only the sample loop; the frame loop then ends through its own
                // condition.
                heard = frame;
                break;
            }
    }
    ASSERT_GE(begun, 0) << "never played";
    EXPECT_EQ(heard, begun) << "silent before, heard in the block after the play";
    // The first frame at or past the end of the wait.
    EXPECT_GE(waited, 0.5f - 1e-4f);
    // The wait can overshoot by less than one 0.1 s frame; 0.6 s would mean that a frame was
    // missed. The small margin absorbs float rounding.
    EXPECT_LT(waited, 0.5f + 0.1f - 1e-4f);
}
} // namespace AudioTweenTest
