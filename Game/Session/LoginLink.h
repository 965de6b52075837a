#pragma once
// Game.LoginLink: the chain's second hop. On link-up it sends the request
// (id 384: ticket, account number, login name); the reply (id 384) accepts
// (result 1, state 7) or refuses (state 3). A hand-over (id 388) with result
// 1 and an address IsUsableHop accepts stores the new ticket and the game
// server's address (hopState 1, state 5); any other hand-over is logged and
// removed. Other data waits in the inbox for the session's login state.
//
// Thread: main thread only, inside the chain's step.

#include "Game/Session/LinkRecords.h"
#include "Game/Session/ServerLink.h"

namespace Game
{
class LoginLink : public ServerLink
{
    KELTO_MANAGED_CLASS(LoginLink, ServerLink)

    KELTO_CONSTANT(public, uint16_t, RequestId, 384);
    KELTO_CONSTANT(public, uint16_t, HandOverId, 388);

    KELTO_METHOD(public_override, bool, Step, ());

    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeRequest, (LoginRequest request));
    KELTO_METHOD(public_static, LoginReply, DecodeReply, (Ref<Array<uint8_t>> bytes));
    KELTO_METHOD(public_static, HandOver, DecodeHandOver, (Ref<Array<uint8_t>> bytes));

private:
    void HandleHandOver(Ref<SessionMessage> message);
};
} // namespace Game
