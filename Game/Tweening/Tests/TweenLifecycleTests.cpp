// A tween's life on the virtual clock: when it begins, how many steps it
// applies, loops, delays in game and real time, fixed steps for bodies,
// one-shot plays, and what becomes of its table.
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Time.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

using namespace TweeningTest;
using KeltoEngine::GameObject;
using Lines = std::vector<std::string>;

namespace
{
using TweenLifecycleTest = TweenTest;

void RunFrames(int count, double seconds)
{
    for (int i = 0; i < count; ++i)
        TweenTest::Frame(seconds);
}
} // namespace

TEST_F(TweenLifecycleTest, WithoutDelayTheTweenBeginsInStartAndNStepsApplyNPlusOneTimes)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    AddProbe(a);
    LaunchKind(a, "move", "to", "duration"_s, 0.5f, "easing"_s, "linear"_s, "startcallback"_s, "OnBegin"_s,
               "completecallback"_s, "OnEnd"_s);
    EXPECT_TRUE(TakeTrace().empty());
    RunFrames(7, 0.125);
    // Four steps of 0.125 s, then the finish at exactly 1.
    EXPECT_EQ(TakeTrace(), (Lines{"A.OnBegin t=0.125", "A generate", "A apply 0", "A apply 0.25", "A apply 0.5",
                                  "A apply 0.75", "A apply 1", "A.OnEnd t=0.625"}));
    EXPECT_TRUE(TweensOn(a).empty());
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(TweenLifecycleTest, ADelayCountsGameTimeAlsoForAnUnscaledTween)
{
    UseProbeKind("move", "to");
    for (bool unscaled : {false, true})
    {
        Ref<GameObject> a = NewObject("A");
        AddProbe(a);
        const float launched = Now();
        LaunchKind(a, "move", "to", "delay"_s, 0.5f, "unscaledtime"_s, unscaled, "startcallback"_s, "OnBegin"_s);
        // Half speed: half a second of game time takes a second.
        SetTimeScale(0.5f);
        RunFrames(12, 0.125);
        Lines begins;
        for (const std::string& line : TakeTrace())
            if (line.find("OnBegin") != std::string::npos)
                begins.push_back(line);
        // The wait began in the first frame's Start, 0.0625 s of game time
        // after the launch, and the tween begins half a second later.
        EXPECT_EQ(begins, (Lines{"A.OnBegin t=" + Number(launched + 0.5625f)})) << "unscaled " << unscaled;
        EXPECT_FLOAT_EQ(TweensOn(a)[0]->delayStartTime - TimeBase(), launched + 0.0625f) << "unscaled " << unscaled;
        KeltoEngine::Object::DestroyImmediate(a);
        SetTimeScale(1);
    }
}

TEST_F(TweenLifecycleTest, RestartWaitsTheDelayBeforeEveryPassAndJumpsBackToTheStart)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    AddProbe(a);
    LaunchKind(a, "move", "to", "duration"_s, 0.25f, "delay"_s, 1.0f, "loopmode"_s, "restart"_s, "easing"_s,
               "linear"_s, "startcallback"_s, "OnBegin"_s, "completecallback"_s, "OnEnd"_s);
    RunFrames(24, 0.125);
    EXPECT_EQ(TakeTrace(), (Lines{"A.OnBegin t=1.125", "A generate", "A apply 0", "A apply 0.5", "A apply 1",
                                  "A apply 0", "A.OnEnd t=1.5",             // jumps back at once
                                  "A.OnBegin t=2.5", "A apply 0", "A apply 0.5", "A apply 1", "A apply 0",
                                  "A.OnEnd t=2.875"}));
    EXPECT_EQ(RegistryCount(), 1) << "a looping tween keeps its table";
}

TEST_F(TweenLifecycleTest, BackAndForthRunsTheNextPassBackward)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    AddProbe(a);
    LaunchKind(a, "move", "to", "duration"_s, 0.25f, "delay"_s, 1.0f, "loopmode"_s, "BackAndForth"_s,
               "startcallback"_s, "OnBegin"_s, "completecallback"_s, "OnEnd"_s);
    RunFrames(24, 0.125);
    EXPECT_EQ(TakeTrace(), (Lines{"A.OnBegin t=1.125", "A generate", "A apply 0", "A apply 0.5", "A apply 1",
                                  "A.OnEnd t=1.5",                                           //
                                  "A.OnBegin t=2.5", "A apply 1", "A apply 0.5", "A apply 0", // back again
                                  "A.OnEnd t=2.875"}));
}

TEST_F(TweenLifecycleTest, ATweenStepsInTheFixedStepOnlyWhenItsObjectHadABodyAtWake)
{
    UseProbeKind("move", "to");
    Ref<GameObject> body = NewObject("Body", true);
    Ref<GameObject> plain = NewObject("Plain");
    AddProbe(body, true);
    AddProbe(plain, true);
    LaunchKind(body, "move", "to", "duration"_s, 0.04f, "easing"_s, "linear"_s);
    LaunchKind(plain, "move", "to", "duration"_s, 0.04f, "easing"_s, "linear"_s);
    // A body that comes later changes nothing.
    plain->AddComponent("Rigidbody"_s);
    EXPECT_TRUE(TweensOn(body)[0]->hasRigidbody);
    EXPECT_FALSE(TweensOn(plain)[0]->hasRigidbody);
    TakeTrace();
    Frame(0.02);
    // The probes come first in each pass: the body's tween applies in the
    // fixed step, the other's in the frame update.
    EXPECT_EQ(TakeTrace(), (Lines{"Body generate", "Plain generate", "Body fixed", "Plain fixed", "Body apply 0",
                                  "Body update", "Plain update", "Plain apply 0"}));
}

