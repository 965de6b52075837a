#pragma once
// Game.NetClient: the game's client for one server channel: one TCP
// connection, its receive ring and frame reader, and the frames it sends.
//
// Connection: Connect(host, port) reads host as a numeric IPv4 address (no
// name look-up), connects within connectTimeout milliseconds, logs and arms
// the first receive. A failure logs its line and raises the error to the
// caller (the server link answers false); the failed socket is closed and
// dropped. SetKey keys the scrambler once for the client's life: every frame
// after it, in both directions and on later connections, is scrambled.
// IsConnected polls the socket: readable with nothing to read means the peer
// closed; without a socket it answers false. Disconnect stops and waits for
// the pending receive before the socket is closed.
//
// Send: SendFrame / SendBareFrame build one frame (type kept to 3 bits, id
// to 12, checksum of the plain payload) and write it whole; nothing is
// reported to the caller: a lost connection or any error is a log line.
//
// Receive: each completion (on the socket's worker thread) appends its bytes
// to the ring as one ReceivedChunk and re-arms, unless the ring would have
// under readBuffer's length free: then the receive waits until
// ProcessReceived has freed the room, so unread bytes are never overwritten.
// ProcessReceived (main thread) cuts at most one frame from the oldest
// chunk: a bad checksum skips the frame, and a frame that can never be read
// (a length word below 8, or stalled past the reader's limit) drops the
// unread bytes and disconnects. Packets wait in the frame reader's list,
// read through the Packet accessors (0 or null for an index past the end).
//
// Logging: every step writes a line to the network log; byte dumps are built
// only while the log is on, and the gateway login request's key field dumps
// as asterisks.
//
// Thread: everything on the main thread except OnReceive (the socket's
// worker). The ring, the chunks and the pause flag are shared under one lock
// per client; `connected` is read and written atomically.

#include "Platform/Aotrun/Managed.h"

#include "Game/Session/ReceivedChunk.h"

#include <cstdint>

namespace System
{
struct IAsyncResult;
class AsyncCallback;
namespace Net
{
class IPEndPoint;
namespace Sockets
{
class Socket;
}
} // namespace Net
} // namespace System

namespace Game
{
using namespace Aotrun;

class FrameReader;

class NetClient : public System::Object
{
    KELTO_MANAGED_CLASS(NetClient, System::Object)

