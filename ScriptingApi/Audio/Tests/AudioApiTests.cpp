// The audio module and classes as the player and scripts reach them: the
// class registrations, the module's calls, the audio internal calls through
// KeltoEngine.AudioClip, AudioListener and AudioSource, and playing a clip
// at a point.
#include "ScriptingApi/Audio/Tests/AudioScriptTestFixture.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Audio/WebCamCapture.h"
#include "Runtime/Audio/WebCamTexture.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IAudio.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Aotrun;

namespace
{
// "Class: message" of the managed exception body raised, or "nothing".
std::string RaisedBy(const std::function<void()>& body)
{
    // Catches managed exceptions alone; a C++ exception of another kind passes through to the test
    // framework.
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        Ref<System::Exception> exception = Cast<System::Exception>(raised.Get());
        // The result is the bare class name, such as "NullReferenceException", and the expected
        // strings below are written to match.
        return std::string(exception->GetRtClass()->name);
    }
    return "nothing";
}

Ref<KeltoEngine::AudioSource> Wrap(AudioSource& source)
{
    // The casts are unchecked: they rely on the wrapper of a native source being a managed
    // AudioSource. The step through System::Object picks the conversion to the common base before
    // going down.
    return Ref<KeltoEngine::AudioSource>(
        static_cast<KeltoEngine::AudioSource*>(static_cast<System::Object*>(GetOrCreateScriptingWrapper(&source))));
}

Ref<KeltoEngine::AudioClip> Wrap(AudioClip* clip)
{
    return Ref<KeltoEngine::AudioClip>(
        static_cast<KeltoEngine::AudioClip*>(static_cast<System::Object*>(GetOrCreateScriptingWrapper(clip))));
}

// An empty reference, used to see what a method call on a null source raises.
Ref<KeltoEngine::AudioSource> NullSource() { return Ref<KeltoEngine::AudioSource>(); }

// Dereferences the query's result without a test, so the object must already have a source.
AudioSource& Get(Kelto::GameObject& object) { return *object.QueryComponent<AudioSource>(); }
} // namespace

TEST(AudioClasses, RegisteredWithTheirBasesAndKinds)
{
    // One row per class: its ID, its name, its direct base's ID and whether it is abstract.
    // AudioListener (81), for example, has base 180, which is the AudioBehaviour row, itself
    // abstract with base 8.
    struct Row
    {
        int32_t id;
        const char* name;
        int32_t base;
        bool isAbstract;
    } const rows[] = {
        {11, "AudioManager", 6, false},          {81, "AudioListener", 180, false},
        {82, "AudioSource", 180, false},         {83, "AudioClip", 130, false},
        {164, "AudioReverbFilter", 181, false},  {165, "AudioHighPassFilter", 181, false},
        {166, "AudioChorusFilter", 181, false},  {167, "AudioReverbZone", 8, false},
        {168, "AudioEchoFilter", 181, false},    {169, "AudioLowPassFilter", 181, false},
        {170, "AudioDistortionFilter", 181, false}, {180, "AudioBehaviour", 8, true},
        {181, "AudioFilter", 8, true},           {158, "WebCamTexture", 27, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ::ClassInfo* info = FindClassInfo(row.id);
        // The fatal checks guard the pointers that the lines after them dereference; the other
        // checks let the remaining rows run on.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, row.name);
        ASSERT_NE(info->base, nullptr);
        EXPECT_EQ(info->base->classID, row.base);
        EXPECT_EQ(info->isAbstract, row.isAbstract);
        // A factory is expected exactly where the class is concrete, so an abstract class that
        // could be produced fails here, as does a concrete one that could not.
        EXPECT_EQ(info->factory != nullptr, !row.isAbstract);
    }
}

TEST_F(AudioScriptTest, ModuleDrivesTheManagerAndDoesNothingBeforeTheKitStarts)
{
    IAudio* audio = GetAudioModule();
    ASSERT_NE(audio, nullptr);
    // No manager, then a manager whose kit never started: nothing happens.
    audio->Update();
    audio->FixedUpdate();
    audio->SetPause(true);
    // Given defaults and a slot but no AwakeAfterLoad, so its kit never starts; the null kit
    // system checked below shows that the updates did not start it either.
    auto* idle = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    idle->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAudioManager, idle);
    audio->Update();
    audio->FixedUpdate();
    EXPECT_EQ(idle->GetKitSystem(), nullptr);
    // The slot is emptied before the idle manager is destroyed, so StartManager below begins
    // without a stale pointer in the context.
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(idle);

    // The player's pause reaches the manager through the module.
    StartManager();
    // The player reaches the pause through this function pointer in its services, so the pointer
    // is checked before it is called.
    ASSERT_NE(GetPlayerServices().audioSetPause, nullptr);
    GetPlayerServices().audioSetPause(true);
    EXPECT_TRUE(Manager().GetPause());
    GetPlayerServices().audioSetPause(false);
    EXPECT_FALSE(Manager().GetPause());
    EXPECT_TRUE(audio->IsDownloadTypePlayable("wav"));
    EXPECT_FALSE(audio->IsDownloadTypePlayable("ogg"));
    EXPECT_FALSE(audio->IsDownloadTypePlayable("txt"));
}

