// RecordScreen: the per-frame handling of the queue's finished requests,
// the end of a flow, and the panel's buttons.
#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/RecordRequest.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

namespace Game
{
using System::String;
using Table = System::Collections::Hashtable;

namespace
{
// Null matches no reply text, so a test for "not none" lets null through. That is why the callers
// below also check for the tables.
bool Is(const Ref<String>& text, const char* fixed) { return text && text == String::New(fixed); }

// The seven numbers of a record table; the id stays.
void FillNumbers(RecordLogic& queue, RecordEntry& entry, const Ref<Table>& table)
{
    // The accessor numbers do not follow the order of the fields (8 fills iconIndex, 3 fills
    // badgeIndex), so each pairing has to be kept as it is.
    entry.iconIndex = queue.GetField8(table);
    entry.badgeIndex = queue.GetField3(table);
    entry.stat1 = queue.GetField9(table);
    entry.stat2 = queue.GetField5(table);
    entry.stat3 = queue.GetField6(table);
    entry.stat4 = queue.GetField10(table);
    entry.stat5 = queue.GetField11(table);
}

// False for a missing array and for an empty one, so records[0] may be read once this is true.
bool HasTables(const Ref<RecordRequest>& request) { return request->records && request->records->Length() > 0; }

bool IsPresent(const Ref<TouchButton>& button) { return bool(button); }

// The request kinds by number, as the play log names them.
constexpr const char* kKindNames[] = {"registration", "profile",   "own record", "bonus",    "rewards",
                                      "report",       "ranking",   "confirmation", "value",  "reset",
                                      "deletion",     "notice",    "reward check"};

Ref<String> KindName(int32_t kind)
{
    // The count comes from the array, so a name added there is picked up by itself. Kind 6 gives
    // "ranking", while 13 is past the last index, 12, and gives "request 13".
    constexpr int32_t count = int32_t(sizeof kKindNames / sizeof kKindNames[0]);
    return kind >= 0 && kind < count ? String::New(kKindNames[kind]) : "request "_s + kind;
}

// What a play-through checks of an applied reply: the values it changed.
Ref<String> ReplyDetail(int32_t kind)
{
    // Reads the game state and not the reply, so it has to be called after ApplyReply to show the
    // new values.
    const GameState::StaticFields& game = GameState::Statics();
    switch (kind)
    {
    case RecordLogic::Register: return ", player "_s + game.recordName;
    case RecordLogic::FetchRewards: return ", "_s + game.recordIntB + " waiting"_s;
    case RecordLogic::ClaimBonus:
        return ", claimed "_s + game.recordIntD + ", balance "_s + game.profile->currency;
    case RecordLogic::ConfirmRewards: return ", balance "_s + game.profile->currency;
    default: return String::Empty();
    }
}
} // namespace

// Handles at most one finished request per call, the one at the front, so three replies take three
// frames. The buttons are polled only when the flow has finished or the screen is halted; until
// then the method returns before reaching them.
void RecordScreen::Update()
{
    if (message != RecordMessage::Halted)
    {
        Ref<RecordLogic::Requests> done = requestQueue->finishedRequests;
        if (done->get_Count() > 0)
        {
            Ref<RecordRequest> request = done->get_Item(0);
            const int32_t kind = request->kind;
            if (request->state == RecordRequest::StateTimedOut || request->state == RecordRequest::StateFailed)
            {
                LogInDevelopment("RecordScreen: kind "_s + kind + " ended in state "_s + request->state + ", "_s +
                                 request->retriesLeft + " attempts left"_s);
                requestQueue->Retry(request);
                // Marked at the first failure, whatever Retry does with the request. A later
                // answer of the same kind still has its reply applied, but within this flow it
                // cannot turn the element back to Done.
                SetRequestStatus(kind, Failed);
                TracePlay("records: "_s + KindName(kind) + " failed"_s);
            }
            else if (request->state == RecordRequest::StateSucceeded)
            {
                LogInDevelopment("RecordScreen: kind "_s + kind + " answered "_s + request->result + ", "_s +
                                 request->retriesLeft + " attempts left"_s);
                // Must run before the Done below. ApplyReply may mark the kind as failed itself,
                // as it does for an empty ranking, and the other order would turn that failure
                // into a success.
                ApplyReply(request);
                SetRequestStatus(kind, Done);
                TracePlay("records: "_s + KindName(kind) + " answered "_s + request->result + ReplyDetail(kind));
            }
            // Removed whatever its state, so that the next frame moves on to the following
            // request.
            done->RemoveAt(0);
            // The finished test keeps a late reply from ending the same flow twice; the reply
            // itself has been applied by then.
            if (requestQueue->GetPendingCount() == 0 && !finished)
            {
                const int32_t overall = GetOverallStatus();
                LogInDevelopment("RecordScreen: flow status "_s + overall);
                EndFlow(overall);
            }
        }
        else if (!finished && requestQueue->GetPendingCount() == 0 && !requestQueue->busy &&
                 GetOverallStatus() == Awaited)
        {
            // The queue dropped an awaited request unsent (no player id): it
            // will never answer, so the flow fails and the panel can close.
            LogInDevelopment("RecordScreen: an awaited request was dropped"_s);
            Ref<Array<int32_t>> table = Statics().requestStatus;
            // Runs over the whole table because SetRequestStatus changes only awaited elements: 1,
            // 0, 1 becomes 1, -1, 1.
            for (int32_t k = 0; k < table->Length(); ++k)
                SetRequestStatus(k, Failed);
            EndFlow(Failed);
        }
        // EndFlow may have set this just above, in which case the buttons already work in this
        // frame.
        if (!finished)
            return;
    }
    PollButtons();
}

// IsButtonTapped is called only when IsButtonHeld has returned true for the same button. A button
// that Start did not create is skipped.
void RecordScreen::PollButtons()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (IsPresent(closeButton) && GuiUtil::IsButtonHeld(closeButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(closeButton, palette.tint3, palette.tint1))
        OnClose();
    if (IsPresent(retryButton) && GuiUtil::IsButtonHeld(retryButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(retryButton, palette.tint3, palette.tint1))
        OnRetry();
}

void RecordScreen::EndFlow(int32_t overall)
{
    TracePlay("records: flow "_s + int32_t(flow) + (overall == Done ? " done"_s : " ended "_s + overall));
    if (overall == Done)
    {
        finished = true;
        if (titleScreen)
        {
            // Closing first ends the title's wait and saves the game state before a scene is
            // loaded below.
            ClosePanel(false);
            if (flow == RecordFlow::Title)
            {
                if (!(noticeText && noticeText == ""_s))
                    StartCoroutine_Auto(WaitOneSecond(noticeText));
                // recordIntB is the number of rewards after a reward list, or just 1 or 0 after a
                // reward check, so any value above 0 shows the badge.
                titleScreen->SetInboxBadgeVisible(GameState::Statics().recordIntB > 0);
            }
            else if (flow == RecordFlow::Ranking)
                titleScreen->LoadSceneA();
            else if (flow == RecordFlow::Rewards)
                titleScreen->LoadSceneB();
        }
        // The bonus panel's message stays until the player closes it.
        if (rankingScreen || rewardScreen || otherOwner)
            ClosePanel(false);
        return;
    }
    // Still awaited: the flow stays open with finished unset, and a later frame decides its
    // outcome.
    if (overall != Failed)
        return;
    if (titleScreen)
    {
        if (flow == RecordFlow::Title)
            message = RecordMessage::SignInFailed;
        else if (flow == RecordFlow::Ranking || flow == RecordFlow::Rewards)
            message = RecordMessage::RequestFailed;
    }
    // Reached only when a request failed or was dropped. A rejected bonus code was answered, so it
    // counts as Done and keeps its own message.
    if (bonusPanel || rankingScreen || rewardScreen)
        message = RecordMessage::RequestFailed;
    ShowFailure();
    // Lets Update reach the buttons, so that the player can close the panel or retry.
    finished = true;
}

void RecordScreen::ApplyReply(Ref<RecordRequest> request)
{
    GameState::StaticFields& game = GameState::Statics();
    const Ref<String> result = request->result;
    switch (request->kind)
    {
    case RecordLogic::Register:
        // The reply text is the new player id. It is stored along with the numbers when the
        // own-record reply arrives, because FillNumbers leaves the id in workingRecord untouched.
        workingRecord->playerId = result;
        game.recordName = result;
        break;
    case RecordLogic::FetchOwnRecord:
        // A reply without a record table counts as "no record".
        if (!Is(result, kReplyNone) && HasTables(request))
        {
            FillNumbers(*requestQueue, *workingRecord, request->records[0]);
            GameState::StoreOwnRecord(workingRecord);
            if (rankingScreen)
                rankingScreen->RefreshRows();
        }
        else if (titleScreen)
        {
            // With Register forced to -1 the flow ends as failed: EndFlow shows the sign-in
            // message, retry registers again, and closing quits the game.
            titleScreen->BeginRecordWait(true);
            // Forced, whatever it held: retry then registers again.
            Statics().requestStatus[RecordLogic::Register] = Failed;
            // A sign-in with a stored id has hidden the panel, and the failure message needs it
            // visible.
            SetPanelVisible(true);
        }
        break;
    case RecordLogic::ClaimBonus:
        if (Is(result, kReplyOk))
        {
            game.recordIntD = 1;
            message = RecordMessage::BonusGranted;
            ShowMessage(true);
            ShopItemButton::ChangeCurrency(kBonusCurrency);
            if (bonusPanel)
                bonusPanel->SetClaimButtonVisible(false);
            break;
        }
        // A code claimed earlier sets the same mark and hides the claim button, but pays nothing
        // and falls through to the rejected message.
        if (Is(result, kReplyAlreadyClaimed))
        {
            game.recordIntD = 1;
            if (bonusPanel)
                bonusPanel->SetClaimButtonVisible(false);
        }
        message = RecordMessage::BonusRejected;
        ShowMessage(true);
        break;
    case RecordLogic::FetchRewards:
        if (!Is(result, kReplyNone) && HasTables(request))
        {
            const int32_t count = request->records->Length();
            Ref<Array<RewardEntry>> rewards = Array<RewardEntry>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<RewardEntry> reward = New<RewardEntry>();
                reward->label = requestQueue->GetField12(request->records[i]);
                reward->rewardKind = requestQueue->GetField13(request->records[i]);
                reward->amount = requestQueue->GetField14(request->records[i]);
                rewards[i] = reward;
            }
            // Count and list are replaced together, once every entry has been filled. Three tables
            // give a count of 3 and three entries.
            game.recordIntB = count;
            game.recordHelpers = rewards;
        }
        break;
    case RecordLogic::SendReport:
        // Any other answer leaves recordIntF as it is, and the request still counts as done.
        if (Is(result, kReplyOk))
            game.recordIntF = 0;
        break;
    case RecordLogic::FetchRanking:
        // Marks the failure here, and the Done that follows in Update cannot replace it. An empty
        // array is accepted and simply changes no row.
        if (Is(result, kReplyNone) || !request->records)
        {
            SetRequestStatus(RecordLogic::FetchRanking, Failed);
            break;
        }
        // Stops at the shorter of the two lists. With ten slots and seven tables, rows 0 to 6 are
        // updated and 7 to 9 keep their entries.
        for (int32_t i = 0; i < request->records->Length() && i < workingTable->Length(); ++i)
        {
            Ref<RecordEntry> entry = workingTable[i];
            if (!entry)
                workingTable[i] = entry = New<RecordEntry>();
            entry->playerId = requestQueue->GetField2(request->records[i]);
            FillNumbers(*requestQueue, *entry, request->records[i]);
            // recordBooks then holds the same entry object as workingTable, so a later ranking
            // reply that refills the entry changes both.
            if (game.recordBooks && i < game.recordBooks->Length())
                game.recordBooks[i] = entry;
        }
        if (rankingScreen)
            rankingScreen->RefreshRows();
        break;
    case RecordLogic::ConfirmRewards:
        // The rewards are granted only after the service has answered "ok", and only when an inbox
        // owns the panel.
        if (Is(result, kReplyOk))
        {
            if (rewardScreen)
            {
                rewardScreen->ClearRewards();
                GrantRewards();
            }
            break;
        }
        message = RecordMessage::RequestFailed;
        ShowMessage(true);
        break;
    case RecordLogic::CheckNotice:
        // Anything but the fixed "no notice" text counts as a notice, even a null result. The
        // reply's own text is not kept.
        if (!Is(result, kReplyNoNotice))
            noticeText = String::New(kNoticeText);
        break;
    case RecordLogic::CheckRewards:
        // This reply tells only whether rewards wait, not how many, so 1 stands for "some".
        game.recordIntB = Is(result, kReplyRewardsWaiting) ? 1 : 0;
        break;
    default: break;
    }
}
} // namespace Game
