/*
 * Runs the session as a state machine over the links of one LinkChain. Update lets the chain work
 * first, then carries link results into the records, then offers waiting messages, and last steps
 * the record of the current state. A gateway or game acceptance found on the way changes the
 * state, so a message that was waiting for that state can be handled in the same Update. State and
 * chain are class-wide, while records, flags and account number belong to the instance.
 */
#include "Game/Session/AppSession.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/GatewayRecord.h"
#include "Game/Session/IdleRecord.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/SessionMessage.h"
#include "Game/Session/SessionSceneNames.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/StateTwoRecord.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void AppSession::cctor() { Statics().chain = New<LinkChain>(); }

void AppSession::ctor()
{
    idleRecord = New<IdleRecord>();
    gatewayRecord = New<GatewayRecord>();
    stateTwoRecord = New<StateTwoRecord>();
    stateThreeRecord = New<StateThreeRecord>();
    accountNumber = 0;
    sessionFlags = 0;
    // The state is class-wide, so constructing a session puts it back to 5 for existing instances
    // too, while the chain stays as it is.
    Statics().state = 5;
}

bool AppSession::Request(Ref<System::String> loginName, Ref<System::String> loginKey)
{
    const uint32_t flags = static_cast<uint32_t>(sessionFlags);
    // A second Request answers false before it touches the chain, so the login texts of the first
    // one stay in force.
    if (SessionRecord::HasFlags(flags, StartedFlag))
        return false;
    sessionFlags = static_cast<int32_t>(SessionRecord::SetFlags(flags, StartedFlag));
    Ref<LinkChain> chain = Statics().chain;
    chain->SelectGatewayHost(System::String::New(kGatewayListName));
    chain->SetLogin(loginName, loginKey);
    return true;
}

bool AppSession::Update()
{
    if (!SessionRecord::HasFlags(static_cast<uint32_t>(sessionFlags), StartedFlag))
        return true;
    Ref<LinkChain> chain = Statics().chain;
    chain->Step();
    CollectLinkResults();
    OfferHead(chain->loginLink, 2, "Login inbox after the session's look: ");
    OfferHead(chain->gameLink, 3, "Game inbox after the session's look: ");
    // The state is read afresh because collecting results may have changed it: once the gateway
    // accepts, the login record steps in this same Update. Going from 5 to 1 only enters the
    // gateway record, whose own Update runs on the next call at the earliest.
    switch (Statics().state)
    {
    case 5:
        ChangeState(1);
        break;
    case 1:
        gatewayRecord->Update();
        break;
    case 2:
        stateTwoRecord->Step();
        break;
    case 3:
        stateThreeRecord->Step();
        break;
    default:
        break;
    }
    return false;
}

// activeState must pair with link as in ActiveLink (2 login, 3 game): DispatchMessage removes the
// head of the active link's inbox, and that has to be the message examined here.
void AppSession::OfferHead(Ref<ServerLink> link, int32_t activeState, const char* label)
{
    if (link->inbox->get_Count() == 0)
        return;
    Ref<SessionMessage> head = link->inbox[0];
    if (head->kind != SessionMessage::KindData)
        return;
    // A message of the other phase waits for its own state.
    if (Statics().state == activeState)
        DispatchMessage(head->id, head->length, head->payload);
    // The count is read after the dispatch, so a message handled just now is no longer in it.
    link->client->Log(System::String::New(label) + link->inbox->get_Count());
}

void AppSession::CollectLinkResults()
{
    Ref<LinkChain> chain = Statics().chain;
    // The two arrays run in parallel: index 0 is the gateway, 1 the login, 2 the game. A login
    // result is only copied to its record and changes no state here.
    const Ref<ServerLink> links[] = {chain->gatewayLink, chain->loginLink, chain->gameLink};
    const Ref<SessionRecord> records[] = {gatewayRecord, stateTwoRecord, stateThreeRecord};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Ref<ServerLink>& link = links[i];
        if (link->resultCode == -1)
            continue;
        const Ref<SessionRecord>& record = records[i];
        record->status = link->resultCode;
        record->statusDetail = link->sessionCode;
        // The gateway reports acceptance as 0. The record's status then goes back to -1, so it
        // keeps only refusals: a result of 4 with session code 3 stays there as status 4, detail
        // 3, and the state does not change.
        if (i == 0 && link->resultCode == 0)
        {
            record->status = -1;
            // The login phase needs the server the gateway chose.
            if (link->hopState != 0)
            {
                LogInDevelopment(System::String::New(GatewayRecord::kAcceptedText));
                ChangeState(2);
            }
            else
                ReportError("the gateway accepted but named no usable server"_s);
        }
        // The game link reports acceptance as 1, unlike the gateway's 0.
        if (i == 2 && !link->replyHeld && link->resultCode == 1)
        {
            record->status = -1;
            LogInDevelopment("Game server accepted"_s);
            ChangeState(3);
        }
        // -1 means no news. Without this reset the next Update would apply the same result again,
        // and an acceptance would load its scene once more.
        link->resultCode = -1;
        link->sessionCode = -1;
    }
}

