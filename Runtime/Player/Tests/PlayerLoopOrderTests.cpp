// The order of one frame, as the loop's hooks, the player services, the
// graphics device, the behaviour passes and the delayed-call passes see it.

#include "Runtime/Player/Tests/PlayerLoopTestFixture.h"

#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace PlayerLoopTesting;

namespace
{
using Sequence = std::vector<std::string>;

void Append(Sequence& sequence, std::initializer_list<const char*> entries)
{
    sequence.insert(sequence.end(), entries.begin(), entries.end());
}

// One frame in the order the loop promises, with the given number of fixed
// steps due; every hook, service and pass present.
Sequence ExpectedFrame(int fixedSteps, bool playing, bool zeroTimeScale)
{
    // The tests compare whole vectors, so each entry must equal the recorded text exactly,
    // arguments included; a hook or service that newly runs in a frame fails them until its name
    // stands here in the right place.
    Sequence frame;
    Append(frame, {"updateProceduralTextures", "setCursorInsideWindow(true)", "AfterTimeUpdate",
                   "beginRendererVisibilityFrame", "releaseUnusedTemporaryRenderTextures(15)", "trimTextMeshCache(5)",
                   "CanvasUpdateScreenSpaceRects", "Delayed 4"});
    if (zeroTimeScale)
        Append(frame, {"PhysicsSimulateZeroStep"});
    Append(frame, {"raisePendingShellEvents"});
    // With playing and 2 steps, the restore entry comes once and the block after it twice. Not
    // playing, even 5 steps add no entry.
    for (int step = 0; playing && step < fixedSteps; ++step)
    {
        if (step == 0)
            Append(frame, {"PhysicsRestoreInterpolatedTransforms"});
        // LegacyAnimationUpdate belongs to each fixed step and again to the part after Update, so
        // a playing frame with two steps lists it three times.
        Append(frame, {"audioFixedUpdate", "FixedUpdate", "AnimatorFixedUpdateFirstPass", "LegacyAnimationUpdate",
                       "PhysicsFixedUpdate", "Physics2DFixedUpdate", "AnimatorFixedUpdateSecondPass", "Delayed 1"});
    }
    if (playing)
        Append(frame, {"PhysicsInterpolate", "Physics2DInterpolate"});
    // Calls of mode 2 are due twice a frame, here and after LateUpdate, while modes 4 and 32 run
    // once and mode 1 once per fixed step.
    Append(frame, {"processGUIInputEvents", "NavMeshUpdate", "Update", "Delayed 2"});
    if (playing)
        Append(frame, {"AnimatorUpdateFirstPass", "LegacyAnimationUpdate", "AnimatorUpdateSecondPass",
                       "updateNetworkManagers"});
    Append(frame, {"beginParticleUpdate", "LateUpdate", "Delayed 2", "audioUpdate", "updateLegacyParticleEmitters"});
    if (playing)
        Append(frame, {"PhysicsUpdateCloth"});
    Append(frame, {"endParticleUpdate", "refreshDirtyRenderers", "skinMeshes", "deliverNativePluginMessages",
                   "audioUpdateVideoTextures", "CanvasUpdateCameraSpacePlacement", "CanvasSendWillRenderCanvases",
                   "CanvasUpdateWorldSpaceBatches", "CanvasUpdateCameraSpaceBatches", "BeginFrame", "renderCameras",
                   "CanvasRenderOverlays", "repaintGUI", "Delayed 32", "EndFrame", "PresentFrame",
                   "updateAllRenderers", "applyPendingResolution", "dropInputEvents", "processQueuedShaderResets",
                   "updateLeaderboardService", "ResetFrameStats"});
    return frame;
}

void RecordDelayedCall(Object*, void* userData)
{
    // The pointer holds the mode number itself, not an address: mode 2 logs "Delayed 2", and it
    // must not be dereferenced.
    CallLog().push_back("Delayed " + std::to_string(reinterpret_cast<intptr_t>(userData)));
}

class PlayerLoopOrder : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it creates the managers used below, and it resets the hooks and
        // installs empty services, which would undo the recording ones if it ran later.
        PlayerLoopTest::SetUp();
        m_ServiceScope = std::make_unique<ScopedPlayerServices>(MakeRecordingServices());
        InstallRecordingHooks();
        m_Behaviour = &MakeBehaviour("Player");
        // One call per pass kind, each running in every pass of its kind.
        for (intptr_t mode : {4, 1, 2, 32})
        {
            // The mode is passed twice, as user data for the log text and as the argument that
            // selects the pass.
            m_DelayedCalls->CallDelayed(&RecordDelayedCall, PPtr<Object>(m_Behaviour->GetGameObjectPtr()),
                                        reinterpret_cast<void*>(mode), nullptr, static_cast<int32_t>(mode), 0.0f,
                                        -1.0f);
        }
        RunStartFrames();
        // Drops what the two start frames recorded, so that a test's first frame is the first
        // entry in both the step counts and the log.
        m_Device.presentedFixedSteps.clear();
        TakeLog();
    }
    void TearDown() override
    {
        // This scope was opened inside the base's own services scope, so it has to close before
        // the base closes that one.
        m_ServiceScope.reset();
        PlayerLoopTest::TearDown();
    }

    std::unique_ptr<ScopedPlayerServices> m_ServiceScope;
    // Not owned here; the base TearDown destroys the object with the others that remain.
    RecordingBehaviour* m_Behaviour = nullptr;
};