TEST_F(AudioScriptTest, ThreeDimensionalSourcePlaysWithoutAListener)
{
    StartManager();
    // Precondition of the test: with a listener present, the checks below would prove nothing
    // about the case without one.
    ASSERT_EQ(Manager().GetAudioListener(), nullptr);
    Kelto::GameObject& object = MakeObject("far");
    AudioSource& source = AddSource(object, MakeSineClip(441.0, 1.0, 0.5f, true));
    source.Play();
    Frame(0.02);
    // 8192 samples are under 0.2 seconds at 44100 per second, well inside the one-second clip, so
    // the measurement sees no end of sound.
    const std::vector<float> left = MixLeft(8192);
    EXPECT_NEAR(AudioKitTest::MeasureFrequency(left), 441.0, 0.5);
    // The right frequency alone could come from a barely audible tone, so the level gets a floor
    // too.
    EXPECT_GT(AudioKitTest::ToneDb(left, 441.0), -20.0);
}

TEST_F(AudioScriptTest, EveryAudioInternalCallIsRegisteredAndResolves)
{
    int32_t count = 0;
    const char* const* names = GetAudioInternalCallNames(count);
    // Pins the number of registered calls; a call added to the list has to raise this number and
    // get an entry in uses.
    EXPECT_EQ(count, 21);
    StartManager();
    Kelto::GameObject& object = MakeObject("source");
    AudioClip* native = MakeSineClip(441.0, 0.5);
    Ref<KeltoEngine::AudioSource> source = Wrap(AddSource(object, native));
    Ref<KeltoEngine::AudioClip> clip = Wrap(native);
    // One managed use of each call, in the order of the names.
    const std::function<void()> uses[] = {
        [&] { EXPECT_NEAR(clip->get_length(), 0.5f, 1e-3f); },
        [&] { EXPECT_EQ(KeltoEngine::AudioListener::get_volume(), 1.0f); },
        [&] { KeltoEngine::AudioListener::set_volume(0.5f); EXPECT_EQ(Manager().GetVolume(), 0.5f); },
        [&] { EXPECT_FALSE(KeltoEngine::AudioListener::get_pause()); },
        [&] { KeltoEngine::AudioListener::set_pause(true); EXPECT_TRUE(Manager().GetPause());
              // The pause is lifted again so that the entries further down play their source
              // unpaused.
              KeltoEngine::AudioListener::set_pause(false); },
        [&] { EXPECT_EQ(source->get_volume(), 1.0f); },
        [&] { source->set_volume(0.25f); EXPECT_EQ(source->get_volume(), 0.25f); },
        [&] { EXPECT_EQ(source->get_pitch(), 1.0f); },
        [&] { source->set_pitch(2.0f); EXPECT_EQ(source->get_pitch(), 2.0f); },
        [&] { EXPECT_EQ(source->get_clip(), clip); },
        [&] { source->set_clip(Ref<KeltoEngine::AudioClip>()); EXPECT_FALSE(source->get_clip());
              // The clip is put back because the play and one-shot entries after this one need it.
              source->set_clip(clip); EXPECT_EQ(source->get_clip(), clip); },
        [&] { source->Play(); EXPECT_TRUE(source->get_isPlaying()); },
        [&] { source->Stop(); EXPECT_FALSE(source->get_isPlaying()); },
        [&] { source->Play(); source->Pause(); EXPECT_FALSE(source->get_isPlaying()); },
        [&] { EXPECT_FALSE(source->get_isPlaying()); },
        [&] { source->PlayOneShot(clip); source->PlayOneShot(clip, 0.5f); },
        [&] { source->set_loop(true); EXPECT_TRUE(Get(object).GetLoop()); },
        [&] { source->set_playOnAwake(true); EXPECT_TRUE(Get(object).GetPlayOnAwake()); },
        [&] { source->set_bypassEffects(true); EXPECT_TRUE(Get(object).GetBypassEffects()); },
        [&] { EXPECT_EQ(source->get_priority(), 128); },
        [&] { source->set_priority(7); EXPECT_EQ(source->get_priority(), 7); },
    };
    // Equal sizes keep names[i] and uses[i] in step. The entries also share one source and run in
    // order: volume is read as 1 before it is set to 0.25, and the second get_isPlaying entry
    // relies on the Pause before it.
    ASSERT_EQ(std::size(uses), size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(names[i]);
        // A managed exception from a call shows up as its class name in place of "nothing", and
        // the trace above names the call.
        EXPECT_EQ(RaisedBy(uses[i]), "nothing");
    }
}

