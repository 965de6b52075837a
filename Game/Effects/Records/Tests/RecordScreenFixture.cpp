/*
 * Builds a record screen with its queue, service client and one recording owner, and drives them
 * frame by frame against a loopback server. The owners write each call they get into one shared
 * list, which tests read and empty through TakeCalls. SetUp prepares the game state, MakeScreen
 * creates and wires the objects, a test starts a flow and runs it with Tick or RunFlow, and
 * RemoveScreen waits for open downloads before it destroys them. Panel, ShownPicture and Status
 * turn what the screen shows and decided into plain values to compare.
 */
#include "Game/Effects/Records/Tests/RecordScreenFixture.h"

#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Net/Tests/LoopbackServer.h"

namespace RecordsTest
{
namespace
{
void Note(const std::string& call) { OwnerCalls().push_back(call); }
std::string Flag(bool value) { return value ? "1" : "0"; }
void QuitStandIn() { Note("quit"); }
} // namespace

std::vector<std::string>& OwnerCalls()
{
    // Lives as long as the process, so SetUp and TearDown both clear it to keep one test's calls
    // out of the next.
    static std::vector<std::string> calls;
    return calls;
}

void RecordingTitle::PlaySound(int32_t index) { Note("title sound " + std::to_string(index)); }
// Besides noting the call, it stores the flag, so the title's fields agree with what it was last
// told.
void RecordingTitle::BeginRecordWait(bool waiting)
{
    Note("title wait " + Flag(waiting));
    waitingForRecords = waiting;
}
void RecordingTitle::EndRecordWait(bool waiting, bool buttonsEnabled)
{
    Note("title end wait " + Flag(waiting) + " " + Flag(buttonsEnabled));
    waitingForRecords = waiting;
    buttonsOn = buttonsEnabled;
}
void RecordingTitle::SetPanelOpen(bool open)
{
    Note("title panel " + Flag(open));
    panelOpen = open;
}
void RecordingTitle::SetInboxBadgeVisible(bool visible) { Note("title badge " + Flag(visible)); }
void RecordingTitle::LoadSceneA() { Note("title ranking scene"); }
void RecordingTitle::LoadSceneB() { Note("title rewards scene"); }

void RecordingBonusPanel::PlaySound(int32_t number) { Note("bonus sound " + std::to_string(number)); }
void RecordingBonusPanel::SetBusy(bool busy) { Note("bonus busy " + Flag(busy)); }
void RecordingBonusPanel::SetClaimButtonVisible(bool visible) { Note("bonus claim " + Flag(visible)); }

void RecordingBoard::PlaySound(int32_t number) { Note("board sound " + std::to_string(number)); }
void RecordingBoard::SetBusy(bool busy) { Note("board busy " + Flag(busy)); }
void RecordingBoard::RefreshRows() { Note("board rows"); }

void RecordingInbox::PlaySound(int32_t number) { Note("inbox sound " + std::to_string(number)); }
void RecordingInbox::SetBusy(bool busy) { Note("inbox busy " + Flag(busy)); }
void RecordingInbox::ClearRewards() { Note("inbox clear"); }

void RecordScreenTest::SetUp()
{
    RecordsTest::SetUp();
    // Routes the application's quit call to a note in the list, so a test can go on after it.
    Aotrun::AddInternalCall("KeltoEngine.Application::Quit()", &QuitStandIn);
    m_Guard = std::make_unique<GameStateTesting::StateGuard>();
    Game::GameState::StaticFields& s = Game::GameState::Statics();
    s.profile = New<Game::PlayerProfile>();
    // Each slot gets its own entry object, so that tests can tell a replaced slot from a kept one.
    for (int32_t i = 0; i < s.recordBooks->Length(); ++i)
        s.recordBooks[i] = New<Game::RecordEntry>();
    s.recordHelpers[0] = New<Game::RewardEntry>();
    // Runs the screen's static set-up again, so that no test starts from static values left by an
    // earlier one.
    Game::RecordScreen::cctor();
    OwnerCalls().clear();
    SetScreen(1136, 640);
}

void RecordScreenTest::TearDown()
{
    // Has to come first: it still needs the client, the queue and the objects cleared below.
    RemoveScreen();
    client = nullptr;
    queue = nullptr;
    screen = nullptr;
    clientObject = queueObject = screenObject = nullptr;
    pictures = nullptr;
    RecordsTest::TearDown();
    m_Guard.reset();
    OwnerCalls().clear();
}

// Overwrites the references to an earlier screen without removing it, so a test that makes several
// calls RemoveScreen in between.
void RecordScreenTest::MakeScreen(Owner owner, const char* playerId)
{
    // Set before the components are added and started, so they find the player id in place.
    Game::GameState::Statics().recordName = S(playerId);
    clientObject = NewObject("Record Service", {}, {});
    client = clientObject->AddComponent<Game::AdEventController>();
    queueObject = NewObject("Record Queue", {}, {});
    queue = queueObject->AddComponent<Game::RecordLogic>();
    queue->service = client;
    screenObject = NewObject("Record Panel", {}, {});
    screen = screenObject->AddComponent<Game::RecordScreen>();
    screen->requestQueue = queue;
    screen->busyIndicator = MakeTexture("Busy", KeltoEngine::Rect(500, 300, 40, 40));
    screen->messagePicture = MakeTexture("Message", KeltoEngine::Rect(400, 200, 300, 100));
    // The rectangle is centred on the tap point, 50 to each side and 25 up and down, so
    // Tap(kCloseX, kCloseY) hits the middle. The retry button is laid out in the same way.
    screen->closeButtonTexture = MakeTexture("Close", KeltoEngine::Rect(kCloseX - 50, kCloseY - 25, 100, 50));
    screen->retryButtonTexture = MakeTexture("Retry", KeltoEngine::Rect(kRetryX - 50, kRetryY - 25, 100, 50));
    screen->panelBackground = MakeTexture("Background", KeltoEngine::Rect(0, 0, 1136, 640));
    // Six separate textures; ShownPicture finds one by identity, and its index is compared with
    // the RecordMessage values.
    pictures = Array<KeltoEngine::Texture>::New(6);
    for (int32_t i = 0; i < pictures->Length(); ++i)
        pictures[i] = New<KeltoEngine::Texture2D>(2, 2);
    screen->messagePictures = pictures;
    Ref<KeltoEngine::GameObject> ownerObject = NewObject("Owner", {}, {});
    // One owner reference is set and the others stay unset, which is how the screen knows whom to
    // report to.
    switch (owner)
    {
    case Owner::Title: screen->titleScreen = ownerObject->AddComponent<RecordingTitle>(); break;
    case Owner::Bonus: screen->bonusPanel = ownerObject->AddComponent<RecordingBonusPanel>(); break;
    case Owner::Board: screen->rankingScreen = ownerObject->AddComponent<RecordingBoard>(); break;
    case Owner::Inbox: screen->rewardScreen = ownerObject->AddComponent<RecordingInbox>(); break;
    case Owner::Other: screen->otherOwner = ownerObject; break;
    }
    Tick(); // the starts
}

void RecordScreenTest::RemoveScreen()
{
    // A test may already have removed its screen, so the call from TearDown then does nothing.
    if (!screenObject)
        return;
    // Takes the service from the queue before the wait, so the queue has nothing to send through
    // while the running downloads end.
    queue->service = nullptr;
    EXPECT_TRUE(StepUntil([&] { return CoroutinesOf(client) == 0; })) << "a download never ended";
    for (Ref<KeltoEngine::GameObject> object : {clientObject, queueObject, screenObject})
        KeltoEngine::Object::Destroy(object);
    Step();
    clientObject = queueObject = screenObject = nullptr;
}

void RecordScreenTest::Tick(const std::vector<::ToolkitTest::FingerEvent>& touches, float dt)
{
    // Network first, then touches, then the frame: the components see replies and fingers that
    // arrived before their update.
    NetTest::PumpOnceForTests(0.002);
    TouchFrame(touches);
    Frame(dt, {clientObject, queueObject, screenObject});
}

bool RecordScreenTest::RunFlow()
{
    // The limit is in real seconds because the server answers in real time while the frames run on
    // the virtual clock. A stuck flow returns false instead of hanging the test; one already
    // finished returns true without a frame.
    const double deadline = NetTest::RealSecondsNow() + 20.0;
    while (!screen->finished)
    {
        if (NetTest::RealSecondsNow() > deadline)
            return false;
        Tick();
    }
    return true;
}

void RecordScreenTest::Tap(float x, float y)
{
    // Finger 0 goes down (phase 0) and up (phase 3) at the same point in two frames; a third
    // without touches lets the screen react.
    Tick({{0, 0, x, y}});
    Tick({{0, 3, x, y}});
    Tick();
}

// Joins the calls in order, as in "board sound 1; board busy 0", and empties the list, so each
// result covers only what happened since the last call.
std::string RecordScreenTest::TakeCalls()
{
    std::string joined;
    for (const std::string& call : OwnerCalls())
        joined += (joined.empty() ? "" : "; ") + call;
    OwnerCalls().clear();
    return joined;
}

std::vector<int32_t> RecordScreenTest::Status() const
{
    Ref<Array<int32_t>> table = Game::RecordScreen::Statics().requestStatus;
    return std::vector<int32_t>(table->begin(), table->end());
}

std::string RecordScreenTest::Panel() const
{
    // An inactive background counts as hidden whatever the other textures say. Busy and close are
    // judged by their enabled flag, but retry by whether its object is active.
    if (!screen->panelBackground->get_gameObject()->get_activeSelf())
        return "hidden";
    return std::string("shown") + (screen->busyIndicator->get_enabled() ? " busy" : "") +
           (screen->closeButtonTexture->get_enabled() ? " close" : "") +
           (screen->retryButtonTexture->get_gameObject()->get_activeSelf() ? " retry" : "");
}

int32_t RecordScreenTest::ShownPicture() const
{
    Ref<KeltoEngine::Texture> shown = screen->messagePicture->get_texture();
    for (int32_t i = 0; i < pictures->Length(); ++i)
        if (shown.Get() == pictures[i].Get())
            return i;
    // Reached when the message shows none of the six pictures.
    return -1;
}
} // namespace RecordsTest

// Registers the four owners that MakeScreen adds as components. The registered namespace is
// RecordsTests, while the C++ one is RecordsTest.
KELTO_REGISTER_CLASS(::RecordsTest::RecordingTitle, "Assembly-CSharp", "RecordsTests", "RecordingTitle") {}
KELTO_REGISTER_CLASS(::RecordsTest::RecordingBonusPanel, "Assembly-CSharp", "RecordsTests", "RecordingBonusPanel") {}
KELTO_REGISTER_CLASS(::RecordsTest::RecordingBoard, "Assembly-CSharp", "RecordsTests", "RecordingBoard") {}
KELTO_REGISTER_CLASS(::RecordsTest::RecordingInbox, "Assembly-CSharp", "RecordsTests", "RecordingInbox") {}
