/*
 * Logs in at the gateway and picks the server for the next hop. Each Step polls the link and looks
 * at one inbox head: link-up sends the login request, and the data message with the login id goes
 * to HandleReply. That stores account, ticket and hop, and leaves the outcome in state, resultCode
 * and sessionCode, of which AppSession collects the two codes.
 */
#include "Game/Session/GatewayLink.h"

#include "Game/Session/NetClient.h"
#include "Game/Session/SessionMessage.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Application.h"

namespace Game
{
// Several platform values share one code, for example 5 and 3 both give 3; a value not listed
// gives 19.
int32_t GatewayLink::PlatformCode(int32_t platform)
{
    switch (platform)
    {
    case 5:
    case 3:
        return 3;
    case 8:
        return 1;
    case 11:
        return 2;
    case 2:
    case 4:
    case 1:
    case 0:
    case 7:
        return 4;
    default:
        return 19;
    }
}

Ref<Array<uint8_t>> GatewayLink::EncodeLoginRequest(GatewayLoginRequest request) { return LinkCodec::Encode(request); }
GatewayReplyHead GatewayLink::DecodeReplyHead(Ref<Array<uint8_t>> bytes)
{
    return LinkCodec::Decode<GatewayReplyHead>(bytes);
}
ServerEntry GatewayLink::DecodeServerEntry(Ref<Array<uint8_t>> bytes) { return LinkCodec::Decode<ServerEntry>(bytes); }

// False comes only from a failed Poll. A refused or unreadable reply shows in state, and Step
// still answers true.
bool GatewayLink::Step()
{
    if (!Poll())
        return false;
    if (inbox->get_Count() == 0)
        return true;
    client->Log("Gateway inbox "_s + inbox->get_Count());
    Ref<SessionMessage> head = inbox[0];
    if (head->kind == SessionMessage::KindControl)
    {
        if (head->id != ControlLinkUp)
            return true;
        // A repeated link-up while the request is out is just removed, so the login is not sent
        // twice.
        if (state != StateRequestSent)
        {
            GatewayLoginRequest request{};
            request.loginName = loginName;
            request.loginKey = loginKey;
            request.platformCode = PlatformCode(KeltoEngine::Application::get_platform());
            client->SendMessageFrame(LoginId, EncodeLoginRequest(request), GatewayLoginRequest::Size);
            // State and removal follow the send: if encoding or sending raises, the link-up is
            // still at the head and the next Step tries again.
            state = StateRequestSent;
        }
        client->Log("Gateway link up handled"_s);
        inbox->RemoveAt(0);
        return true;
    }
    if (head->kind == SessionMessage::KindData && head->id == LoginId)
        HandleReply(head);
    else if (head->kind == SessionMessage::KindData)
    {
        // Nothing else reads this inbox: kept, it would block the reply.
        client->Log("Gateway dropped data id "_s + head->id);
        inbox->RemoveAt(0);
    }
    return true;
}

void GatewayLink::HandleReply(Ref<SessionMessage> message)
{
    // Removed before decoding, so an unreadable reply is not decoded again on the next Step.
    inbox->RemoveAt(0);
    TryCatch<System::Exception>(
        [&] {
            const GatewayReplyHead reply = DecodeReplyHead(message->payload);
            client->Log("Gateway reply result "_s + reply.result + " ticket "_s + Masked() + " account "_s +
                        reply.accountId + " servers "_s + static_cast<int32_t>(reply.serverCount) + " message "_s +
                        reply.message);
            // Every entry is decoded before anything changes: a short list
            // fails the link as a whole.
            Ref<System::Collections::Generic::List<ServerEntry>> entries =
                New<System::Collections::Generic::List<ServerEntry>>();
            // Entries follow the head at a fixed stride: entry 2 starts at the head's size plus
            // two entry sizes. A count of 0 leaves the list empty, and so no server is chosen.
            for (int32_t i = 0; i < reply.serverCount; ++i)
                entries->Add(DecodeServerEntry(client->SliceFrom(message->payload,
                                                                 static_cast<uint32_t>(GatewayReplyHead::Size +
                                                                                       ServerEntry::Size * i))));
            // Stored for a refusal as well, since the result is looked at only further down.
            accountId = reply.accountId;
            ticket = reply.ticket;
            // The loop goes on after a choice, so the last fitting entry wins: if 0 and 2 both
            // fit, the hop fields end up with entry 2. On a refusal the entries are only logged.
            for (int32_t i = 0; i < entries->get_Count(); ++i)
            {
                const ServerEntry entry = entries[i];
                client->Log("Entry "_s + i + " status "_s + static_cast<int32_t>(entry.entryStatus) + " id "_s +
                            entry.serverId + " host "_s + entry.host + " port "_s + entry.port + " name "_s +
                            entry.name);
                if (reply.result != 0 || entry.entryStatus != 0)
                    continue;
                if (!IsUsableHop(entry.host, entry.port))
                {
                    client->Log("Entry "_s + i + " not chosen: unusable address"_s);
                    continue;
                }
                hopHost = entry.host;
                hopPort = entry.port;
                hopName = entry.name;
                hopState = 1;
                client->Log("Entry "_s + i + " chosen"_s);
                state = StateHopReady;
            }
            resultCode = reply.result;
            sessionCode = -1;
            // resultCode stays 0 in this case. AppSession::CollectLinkResults sees that acceptance
            // together with a hopState of 0 and reports an error instead of entering the login
            // state.
            if (reply.result == 0 && hopState != 1)
            {
                // Accepted, but with nowhere to go: waiting would never end.
                client->Log("Gateway named no usable server: link failed"_s);
                state = StateFailed;
            }
            if (reply.result != 0)
            {
                client->Log("Gateway refused: result "_s + reply.result);
                state = StateFailed;
                // Only refusal 4 carries a session code, 3; other refusals keep the -1 set above.
                if (resultCode == 4)
                    sessionCode = 3;
            }
        },
        [&](Ref<System::Exception> error) {
            // A decoding error strikes before the fields are set, so account, ticket, hop and
            // resultCode keep their earlier values and the failure shows in state alone.
            client->Log("Gateway reply unreadable, link failed: "_s + error->get_Message());
            state = StateFailed;
        });
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GatewayLink, "Assembly-CSharp", "Game", "GatewayLink") {}
