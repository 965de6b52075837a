// What the player provides to others: scene-wide messages, the delayed-call
// service downloads wait through, render-plugin events, the first level, and
// the frame logger of the sample scene.

#include "Runtime/Player/Tests/PlayerLoopTestFixture.h"

#include "Runtime/Player/FrameLogger.h"
#include "Runtime/Player/PlayerFirstLevel.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerMessages.h"
#include "Runtime/Player/RenderPluginEvents.h"
#include "Runtime/Player/WWWDelayedCallService.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/Tests/ScriptedDownload.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlayerLoopTesting;

namespace
{
using Sequence = std::vector<std::string>;

struct WaitRecord
{
    // Only the wait's callback raises this count, so a wait that ends early leaves it at 0 while
    // cleanups still goes to 1.
    int calls = 0;
    int cleanups = 0;
    // Starts as a made-up non-null address, so that a callback made with a null object can be told
    // from no callback at all.
    Object* calledWith = reinterpret_cast<Object*>(1);
};

// The record comes in through userData and belongs to the test, so it must outlive the wait that
// was given its address.
void CountCall(Object* object, void* userData)
{
    auto* record = static_cast<WaitRecord*>(userData);
    ++record->calls;
    record->calledWith = object;
}

void CountCleanup(void* userData) { ++static_cast<WaitRecord*>(userData)->cleanups; }

class WWWWaitTest : public PlayerLoopTest
{
protected:
    // The fixture comes up first because the service is installed on top of it. The destroyed
    // count is static and would otherwise carry over from the test before.
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        InstallWWWDelayedCallService();
        ScriptedDownload::s_Destroyed = 0;
        RunStartFrames();
    }
    // Takes the service out before the fixture goes down, the reverse of the order in SetUp.
    void TearDown() override
    {
        UninstallWWWDelayedCallService();
        PlayerLoopTest::TearDown();
    }

    // Starts a wait on a new download and hands the download to the wait.
    ScriptedDownload& Wait(Object* object, WaitRecord& record)
    {
        auto* download = new ScriptedDownload();
        EXPECT_TRUE(WaitForWWW(*download, &CountCall, object, &record, &CountCleanup));
        // Drops the creator's reference, which leaves the wait to keep the download alive. The
        // reference returned below may therefore be used only until the wait ends.
        download->Release();
        return *download;
    }
};
} // namespace

TEST_F(WWWWaitTest, AWaitPollsEveryFrameAndCallsBackOnceTheDownloadIsDone)
{
    for (bool bound : {true, false})
    {
        SCOPED_TRACE(bound ? "bound to a game object" : "bound to no object");
        // SetUp resets the count only for the first pass of the loop; the second pass needs its
        // own fresh start.
        ScriptedDownload::s_Destroyed = 0;
        Kelto::GameObject* owner = bound ? MakeBehaviour("Owner").GetGameObjectPtr() : nullptr;
        WaitRecord record;
        ScriptedDownload& download = Wait(owner, record);
        Frame(0.01);
        Frame(0.01);
        // Two frames have polled an unfinished download by now, and neither may have called back.
        EXPECT_EQ(record.calls, 0);
        download.finished = true;
        Frame(0.01);
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.calledWith, owner);
        EXPECT_EQ(record.cleanups, 1);
        EXPECT_EQ(ScriptedDownload::s_Destroyed, 1) << "the wait released the download";
        // One more frame shows that the wait is over: the count stays at 1 and no delayed call is
        // left behind.
        Frame(0.01);
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(m_DelayedCalls->GetCallCount(), 0u);
    }
}

TEST_F(WWWWaitTest, AWaitWhoseObjectIsDestroyedIsReleasedWithoutACallback)
{
    Kelto::GameObject* owner = MakeBehaviour("Owner").GetGameObjectPtr();
    WaitRecord record;
    ScriptedDownload& download = Wait(owner, record);
    Frame(0.01);
    // The owner goes first and the download finishes afterwards, so the next frame finds both. The
    // missing owner wins: there is no callback, yet the cleanup and the release of the download
    // still happen.
    Kelto::DestroyObjectChecked(owner, false);
    download.finished = true;
    Frame(0.01);
    EXPECT_EQ(record.calls, 0);
    EXPECT_EQ(record.cleanups, 1);
    EXPECT_EQ(ScriptedDownload::s_Destroyed, 1);
}

TEST_F(WWWWaitTest, AWaitNeverCallsBackInTheFrameThatStartedIt)
{
    WaitRecord record;
    ScriptedDownload& download = Wait(nullptr, record);
    download.finished = true;
    // Runs the delayed calls by hand without starting a new frame. The download is already
    // finished, so only the rule about the starting frame holds the callback back; the next full
    // frame delivers it.
    m_DelayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(record.calls, 0);
    Frame(0.01);
    EXPECT_EQ(record.calls, 1);
}

TEST_F(PlayerLoopTest, BroadcastsReachActiveGameObjectsInInstanceIDOrderSkippingThoseDestroyedMeanwhile)
{
    // Runtime IDs count down: the last made has the lowest ID.
    RecordingBehaviour& first = MakeBehaviour("A", "A");
    RecordingBehaviour& inactive = MakeBehaviour("B", "B");
    MakeBehaviour("C", "C");
    RecordingBehaviour& lowest = MakeBehaviour("D", "D");
    inactive.GetGameObjectPtr()->SetActive(false);
    // D has the lowest ID and hears the message first, then destroys A, which would have been
    // last. A therefore logs only its deactivation, C still gets the message after D, and the
    // inactive B is passed over.
    lowest.onQuit = [&] { Kelto::DestroyObjectChecked(first.GetGameObjectPtr(), false); };
    // Drops whatever making and deactivating the objects has logged.
    TakeLog();
    BroadcastMessage(kOnApplicationQuit, MessageData());
    EXPECT_EQ(TakeLog(), (Sequence{"D OnApplicationQuit", "A Deactivate", "C OnApplicationQuit"}));
}