TEST_F(AudioScriptTest, AudioSourceEdgeCases)
{
    StartManager();
    Kelto::GameObject& object = MakeObject("source");
    AudioClip* native = MakeSineClip(441.0, 0.5);
    AudioSource& nativeSource = AddSource(object, native);
    Ref<KeltoEngine::AudioSource> source = Wrap(nativeSource);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const char* const kDelayWarning =
        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
    // Each case runs body, compares the exception class and the console output, then runs check on
    // the state left behind. The cases share one source, so the ones that start playback also stop
    // it.
    struct Case
    {
        const char* name;
        std::function<void()> body;
        const char* raised;
        const char* logged; // null: nothing logged
        std::function<void()> check;
    } const cases[] = {
        {"pitch NaN is refused", [&] { source->set_pitch(nan); }, "nothing",
         "Attempt to set pitch to NaN value from script ignored!", [&] { EXPECT_EQ(source->get_pitch(), 1.5f); }},
        {"pitch infinite is refused", [&] { source->set_pitch(-inf); }, "nothing",
         "Attempt to set pitch to infinite value from script ignored!", [&] { EXPECT_EQ(source->get_pitch(), 1.5f); }},
        {"pitch NaN on a destroyed source only warns", [&] {
             Kelto::GameObject& other = MakeObject("other");
             Ref<KeltoEngine::AudioSource> gone = Wrap(AddSource(other, nullptr));
             Kelto::DestroyObjectChecked(&other, false);
             // The pitch is tested before the destroyed native source matters, so this call warns
             // and does not raise, unlike the length of a destroyed clip below.
             gone->set_pitch(nan);
         }, "nothing", "Attempt to set pitch to NaN value from script ignored!", [] {}},
        {"a null source raises", [&] { NullSource()->get_volume(); }, "NullReferenceException", nullptr, [] {}},
        {"a destroyed clip's length raises", [&] {
             AudioClip* gone = MakeSineClip(441.0, 0.1);
             Ref<KeltoEngine::AudioClip> wrapper = Wrap(gone);
             // The managed wrapper outlives the native clip, so the call after this finds no
             // native object and raises.
             DestroySingleObject(gone);
             wrapper->get_length();
         }, "NullReferenceException", nullptr, [] {}},
        {"one-shot of a null clip does nothing", [&] { source->PlayOneShot(Ref<KeltoEngine::AudioClip>()); },
         "nothing", nullptr, [&] { EXPECT_FALSE(source->get_isPlaying()); }},
        {"priority above 255", [&] { source->set_priority(300); }, "nothing", nullptr,
         [&] { EXPECT_EQ(source->get_priority(), 255); }},
        {"priority below 0", [&] { source->set_priority(-1); }, "nothing", nullptr,
         [&] { EXPECT_EQ(source->get_priority(), 0); }},
        {"play without delay", [&] { source->Play(); }, "nothing", nullptr,
         [&] { EXPECT_TRUE(source->get_isPlaying()); source->Stop(); }},
        {"play with a delay warns", [&] { source->Play(uint64_t(44100)); }, "nothing", kDelayWarning, [&] {
             // Ends the delayed start, so that it does not carry on past this case.
             source->Stop();
         }},
    };
    // A value other than the default 1, so the refused pitches can be seen to leave the old value
    // in place.
    source->set_pitch(1.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the counts below cover that case's output alone.
        ConsoleCapture capture;
        EXPECT_EQ(RaisedBy(c.body), c.raised);
        if (c.logged)
            EXPECT_EQ(capture.Count(c.logged), 1) << capture.Text();
        else
            EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
        // Runs after the output has been counted, so messages from the check itself cannot fail
        // the case.
        c.check();
    }
}

