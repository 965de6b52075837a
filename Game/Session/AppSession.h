#pragma once
// Game.AppSession: the game's session with its servers. Request starts it
// with the two login texts; from then on each Update steps the class-wide
// LinkChain, copies the links' result codes into the records, hands at most
// one data message of the active link's inbox to the record of the current
// state and runs that record's per-frame step.
//
// Session states (class-wide): 5 created, 1 gateway phase, 2 login phase
// (login scene, login link active), 3 game phase (game scene, game link
// active); a change to 4 answers false, any other value is an error. The
// session enters 2 when the gateway accepts and has named a usable server
// (an acceptance naming none is reported and the gateway fails), and 3 when
// the game server accepts.
//
// A record's handler that raises does not block its inbox: the message is
// removed first and the error is logged. A data message waiting on the link
// that is not active stays at its inbox's head until its state comes.
//
// SendRequest, SendBareRequest, PostLocalMessage and PostLocal route to the
// login link in state 2, the game link in state 3 and nowhere in the other
// states; with no chain a missing-object error passes to the caller.
//
// Thread: main thread only (the session host's update, the screens' calls).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class GatewayRecord;
class IdleRecord;
class LinkChain;
class ServerLink;
class StateThreeRecord;
class StateTwoRecord;

class AppSession : public System::Object
{
    KELTO_MANAGED_CLASS(AppSession, System::Object)

    KELTO_FIELD(public, uint32_t, accountNumber);
    KELTO_FIELD(public, int32_t, sessionFlags);
    KELTO_FIELD(public, Ref<IdleRecord>, idleRecord);
    KELTO_FIELD(public, Ref<GatewayRecord>, gatewayRecord);
    KELTO_FIELD(public, Ref<StateTwoRecord>, stateTwoRecord);
    KELTO_FIELD(public, Ref<StateThreeRecord>, stateThreeRecord);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, state);
        KELTO_FIELD(public, Ref<LinkChain>, chain);
    };
    KELTO_STATICS(StaticFields)
    // Creates the chain; the tests run it again for a new one.
    static void cctor();

    KELTO_CONSTANT(public, int32_t, StartedFlag, 2);
    // The file name the session hands the chain's gateway selection.
    static constexpr const char* kGatewayListName = "gateways.txt";

    // The four records in slot order, then state 5.
    void ctor();

    KELTO_METHOD(public, bool, Request, (Ref<System::String> loginName, Ref<System::String> loginKey));
    // True while not started (nothing happens), false after a step.
    KELTO_METHOD(public, bool, Update, ());
    KELTO_METHOD(public, bool, ChangeState, (int32_t newState));
    KELTO_METHOD(public, void, CollectLinkResults, ());
    // States 2 and 3: the record's handler (its CheckMessage first), the
    // active inbox's head removed before it runs; the handler's result, or
    // -1 when it raised. Other states: -1, nothing removed.
    KELTO_METHOD(public, int32_t, DispatchMessage, (uint16_t id, uint16_t length, Ref<Array<uint8_t>> payload));
    KELTO_METHOD(public, bool, EnterGatewayState, ());
    KELTO_METHOD(public, bool, EnterLoginState, ());
    KELTO_METHOD(public, bool, EnterGameState, ());

    // Routing (AppSession_Routing.cpp).
    KELTO_METHOD(public_static, bool, SendRequest, (int32_t id, int32_t length, Ref<Array<uint8_t>> payload));
    KELTO_METHOD(public_static, bool, SendBareRequest, (int32_t id));
    // A type-2 message of id and length (their low 16 bits) with a copy of
    // payload[0 .. length - 1], queued on the active link's inbox as if the
    // server had sent it. A payload shorter than length raises.
    KELTO_METHOD(public_static, bool, PostLocalMessage, (int32_t id, int32_t length, Ref<Array<uint8_t>> payload));
    KELTO_METHOD(public_static, bool, PostLocal, (uint16_t id));
    KELTO_METHOD(public_static, void, CloseAllLinks, ());
    // LinkChain::Shutdown; nothing without a chain.
    KELTO_METHOD(public_static, void, ShutdownLinks, ());
    KELTO_METHOD(public_static, bool, ReportError, (Ref<System::String> text));

    // The link of state 2 or 3, or null in the other states.
    static Ref<ServerLink> ActiveLink();

private:
    // At most one message: a kind-2 head of the active link's inbox.
    void OfferHead(Ref<ServerLink> link, int32_t activeState, const char* label);
};
} // namespace Game
