// Coroutines frame by frame: when each yielded value resumes its coroutine,
// waiting for other coroutines, stopping (by name, with the game object) and
// the liveness walk through a coroutine's frame.
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"

#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"
#include "Runtime/Serialization/AsyncOperation.h"
#include "Runtime/Serialization/Tests/ScriptedDownload.h"
#include "Runtime/Player/WWWDelayedCallService.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include <algorithm>

using namespace BehaviourTest;
using Lines = std::vector<std::string>;

namespace
{
class CoroutineTest : public ScriptBehaviourTest
{
protected:
    // Attaches a Runner to a new object and empties the trace, so lines recorded while attaching
    // stay out of a test's expected lines. A second call would replace m_Behaviour, and the
    // coroutine counts would then be those of the newer runner.
    Ref<Runner> MakeRunner(const char* name)
    {
        m_Behaviour = &Attach<Runner>(MakeObject(name));
        TakeTrace();
        return InstanceOf<Runner>(*m_Behaviour);
    }
    // Native side of the runner made last; null until MakeRunner() has run.
    ScriptBehaviour* m_Behaviour = nullptr;
};
} // namespace

TEST_F(CoroutineTest, EachYieldedValueResumesAtItsOwnPointOfTheFrame)
{
    Ref<Runner> runner = MakeRunner("R");
    // The start call itself runs the coroutine up to its first yield, which is why "R.step 1"
    // comes before any frame marker.
    EXPECT_TRUE(runner->StartCoroutine(runner->Steps()));
    // The timed wait begins in the second frame, at 0.1, and is due at 0.1 + 0.25 = 0.35. The
    // frames at 0.2 and 0.3 are too early, so the fourth frame, at 0.4, is the first that can
    // resume it.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // The last yield waits for a fixed step, so no number of plain frames would bring "R.step 5".
    FixedStep();
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
    EXPECT_EQ(TakeTrace(), (Lines{"R.step 1",                                            // at the start call
                                  "-- frame", "R.step 2", "-- end of frame", "R.step 3", // null, end of frame
                                  "-- frame", "-- end of frame",                         // 0.25 s from 0.1:
                                  "-- frame", "-- end of frame",                         // not at 0.2, 0.3
                                  "-- frame", "R.step 4", "-- end of frame",             // but at 0.4
                                  "-- fixed", "R.step 5"}));
}

TEST_F(CoroutineTest, AwaitedCoroutineResumesItsWaiterOnceFinishedAndAtOnceWhenDone)
{
    Ref<Runner> runner = MakeRunner("R");
    runner->StartCoroutine(runner->Outer());
    // One frame is enough for the whole chain: the inner coroutine finishes, its waiter resumes in
    // the same frame, and a further wait on the finished coroutine goes on without another frame.
    Frame();
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
    EXPECT_EQ(TakeTrace(), (Lines{"R.tick 1", "R.outer waits", "-- frame", "R.ticks done", "R.outer resumed",
                                  "R.outer resumed again", "-- end of frame"}));
}

TEST_F(CoroutineTest, SecondWaiterOnOneCoroutineIsReportedAndNeverResumes)
{
    Ref<Runner> runner = MakeRunner("R");
    ConsoleCapture console;
    // The handle has to be in the shared field before the two waiters start, because both of them
    // wait on it.
    runner->shared = runner->StartCoroutine(runner->Ticks(2));
    runner->StartCoroutine(runner->AwaitShared());
    runner->StartCoroutine(runner->AwaitShared());
    // Ticks(2) ends in the second frame. The third is there to show that the refused waiter does
    // not resume late either.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(console.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                            "coroutine can wait for another coroutine!"),
              1);
    // Two waiters start but "R.shared finished" appears once: the first waiter resumes in the
    // frame that ends the ticks.
    EXPECT_EQ(TakeTrace(), (Lines{"R.tick 1", "R.await shared", "R.await shared",        //
                                  "-- frame", "R.tick 2", "-- end of frame",              //
                                  "-- frame", "R.ticks done", "R.shared finished", "-- end of frame", //
                                  "-- frame", "-- end of frame"}));
    // The refused waiter is not left behind in the count.
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
}

