// NetClient: putting frames on the connection.
#include "Game/Session/NetClient.h"

#include "Game/Session/FrameHeader.h"
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/PacketCrc16.h"
#include "Game/Session/PacketScrambler.h"

#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Net/Socket.h"

namespace Game
{
namespace
{
// Where a frame's payload holds a secret (the gateway login's password):
// payload offset, or -1 for none.
int32_t SecretStart(uint16_t type, int32_t id, int32_t length)
{
    // Compares type and id as the header will carry them, after MakeKind has cut them down: id
    // 4480 goes out as 384, so it is recognised as well.
    const uint16_t kind = FrameHeader::MakeKind(type, id);
    return FrameHeader::TypeOf(kind) == 2 && FrameHeader::IdOf(kind) == NetClient::SecretFrameId &&
                   length == NetClient::SecretPayloadLength
               ? NetClient::SecretOffset
               : -1;
}

Ref<System::String> Dump(Ref<Array<uint8_t>> bytes, int32_t count, int32_t secret)
{
    // A secret of -1 comes with a mask count of 0, so nothing is starred.
    return NetClient::DumpMasked(bytes, count, secret, secret < 0 ? 0 : NetClient::SecretLength);
}
} // namespace

void NetClient::SendFrame(uint16_t type, int32_t id, Ref<Array<uint8_t>> payload, int32_t length)
{
    TryCatch<System::Exception>(
        [&] {
            // Polls the socket instead of relying on the stored flag, and a true answer also means
            // the socket field is set for the send below.
            if (!IsConnected())
            {
                Log("Send skipped: not connected"_s);
                return;
            }
            // Raised inside the TryCatch, so the caller sees no exception, only the failure line
            // in the log. The upper limit keeps the length word in range: 8 + 65527 is 65535, the
            // most 16 bits hold.
            if (length < 0 || length > FrameHeader::MaxPayloadLength)
                RaiseArgumentOutOfRange("length");
            FrameHeader header{};
            header.kind = FrameHeader::MakeKind(type, id);
            header.length = static_cast<uint16_t>(FrameHeader::HeaderLength + length);
            header.reserved = 0;
            // Must come before the scrambling, since the checksum covers the plain bytes.
            header.checksum = PacketCrc16::Compute(payload, length);
            Ref<Array<uint8_t>> head = PackHeader(header.ToUInt64());
            // The scrambler changes an array in place, so it works on this copy and the caller's
            // payload stays as it was.
            Ref<Array<uint8_t>> body = Array<uint8_t>::New(length);
            if (length > 0)
                System::Buffer::BlockCopy(payload.Get(), 0, body.Get(), 0, length);

            const bool logging = NetLog::IsEnabled();
            const int32_t secret = SecretStart(type, id, length);
            if (scrambling)
            {
                // The plain header and payload are logged before their Apply calls; afterwards
                // these arrays hold only scrambled bytes.
                if (logging)
                    Log("Sending type "_s + type + " id "_s + id + " header "_s + Dump(head, head->Length(), -1));
                frameReader->scrambler->Apply(head, FrameHeader::HeaderLength);
                if (logging)
                    Log("Sending type "_s + type + " id "_s + id + " bytes "_s + Dump(body, length, secret));
                frameReader->scrambler->Apply(body, length);
                if (logging)
                    Log("Scrambled frame length "_s + (FrameHeader::HeaderLength + length) + " header length "_s +
                        FrameHeader::HeaderLength);
            }
            // Header and payload are joined so that the frame reaches the socket in one call.
            Ref<Array<uint8_t>> frame = Array<uint8_t>::New(FrameHeader::HeaderLength + length);
            System::Buffer::BlockCopy(head.Get(), 0, frame.Get(), 0, FrameHeader::HeaderLength);
            System::Buffer::BlockCopy(body.Get(), 0, frame.Get(), FrameHeader::HeaderLength, length);
            socket->SendTo(frame.Get(), System::Net::Sockets::SocketFlags::None, serverEndPoint.Get());
            // The payload sits behind the 8 header bytes here, so a secret at payload offset 36 is
            // masked from 44 to 79. Before SetKey the frame is sent plain, and this mask is what
            // keeps the password out of the log. Without a secret, -1 is passed on unshifted.
            if (logging)
                Log("Sent type "_s + type + " id "_s + id + " bytes "_s +
                    Dump(frame, frame->Length(), secret < 0 ? -1 : FrameHeader::HeaderLength + secret));
        },
        [&](Ref<System::Exception> error) { Log("Send failed: "_s + error->ToString()); });
}

void NetClient::SendBareFrame(uint16_t type, int32_t id)
{
    TryCatch<System::Exception>(
        [&] {
            if (!IsConnected())
            {
                Log("Bare send skipped: not connected"_s);
                return;
            }
            // The checksum keeps its initial value, as there is no payload to sum, and the length
            // word counts the header alone.
            FrameHeader header{};
            header.kind = FrameHeader::MakeKind(type, id);
            header.length = static_cast<uint16_t>(FrameHeader::HeaderLength);
            Ref<Array<uint8_t>> head = PackHeader(header.ToUInt64());
            const bool logging = NetLog::IsEnabled();
            if (scrambling)
            {
                if (logging)
                    Log("Sending type "_s + type + " id "_s + id + " length "_s + FrameHeader::HeaderLength +
                        " header "_s + Dump(head, head->Length(), -1));
                frameReader->scrambler->Apply(head, FrameHeader::HeaderLength);
                Log("Scrambled bare frame"_s);
            }
            // The header is the whole frame, so it is sent as it stands, with no joining step.
            socket->SendTo(head.Get(), System::Net::Sockets::SocketFlags::None, serverEndPoint.Get());
            // head now holds the bytes as sent, so with scrambling on this dump differs from the
            // one logged before Apply.
            if (logging)
                Log("Sent type "_s + type + " id "_s + id + " length "_s + FrameHeader::HeaderLength + " header "_s +
                    Dump(head, head->Length(), -1));
        },
        [&](Ref<System::Exception> error) { Log("Send failed: "_s + error->ToString()); });
}

void NetClient::SendControlFrame(int32_t id, Ref<Array<uint8_t>> payload, int32_t length)
{
    // Control frames are type 1; the length check and error handling are SendFrame's.
    SendFrame(1, id, payload, length);
}

void NetClient::SendBareControlFrame(int32_t id) { SendBareFrame(1, id); }

void NetClient::SendMessageFrame(int32_t id, Ref<Array<uint8_t>> payload, int32_t length)
{
    // Message frames are type 2, the type SecretStart looks for, so a login request sent this way
    // has its password masked in the log.
    SendFrame(2, id, payload, length);
}

void NetClient::SendBareMessageFrame(int32_t id) { SendBareFrame(2, id); }
} // namespace Game