int32_t AppSession::DispatchMessage(uint16_t id, uint16_t length, Ref<Array<uint8_t>> payload)
{
    // Taken once, so the record, the handler and the error text agree on one phase even if the
    // handler changes the session's state.
    const int32_t state = Statics().state;
    if (state != 2 && state != 3)
        return -1;
    Ref<ServerLink> link = ActiveLink();
    Ref<SessionRecord> record =
        state == 2 ? Ref<SessionRecord>(stateTwoRecord) : Ref<SessionRecord>(stateThreeRecord);
    // Removed first: a handler that raises must not see it again every frame.
    link->inbox->RemoveAt(0);
    int32_t result = -1;
    TryCatch<System::Exception>(
        [&] {
            // A 0 from CheckMessage ends the handling with result 0; another value passes the
            // message on to the phase's own handler.
            if (record->CheckMessage(id, length, payload) == 0)
                result = 0;
            else if (state == 2)
                result = stateTwoRecord->HandleMessage(id, length, payload);
            else
                result = stateThreeRecord->HandleMessage(id, length, payload);
        },
        [&](Ref<System::Exception> error) {
            KeltoEngine::Debug::LogError("Session message "_s + static_cast<int32_t>(id) + " in state "_s + state +
                                         " raised: "_s + error->ToString());
            result = -1;
        });
    return result;
}

// The Enter step runs before the state is stored. A request routed from inside it still follows
// the old state: on the way from 1 to 2 it would reach no link.
bool AppSession::ChangeState(int32_t newState)
{
    LogInDevelopment("Session state change to "_s + newState);
    bool changed = false;
    switch (newState)
    {
    case 1:
        // State 1 can be entered from 5 alone. Cases 2 and 3 have no such test, so asking for them
        // again re-enters the record and reloads the scene.
        if (Statics().state == 5)
            changed = EnterGatewayState();
        break;
    case 2:
        changed = EnterLoginState();
        KeltoEngine::Application::LoadLevel(System::String::New(kLoginSceneName));
        break;
    case 3:
        changed = EnterGameState();
        KeltoEngine::Application::LoadLevel(System::String::New(kOnlineSceneName));
        break;
    case 4:
        break;
    default:
        ReportError("no such session state: "_s + newState);
        break;
    }
    if (!changed)
        return false;
    Statics().state = newState;
    // Copied only while still 0, so a number once taken from the gateway link survives later state
    // changes.
    if (accountNumber == 0)
        accountNumber = Statics().chain->gatewayLink->accountId;
    LogInDevelopment("Session account "_s + static_cast<int64_t>(accountNumber));
    return true;
}

bool AppSession::EnterGatewayState()
{
    gatewayRecord->Enter();
    return true;
}

bool AppSession::EnterLoginState()
{
    stateTwoRecord->Enter();
    Statics().chain->loginLink->client->Log("Session entered the login state"_s);
    return true;
}

bool AppSession::EnterGameState()
{
    stateThreeRecord->Enter();
    Statics().chain->gameLink->client->Log("Session entered the game state"_s);
    return true;
}

// Needs an existing chain, where ShutdownLinks tests for one first.
void AppSession::CloseAllLinks() { Statics().chain->CloseAll(); }

void AppSession::ShutdownLinks()
{
    if (Ref<LinkChain> chain = Statics().chain)
        chain->Shutdown();
}

bool AppSession::ReportError(Ref<System::String> text)
{
    LogInDevelopment("Session error: "_s + text);
    return true;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AppSession, "Assembly-CSharp", "Game", "AppSession") {}