TEST_F(CoroutineTest, CoroutinesEndWithTheirGameObjectAndDoNotRestart)
{
    Ref<Runner> runner = MakeRunner("R");
    runner->StartCoroutine(runner->Forever());
    Frame();
    Kelto::GameObject* gameObject = m_Behaviour->GetGameObjectPtr();
    // Deactivating ends the coroutine within the call, so the count is zero before another frame
    // has run.
    gameObject->SetActive(false);
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
    Frame();
    // A coroutine that was merely paused would give "R.forever 3" in the frame after this.
    gameObject->SetActive(true);
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"R.forever 1", "-- frame", "R.forever 2", "-- end of frame", "-- frame",
                                  "-- end of frame", "-- frame", "-- end of frame"}));

    // Destroyed with a coroutine waiting: nothing runs, nothing is left.
    runner->StartCoroutine(runner->Forever());
    // m_Behaviour goes with its object, so from here on only the trace is checked, not the count.
    Kelto::DestroyObjectChecked(gameObject, false);
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"R.forever 1", "-- frame", "-- end of frame"}));
}

TEST_F(CoroutineTest, StoppingByNameStopsEveryCoroutineOfThatName)
{
    Ref<Runner> runner = MakeRunner("R");
    // Two of them wait for inner coroutines (no continuation of their own to
    // cancel), two for the next frame.
    runner->StartCoroutine("AwaitInner"_s);
    runner->StartCoroutine("AwaitInner"_s);
    // The argument of a coroutine started by name is passed as an object, hence the boxed 5.
    runner->StartCoroutine("Ticks"_s, BoxValue(int32_t{5}));
    runner->StartCoroutine("Ticks"_s, BoxValue(int32_t{5}));
    // Two AwaitInner, the two inner coroutines they started, and two Ticks make 6.
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 6);
    runner->StopCoroutine("AwaitInner"_s);
    runner->StopCoroutine("Ticks"_s);
    // Only the two inner ones, started from an enumerator, run on.
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 2);
    // Drops the lines of the start calls, "R.tick 1" among them, so the counts below cover later
    // frames only.
    TakeTrace();
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const Lines trace = TakeTrace();
    // The two inner coroutines reach their end within the four frames, while "R.inner finished"
    // would need a waiter that was still alive.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "R.ticks done"), 2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "R.inner finished"), 0);
    // This is the check on the stopped Ticks. With 5 ticks they could not reach "R.ticks done" in
    // four frames, but had they run on, "R.tick 2" would appear four times.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "R.tick 2"), 2);
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
}