namespace
{
void OneShotGenerate(Tweener& tween)
{
    tween.audioSource = tween.get_gameObject()->AddComponent<KeltoEngine::AudioSource>();
}
Ref<Game::ApplyStep> NoApplier(Tweener&) { return nullptr; }
} // namespace

TEST_F(TweenLifecycleTest, AOneShotPlaysItsClipAtEveryBeginAndChangesNothingPerFrame)
{
    UseKind("oneShot", nullptr, &OneShotGenerate, &NoApplier);
    Ref<GameObject> a = NewObject("A");
    AddProbe(a);
    LaunchKind(a, "oneShot", nullptr, "duration"_s, 0.25f, "delay"_s, 0.5f, "loopmode"_s, "restart"_s,
               "startcallback"_s, "OnBegin"_s);
    Frame(0.125);
    EXPECT_EQ(OneShotPlays(), 0);
    RunFrames(4, 0.125);
    EXPECT_EQ(OneShotPlays(), 1);
    RunFrames(16, 0.125);
    Lines begins = TakeTrace();
    EXPECT_EQ(begins.size(), 3u);
    EXPECT_EQ(OneShotPlays(), int(begins.size())) << "one play per begin, loops included";
}

TEST_F(TweenLifecycleTest, AZeroDurationEndsAtTheEndValueEvenWhenTimeStandsStill)
{
    UseProbeKind("move", "to");
    for (float duration : {0.0f, -1.0f})
    {
        SetTimeScale(0);
        Ref<GameObject> a = NewObject("A");
        LaunchKind(a, "move", "to", "duration"_s, duration);
        RunFrames(3, 0.1);
        EXPECT_EQ(TakeTrace(), (Lines{"A generate", "A apply 0", "A apply 1"})) << duration;
        EXPECT_EQ(RegistryCount(), 0);
        KeltoEngine::Object::DestroyImmediate(a);
    }
}

TEST_F(TweenLifecycleTest, DestroyingTheObjectTakesItsTablesOutOfTheRegistry)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    Ref<GameObject> b = NewObject("B");
    LaunchKind(a, "move", "to", "delay"_s, 5.0f);
    LaunchKind(a, "move", "to", "duration"_s, 5.0f);
    LaunchKind(b, "move", "to", "duration"_s, 5.0f);
    Frame(0.1);
    ASSERT_EQ(RegistryCount(), 3);
    KeltoEngine::Object::Destroy(a);
    Frame(0.1);
    ASSERT_EQ(RegistryCount(), 1);
    EXPECT_EQ(Cast<GameObject>(Cast<Hashtable>(Tweener::Statics().registry->get_Item(0))->get_Item("target"_s.Get())), b);
}

TEST_F(TweenLifecycleTest, UnscaledTweensAdvanceByRealTime)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    LaunchKind(a, "move", "to", "duration"_s, 1.0f, "easing"_s, "linear"_s, "unscaledtime"_s, true, "delay"_s, 0.25f);
    SetTimeScale(0.5f);
    RunFrames(8, 0.125);
    // The delay is game time (half a second of real time); the steps count
    // real time from the begin, not the wait before it.
    EXPECT_EQ(TakeTrace(), (Lines{"A generate", "A apply 0", "A apply 0.125", "A apply 0.25"}));
}

TEST_F(TweenLifecycleTest, APauseDuringTheDelayKeepsWhatIsLeftAndTheResumedWaitBeginsOnce)
{
    UseProbeKind("move", "to");
    Ref<GameObject> a = NewObject("A");
    AddProbe(a);
    LaunchKind(a, "move", "to", "delay"_s, 1.0f, "duration"_s, 5.0f, "startcallback"_s, "OnBegin"_s);
    RunFrames(4, 0.125); // the wait began in the first frame
    // What the pause service does to a tween in its delay.
    Ref<Tweener> tween = TweensOn(a)[0];
    tween->delay -= KeltoEngine::Time::get_time() - tween->delayStartTime;
    EXPECT_FLOAT_EQ(tween->delay, 0.625f);
    tween->StopCoroutine("DelayWait"_s);
    tween->paused = true;
    tween->set_enabled(false);
    RunFrames(16, 0.125);
    EXPECT_TRUE(TakeTrace().empty());
    const float resumed = Now();
    tween->set_enabled(true);
    RunFrames(16, 0.125);
    Lines begins;
    for (const std::string& line : TakeTrace())
        if (line.find("OnBegin") != std::string::npos)
            begins.push_back(line);
    EXPECT_EQ(begins, (Lines{"A.OnBegin t=" + Number(resumed + 0.625f)}));
    EXPECT_TRUE(tween->running);
}
