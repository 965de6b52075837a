// RecordScreen: the flows, the request status table, the panel and its
// buttons' actions, and the profile submission.
#include "Game/Effects/Records/RecordScreen.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/RecordRequest.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using System::String;

namespace
{
// SignIn queues these in this order, after the registration when there is one. Its status table
// does not await them.
constexpr int32_t kSignInKinds[] = {RecordLogic::FetchOwnRecord, RecordLogic::FetchRewards, RecordLogic::CheckNotice};
constexpr int32_t kRewardCheckLength = 14;
constexpr float kNoticeWait = 1.0f;
constexpr int32_t kCloseSound = 1, kRetrySound = 0, kBonusPanelSound = 3;

// A null reference gives false, so a caller that must also turn null away tests for it separately,
// as SubmitProfile does.
bool IsEmptyText(const Ref<String>& text) { return text && text == ""_s; }

// Switches the whole object, while SetElementEnabled below switches just the one element. Both
// skip a missing element, because most of the panel is optional.
void SetObjectActive(const Ref<KeltoEngine::Component>& element, bool active)
{
    if (element)
        element->get_gameObject()->set_active(active);
}

void SetElementEnabled(const Ref<KeltoEngine::GUITexture>& element, bool enabled)
{
    if (element)
        element->set_enabled(enabled);
}
} // namespace

// Kinds outside the flow start as Done so that they cannot hold up GetOverallStatus. One awaited
// kind at the default length gives twelve elements of 1 and one of 0. Each awaited kind must be
// below length, since it is used as an index unchecked.
Ref<Array<int32_t>> RecordScreen::StatusTable(std::initializer_list<int32_t> awaited, int32_t length)
{
    Ref<Array<int32_t>> table = Array<int32_t>::New(length);
    for (int32_t k = 0; k < length; ++k)
        table[k] = Done;
    for (int32_t kind : awaited)
        table[kind] = Awaited;
    return table;
}

void RecordScreen::cctor()
{
    // The record edition starts with nothing awaited; the others with the
    // report's table.
    Statics().requestStatus = GameState::Statics().languageIndex == AdEventController::RecordEdition
                                  ? StatusTable({})
                                  : StatusTable({RecordLogic::SendReport});
}

void RecordScreen::ctor()
{
    noticeText = ""_s;
    workingRecord = New<RecordEntry>();
    // Ten empty slots that Start replaces with a filled table of the right size.
    workingTable = Array<RecordEntry>::New(10);
}

void RecordScreen::Awake()
{
    if (GameState::Statics().languageIndex != AdEventController::RecordEdition)
        Destroy(get_gameObject());
}

bool RecordScreen::HasOwner(const Ref<KeltoEngine::Object>& owner) { return bool(owner); }

void RecordScreen::Start()
{
    // Without its texture a button stays null, and PollButtons then passes over it.
    if (closeButtonTexture)
        closeButton = New<TouchButton>(closeButtonTexture);
    if (retryButtonTexture)
        retryButton = New<TouchButton>(retryButtonTexture);
    Ref<Array<RecordEntry>> table = GameState::Statics().recordBooks;
    // The length follows recordBooks, which caps the rows a ranking reply can fill. With no
    // recordBooks the table is empty and such a reply stores no rows.
    workingTable = Array<RecordEntry>::New(table ? table->Length() : 0);
    for (int32_t i = 0; i < workingTable->Length(); ++i)
        workingTable[i] = New<RecordEntry>();
    // Each owner present adds 1. More than one is only logged: the panel still runs, and every
    // owner set gets its callbacks.
    const int32_t owners = int32_t(HasOwner(titleScreen)) + int32_t(HasOwner(bonusPanel)) +
                           int32_t(HasOwner(rankingScreen)) + int32_t(HasOwner(rewardScreen)) +
                           int32_t(HasOwner(otherOwner));
    if (owners > 1)
        LogErrorInDevelopment("RecordScreen: "_s + owners + " owners on one panel, one is expected"_s);
    // Nothing else registers the player: the title does it on its first
    // visit, so that its later flows have an id to send.
    if (titleScreen && IsEmptyText(GameState::Statics().recordName))
        SignIn(""_s);
}

void RecordScreen::Enqueue(int32_t kind, Ref<System::Object> argument)
{
    requestQueue->Enqueue(New<RecordRequest>(kind, argument));
}

// Callers queue their requests after this, so that the new table is in place before a reply can
// mark it. The table is static and therefore shared: the latest flow to begin replaces the
// previous one's. Clearing finished makes Update watch for the end of the flow again.
void RecordScreen::BeginFlow(RecordFlow flowValue, Ref<Array<int32_t>> table, bool showPanel)
{
    Statics().requestStatus = table;
    if (showPanel)
    {
        SetPanelVisible(true);
        // Must follow SetPanelVisible, which also switches the retry button on. This call hides it
        // again and shows the busy indicator with the Working picture.
        SetMessageVisible(false);
    }
    finished = false;
    flow = flowValue;
    workingRecord = GameState::LoadOwnRecord();
    if (!IsEmptyText(workingRecord->playerId))
        requestQueue->SetPlayerId(workingRecord->playerId);
}

