/*
 * Opens three links one after another, driven by a single Step per frame. Step does the work of
 * the current chainState first, then steps the links in hop order and looks at hopState and
 * resultCode after the link's own step. A hopState of 1 makes the chain copy ticket and account
 * number to the next link and open it at the address the previous one supplied. Link failures and
 * time-outs only mark the link; DoStateWork picks the mark up on a later step and leads the chain
 * through 6 and 7 to 8.
 */
#include "Game/Session/LinkChain.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/GameSettings.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/NetClient.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// Two overloads share this name, and the type of the fallback decides whether the setting is read
// as text or as an integer.
Ref<System::String> Setting(const char* key, const char* fallback)
{
    return GameSettings::GetText(System::String::New(LinkChain::kSettingsArea), System::String::New(key),
                                 System::String::New(fallback));
}

int32_t Setting(const char* key, int32_t fallback)
{
    return GameSettings::GetInt(System::String::New(LinkChain::kSettingsArea), System::String::New(key), fallback);
}

bool WaitsForReply(const Ref<ServerLink>& link)
{
    // Only these two states can time out: an idle, failed or already answered link is left alone
    // by ExpireIfSilent.
    return link->state == ServerLink::StateOpened || link->state == ServerLink::StateRequestSent;
}

// Failed for good: nothing queued or arriving later (a link-up, a late
// reply) can move the link's own step back to waiting.
void Fail(const Ref<ServerLink>& link)
{
    link->client->Disconnect();
    link->inbox->Clear();
    link->state = ServerLink::StateFailed;
}
} // namespace

void LinkChain::ctor()
{
    gatewayLink = New<GatewayLink>();
    loginLink = New<LoginLink>();
    gameLink = New<GameLink>();
    chainState = 0;
    outcome = ChainOutcome{};
    gatewayHost = System::String::New(kDefaultHost);
    gatewayPort = DefaultGatewayPort;
    replyTimeout = DefaultReplyTimeout;
    gatewayOpenedAt = 0.0f;
    loginOpenedAt = 0.0f;
    gameOpenedAt = 0.0f;
}

// Real time moves on even between two calls in one frame, so Step reads it once for its three
// time-out checks.
float LinkChain::Now() { return KeltoEngine::Time::get_realtimeSinceStartup(); }

Ref<System::String> LinkChain::LogName() { return Setting("logName", ""); }

void LinkChain::SelectGatewayHost(Ref<System::String> fileName)
{
    LogInDevelopment("Gateway list file "_s + fileName);
    LogInDevelopment("Gateway list path "_s + KeltoEngine::Application::get_dataPath() + "/"_s + fileName);
    // Used only when state 1 opens the gateway, so a call after that does not move a link that is
    // already open. Without a call the constructor's defaults stand.
    gatewayHost = Setting("gatewayHost", kDefaultHost);
    gatewayPort = Setting("gatewayPort", DefaultGatewayPort);
}

void LinkChain::SetLogin(Ref<System::String> loginName, Ref<System::String> loginKey)
{
    gatewayLink->SetLogin(loginName, loginKey);
    loginLink->SetLogin(loginName, loginKey);
    gameLink->SetLogin(loginName, loginKey);
}

void LinkChain::CloseAll()
{
    gatewayLink->Disconnect();
    loginLink->Disconnect();
    gameLink->Disconnect();
}

void LinkChain::Shutdown()
{
    CloseAll();
    gatewayLink->Close();
    loginLink->Close();
    gameLink->Close();
}

// outcomeCode records how far the run got: 1, 3 and 6 for a failed gateway, login and game link, 2
// and 5 for the two hand-overs, 4 and 7 for the login and game acceptances. The hand-over and
// acceptance codes are set outside this method.
void LinkChain::DoStateWork()
{
    switch (chainState)
    {
    case 0: {
        // Idle is what state 1 takes as "not opened yet", so without this reset a restarted chain
        // would not connect again.
        gatewayLink->state = ServerLink::StateIdle;
        loginLink->state = ServerLink::StateIdle;
        gameLink->state = ServerLink::StateIdle;
        chainState = 1;
        // One key for the three clients, before any of them connects.
        Ref<System::String> key = Setting("key", kDefaultKey);
        gatewayLink->client->SetKey(key);
        loginLink->client->SetKey(key);
        gameLink->client->SetKey(key);
        replyTimeout = Setting("replyTimeout", DefaultReplyTimeout);
        LogInDevelopment("Link chain started"_s);
        break;
    }
    case 1:
        if (gatewayLink->state == ServerLink::StateIdle)
        {
            outcome.outcomeCode = 0;
            LogInDevelopment("Opening the gateway at "_s + gatewayHost);
            // Taken before Connect, so time spent connecting counts towards the reply time-out.
            gatewayOpenedAt = Now();
            if (gatewayLink->Connect(gatewayHost, static_cast<uint16_t>(gatewayPort), LogName()))
                gatewayLink->state = ServerLink::StateOpened;
            else
            {
                chainState = 6;
                outcome.outcomeCode = 1;
            }
        }
        else if (gatewayLink->state == ServerLink::StateFailed)
        {
            chainState = 6;
            outcome.outcomeCode = 1;
        }
        break;
    case 2:
        if (loginLink->state == ServerLink::StateFailed)
        {
            chainState = 6;
            outcome.outcomeCode = 3;
        }
        break;
    case 3:
        if (gameLink->state == ServerLink::StateFailed)
        {
            chainState = 6;
            outcome.outcomeCode = 6;
        }
        break;
    // Failure takes one step per state: a step that sees 6 only moves to 7, and the sockets are
    // closed on the step after that. Observers can thus see 6 before anything is closed.
    case 6:
        chainState = 7;
        LogInDevelopment("Link chain failed: closing"_s);
        break;
    case 7:
        chainState = 8;
        LogInDevelopment("Link chain closed"_s);
        gatewayLink->Close();
        loginLink->Close();
        gameLink->Close();
        break;
    default:
        break;
    }
}