struct FrameRow
{
    double seconds;  // real time the frame covers
    int fixedSteps;  // fixed steps due then (fixed step 0.02 s)
};
// The rows depend on their order, since the remainder carries over. Counting from zero, the time
// reaches 0.01, 0.05 and 0.15, which completes 0, 2 and 7 steps of 0.02 in total, so 0, 2 and 5
// are new.
constexpr FrameRow kFrameRows[] = {{0.01, 0}, {0.04, 2}, {0.1, 5}};
} // namespace

TEST_F(PlayerLoopOrder, PlayingFramesRunEveryStepInOrderWithZeroTwoAndFiveFixedSteps)
{
    for (const FrameRow& row : kFrameRows)
    {
        SCOPED_TRACE(row.fixedSteps);
        EXPECT_TRUE(Frame(row.seconds));
        EXPECT_EQ(TakeLog(), ExpectedFrame(row.fixedSteps, true, false));
    }
    // The device takes these counts at each present; read after the frame, the counter is already
    // back at zero, as the next check shows.
    EXPECT_EQ(m_Device.presentedFixedSteps, (std::vector<int32_t>{0, 2, 5}));
    const FrameTimingCounters& counters = GetFrameTimingCounters();
    EXPECT_EQ(counters.fixedStepCount, 0) << "presenting clears the counters";
    EXPECT_EQ(counters.renderingTicks + counters.behaviourTicks + counters.fixedBehaviourTicks, 0);
}

TEST_F(PlayerLoopOrder, NotPlayingConsumesDueFixedStepsWithoutWorkAndSkipsThePlayingSteps)
{
    SetIsPlaying(false);
    for (const FrameRow& row : kFrameRows)
    {
        SCOPED_TRACE(row.fixedSteps);
        EXPECT_TRUE(Frame(row.seconds));
        EXPECT_EQ(TakeLog(), ExpectedFrame(row.fixedSteps, false, false));
    }
    EXPECT_EQ(m_Device.presentedFixedSteps, (std::vector<int32_t>{0, 2, 5})) << "the steps are still counted";
    // Not playing, the due steps were consumed: playing again, nothing is due.
    SetIsPlaying(true);
    // The three rows end at 0.15 with 7 steps consumed, and 0.155 is still short of the eighth at
    // 0.16. Had the steps only been postponed, all 7 would run now.
    EXPECT_TRUE(Frame(0.005));
    EXPECT_EQ(TakeLog(), ExpectedFrame(0, true, false));
    // The time is now 0.165, past 0.16, so exactly one step is due.
    EXPECT_TRUE(Frame(0.01));
    EXPECT_EQ(TakeLog(), ExpectedFrame(1, true, false));
}