bool RecordScreen::SignIn(Ref<String> id)
{
    const bool empty = IsEmptyText(id);
    // Only the registration is awaited, so a failed reward list or notice does not fail the
    // sign-in. Update still waits for the pending count to reach zero. With a stored id nothing is
    // awaited, yet the flow can fail: an own-record reply without a record marks Register as
    // failed.
    Statics().requestStatus = empty ? StatusTable({RecordLogic::Register}) : StatusTable({});
    workingRecord = GameState::LoadOwnRecord();
    if (empty)
    {
        requestQueue->QueueRegistration();
        SetPanelVisible(true);
        SetMessageVisible(false);
    }
    else
    {
        // The stored id, which the argument only tells apart from none.
        requestQueue->SetPlayerId(workingRecord->playerId);
        SetPanelVisible(false);
    }
    QueueSignInRequests();
    flow = RecordFlow::Title;
    return empty;
}

void RecordScreen::QueueSignInRequests()
{
    finished = false;
    for (int32_t kind : kSignInKinds)
        Enqueue(kind, nullptr);
}

// Both kinds are awaited, so the flow stays open until the own record and the ranking have each
// been marked.
void RecordScreen::OpenRanking()
{
    BeginFlow(RecordFlow::Ranking, StatusTable({RecordLogic::FetchOwnRecord, RecordLogic::FetchRanking}), true);
    Enqueue(RecordLogic::FetchOwnRecord, nullptr);
    Enqueue(RecordLogic::FetchRanking, nullptr);
}

void RecordScreen::ClaimBonus(Ref<System::Object> code)
{
    BeginFlow(RecordFlow::Bonus, StatusTable({RecordLogic::ClaimBonus}), true);
    // Kept so that OnRetry can send the same code again.
    bonusCode = code;
    Enqueue(RecordLogic::ClaimBonus, code);
}

void RecordScreen::FetchRewards()
{
    BeginFlow(RecordFlow::Rewards, StatusTable({RecordLogic::FetchRewards}), true);
    Enqueue(RecordLogic::FetchRewards, nullptr);
}

// Shares its flow value with FetchRewards. OnRetry tells the two apart by which kind failed in the
// status table.
void RecordScreen::ConfirmRewards()
{
    BeginFlow(RecordFlow::Rewards, StatusTable({RecordLogic::ConfirmRewards}), true);
    Enqueue(RecordLogic::ConfirmRewards, nullptr);
}

void RecordScreen::ReportCount(int32_t count)
{
    BeginFlow(RecordFlow::Report, StatusTable({RecordLogic::SendReport}), false);
    Enqueue(RecordLogic::SendReport, System::Int32::ToString(count));
}

// Runs as a Title flow so that, on the title menu, success takes EndFlow's title branch, which
// closes the panel and updates the inbox badge from this reply.
void RecordScreen::CheckRewards()
{
    BeginFlow(RecordFlow::Title, StatusTable({RecordLogic::CheckRewards}, kRewardCheckLength), true);
    Enqueue(RecordLogic::CheckRewards, nullptr);
}

void RecordScreen::SetRequestStatus(int32_t kind, int32_t status)
{
    Ref<Array<int32_t>> table = Statics().requestStatus;
    // A kind outside the table (an unknown request) has nothing to mark.
    if (kind < 0 || kind >= table->Length())
        return;
    // The first outcome stands. When ApplyReply has already marked a kind -1, the Done that Update
    // sends afterwards finds no 0 there and changes nothing.
    if (table[kind] == Awaited)
        table[kind] = status;
}

// An awaited kind outweighs a failed one, so a failure is reported only when the rest have been
// marked too. For example, 1, -1, 0 gives 0, and 1, -1, 1 gives -1.
int32_t RecordScreen::GetOverallStatus()
{
    Ref<Array<int32_t>> table = Statics().requestStatus;
    bool failed = false;
    for (int32_t k = 0; k < table->Length(); ++k)
    {
        if (table[k] == Awaited)
            return Awaited;
        failed = failed || table[k] < 0;
    }
    return failed ? Failed : Done;
}

// Acts on whole objects and leaves the enabled flags alone, so SetMessageVisible or ShowMessage
// must follow to choose between the busy and the message look.
void RecordScreen::SetPanelVisible(bool show)
{
    SetObjectActive(busyIndicator, show);
    SetObjectActive(messagePicture, show);
    SetObjectActive(closeButtonTexture, show);
    SetObjectActive(retryButtonTexture, show);
    SetObjectActive(panelBackground, show);
}

// The close button only has its element disabled, while the retry button's whole object goes.
// Hiding the message shows picture 0 (Working) but keeps the message value.
void RecordScreen::SetMessageVisible(bool show)
{
    SetElementEnabled(closeButtonTexture, show);
    SetElementEnabled(busyIndicator, !show);
    SetObjectActive(retryButtonTexture, show);
    if (messagePicture && messagePictures)
        messagePicture->set_texture(messagePictures[show ? int32_t(message) : int32_t(RecordMessage::Working)]);
}