void LinkChain::HandOverFromGateway()
{
    // Marks the hop as taken before it starts. Left at 1, it would make every later Step open the
    // login server again.
    gatewayLink->hopState = 2;
    outcome.outcomeCode = 2;
    outcome.accountNumber = gatewayLink->accountId;
    outcome.ticket = gatewayLink->ticket;
    StartHop(gatewayLink, loginLink, loginOpenedAt, 2);
}

void LinkChain::HandOverFromLogin()
{
    loginLink->hopState = 2;
    outcome.outcomeCode = 5;
    // Only the ticket is renewed; accountNumber keeps the value the gateway gave.
    outcome.ticket = loginLink->ticket;
    StartHop(loginLink, gameLink, gameOpenedAt, 3);
}

void LinkChain::StartHop(Ref<ServerLink> from, Ref<ServerLink> to, float& openedAt, int32_t nextChainState)
{
    TryCatch<System::Exception>(
        [&] {
            to->accountId = from->accountId;
            to->ticket = from->ticket;
            // openedAt refers to the chain's own field for the link being opened, so this is the
            // start time ExpireIfSilent measures from.
            openedAt = Now();
            const bool connected = to->Connect(from->hopHost, from->hopPort, LogName());
            LogInDevelopment("Next server opened at "_s + from->hopHost + " port "_s + static_cast<int32_t>(from->hopPort));
            // A link that could not connect would wait for ever.
            to->state = ServerLink::StateOpened;
            // Has to follow the assignment of StateOpened, which would overwrite the failure.
            // chainState still advances, because the case of the new phase is the one that checks
            // this link: a failed login connect gives chainState 2 now, then 6 with outcomeCode 3
            // on the next Step.
            if (!connected)
                Fail(to);
            chainState = nextChainState;
        },
        [&](Ref<System::Exception>) {
            LogInDevelopment("Hand-over failed"_s);
            to->state = ServerLink::StateFailed;
        });
}

void LinkChain::ExpireIfSilent(Ref<ServerLink> link, float openedAt, float now)
{
    // With replyTimeout 30000, a link opened at 12.5 s fails on the first check at or after 42.5
    // s. The state test keeps the opening time 0 of a link not yet opened from counting as a long
    // silence.
    if (!WaitsForReply(link) || now - openedAt < static_cast<float>(replyTimeout) / 1000.0f)
        return;
    link->client->Log("No reply within the time-out: link failed"_s);
    LogInDevelopment("A server did not answer in time"_s);
    Fail(link);
}

void LinkChain::Step()
{
    DoStateWork();
    gatewayLink->Step();
    if (gatewayLink->hopState == 1)
        HandOverFromGateway();
    loginLink->Step();
    // Stands before the hand-over test so that, when both hold in one step and the hand-over goes
    // through, the chain ends that step at 3 with outcomeCode 5 rather than at 4 with 4.
    if (loginLink->resultCode != -1 && !loginLink->replyHeld && loginLink->resultCode == 1)
    {
        outcome.outcomeCode = 4;
        chainState = 4;
    }
    if (loginLink->hopState == 1)
        HandOverFromLogin();
    gameLink->Step();
    if (gameLink->resultCode != -1 && !gameLink->replyHeld && gameLink->resultCode == 1)
    {
        outcome.outcomeCode = 7;
        chainState = 5;
    }
    // A chain that is failing or closed is not timed any more. A link failed here is noticed by
    // DoStateWork on the next Step at the earliest.
    if (chainState >= 1 && chainState <= 5)
    {
        const float now = Now();
        ExpireIfSilent(gatewayLink, gatewayOpenedAt, now);
        ExpireIfSilent(loginLink, loginOpenedAt, now);
        ExpireIfSilent(gameLink, gameOpenedAt, now);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ChainOutcome, "Assembly-CSharp", "Game", "ChainOutcome") {}
KELTO_REGISTER_CLASS(Game::LinkChain, "Assembly-CSharp", "Game", "LinkChain") {}
