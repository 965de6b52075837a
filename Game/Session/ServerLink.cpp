/*
 * Runs one network connection as a small state machine. Open clears the previous hop, tries the
 * address once and puts a link-up message in the inbox; from then on each Poll has ReceiveAll turn
 * socket chunks into packets and deals with the oldest one by answering, queuing or dropping it.
 * The state field gates this: Poll does nothing while the link is idle or closed by the server.
 * Messages queued here are taken out by the code that steps the link. IsUsableHop stands apart as
 * a check that needs no link.
 */
#include "Game/Session/ServerLink.h"

#include "Game/Core/GameSettings.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/SessionMessage.h"

#include "ScriptingApi/Core/Application.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <string_view>

namespace Game
{
namespace
{
// Four decimal parts of 0 to 255 (at most three digits each), three dots.
bool IsNumericIPv4Text(std::u16string_view text)
{
    int32_t parts = 0;
    size_t i = 0;
    while (true)
    {
        int32_t value = 0;
        size_t digits = 0;
        // Up to four digits are read so that a part like "1234" shows up as too long below, while
        // value stays at 9999 or less and cannot overflow.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 4)
        {
            value = value * 10 + (text[i] - u'0');
            ++i;
            ++digits;
        }
        // Zero digits covers empty text, "1..2" and a trailing dot as in "1.2.3."; leading zeros
        // pass, so "001" counts as 1.
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            return parts == 4;
        // The fourth part must end the text: in "1.2.3.4.5" parts is already 4 at the last dot,
        // which fails here.
        if (text[i] != u'.' || parts == 4)
            return false;
        ++i;
    }
}

// The result is a narrower view of the same characters, valid only as long as they are. Only the
// plain space is cut; a tab stays.
std::u16string_view TrimmedSpaces(std::u16string_view text)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}
} // namespace

void ServerLink::ctor()
{
    client = New<NetClient>();
    inbox = New<System::Collections::Generic::List<Ref<SessionMessage>>>();
    state = StateIdle;
    hopState = 0;
    hopHost = System::String::Empty();
    hopPort = 0;
    hopName = System::String::Empty();
    accountId = 0;
    ticket = 0;
    loginName = System::String::Empty();
    loginKey = System::String::Empty();
    replyHeld = false;
    resultCode = -1;
    sessionCode = 0;
    awaitingBytes = false;
    awaitedChunkTotal = 0;
}

uint8_t ServerLink::get_hopState() { return hopState; }
void ServerLink::set_hopState(uint8_t value) { hopState = value; }
Ref<System::String> ServerLink::get_hopHost() { return hopHost; }
void ServerLink::set_hopHost(Ref<System::String> value) { hopHost = value; }
uint16_t ServerLink::get_hopPort() { return hopPort; }
void ServerLink::set_hopPort(uint16_t value) { hopPort = value; }
Ref<System::String> ServerLink::get_hopName() { return hopName; }
void ServerLink::set_hopName(Ref<System::String> value) { hopName = value; }
uint32_t ServerLink::get_accountId() { return accountId; }
void ServerLink::set_accountId(uint32_t value) { accountId = value; }
int32_t ServerLink::get_ticket() { return ticket; }
void ServerLink::set_ticket(int32_t value) { ticket = value; }
bool ServerLink::get_replyHeld() { return replyHeld; }
void ServerLink::set_replyHeld(bool value) { replyHeld = value; }
int32_t ServerLink::get_resultCode() { return resultCode; }
void ServerLink::set_resultCode(int32_t value) { resultCode = value; }
int32_t ServerLink::get_sessionCode() { return sessionCode; }
void ServerLink::set_sessionCode(int32_t value) { sessionCode = value; }

// Call this before the link-up is stepped: StepEntry copies loginName into the request at that
// moment.
void ServerLink::SetLogin(Ref<System::String> name, Ref<System::String> key)
{
    loginName = name;
    loginKey = key;
}

bool ServerLink::Connect(Ref<System::String> host, uint16_t port, Ref<System::String> logName)
{
    // The log starts before Open so that Open's own line about the attempt can reach it.
    if (logName && logName->Length() > 0)
        client->StartLog(KeltoEngine::Application::get_persistentDataPath(), logName);
    return Open(host, port);
}

// Account, ticket and login texts are kept across a reopen; only the hop fields and the receive
// state start afresh.
bool ServerLink::Open(Ref<System::String> host, uint16_t port)
{
    hopState = 0;
    hopHost = System::String::Empty();
    hopPort = 0;
    hopName = System::String::Empty();
    state = StateIdle;
    // A mark left from the former connection could make ReceiveAll skip its parsing on the new
    // one.
    awaitingBytes = false;
    const bool ok = TryConnect(host, port);
    state = StateOpened;
    client->Log("Link opened, connected "_s + ok);
    LinkStatus up{};
    up.code = 1;
    up.detail = 0;
    // The payload is code 1 and detail 0 in wire form, 01 00 00 00 00 00 00 00, which is the
    // length 8 given here.
    inbox->Add(New<SessionMessage>(SessionMessage::KindControl, ControlLinkUp, static_cast<uint16_t>(8), EncodeStatus(up)));
    return ok;
}

// Turns any System::Exception from the client into false, so a failed attempt never unwinds
// through Open and its link-up is still queued.
bool ServerLink::TryConnect(Ref<System::String> host, uint16_t port)
{
    bool ok = false;
    TryCatch<System::Exception>(
        [&] {
            client->Connect(host, port);
            ok = true;
        },
        [&](Ref<System::Exception>) { ok = false; });
    return ok;
}