TEST_F(AudioScriptTest, DelayedPlayStartsOneSecondOfMixerTimeAfterTheNextUpdate)
{
    StartManager();
    Kelto::GameObject& object = MakeObject("late");
    AudioSource& native = AddSource(object, MakeSineClip(441.0, 2.0));
    Ref<KeltoEngine::AudioSource> source = Wrap(native);
    // Takes up the deprecation warning that a delayed Play logs; its text is checked in the edge
    // cases above.
    ConsoleCapture quiet;
    source->Play(uint64_t(44100));
    // The delay counts from this update, so the mix below begins at the reference point.
    Manager().Update();
    // Two seconds of mix: about one of silence, then the tone, with room for a late start.
    std::vector<float> left = MixLeft(2 * 44100);
    // Index of the first sample that is not silent. If the sound never starts, the result is the
    // size, 88200, which fails the upper bound of 44100 + 2048 = 46148.
    const size_t first = [&] {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0.0f)
                return i;
        return left.size();
    }();
    // The start lands at one second, give or take the block that was mixing.
    EXPECT_GE(first, 44100u - 2048u);
    EXPECT_LE(first, 44100u + 2048u);
}

TEST_F(AudioScriptTest, PlayClipAtPointLastsTheClipInScaledGameTime)
{
    StartManager();
    // With the scale at 0.5, the 2 second clip gives a destroy delay of 2 * 0.5 = 1 second of game
    // time.
    GetTimeManager()->SetTimeScale(0.5f);
    Frame(0.05);
    Ref<KeltoEngine::AudioClip> clip = Wrap(MakeSineClip(441.0, 2.0));
    KeltoEngine::AudioSource::PlayClipAtPoint(clip, KeltoEngine::Vector3{1, 2, 3});
    Ref<KeltoEngine::GameObject> temporary = KeltoEngine::GameObject::Find("Temporary audio"_s);
    ASSERT_TRUE(temporary);
    const KeltoEngine::Vector3 position = temporary->get_transform()->get_position();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    // Goes from the managed object back to the native one, because the loop flag checked below has
    // no getter among the managed source's methods.
    auto* nativeSource =
        static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(temporary.Get()))->QueryComponent<AudioSource>();
    ASSERT_NE(nativeSource, nullptr);
    EXPECT_TRUE(nativeSource->IsPlaying());
    EXPECT_EQ(nativeSource->GetPriority(), 128);
    EXPECT_FALSE(nativeSource->GetLoop());

    const double start = GetTimeManager()->GetCurTime();
    double gone = -1;
    // At most 100 frames of 0.025 game seconds, or 2.5 seconds. If the object never goes, gone
    // stays -1 and the lower bound below fails, so the loop cannot hang.
    for (int frame = 0; frame < 100 && gone < 0; ++frame)
    {
        Frame(0.05);
        if (!KeltoEngine::GameObject::Find("Temporary audio"_s))
            gone = GetTimeManager()->GetCurTime() - start;
    }
    // One second of game time (two of real time), to within the frame.
    EXPECT_GE(gone, 1.0 - 1e-6);
    // The object goes at the first frame at or past one second. A frame of 0.05 real seconds is
    // 0.05 * 0.5 = 0.025 of game time, which is the slack allowed here.
    EXPECT_LE(gone, 1.0 + 0.025 + 1e-6);
}