TEST_F(CoroutineTest, StartAndStopRefuseWhatTheyCannotRun)
{
    Ref<Runner> runner = MakeRunner("R");
    ConsoleCapture console;
    // An unknown name is answered with a null handle and a console message, whereas a null
    // enumerator or handle raises an exception.
    EXPECT_FALSE(runner->StartCoroutine("Missing"_s));
    EXPECT_TRUE(console.Contains("Coroutine 'Missing' couldn't be started!"));
    EXPECT_EQ(ApiTest::RaisedMessage([&] { runner->StartCoroutine(Ref<System::Collections::IEnumerator>()); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(ApiTest::RaisedMessage([&] { runner->StopCoroutine(Ref<KeltoEngine::Coroutine>()); }),
              "NullReferenceException: (null)");

    // From here both ways of starting are refused because of the inactive object. The message for
    // a start by name also gives the coroutine's name, so each has its own check.
    m_Behaviour->GetGameObjectPtr()->SetActive(false);
    console.Clear();
    EXPECT_FALSE(runner->StartCoroutine(runner->Forever()));
    EXPECT_FALSE(runner->StartCoroutine("Forever"_s));
    EXPECT_TRUE(console.Contains("Coroutine couldn't be started because the the game object 'R' is inactive!"));
    EXPECT_TRUE(console.Contains("Coroutine 'Forever' couldn't be started because the the game object 'R' is "
                                 "inactive!"));
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
}

namespace
{
// Total kept across the callbacks of one liveness walk, passed to them as the user data.
struct MarkerCount
{
    int markers = 0;
};

// Adds to the total instead of setting it, so the result holds however many batches the walk
// reports in. The objects themselves are not looked at, as the walk is already limited to Marker.
void CountMarkers(ScriptingObjectPtr*, int count, void* userData)
{
    static_cast<MarkerCount*>(userData)->markers += count;
}

// Fits the liveness walk to the hook's callback: each enumerator handed over becomes a root, and
// the state has to be the one from ScriptingLivenessBegin().
void WalkEnumerator(ScriptingObjectPtr enumerator, void* state)
{
    ScriptingLivenessFromRoot(enumerator, static_cast<ScriptingLivenessState*>(state));
}
} // namespace

TEST_F(CoroutineTest, LivenessWalkReachesTheLocalsOfARunningCoroutine)
{
    Ref<Runner> runner = MakeRunner("R");
    runner->StartCoroutine(runner->HoldMarker());
    // Collects while the coroutine is suspended, so a marker that its frame failed to keep alive
    // would be lost before the walk and the last frame.
    ScriptingGCCollect();

    const ScriptBehaviourUnloadHooks* hooks = GetScriptBehaviourUnloadHooks();
    ASSERT_TRUE(hooks && hooks->forEachCoroutineEnumerator);
    MarkerCount found;
    ScriptingLivenessState* state = ScriptingLivenessBegin(Marker::GetClass(), 16, &CountMarkers, &found);
    ASSERT_NE(state, nullptr);
    // Must run between Begin and End, since the state is valid only there.
    hooks->forEachCoroutineEnumerator(*m_Behaviour, &WalkEnumerator, state);
    ScriptingLivenessEnd(state);
    EXPECT_EQ(found.markers, 1);

    Frame(); // the local survived the collection
    EXPECT_EQ(TakeTrace(), (Lines{"-- frame", "R.marker 7", "-- end of frame"}));
}

namespace
{
// An operation that finishes when the test says so. Setting done changes only what is reported;
// the waiting coroutine is told by InvokeCompletion().
class TestOperation : public ::AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;
};
} // namespace

TEST_F(CoroutineTest, OneOperationWaitsForOneCoroutineAnotherResumesNextFrame)
{
    Ref<Runner> runner = MakeRunner("R");
    auto* native = new TestOperation();
    // Keeps the operation alive past the wrapper's Finalize(), so that its reference count can
    // still be read.
    native->Retain(); // the test's own reference
    runner->operation = Aotrun::New<KeltoEngine::AsyncOperation>();
    AttachAsyncOperationToWrapper(runner->operation.Get(), native);
    ConsoleCapture console;
    runner->StartCoroutine(runner->AwaitOperation());
    // The second coroutine is refused as a waiter and reported, but not dropped: it resumes in the
    // next frame although the operation is not done.
    runner->StartCoroutine(runner->AwaitOperation());
    EXPECT_EQ(console.Count("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once."),
              1);
    Frame();
    native->done = true;
    // Resumes the first coroutine inside this call, so its line comes after "-- end of frame" and
    // not within a frame.
    native->InvokeCompletion();
    EXPECT_EQ(TakeTrace(), (Lines{"R.await operation", "R.await operation", "-- frame", "R.operation done",
                                  "-- end of frame", "R.operation done"}));
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
    // Gives up the wrapper's reference, which leaves the test's own as the one counted below.
    runner->operation->Finalize();
    EXPECT_EQ(native->GetReferenceCount(), 1); // the coroutine gave its reference back
    native->Release();
}

TEST_F(CoroutineTest, RaisingCoroutineEndsAndItsWaiterIsLetGoUnresumed)
{
    Ref<Runner> runner = MakeRunner("R");
    ConsoleCapture console;
    // Runs to its first yield here; the exception comes when the first frame resumes it.
    runner->shared = runner->StartCoroutine(runner->Failing());
    runner->StartCoroutine(runner->AwaitShared());
    Frame();
    Frame();
    EXPECT_EQ(console.Count("step failed"), 1);
    // "R.shared finished" is missing: a waiter is not resumed by a coroutine that raised. The
    // second frame shows that it does not come later.
    EXPECT_EQ(TakeTrace(), (Lines{"R.failing 1", "R.await shared", "-- frame", "-- end of frame", "-- frame",
                                  "-- end of frame"}));
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
}

TEST_F(CoroutineTest, StoppedByEnumeratorOrHandleButNotByTheHandlesFinalizer)
{
    Ref<Runner> runner = MakeRunner("R");
    // Kept in a variable because stopping by enumerator needs the very object that was started.
    Aotrun::Enumerator forever = runner->Forever();
    runner->StartCoroutine(forever);
    runner->StopCoroutine(Ref<System::Collections::IEnumerator>(forever));
    Ref<KeltoEngine::Coroutine> handle = runner->StartCoroutine(runner->Forever());
    runner->StopCoroutine(handle);
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);

    // The script dropping its handle does not end the coroutine.
    Ref<KeltoEngine::Coroutine> dropped = runner->StartCoroutine(runner->Ticks(1));
    // Calls the finalizer directly, so the test does not depend on when a collection happens.
    dropped->Finalize();
    Frame();
    // Neither stopped coroutine reaches "R.forever 2", but the one with the finalized handle still
    // ends normally.
    EXPECT_EQ(TakeTrace(), (Lines{"R.forever 1", "R.forever 1", "R.tick 1", "-- frame", "R.ticks done",
                                  "-- end of frame"}));
}

namespace
{
// The download the factory made last. It holds no reference, so a test that keeps the pointer must
// retain it.
ScriptedDownload* s_LastDownload = nullptr;

::WWW* MakeScriptedDownload(const char*, const void*, size_t, const WWWHeaders&, bool, int32_t, uint32_t)
{
    // Ignores the address and the other arguments, so no real request is made.
    s_LastDownload = new ScriptedDownload();
    return s_LastDownload;
}
} // namespace

TEST_F(CoroutineTest, YieldedRequestResumesItsCoroutineOnceDone)
{
    InstallWWWDelayedCallService();
    // The factory has to be in place before the WWW below is constructed, as that is when
    // s_LastDownload is filled.
    SetWWWFactory(&MakeScriptedDownload);
    Ref<Runner> runner = MakeRunner("R");
    runner->request = Aotrun::New<KeltoEngine::WWW>("http://test/"_s);
    ScriptedDownload* native = s_LastDownload;
    native->Retain(); // the test's own reference
    runner->StartCoroutine(runner->AwaitRequest());
    // Two frames with the download unfinished show that waiting alone does not resume the
    // coroutine.
    Frame();
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"R.await request", "-- frame", "-- end of frame", "-- frame", "-- end of frame"}));
    native->finished = true;
    Frame();
    EXPECT_EQ(TakeTrace(), (Lines{"-- frame", "R.request done", "-- end of frame"}));
    EXPECT_EQ(m_Behaviour->GetCoroutineCount(), 0);
    // The script object lets go first; the test's own reference keeps the native download valid
    // until the Release() that follows.
    runner->request->Dispose();
    native->Release();
    // The factory and the service are global, so both are taken back for the tests that run
    // afterwards.
    SetWWWFactory(nullptr);
    UninstallWWWDelayedCallService();
}
