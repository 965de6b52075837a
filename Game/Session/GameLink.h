#pragma once
// Game.GameLink: the chain's last hop. On link-up it sends the request (id
// 512: ticket, account number, login name); the reply (id 512) accepts
// (result 1, state 7) or refuses (state 3). Every other data message waits
// in the inbox for the session's game state. It also carries encoders of
// further record layouts the link flows do not send.
//
// Thread: main thread only, inside the chain's step.

#include "Game/Session/LinkRecords.h"
#include "Game/Session/ServerLink.h"

namespace Game
{
class GameLink : public ServerLink
{
    KELTO_MANAGED_CLASS(GameLink, ServerLink)

    KELTO_CONSTANT(public, uint16_t, RequestId, 512);

    KELTO_METHOD(public_override, bool, Step, ());

    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeRequest, (GameRequest request));
    KELTO_METHOD(public_static, GameReply, DecodeReply, (Ref<Array<uint8_t>> bytes));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeWordBlock, (WordBlock record));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeWordTriple, (WordTriple record));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeNamedWords, (NamedWords record));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeNamedWords2, (NamedWords2 record));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, EncodeNamedWordsLong, (NamedWordsLong record));
};
} // namespace Game