TEST_F(AudioScriptTest, PlayClipAtPointWithANullClipRaisesAndLeavesNothing)
{
    StartManager();
    EXPECT_EQ(RaisedBy([] {
                  KeltoEngine::AudioSource::PlayClipAtPoint(Ref<KeltoEngine::AudioClip>(), KeltoEngine::Vector3{});
              }),
              "NullReferenceException");
    // Holds because the clip's length is read before the game object is made.
    EXPECT_FALSE(KeltoEngine::GameObject::Find("Temporary audio"_s));
}

TEST_F(AudioScriptTest, LevelLoadsPauseVideoTexturesAndQuitStopsThem)
{
    // Static because the capture calls are plain function pointers: their lambdas cannot capture
    // locals, yet they have to reach this log and the controller.
    static std::vector<std::string> s_Shell;
    // Static contents survive a repeated run of the test in one process, so the log starts by
    // being emptied.
    s_Shell.clear();
    static int s_Controller = 0;
    WebCamCaptureCalls calls;
    calls.enumerateDevices = [](void* userData, WebCamDeviceVisitor visit) { visit(userData, "Back Camera", 0); };
    // Any non-null address will do as the handle, since the other callbacks here ignore it.
    // Creation is not logged, so it is missing from the expected sequence below.
    calls.create = [](int, int, int, float, void*) -> void* { return &s_Controller; };
    calls.startRunning = [](void*) { s_Shell.push_back("start"); };
    calls.pause = [](void*) { s_Shell.push_back("pause"); };
    calls.destroy = [](void*) { s_Shell.push_back("destroy"); };
    SetWebCamCaptureCalls(calls);
    auto* texture =
        static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemTexture, kRegisterNow));
    texture->Play();
    ASSERT_NE(GetPlayerServices().audioPauseVideoTexturesForLevelChange, nullptr);
    GetPlayerServices().audioPauseVideoTexturesForLevelChange();
    // A level change pauses: playing ends but the capture stays, so the next Play can start it
    // again.
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsCaptureCreated());
    texture->Play();
    ASSERT_NE(GetPlayerServices().audioStopVideoTextures, nullptr);
    GetPlayerServices().audioStopVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    // Quitting goes further than the level change and gives up the capture itself.
    EXPECT_FALSE(texture->IsCaptureCreated());
    // Compared before the texture is destroyed, so its destruction cannot add entries to the log.
    EXPECT_EQ(s_Shell, (std::vector<std::string>{"start", "pause", "start", "destroy"}));
    DestroySingleObject(texture);
    // Cleared after the texture is gone, so its destruction still finds the calls, and later tests
    // do not reach this test's callbacks.
    SetWebCamCaptureCalls(WebCamCaptureCalls{});
}
