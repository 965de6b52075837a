/*
 * Turns login records into bytes and back through LinkCodec, and takes a hand-over message out of
 * the inbox. Step leaves the request and reply to the shared StepEntry and gives it a callback for
 * the head message; the callback acts on HandOverId and leaves other ids alone.
 */
#include "Game/Session/LoginLink.h"

#include "Game/Session/ServerLink_Entry.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
Ref<Array<uint8_t>> LoginLink::EncodeRequest(LoginRequest request) { return LinkCodec::Encode(request); }
LoginReply LoginLink::DecodeReply(Ref<Array<uint8_t>> bytes) { return LinkCodec::Decode<LoginReply>(bytes); }
HandOver LoginLink::DecodeHandOver(Ref<Array<uint8_t>> bytes) { return LinkCodec::Decode<HandOver>(bytes); }

bool LoginLink::Step()
{
    return StepEntry<LoginRequest, LoginReply>("Login", RequestId, [this](Ref<SessionMessage> head) {
        if (head->id == HandOverId)
            HandleHandOver(head);
    });
}

void LoginLink::HandleHandOver(Ref<SessionMessage> message)
{
    // Removed before decoding, so a payload that fails to decode is already gone and cannot come
    // up again on the next step.
    inbox->RemoveAt(0);
    TryCatch<System::Exception>(
        [&] {
            const HandOver hand = DecodeHandOver(message->payload);
            client->Log("Hand-over host "_s + hand.host + " port "_s + hand.port + " ticket "_s + Masked() +
                        " result "_s + hand.result);
            if (hand.result != 1)
                return;
            if (!IsUsableHop(hand.host, hand.port))
            {
                client->Log("Hand-over ignored: unusable address"_s);
                return;
            }
            // Reached only past both checks, so a refused hand-over leaves the earlier ticket and
            // address in place.
            ticket = hand.ticket;
            hopHost = hand.host;
            hopPort = hand.port;
            hopState = 1;
            state = StateHopReady;
        },
        [&](Ref<System::Exception> error) { client->Log("Hand-over unreadable, ignored: "_s + error->get_Message()); });
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LoginLink, "Assembly-CSharp", "Game", "LoginLink") {}
