#pragma once
// Game.GatewayLink: the chain's first hop. On link-up it sends the login
// request (id 384: both login texts and the platform code); the reply (id
// 384) gives the account number, the ticket and the server list, and the
// last entry with status 0 whose address IsUsableHop accepts becomes the
// next hop (state 5); result 0 with no such entry fails the link (state 6).
// A non-zero result is state 6 (result 4 also sets sessionCode 3). A reply that cannot be decoded is logged, removed and
// fails the link (state 6); data of other ids is logged and dropped.
//
// Thread: main thread only, inside the chain's step.

#include "Game/Session/LinkRecords.h"
#include "Game/Session/ServerLink.h"

namespace Game
{
class GatewayLink : public ServerLink
{
    KELTO_MANAGED_CLASS(GatewayLink, ServerLink)

    KELTO_CONSTANT(public, uint16_t, LoginId, 384);

    KELTO_METHOD(public_override, bool, Step, ());

    // The request's platform code for a runtime-platform value.
    KELTO_METHOD(public_static, int32_t, PlatformCode, (int32_t platform));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeLoginRequest, (GatewayLoginRequest request));
    KELTO_METHOD(public_static, GatewayReplyHead, DecodeReplyHead, (Ref<Array<uint8_t>> bytes));
    KELTO_METHOD(public_static, ServerEntry, DecodeServerEntry, (Ref<Array<uint8_t>> bytes));

private:
    void HandleReply(Ref<SessionMessage> message);
};
} // namespace Game