// Leaves the retry button as it was: after a bonus reply it is still hidden from the flow's start,
// so the player can only close. The message must be set first, because it selects the picture.
void RecordScreen::ShowMessage(bool show)
{
    closeButtonTexture->set_enabled(show);
    busyIndicator->set_enabled(!show);
    messagePicture->set_texture(messagePictures[int32_t(message)]);
}

void RecordScreen::ShowFailure() { SetMessageVisible(true); }

void RecordScreen::Halt()
{
    SetPanelVisible(true);
    message = RecordMessage::Halted;
    ShowMessage(true);
    // Comes last because SetPanelVisible above switched the retry button on with the rest.
    SetObjectActive(retryButtonTexture, false);
}

void RecordScreen::PlayOwnerSound(int32_t code)
{
    if (titleScreen)
        titleScreen->PlaySound(code);
    // The bonus panel has its own sound for any code but 0: closing (1) plays 3 there, and
    // retrying (0) plays 0.
    if (bonusPanel)
        bonusPanel->PlaySound(code != 0 ? kBonusPanelSound : 0);
    if (rankingScreen)
        rankingScreen->PlaySound(code);
    if (rewardScreen)
        rewardScreen->PlaySound(code);
}

void RecordScreen::ClosePanel(bool)
{
    if (titleScreen)
    {
        // The title's wait ends with its buttons live again and its panel
        // state closed: otherwise the title would stay frozen behind a
        // closed panel.
        if (titleScreen->IsWaitingForRecords())
            titleScreen->EndRecordWait(false, true);
        titleScreen->SetPanelOpen(false);
    }
    if (bonusPanel)
    {
        bonusPanel->SetBusy(false);
        GameState::SyncSection(4, true);
    }
    if (rankingScreen)
        rankingScreen->SetBusy(false);
    if (rewardScreen)
    {
        rewardScreen->SetBusy(false);
        GameState::SyncSection(4, true);
        GameState::SyncSection(5, true);
    }
    GameState::SyncSection(11, true);
    // Comes after the SyncSection calls so that the write covers every section synced above.
    GameState::FlushSaveStore();
    SetPanelVisible(false);
}

void RecordScreen::OnClose()
{
    PlayOwnerSound(kCloseSound);
    ClosePanel(false);
    // The Register element is also set to Failed when the own-record reply holds no record, so
    // closing quits in that case too. Other failures on the title menu just close the panel.
    if (titleScreen && (Statics().requestStatus[RecordLogic::Register] == Failed || message == RecordMessage::Halted))
    {
        LogInDevelopment("RecordScreen: closed without a record, the game ends"_s);
        KeltoEngine::Application::Quit();
    }
}

void RecordScreen::OnRetry()
{
    PlayOwnerSound(kRetrySound);
    // Reads the static table afresh at each call. A flow restarted further up has already
    // installed a new table, in which nothing has failed yet, so the later tests do not start a
    // second one.
    auto failed = [](int32_t kind) { return Statics().requestStatus[kind] == Failed; };
    if (titleScreen)
    {
        // Registration is tested first, since the other flows need a player id to send.
        if (failed(RecordLogic::Register))
            SignIn(""_s);
        else if (failed(RecordLogic::FetchRanking))
            OpenRanking();
        else if (failed(RecordLogic::FetchRewards))
            FetchRewards();
    }
    if (bonusPanel && failed(RecordLogic::ClaimBonus))
        ClaimBonus(bonusCode);
    if (rankingScreen && failed(RecordLogic::FetchRanking))
        OpenRanking();
    if (rewardScreen)
    {
        if (failed(RecordLogic::FetchRewards))
            FetchRewards();
        else if (failed(RecordLogic::ConfirmRewards))
            ConfirmRewards();
    }
}

// The text only decides whether to wait and is not displayed here. The log line gives the real
// time that passed, which can differ from the one second asked for.
Enumerator RecordScreen::WaitOneSecond(Ref<String> text)
{
    if (IsEmptyText(text))
        co_return;
    const float start = KeltoEngine::Time::get_realtimeSinceStartup();
    co_yield New<KeltoEngine::WaitForSeconds>(kNoticeWait);
    LogInDevelopment("RecordScreen: the notice waited "_s + (KeltoEngine::Time::get_realtimeSinceStartup() - start) +
                     " s"_s);
}

// Takes the id from the game state, not from workingRecord. No RecordRequest is made and no status
// is awaited here, so the panel and OnRetry play no part in it.
void RecordScreen::SubmitProfile(Ref<String> badge, Ref<String> icon)
{
    Ref<String> id = GameState::Statics().recordName;
    if (!id || IsEmptyText(id))
    {
        LogInDevelopment("RecordScreen: no player id yet, the profile is not sent"_s);
        return;
    }
    if (requestQueue && requestQueue->service)
        requestQueue->service->Request3(id, badge, icon);
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::RecordFlow, "Assembly-CSharp", "Game", "RecordFlow") {}
KELTO_REGISTER_VALUE_TYPE(Game::RecordMessage, "Assembly-CSharp", "Game", "RecordMessage") {}
KELTO_REGISTER_CLASS(Game::RecordScreen, "Assembly-CSharp", "Game", "RecordScreen") {}
