#pragma once
// Game.RecordScreen: the record system's flows on a menu screen, shown on a
// small status panel (busy indicator, message picture, close and retry
// buttons, a background). A flow queues its requests on the record queue
// (RecordLogic) and awaits some request kinds in requestStatus (0 awaited,
// 1 done or not part of the flow, -1 failed); Update applies each finished
// request's reply to the game state and, once nothing is queued or awaited,
// ends the flow: a success calls back the owner screen or closes the panel,
// a failure shows its message with the close and retry buttons.
//
// One owner per panel: the title menu, the profile editor (bonus code),
// the record board (ranking), the inbox (rewards) or another object without
// callbacks. Every owner and panel element is optional except the three
// elements ShowMessage needs. The component removes its own object when it
// wakes unless the language index is 4.
//
// The panel's background is expected on the screen's own object: showing the
// panel is what wakes an object that its owner switched off.
//
// Aspects: flows, status and panel here (RecordScreen.cpp); the per-frame
// reply handling (RecordScreen_Replies.cpp); the rewards (_Rewards.cpp).
//
// Thread: main thread only.

#include "Game/Effects/Records/RecordEntry.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>
#include <initializer_list>

namespace KeltoEngine
{
class Component;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class LevelMenuA;
class LevelMenuC;
class LevelMenuE;
class RecordLogic;
class RecordRequest;
class TitleMenu;
class TouchButton;

KELTO_ENUM(RecordFlow, int32_t, Title = 0, Bonus = 1, Ranking = 2, Rewards = 3, Report = 4)
// Each value is the index of its picture in messagePictures.
KELTO_ENUM(RecordMessage, int32_t, Working = 0, SignInFailed = 1, RequestFailed = 2, BonusRejected = 3,
           BonusGranted = 4, Halted = 5)

class RecordScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_CONSTANT(public, int32_t, Awaited, 0);
    KELTO_CONSTANT(public, int32_t, Done, 1);
    KELTO_CONSTANT(public, int32_t, Failed, -1);
    // Status elements: one per request kind; the reward check has a 14th.
    KELTO_CONSTANT(public, int32_t, KindCount, 13);

    // The record service's fixed reply texts, compared whole.
    static constexpr const char* kReplyOk = "ok";
    static constexpr const char* kReplyNone = "none";
    static constexpr const char* kReplyAlreadyClaimed = "claimed";
    static constexpr const char* kReplyNoNotice = "no notice";
    static constexpr const char* kReplyRewardsWaiting = "waiting";
    // What noticeText becomes when the service reports a notice.
    static constexpr const char* kNoticeText = "notice";
    // Paid for a granted bonus code.
    static constexpr int32_t kBonusCurrency = 1000;

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Array<int32_t>>, requestStatus);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_FIELD(public, Ref<TitleMenu>, titleScreen);
    KELTO_FIELD(public, Ref<LevelMenuE>, bonusPanel);
    KELTO_FIELD(public, Ref<LevelMenuC>, rankingScreen);
    KELTO_FIELD(public, Ref<LevelMenuA>, rewardScreen);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, otherOwner);
    KELTO_FIELD(public, RecordFlow, flow);
    KELTO_FIELD(public, Ref<RecordLogic>, requestQueue);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, busyIndicator);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, messagePicture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, retryButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, panelBackground);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, Ref<TouchButton>, retryButton);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, messagePictures);
    KELTO_FIELD(public, RecordMessage, message);
    KELTO_FIELD(public, Ref<System::String>, noticeText);
    KELTO_FIELD(public, Ref<System::Object>, bonusCode);
    KELTO_FIELD(public, bool, finished);
    KELTO_FIELD(public, Ref<RecordEntry>, workingRecord);
    KELTO_FIELD(public, Ref<Array<RecordEntry>>, workingTable);

    void ctor();

    // The title flow: registration first when id is the empty text (panel
    // shown), else the stored id with the panel hidden; then the own
    // record, the reward list and the notice. True when id was empty.
    KELTO_METHOD(public_virtual, bool, SignIn, (Ref<System::String> id));
    KELTO_METHOD(public_virtual, void, OpenRanking, ());
    KELTO_METHOD(public_virtual, void, ClaimBonus, (Ref<System::Object> code));
    KELTO_METHOD(public_virtual, void, FetchRewards, ());
    KELTO_METHOD(public_virtual, void, ConfirmRewards, ());
    // Leaves the panel as it is.
    KELTO_METHOD(public_virtual, void, ReportCount, (int32_t count));
    KELTO_METHOD(public_virtual, void, CheckRewards, ());
    // Replies stay unhandled and only the close button acts.
    KELTO_METHOD(public_virtual, void, Halt, ());
    KELTO_METHOD(public_virtual, void, Awake, ());
    // On the title menu, an unregistered player is registered at once.
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, PlayOwnerSound, (int32_t code));
    KELTO_METHOD(public_virtual, void, QueueSignInRequests, ());
    // Only an awaited element changes.
    KELTO_METHOD(public_virtual, void, SetRequestStatus, (int32_t kind, int32_t status));
    // 0 while any kind is awaited, else -1 when any failed, else 1.
    KELTO_METHOD(public_virtual, int32_t, GetOverallStatus, ());
    KELTO_METHOD(public_virtual, void, ShowFailure, ());
    KELTO_METHOD(public_virtual, void, SetMessageVisible, (bool show));
    KELTO_METHOD(public_virtual, void, ShowMessage, (bool show));
    // Ends the owner's wait or busy state, saves sections 4, 5 (by owner)
    // and 11 to the file, and hides the panel.
    KELTO_METHOD(public_virtual, void, ClosePanel, (bool unused));
    // On the title menu after a failed registration, or halted, it quits.
    KELTO_METHOD(public_virtual, void, OnClose, ());
    KELTO_METHOD(public_virtual, void, SetPanelVisible, (bool show));
    // Restarts the failed flow, at most one per owner.
    KELTO_METHOD(public_virtual, void, OnRetry, ());
    KELTO_METHOD(public_virtual, Enumerator, WaitOneSecond, (Ref<System::String> text));
    // Sent at once, beside the queue; nothing before registration.
    KELTO_METHOD(public_virtual, void, SubmitProfile, (Ref<System::String> badge, Ref<System::String> icon));
    KELTO_METHOD(public_virtual, void, GrantRewards, ());

    // A new copy of a flow's status table: the kinds it awaits 0, all else 1.
    static Ref<Array<int32_t>> StatusTable(std::initializer_list<int32_t> awaited, int32_t length = 13);

private:
    // The common start of every flow but the title's.
    void BeginFlow(RecordFlow flowValue, Ref<Array<int32_t>> table, bool showPanel);
    void Enqueue(int32_t kind, Ref<System::Object> argument);
    bool HasOwner(const Ref<KeltoEngine::Object>& owner);
    // The applied reply of a succeeded request, by kind.
    void ApplyReply(Ref<RecordRequest> request);
    void EndFlow(int32_t overall);
    void PollButtons();
};
} // namespace Game

KELTO_VALUE_TYPE(Game::RecordFlow)
KELTO_VALUE_TYPE(Game::RecordMessage)
