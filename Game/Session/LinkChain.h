#pragma once
// Game.LinkChain: the session's three hops, gateway, login and game server,
// each on its own ServerLink, stepped once per frame while the session is
// started. It opens the gateway at the configured address, hands the account
// number, the ticket and the next address from each link to the following
// one, and closes everything when a hop fails (6 -> 7 -> 8).
//
// Chain states: 0 not started (reset and key the links), 1 gateway phase,
// 2 login phase, 3 game phase, 4 login accepted, 5 game accepted, 6 failed,
// 7 closing, 8 ended. The hand-overs and acceptance checks run after the
// state's own work in every state.
//
// Settings (area "network"): gatewayHost and gatewayPort (read when the
// session selects the gateway), key (the one scrambler key of the three
// clients, set at state 0 before any connect), replyTimeout (milliseconds of
// real time a link may wait for its server's reply before it fails), logName
// (the network log's file in the persistent data folder; none when empty).
// A hand-over whose connect fails marks its link failed at once.
//
// Thread: main thread only, inside the session's per-frame step.

#include "Game/Session/ChainOutcome.h"
#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class GatewayLink;
class LoginLink;
class GameLink;
class ServerLink;

class LinkChain : public System::Object
{
    KELTO_MANAGED_CLASS(LinkChain, System::Object)

    KELTO_FIELD(public, Ref<GatewayLink>, gatewayLink);
    KELTO_FIELD(public, Ref<LoginLink>, loginLink);
    KELTO_FIELD(public, Ref<GameLink>, gameLink);
    KELTO_FIELD(public, int32_t, chainState);
    KELTO_FIELD(public, ChainOutcome, outcome);
    KELTO_FIELD(public, Ref<System::String>, gatewayHost);
    KELTO_FIELD(public, int32_t, gatewayPort);
    // Read at state 0; a test may lower it afterwards.
    KELTO_FIELD(public, int32_t, replyTimeout);
    // Real time (seconds since start-up) each link was opened at.
    KELTO_FIELD(public, float, gatewayOpenedAt);
    KELTO_FIELD(public, float, loginOpenedAt);
    KELTO_FIELD(public, float, gameOpenedAt);

    KELTO_CONSTANT(public, int32_t, DefaultGatewayPort, 35163);
    KELTO_CONSTANT(public, int32_t, DefaultReplyTimeout, 30000);
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr const char* kDefaultKey = "kelto-session-key";
    static constexpr const char* kSettingsArea = "network";

    void ctor();

    KELTO_METHOD(public, void, Step, ());
    // Logs the file name and its path under the data folder (development
    // builds; nothing is read from it), then takes the gateway's host and
    // port from the settings.
    KELTO_METHOD(public, void, SelectGatewayHost, (Ref<System::String> fileName));
    KELTO_METHOD(public, void, SetLogin, (Ref<System::String> loginName, Ref<System::String> loginKey));
    // Disconnect on the gateway, login and game links, in that order.
    KELTO_METHOD(public, void, CloseAll, ());
    // At the application's end: CloseAll, then every link's socket closed
    // (their receive workers joined).
    KELTO_METHOD(public, void, Shutdown, ());

private:
    void DoStateWork();
    void HandOverFromGateway();
    void HandOverFromLogin();
    // Hands the account number, ticket and next address of from to to and
    // opens it; then chainState = nextChainState.
    void StartHop(Ref<ServerLink> from, Ref<ServerLink> to, float& openedAt, int32_t nextChainState);
    // A link opened at openedAt still waiting for its reply past the
    // time-out fails (state 6).
    void ExpireIfSilent(Ref<ServerLink> link, float openedAt, float now);
    static float Now();
    static Ref<System::String> LogName();
};
} // namespace Game
