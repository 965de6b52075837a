// AppSession: requests and local messages, routed by the session state.
#include "Game/Session/AppSession.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/SessionMessage.h"

namespace Game
{
// The chain is touched only in states 2 and 3, so in the other states the answer is null even when
// no chain exists.
Ref<ServerLink> AppSession::ActiveLink()
{
    const int32_t state = Statics().state;
    if (state == 2)
        return Statics().chain->loginLink;
    if (state == 3)
        return Statics().chain->gameLink;
    return nullptr;
}

// Answers true whether or not a link took the request, so the result does not tell a caller that
// something was sent.
bool AppSession::SendRequest(int32_t id, int32_t length, Ref<Array<uint8_t>> payload)
{
    if (Ref<ServerLink> link = ActiveLink())
        link->client->SendMessageFrame(id, payload, length);
    LogInDevelopment("Request routed in session state "_s + Statics().state);
    return true;
}

bool AppSession::SendBareRequest(int32_t id)
{
    if (Ref<ServerLink> link = ActiveLink())
        link->client->SendBareMessageFrame(id);
    LogInDevelopment("Request routed in session state "_s + Statics().state);
    return true;
}

bool AppSession::PostLocalMessage(int32_t id, int32_t length, Ref<Array<uint8_t>> payload)
{
    // Only the low 16 bits count: a length of 65540 becomes 4, and 65536 becomes 0, which swaps
    // the payload for null.
    const uint16_t length16 = static_cast<uint16_t>(length);
    // Built before the link is looked up, so an error raised while building it reaches the caller
    // even in a state where nothing would be queued.
    Ref<SessionMessage> message = New<SessionMessage>(SessionMessage::KindData, static_cast<uint16_t>(id), length16,
                                                      length16 > 0 ? payload : Ref<Array<uint8_t>>());
    if (Ref<ServerLink> link = ActiveLink())
        link->inbox->Add(message);
    LogInDevelopment("Local message posted in session state "_s + Statics().state);
    return true;
}

bool AppSession::PostLocal(uint16_t id) { return PostLocalMessage(id, 0, nullptr); }
} // namespace Game