    KELTO_FIELD(public, int32_t, port);
    KELTO_FIELD(public, Ref<System::String>, host);
    KELTO_FIELD(public, Ref<System::Net::IPEndPoint>, serverEndPoint);
    KELTO_FIELD(public, Ref<System::Net::Sockets::Socket>, socket);
    KELTO_FIELD(public, bool, connected);
    KELTO_FIELD(public, bool, keySet);
    KELTO_FIELD(public, bool, scrambling);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, readBuffer);
    KELTO_FIELD(public, Ref<FrameReader>, frameReader);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<ReceivedChunk>>, receivedChunks);
    // Milliseconds Connect waits for the connection (setting
    // network/connectTimeout, read at construction).
    KELTO_FIELD(public, int32_t, connectTimeout);
    // Bytes in receivedChunks (under the lock).
    KELTO_FIELD(public, int32_t, unreadCount);
    // The ring had no room for another receive: ProcessReceived re-arms.
    KELTO_FIELD(public, bool, receivePaused);
    // Chunks appended since construction (under the lock; wraps): a caller
    // tells from it whether anything arrived between two looks.
    KELTO_FIELD(public, int32_t, chunksReceived);
    // OnReceive as the completion of every receive (made once).
    KELTO_FIELD(public, Ref<System::AsyncCallback>, receiveCallback);

    KELTO_CONSTANT(public, int32_t, DefaultPort, 13000);
    KELTO_CONSTANT(public, int32_t, ReadBufferSize, 10240);
    KELTO_CONSTANT(public, int32_t, DefaultConnectTimeout, 5000);
    static constexpr const char* kDefaultHost = "127.0.0.1";
    // The gateway's login request (type 2, id 384, 76 bytes) carries the
    // typed password at payload bytes 36-71: dumps write them as "*".
    KELTO_CONSTANT(public, int32_t, SecretFrameId, 384);
    KELTO_CONSTANT(public, int32_t, SecretPayloadLength, 76);
    KELTO_CONSTANT(public, int32_t, SecretOffset, 36);
    KELTO_CONSTANT(public, int32_t, SecretLength, 36);

    void ctor();

    // Connection.
    KELTO_METHOD(public, void, Connect, (Ref<System::String> hostText, int32_t portNumber));
    KELTO_METHOD(public, void, StartReceive, ());
    KELTO_METHOD(public, bool, IsConnected, ());
    KELTO_METHOD(public, void, SetKey, (Ref<System::String> key));
    KELTO_METHOD(public, void, Disconnect, ());
    // A new array of 8 bytes: the words of a FrameHeader given as its 64-bit
    // value (FrameHeader::ToUInt64), little-endian at offsets 0, 2, 4 and 6.
    KELTO_METHOD(public, Ref<Array<uint8_t>>, PackHeader, (uint64_t header));
    // One line in the network log (nothing while the log is off).
    KELTO_METHOD(public, void, Log, (Ref<System::String> text));
    // Starts the network log in folder unless its file is open.
    KELTO_METHOD(public, void, StartLog, (Ref<System::String> folder, Ref<System::String> fileName));
    // Closes the log's file when it is open.
    KELTO_METHOD(public, void, StopLog, ());

    // Send. length 0 to 65527 bytes of payload (else the error line).
    KELTO_METHOD(public, void, SendFrame, (uint16_t type, int32_t id, Ref<Array<uint8_t>> payload, int32_t length));
    KELTO_METHOD(public, void, SendBareFrame, (uint16_t type, int32_t id));
    KELTO_METHOD(public, void, SendControlFrame, (int32_t id, Ref<Array<uint8_t>> payload, int32_t length));
    KELTO_METHOD(public, void, SendBareControlFrame, (int32_t id));
    KELTO_METHOD(public, void, SendMessageFrame, (int32_t id, Ref<Array<uint8_t>> payload, int32_t length));
    KELTO_METHOD(public, void, SendBareMessageFrame, (int32_t id));

    // Receive and the packet queue.
    KELTO_METHOD(public, void, OnReceive, (Ref<System::IAsyncResult> result));
    KELTO_METHOD(public, void, ProcessReceived, ());
    KELTO_METHOD(public, uint16_t, PendingPacketCount, ());
    KELTO_METHOD(public, uint16_t, PacketType, (uint16_t index));
    KELTO_METHOD(public, uint16_t, PacketType, ());
    KELTO_METHOD(public, uint16_t, PacketId, (uint16_t index));
    KELTO_METHOD(public, uint16_t, PacketId, ());
    KELTO_METHOD(public, uint16_t, PacketPayloadLength, (uint16_t index));
    KELTO_METHOD(public, uint16_t, PacketPayloadLength, ());
    KELTO_METHOD(public, Ref<Array<uint8_t>>, PacketPayload, (uint16_t index));
    KELTO_METHOD(public, Ref<Array<uint8_t>>, PacketPayload, ());
    KELTO_METHOD(public, void, RemovePacket, (uint16_t index));
    KELTO_METHOD(public, void, RemovePacket, ());
    // bytes[start ..] as a new array; a start past the end raises
    // OverflowException.
    KELTO_METHOD(public, Ref<Array<uint8_t>>, SliceFrom, (Ref<Array<uint8_t>> bytes, uint32_t start));
    // What a completion of count bytes does with readBuffer: appends them to
    // the ring as one chunk (under the lock) and answers whether the ring
    // keeps room for another receive (false: the receive is paused).
    KELTO_METHOD(public, bool, AddReceivedChunk, (int32_t count));
    // The chunks listed and the bytes they hold now (under the lock: any thread).
    KELTO_METHOD(public, int32_t, ListedChunkCount, ());
    KELTO_METHOD(public, int32_t, UnreadByteCount, ());
    KELTO_METHOD(public, int32_t, ReceivedChunkTotal, ());

    // The dump text of bytes 0 to count - 1, bytes from maskFrom on for
    // maskCount written as "*".
    static Ref<System::String> DumpMasked(Ref<Array<uint8_t>> bytes, int32_t count, int32_t maskFrom, int32_t maskCount);

private:
    bool ConnectedFlag();
    void SetConnectedFlag(bool value);
    void ArmReceive(Ref<System::Net::Sockets::Socket> target);
    void ResumeReceiveIfRoom();
    // Forgets the unread bytes and a paused receive (under the lock).
    void DropUnread();
};
} // namespace Game
