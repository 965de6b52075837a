#pragma once
// Game.ServerLink: one hop of the session's link chain (gateway, login or
// game server): its own NetClient, the inbox of messages the link does not
// answer itself, and the fields the chain and the session share.
//
// Open resets the hop fields, makes one connection attempt and, whether or
// not it worked, enters state 1 with a link-up message queued, so the
// subclass's Step sends its request (a client that is not connected sends
// nothing). Poll handles at most one received frame per call: control 0 is
// answered with control 1, control 3 (link up) is queued, control 5 closes
// the socket (state 4, no more polling until the next Open); data frames are
// queued; anything else is logged and removed.
//
// Addresses a server names (a gateway entry, a hand-over) are taken only
// when IsUsableHop accepts them: a numeric IPv4 text, a port other than 0
// and, when the setting network/allowedHosts lists hosts (comma-separated),
// one of them. The ticket and the typed key never reach the network log.
//
// Link states: 0 idle, 1 opened, 2 request sent, 3 ended, 4 closed by the
// server, 5 next hop ready, 6 refused or failed, 7 accepted.
//
// Thread: main thread only, inside the session's per-frame step.

#include "Game/Session/LinkStatus.h"
#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class NetClient;
class SessionMessage;

class ServerLink : public System::Object
{
    KELTO_MANAGED_CLASS(ServerLink, System::Object)

    KELTO_FIELD(public, Ref<NetClient>, client);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<Ref<SessionMessage>>>, inbox);
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, uint8_t, hopState);
    KELTO_FIELD(public, Ref<System::String>, hopHost);
    KELTO_FIELD(public, uint16_t, hopPort);
    KELTO_FIELD(public, Ref<System::String>, hopName);
    KELTO_FIELD(public, uint32_t, accountId);
    KELTO_FIELD(public, int32_t, ticket);
    KELTO_FIELD(public, Ref<System::String>, loginName);
    KELTO_FIELD(public, Ref<System::String>, loginKey);
    KELTO_FIELD(public, bool, replyHeld);
    KELTO_FIELD(public, int32_t, resultCode);
    KELTO_FIELD(public, int32_t, sessionCode);
    // The last receive ended on one incomplete chunk: until the socket
    // delivers more (a second chunk), parsing it again cannot succeed and
    // would only count towards the reader's stall limit.
    KELTO_FIELD(public, bool, awaitingBytes);
    KELTO_FIELD(public, int32_t, awaitedChunkTotal); // the client's chunk total then

    KELTO_CONSTANT(public, int32_t, StateIdle, 0);
    KELTO_CONSTANT(public, int32_t, StateOpened, 1);
    KELTO_CONSTANT(public, int32_t, StateRequestSent, 2);
    KELTO_CONSTANT(public, int32_t, StateEnded, 3);
    KELTO_CONSTANT(public, int32_t, StateClosedByServer, 4);
    KELTO_CONSTANT(public, int32_t, StateHopReady, 5);
    KELTO_CONSTANT(public, int32_t, StateFailed, 6);
    KELTO_CONSTANT(public, int32_t, StateAccepted, 7);

    KELTO_CONSTANT(public, uint16_t, ControlPing, 0);
    KELTO_CONSTANT(public, uint16_t, ControlPong, 1);
    KELTO_CONSTANT(public, uint16_t, ControlLinkUp, 3);
    KELTO_CONSTANT(public, uint16_t, ControlBye, 4);
    KELTO_CONSTANT(public, uint16_t, ControlClosed, 5);

    void ctor();

    KELTO_METHOD(public, uint8_t, get_hopState, ());
    KELTO_METHOD(public, void, set_hopState, (uint8_t value));
    KELTO_METHOD(public, Ref<System::String>, get_hopHost, ());
    KELTO_METHOD(public, void, set_hopHost, (Ref<System::String> value));
    KELTO_METHOD(public, uint16_t, get_hopPort, ());
    KELTO_METHOD(public, void, set_hopPort, (uint16_t value));
    KELTO_METHOD(public, Ref<System::String>, get_hopName, ());
    KELTO_METHOD(public, void, set_hopName, (Ref<System::String> value));
    KELTO_METHOD(public, uint32_t, get_accountId, ());
    KELTO_METHOD(public, void, set_accountId, (uint32_t value));
    KELTO_METHOD(public, int32_t, get_ticket, ());
    KELTO_METHOD(public, void, set_ticket, (int32_t value));
    KELTO_METHOD(public, bool, get_replyHeld, ());
    KELTO_METHOD(public, void, set_replyHeld, (bool value));
    KELTO_METHOD(public, int32_t, get_resultCode, ());
    KELTO_METHOD(public, void, set_resultCode, (int32_t value));
    KELTO_METHOD(public, int32_t, get_sessionCode, ());
    KELTO_METHOD(public, void, set_sessionCode, (int32_t value));

    KELTO_METHOD(public, void, SetLogin, (Ref<System::String> name, Ref<System::String> key));
    // Open, after starting the network log (unless it is open) as the file
    // logName in the persistent data folder; an empty or null name starts
    // no log.
    KELTO_METHOD(public, bool, Connect, (Ref<System::String> host, uint16_t port, Ref<System::String> logName));
    KELTO_METHOD(public, bool, Open, (Ref<System::String> host, uint16_t port));
    KELTO_METHOD(public, bool, TryConnect, (Ref<System::String> host, uint16_t port));
    KELTO_METHOD(public, bool, Poll, ());
    KELTO_METHOD(public, void, Close, ());
    KELTO_METHOD(public, void, Disconnect, ());
    KELTO_METHOD(public_virtual, bool, Step, ());

    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeStatus, (LinkStatus status));
    KELTO_METHOD(public_static, LinkStatus, DecodeStatus, (Ref<Array<uint8_t>> bytes));
    // Whether a server-named address may be connected to (see above).
    KELTO_METHOD(public_static, bool, IsUsableHop, (Ref<System::String> host, uint16_t port));
    // The same against a given comma-separated list (empty: any host).
    KELTO_METHOD(public_static, bool, IsUsableHop,
                 (Ref<System::String> host, uint16_t port, Ref<System::String> allowedHosts));
    // What the network log shows for a secret: asterisks, the same for every value.
    KELTO_METHOD(public_static, Ref<System::String>, Masked, ());

    // The receive behind Poll: what the socket delivered since the last
    // call, ProcessReceived until the chunks stop moving.
    void ReceiveAll();

protected:
    // The login and game links' shared step: link-up sends the request once
    // (build makes it), the reply of replyId sets the result (state 7 for 1,
    // else 3; undecodable: logged, state 3). Other heads go to extra, which
    // answers whether it took them; what it leaves waits for the session.
    template<class Request, class Reply, class Extra>
    bool StepEntry(const char* label, uint16_t requestId, Extra extra);

};
} // namespace Game