void ServerLink::ReceiveAll()
{
    // Each call cuts at most one frame or joins two chunks. A call that
    // changed nothing while no chunk arrived leaves one incomplete frame:
    // it waits for the socket's next chunk.
    if (awaitingBytes && client->ReceivedChunkTotal() == awaitedChunkTotal)
        return;
    awaitingBytes = false;
    while (true)
    {
        // Three readings decide whether a pass made progress: a join changes the chunk count, a
        // cut frame changes the unread bytes, and a chunk arriving meanwhile changes the total.
        // Only when all three stand still does the loop give up.
        const int32_t totalBefore = client->ReceivedChunkTotal();
        const int32_t chunks = client->ListedChunkCount();
        const int32_t unread = client->UnreadByteCount();
        if (chunks == 0)
            return;
        client->ProcessReceived();
        const int32_t nowChunks = client->ListedChunkCount();
        const int32_t nowUnread = client->UnreadByteCount();
        if (client->ReceivedChunkTotal() == totalBefore && nowChunks == chunks && nowUnread == unread)
        {
            awaitingBytes = true;
            // The total did not move during this pass, so the next calls return at once until it
            // differs from this value.
            awaitedChunkTotal = totalBefore;
            return;
        }
    }
}

// True means the link is still being polled, not that a message came: it is also returned when no
// packet is pending. The call that handles control 5 still returns true; the next one returns
// false.
bool ServerLink::Poll()
{
    if (state == StateIdle || state == StateClosedByServer)
        return false;
    ReceiveAll();
    if (client->PendingPacketCount() == 0)
        return true;
    const uint16_t type = client->PacketType(0);
    const uint16_t id = client->PacketId(0);
    if (type == SessionMessage::KindControl)
    {
        switch (id)
        {
        case ControlPing:
            client->Log("Control 0: answering"_s);
            client->SendBareControlFrame(ControlPong);
            break;
        case ControlLinkUp:
            inbox->Add(New<SessionMessage>(static_cast<uint8_t>(type), id, client->PacketPayloadLength(0),
                                           client->PacketPayload(0)));
            client->Log("Control 3: link up queued"_s);
            break;
        case ControlClosed:
            client->Disconnect();
            state = StateClosedByServer;
            client->Log("Control 5: closed by the server"_s);
            break;
        default:
            client->Log("Control ignored: id "_s + id);
            break;
        }
    }
    else if (type == SessionMessage::KindData)
        inbox->Add(New<SessionMessage>(static_cast<uint8_t>(type), id, client->PacketPayloadLength(0),
                                       client->PacketPayload(0)));
    else
        client->Log("Frame ignored: type "_s + type);
    // Every branch reads packet 0, so it is removed only after them. Ignored frames pass here too;
    // otherwise one would stay in front and block all later ones.
    client->RemovePacket(0);
    return true;
}

// Drops the connection without a goodbye and leaves state as it is.
void ServerLink::Close() { client->Disconnect(); }

// Says goodbye with control 4 but does not close the socket. Poll keeps running in state 3, so a
// control 5 from the server is still handled.
void ServerLink::Disconnect()
{
    if (!client->IsConnected())
        return;
    client->SendBareControlFrame(ControlBye);
    state = StateEnded;
}

bool ServerLink::Step() { return Poll(); }

// Both numbers are little-endian, code in bytes 0 to 3 and detail in bytes 4 to 7; a code of
// 0x0102 gives 02 01 00 00.
Ref<Array<uint8_t>> ServerLink::EncodeStatus(LinkStatus status)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(8);
    for (int32_t i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<uint8_t>(status.code >> (8 * i));
        bytes[4 + i] = static_cast<uint8_t>(status.detail >> (8 * i));
    }
    return bytes;
}

LinkStatus ServerLink::DecodeStatus(Ref<Array<uint8_t>> bytes)
{
    if (!bytes)
        RaiseArgumentNull("bytes");
    if (bytes->Length() < 8)
        RaiseArgument("A link status needs 8 bytes.", "bytes");
    LinkStatus status{};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does
        // not run into a sign bit. The OR relies on status starting at zero.
        status.code |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        status.detail |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
    }
    return status;
}

bool ServerLink::IsUsableHop(Ref<System::String> host, uint16_t port)
{
    return IsUsableHop(host, port, GameSettings::GetText("network"_s, "allowedHosts"_s, System::String::Empty()));
}

bool ServerLink::IsUsableHop(Ref<System::String> host, uint16_t port, Ref<System::String> allowed)
{
    if (!host || port == 0 || !IsNumericIPv4Text(host->View()))
        return false;
    if (!allowed || allowed->Length() == 0)
        return true;
    std::u16string_view list = allowed->View();
    while (true)
    {
        const size_t comma = list.find(u',');
        if (TrimmedSpaces(list.substr(0, comma)) == host->View())
            return true;
        if (comma == std::u16string_view::npos)
            return false;
        list.remove_prefix(comma + 1);
    }
}

Ref<System::String> ServerLink::Masked() { return "********"_s; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LinkStatus, "Assembly-CSharp", "Game", "LinkStatus") {}
KELTO_REGISTER_CLASS(Game::ServerLink, "Assembly-CSharp", "Game", "ServerLink") {}
