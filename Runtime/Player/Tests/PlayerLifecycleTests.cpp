// Pause and focus transitions, the quit request (requested, cancelled,
// forced), shutdown and the destruction of every object at clean-up.

#include "Runtime/Player/Tests/PlayerLoopTestFixture.h"

#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLifecycle_Local.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlayerLoopTesting;

namespace
{
using Sequence = std::vector<std::string>;

// Runs the pause, focus, quit and clean-up functions against recording services and one listening
// behaviour. Both write to the same log, so a test can compare service calls and script messages
// as a single ordered sequence. TakeLog hands over the entries and empties the log, so each check
// sees only what happened since the previous one.
class PlayerLifecycle : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        // Installed before the behaviour is made. The TakeLog at the end drops whatever the set-up
        // itself logged.
        m_ServiceScope = std::make_unique<ScopedPlayerServices>(MakeRecordingServices());
        m_Behaviour = &MakeBehaviour("Listener", "Listener");
        TakeLog();
    }
    void TearDown() override
    {
        // The recording services go before the base fixture is torn down, the reverse of the order
        // in SetUp. Holding them in a unique_ptr is what lets this happen here and not in the
        // destructor.
        m_ServiceScope.reset();
        PlayerLoopTest::TearDown();
    }

    // Sets the state quietly, then asks for the transition.
    Sequence Transition(int from, int to)
    {
        SetPlayerPauseStateQuietly(from);
        TakeLog();
        SetPlayerPause(to);
        return TakeLog();
    }

    std::unique_ptr<ScopedPlayerServices> m_ServiceScope;
    RecordingBehaviour* m_Behaviour = nullptr;
};

const Sequence kNothing;
// Sequences are compared element by element, so the order of the entries is part of the
// expectation: audio first, then the cursor, then the script message.
const Sequence kPauseFully = {"audioSetPause(true)", "releaseCursor", "Listener OnApplicationPause(true)"};
const Sequence kPauseWithoutSuspending = {"audioSetPause(true)"};
const Sequence kResume = {"audioSetPause(false)", "Listener OnApplicationPause(false)"};

// The state afterwards has its own field because a request can be ignored: 2 to 1 stays at 2, and
// 0 to 3 stays at 0.
struct PauseRow
{
    int from;
    int to;
    const Sequence* effects;
    int stateAfter;
};
// State 1 pauses the audio without telling scripts. Going on from 1 to 2 still logs the whole
// pause sequence, including the audio call, while leaving 1 or 2 for 0 logs the same resume. The
// last two rows ask for values outside 0 to 2, which change nothing.
const PauseRow kPauseTable[] = {
    {0, 0, &kNothing, 0},
    {0, 1, &kPauseWithoutSuspending, 1},
    {0, 2, &kPauseFully, 2},
    {1, 0, &kResume, 0},
    {1, 1, &kNothing, 1},
    {1, 2, &kPauseFully, 2},
    {2, 0, &kResume, 0},
    {2, 1, &kNothing, 2},
    {2, 2, &kNothing, 2},
    {0, 3, &kNothing, 0},
    {2, -1, &kNothing, 2},
};
} // namespace

TEST_F(PlayerLifecycle, PauseTransitionsFollowTheTable)
{
    for (const PauseRow& row : kPauseTable)
    {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        EXPECT_EQ(Transition(row.from, row.to), *row.effects);
        EXPECT_EQ(GetPlayerPause(), row.stateAfter);
    }
}

TEST_F(PlayerLifecycle, APauseChangeRestartsTheFrameTimingWithANominalStep)
{
    RunStartFrames();
    Frame(0.05);
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerRunning);
    // Ten seconds passed while paused; the frame after it takes a nominal step.
    const double before = m_Time->GetCurTime();
    Frame(10.0);
    // Current time must move on by 0.02, not by the ten seconds that went by.
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.02, 1e-6);
}