TEST_F(PlayerLoopTest, RenderPluginEventsReachEveryPluginBetweenDeviceStateResets)
{
    // Static, so that the lambdas below can use it without a capture. It outlives the test body
    // and is therefore cleared first.
    static std::vector<int> s_Events;
    s_Events.clear();
    RegisterRenderPlugin(RenderPluginEntry{nullptr, nullptr, [](int eventID) { s_Events.push_back(eventID); }});
    // The second plugin stores the negated ID, so the expected 7, -7 shows both that each plugin
    // was called and in which order.
    RegisterRenderPlugin(RenderPluginEntry{nullptr, nullptr, [](int eventID) { s_Events.push_back(-eventID); }});
    InstallRenderPluginEventService();
    // Forgets earlier device calls, so that the count of 4 below comes from this event alone: two
    // plugins with two resets each.
    m_Device.ClearCalls();
    m_Device.IssuePluginEvent(7);
    EXPECT_EQ(s_Events, (std::vector<int>{7, -7}));
    EXPECT_EQ(m_Device.CountCalls("InvalidateState"), 4) << "before and after each plugin";

    // With no device to issue the event, it is dispatched directly. Event 8 must add nothing to
    // the two entries already there.
    SetGfxDevice(nullptr);
    DispatchRenderPluginEvent(8);
    EXPECT_EQ(s_Events.size(), 2u) << "nothing without a device";
    // The service and the plugin list are global, so they are emptied here to keep them out of
    // later tests.
    UninstallRenderPluginEventService();
    ClearRenderPlugins();
}

TEST_F(PlayerLoopTest, TheFirstLevelIsReadFromMainDataAndItsBehavioursRunInTheNextFrame)
{
    TestDataFolder data;
    {
        DataBuilder builder;
        builder.AddFile(kMainDataFileName);
        // A global manager of the file, loaded before the level as at start-up.
        builder.AddObject(kMainDataFileName, *CreateGameManagerFromCode(ClassID::BuildSettings), 1);
        Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName("Loaded");
        Object* behaviour = Kelto::AddComponent(*gameObject, RecordingBehaviour::kClassID, nullptr);
        builder.AddObject(kMainDataFileName, *gameObject);
        builder.AddObject(kMainDataFileName, *gameObject->GetTransform());
        builder.AddObject(kMainDataFileName, *behaviour);
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
        // The source objects go once the file is written, so that the game object counted below
        // can only be the one read from the file.
        Kelto::DestroyObjectChecked(gameObject, false);
        DestroySingleObject(builder.FindObject(kMainDataFileName, 1));
    }
    ASSERT_NE(data.Load<BuildSettings>(kMainDataFileName, 1), nullptr);
    TakeLog();

    PlayerStartFirstLevel();
    EXPECT_EQ(Object::FindObjectsOfType(ClassID::BuildSettings, nullptr, false), 2) << "the manager is not read again";
    EXPECT_EQ(Object::FindObjectsOfType(ClassID::GameObject, nullptr, false), 1);
    EXPECT_EQ(m_Time->GetFrameCount(), 0) << "the clocks start afresh";
    // A frame of zero length still runs one fixed update before Update and LateUpdate.
    EXPECT_TRUE(Frame(0.0));
    EXPECT_EQ(TakeLog(), (Sequence{"FixedUpdate", "Update", "LateUpdate", "BeginFrame", "EndFrame", "PresentFrame",
                                   "ResetFrameStats"}));
}

TEST_F(PlayerLoopTest, TheFrameLoggerPrintsEachUpdateAndCanAskToQuitOrRefuseIt)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName("Sample");
    auto* logger = static_cast<FrameLogger*>(Kelto::AddComponent(*gameObject, FrameLogger::kClassID, nullptr));
    // The logger asks to quit in its third update and, with m_CancelQuit set, refuses when it is
    // asked in turn.
    logger->m_QuitAtFrame = 3;
    logger->m_CancelQuit = true;
    ConsoleCapture console;
    // Makes updates 1 and 2, at times 0 and 0.02, so the quit frame is not reached yet. The next
    // frame adds 1/30 second: 0.02 + 0.0333 gives the 0.0533 printed for update 3.
    RunStartFrames();
    EXPECT_FALSE(m_Input->GetQuitRequested());
    Frame(1.0 / 30.0);
    EXPECT_TRUE(m_Input->GetQuitRequested());
    EXPECT_TRUE(console.Contains("Sample: Update 1 time 0.0000\n"));
    EXPECT_TRUE(console.Contains("Sample: Update 2 time 0.0200\n"));
    EXPECT_TRUE(console.Contains("Sample: Update 3 time 0.0533\n"));
    EXPECT_TRUE(console.Contains("Sample: quit requested at frame 3\n"));

    // With false the logger's refusal counts and the request fails. With true the request succeeds
    // although the logger is still set to refuse.
    EXPECT_FALSE(PlayerCleanupRequest(false));
    EXPECT_TRUE(console.Contains("Sample: OnApplicationQuit (cancelling)\n"));
    EXPECT_TRUE(PlayerCleanupRequest(true));
    SetPlayerFocus(true);
    EXPECT_TRUE(console.Contains("Sample: OnApplicationFocus(true)\n"));
}