TEST_F(PlayerLoopOrder, TimeScaleZeroRunsTheZeroStepHookEveryFrameAndNoFixedSteps)
{
    m_Time->SetTimeScale(0.0f);
    for (const FrameRow& row : kFrameRows)
    {
        SCOPED_TRACE(row.fixedSteps);
        EXPECT_TRUE(Frame(row.seconds));
        // The expected count is 0 for each row, not row.fixedSteps, because scaled time stands
        // still however far the clock moves.
        EXPECT_EQ(TakeLog(), ExpectedFrame(0, true, true));
    }
    EXPECT_EQ(m_Device.presentedFixedSteps, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(PlayerLoopOrder, ReentryFromAScriptIsRefusedAndTheOuterFrameGoesOn)
{
    int innerResults = 0;
    // The action runs inside the Update pass, after "Update" is logged. A refused inner call logs
    // nothing, so the outer frame's log must equal that of an ordinary frame.
    m_Behaviour->onUpdate = [&] { innerResults += PlayerLoop() ? 1 : 0; };
    ConsoleCapture console;
    for (const FrameRow& row : kFrameRows)
    {
        SCOPED_TRACE(row.fixedSteps);
        EXPECT_TRUE(Frame(row.seconds));
        EXPECT_EQ(TakeLog(), ExpectedFrame(row.fixedSteps, true, false));
    }
    EXPECT_EQ(innerResults, 3) << "the refused call answers true";
    EXPECT_EQ(console.Count("PlayerLoop called recursively!"), 3);
    EXPECT_EQ(m_Device.presentedFixedSteps, (std::vector<int32_t>{0, 2, 5})) << "no second frame ran";
}

TEST_F(PlayerLoopOrder, ALostDeviceSkipsTheWholeFrameUntilItRecovers)
{
    const int32_t framesBefore = m_Time->GetFrameCount();
    m_Device.SetValidState(false);
    // Without this the device would report a recovery in the same frame and the frame would run.
    m_Device.handleInvalidStateResult = false;
    ConsoleCapture console;
    EXPECT_FALSE(Frame(0.01));
    EXPECT_EQ(TakeLog(), (Sequence{"HandleInvalidState: lost"}));
    EXPECT_EQ(console.Count("Skipped frame because GfxDevice is in invalid state (device lost)"), 1);
    EXPECT_EQ(m_Time->GetFrameCount(), framesBefore) << "no time update";

    m_Device.handleInvalidStateResult = true;
    // The skipped frame did not update the time, so this one covers 0.01 + 0.03 = 0.04 seconds and
    // has 2 steps due; 0.03 alone would give 1.
    EXPECT_TRUE(Frame(0.03));
    Sequence expected = ExpectedFrame(2, true, false);
    expected.insert(expected.begin(), "HandleInvalidState: recovered");
    EXPECT_EQ(TakeLog(), expected);
}

TEST_F(PlayerLoopOrder, ADeviceLostWhileRenderingSkipsOnlyTheRendering)
{
    // This hook is the last entry before BeginFrame, so the device fails after the checks at the
    // start of the frame but before any camera renders. The replacement logs its own name to keep
    // the sequence complete.
    GetPlayerLoopCallbacks().CanvasUpdateCameraSpaceBatches = [] {
        CallLog().push_back("CanvasUpdateCameraSpaceBatches");
        auto* device = static_cast<RecordingDevice*>(GetGfxDeviceNoCheck());
        device->SetValidState(false);
        device->handleInvalidStateResult = false;
    };
    ConsoleCapture console;
    EXPECT_TRUE(Frame(0.01));
    const Sequence log = TakeLog();
    const auto lost = std::find(log.begin(), log.end(), "HandleInvalidState: lost");
    // Stops the test here when the entry is missing, as the lines below dereference the iterator.
    ASSERT_NE(lost, log.end());
    EXPECT_EQ(*(lost - 1), "BeginFrame");
    // Only renderCameras, CanvasRenderOverlays and repaintGUI drop out; the end-of-frame delayed
    // calls, the present and the closing services still run.
    EXPECT_EQ(Sequence(lost + 1, log.end()),
              (Sequence{"Delayed 32", "EndFrame", "PresentFrame", "updateAllRenderers", "applyPendingResolution",
                        "dropInputEvents", "processQueuedShaderResets", "updateLeaderboardService",
                        "ResetFrameStats"}));
    EXPECT_EQ(console.Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 1);

    // The next frame's device steps (cloth, skinning, video textures) wait for a valid device too.
    GetPlayerLoopCallbacks().CanvasUpdateCameraSpaceBatches = nullptr;
    // The device is still invalid and still refuses to recover, so this time the frame is skipped
    // from its start and answers false.
    EXPECT_FALSE(Frame(0.01));
    m_Device.handleInvalidStateResult = true;
    EXPECT_TRUE(Frame(0.01));
}

TEST_F(PlayerLoopTest, FramesRunWithNoHookNoServiceAndNoDevice)
{
    // The plain fixture has already left the hooks reset and the services empty; this removes the
    // device as well.
    SetGfxDevice(nullptr);
    MakeBehaviour("Lonely");
    RunStartFrames();
    for (const FrameRow& row : kFrameRows)
        EXPECT_TRUE(Frame(row.seconds));
    const Sequence log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Update"), 5);
    // The terms are the two start frames with one fixed step each, then the rows with 0, 2 and 5,
    // nine in all.
    EXPECT_EQ(std::count(log.begin(), log.end(), "FixedUpdate"), 1 + 1 + 0 + 2 + 5);
}

TEST_F(PlayerLoopTest, TheFrameReadsInputAfterTheTimeAndFinishesItAtTheEnd)
{
    RecordingBehaviour& behaviour = MakeBehaviour("Reader");
    RunStartFrames();
    // Reported after the start frames, because a frame's end clears the key-down state and they
    // would have used it up.
    m_Input->ReportKey(32, true);
    bool pressedDuringUpdate = false;
    behaviour.onUpdate = [&] { pressedDuringUpdate = m_Input->GetKeysDown().Test(32); };
    EXPECT_TRUE(Frame(0.01));
    EXPECT_TRUE(pressedDuringUpdate);
    EXPECT_FALSE(m_Input->GetKeysDown().Test(32)) << "the frame's key-down state ends with the frame";
    EXPECT_TRUE(m_Input->GetKeysHeld().Test(32));
}