TEST_F(PlayerLifecycle, NothingChangesBeforeTheBuildSettingsAreLoaded)
{
    // With both settings managers taken out of the context, the pause and focus calls must leave
    // the state at running and log nothing.
    SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    SetPlayerPause(kPlayerPaused);
    SetPlayerFocus(false);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(TakeLog(), kNothing);
    // The request still returns true, so quitting may go ahead, but the quit flag is not set and
    // no quit step is logged.
    EXPECT_TRUE(PlayerCleanupRequest(false)) << "nothing was started";
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_EQ(TakeLog(), kNothing);
}

TEST_F(PlayerLifecycle, FocusMessagesGoOnlyToContentNewerThanTheOldEngineVersion)
{
    struct Row
    {
        const char* version;
        Sequence messages;
    };
    // The boundary lies inside one release: 2.6.1f3 gets no focus messages and 2.6.1f4 gets both.
    const Row rows[] = {
        {"2.6.1f3", {}},
        {"2.6.0", {}},
        {"2.6.1f4", {"Listener OnApplicationFocus(false)", "Listener OnApplicationFocus(true)"}},
        {"3.8.2p3", {"Listener OnApplicationFocus(false)", "Listener OnApplicationFocus(true)"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.version);
        // Forgets the decision made for the previous row. Without it the first row's answer would
        // hold for the later versions, as the end of this test shows.
        ResetPlayerRunState();
        m_BuildSettings->m_Version = row.version;
        m_BuildSettings->AwakeAfterLoad(kAwakePlain);
        SetPlayerFocus(false);
        SetPlayerFocus(true);
        EXPECT_EQ(TakeLog(), row.messages);
    }
    // Decided once: content of another version later changes nothing.
    m_BuildSettings->m_Version = "2.0.0";
    // 2.0.0 lies below the boundary, yet the message still arrives because the run state was not
    // reset.
    m_BuildSettings->AwakeAfterLoad(kAwakePlain);
    SetPlayerFocus(true);
    EXPECT_EQ(TakeLog(), (Sequence{"Listener OnApplicationFocus(true)"}));
}

TEST_F(PlayerLifecycle, QuitRequestedCancelledAndForced)
{
    // Requested: the quit flag stays set and the quit steps run.
    EXPECT_TRUE(PlayerCleanupRequest(false));
    EXPECT_TRUE(m_Input->GetQuitRequested());
    EXPECT_EQ(TakeLog(),
              (Sequence{"Listener OnApplicationQuit", "audioStopVideoTextures", "networkQuit", "resetCursor"}));

    // Cancelled by a script: nothing stops.
    m_Input->SetQuitRequested(false);
    // Clearing the flag from inside OnApplicationQuit is what cancels. The request then returns
    // false and the log ends with the script message.
    m_Behaviour->onQuit = [this] { m_Input->SetQuitRequested(false); };
    EXPECT_FALSE(PlayerCleanupRequest(false));
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_EQ(TakeLog(), (Sequence{"Listener OnApplicationQuit"}));

    // Forced: the cancel no longer stops it.
    EXPECT_TRUE(PlayerCleanupRequest(true));
    // The cancelling callback is still installed and still runs, but the remaining quit steps
    // follow it.
    EXPECT_EQ(TakeLog(),
              (Sequence{"Listener OnApplicationQuit", "audioStopVideoTextures", "networkQuit", "resetCursor"}));
}

TEST_F(PlayerLifecycle, ACancelledShutdownRestoresRunningAndKeepsTheEngine)
{
    // Its presence shows how far a shutdown got: it must survive the cancelled one and be gone
    // after the completed one.
    CreatePreloadManager();
    m_Behaviour->onQuit = [this] { m_Input->SetQuitRequested(false); };
    EXPECT_FALSE(PlayerShutdown(true, false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_NE(GetPreloadManager(), nullptr);
    EXPECT_EQ(TakeLog(), (Sequence{"Listener OnApplicationQuit"}));

    // Without the full clean-up the objects stay.
    EXPECT_TRUE(PlayerShutdown(false, true));
    // The callback still clears the flag here, but the second argument forces the shutdown
    // through, so the state ends as paused.
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(GetPreloadManager(), nullptr);
    EXPECT_EQ(TakeLog(), (Sequence{"Listener OnApplicationQuit", "audioStopVideoTextures", "networkQuit",
                                   "resetCursor", "writePlayerPreferences", "shutdownTouchInput",
                                   "releaseHardwareStatistics"}));
    EXPECT_NE(Object::FindByInstanceID(m_Behaviour->GetInstanceID()), nullptr);
}

TEST_F(PlayerLifecycle, CleanupDestroysSceneObjectsFirstThenTheManagersFromTheHighestSlotDown)
{
    // Runtime instance IDs count down, so the parent (made last) goes first,
    // its child with it (the hierarchy's deactivation reaches the child first).
    RecordingBehaviour& child = MakeBehaviour("Child", "Child");
    // The listener from SetUp was made before both of these, so it is deactivated after them.
    RecordingBehaviour& parent = MakeBehaviour("Parent", "Parent");
    child.GetGameObjectPtr()->GetTransform()->SetParent(parent.GetGameObjectPtr()->GetTransform(),
                                                        Transform::kKeepLocalValues);
    std::vector<std::string> destroyedManagers;
    // The lambda captures nothing and gets its list through the user data pointer, so that vector
    // has to outlive the clean-up call.
    auto recordDestruction = [](void* userData, Object* object, int32_t kind) {
        if (kind == 2)
            static_cast<std::vector<std::string>*>(userData)->push_back(object->GetClassName());
    };
    // Registered in a different order from the expected one, so the result reflects the slots and
    // not the order of registration.
    for (Object* manager : {static_cast<Object*>(m_Time), static_cast<Object*>(m_Input),
                            static_cast<Object*>(m_DelayedCalls), static_cast<Object*>(m_BuildSettings)})
        Object::AddEvent(manager, recordDestruction, &destroyedManagers);
    TakeLog();

    CleanupAllObjects();
    EXPECT_EQ(GetInstanceIDMap()->Size(), 0u);
    EXPECT_EQ(TakeLog(), (Sequence{"Child Deactivate", "Parent Deactivate", "Listener Deactivate", "freeTextMeshCache",
                                   "releaseUnusedTemporaryRenderTextures(0)", "resetShaderState",
                                   "releaseMaterialGPUResources", "stopScreenshotWriter"}));
    // Slots 10, 8, 7, 1.
    EXPECT_EQ(destroyedManagers,
              (std::vector<std::string>{"BuildSettings", "DelayedCallManager", "TimeManager", "InputManager"}));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTimeManager));
}

TEST_F(PlayerLifecycle, ACursorOutsideTheScreenIsReportedEachFrame)
{
    struct Row
    {
        float x, y;
        const char* report;
    };
    // The edges count as inside: 0,0 and 320,480 both report true, while half a unit beyond an
    // edge, at 320.5 or -0.5, reports false.
    const Row rows[] = {{0, 0, "setCursorInsideWindow(true)"},
                        {320, 480, "setCursorInsideWindow(true)"},
                        {320.5f, 10, "setCursorInsideWindow(false)"},
                        {10, -0.5f, "setCursorInsideWindow(false)"}};
    for (const Row& row : rows)
    {
        m_Input->SetMousePosition(Vector2f(row.x, row.y));
        UpdateCursorInsideWindow();
        // The first two rows give the same answer and both must log it, so an unchanged result is
        // still reported.
        EXPECT_EQ(TakeLog(), (Sequence{row.report}));
    }
}

TEST_F(PlayerLifecycle, TheTargetFrameRateIsStoredAndHandedToTheShell)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetTargetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRate(), 45);
    EXPECT_EQ(TakeLog(), (Sequence{"notifyFramerateChange(45)"}));
    // Puts back the initial -1 and drops the log entry this causes.
    SetTargetFrameRate(-1);
    TakeLog();
}
