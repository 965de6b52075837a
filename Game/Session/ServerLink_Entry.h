/*
 * Advances a link by at most one inbox message per call: after Poll, the head message either
 * triggers the request, settles the result as the reply, or is handed to the caller's extra.
 * Messages behind the head wait until it is removed.
 */
#pragma once
// ServerLink::StepEntry, shared by LoginLink and GameLink (included by their
// sources only).

#include "Game/Session/LinkRecords.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/ServerLink.h"
#include "Game/Session/SessionMessage.h"

namespace Game
{
template<class Request, class Reply, class Extra>
bool ServerLink::StepEntry(const char* label, uint16_t requestId, Extra extra)
{
    if (!Poll())
        return false;
    if (inbox->get_Count() == 0)
        return true;
    Ref<SessionMessage> head = inbox[0];
    Ref<System::String> name = System::String::New(label);
    client->Log(name + " inbox "_s + inbox->get_Count() + " head id "_s + head->id);
    if (head->kind == SessionMessage::KindControl)
    {
        if (head->id != ControlLinkUp)
            return true;
        // While the request is out, a further link-up, such as one from the server after the one
        // Open queued, is removed without sending again.
        if (state != StateRequestSent)
        {
            Request request{};
            request.ticket = ticket;
            request.accountId = accountId;
            request.loginName = loginName;
            client->SendMessageFrame(requestId, LinkCodec::Encode(request), Request::Size);
            state = StateRequestSent;
        }
        client->Log(name + " link up handled"_s);
        inbox->RemoveAt(0);
        return true;
    }
    if (head->kind != SessionMessage::KindData)
        return true;
    // The reply carries the same id as its request.
    if (head->id == requestId)
    {
        // Removed before decoding, so an unreadable reply is not tried again on the next step.
        inbox->RemoveAt(0);
        TryCatch<System::Exception>(
            [&] {
                const Reply reply = LinkCodec::Decode<Reply>(head->payload);
                // These fields change only after Decode succeeds; if it raises, they keep their
                // earlier values.
                replyHeld = false;
                resultCode = reply.result;
                sessionCode = -1;
                if (reply.result == 1)
                {
                    state = StateAccepted;
                    client->Log(name + " accepted"_s);
                }
                else
                {
                    state = StateEnded;
                    client->Log(name + " refused: result "_s + reply.result);
                }
            },
            [&](Ref<System::Exception> error) {
                client->Log(name + " reply unreadable, link ended: "_s + error->get_Message());
                state = StateEnded;
            });
        return true;
    }
    extra(head);
    return true;
}
} // namespace Game
