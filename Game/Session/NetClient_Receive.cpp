// NetClient: the receive completion, the chunk list and the packet queue.
#include "Game/Session/NetClient.h"

#include "Game/Session/FrameReader.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"

#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Net/Socket.h"

#include <cstdint>
#include <mutex>

namespace Game
{
using System::Net::Sockets::Socket;

namespace
{
// One lock per client, taken from a small table by the client's address (the
// collector never moves objects): the completion's append and the main
// thread's chunk work exclude each other; nothing else is done under it but
// the parse and its log lines.
std::mutex& ReceiveLock(const NetClient* client)
{
    // The shift drops the low address bits before the modulo: address 0x1230 gives 291, entry 35.
    // Two clients may share an entry, which costs them only waiting. The mutex is not recursive,
    // so code that holds it must not call ListedChunkCount, DropUnread or another method that
    // takes it, nor lock a second client.
    static std::mutex s_Locks[64];
    return s_Locks[(reinterpret_cast<uintptr_t>(client) >> 4) % 64];
}

ReceivedChunk Chunk(int32_t start, int32_t count)
{
    ReceivedChunk chunk{};
    chunk.start = start;
    chunk.count = count;
    return chunk;
}
} // namespace

void NetClient::ArmReceive(Ref<Socket> target)
{
    TryCatch<System::Exception>(
        [&] {
            target->BeginReceive(readBuffer.Get(), 0, readBuffer->Length(), System::Net::Sockets::SocketFlags::None,
                                 receiveCallback.Get(), target.Get());
        },
        [&](Ref<System::Exception> error) {
            // Takes back the flag StartReceive set beforehand. The error is not raised further:
            // this flag and the log line are all that Connect or ResumeReceiveIfRoom leave behind
            // of it.
            SetConnectedFlag(false);
            Log("Receive not started: "_s + error->ToString());
        });
}

void NetClient::OnReceive(Ref<System::IAsyncResult> result)
{
    TryCatch<System::Exception>(
        [&] {
            // The socket comes from the receive's own state, not from the socket field, which the
            // main thread may have cleared or replaced since the receive was armed.
            Ref<Socket> armed = Cast<Socket>(result->get_AsyncState());
            // Log texts are built only while the log is on: this runs for
            // every received run.
            const bool logging = NetLog::IsEnabled();
            if (logging)
                Log("Receive completed, socket connected "_s + armed->get_Connected() + ", client connected "_s +
                ConnectedFlag());
            // Leaving here arms nothing, so the chain of receives ends with this completion.
            if (!ConnectedFlag() || !armed->get_Connected())
                return;
            const int32_t received = armed->EndReceive(result.Get());
            if (received < 1)
            {
                Log("Server closed the connection"_s);
                // Only a shut-down here: closing belongs to Disconnect on the
                // main thread, which may be polling or sending on this socket.
                armed->Shutdown(System::Net::Sockets::SocketShutdown::Both);
                // No new receive is armed. The connected flag is not touched here; IsConnected
                // sets it from its next poll.
                return;
            }
            const bool room = AddReceivedChunk(received);
            const int32_t listed = ListedChunkCount();
            // readBuffer is done with before the next receive fills it.
            Ref<System::String> dump = logging ? DumpMasked(readBuffer, received, 0, 0) : nullptr;
            // One side arms the next receive: this one when there is room, otherwise
            // ResumeReceiveIfRoom, which finds the receivePaused that AddReceivedChunk set under
            // the lock. Two pending receives would write into the same readBuffer.
            if (room)
                armed->BeginReceive(readBuffer.Get(), 0, readBuffer->Length(), System::Net::Sockets::SocketFlags::None,
                                    receiveCallback.Get(), armed.Get());
            // Uses the count and dump taken before the re-arm, because the next completion may
            // already be changing the list and readBuffer.
            if (logging)
                Log("Received, chunks "_s + listed + ", bytes "_s + dump);
        },
        [&](Ref<System::Exception> error) { Log("Receive failed: "_s + error->ToString()); });
}

bool NetClient::AddReceivedChunk(int32_t count)
{
    std::lock_guard<std::mutex> hold(ReceiveLock(this));
    // The start is read before Append: the chunk must begin where these bytes are about to be
    // written.
    const ReceivedChunk chunk = Chunk(frameReader->writePosition, count);
    frameReader->Append(count, readBuffer);
    receivedChunks->Add(chunk);
    unreadCount += count;
    // Added as unsigned because signed overflow is undefined: 2147483647 is followed by
    // -2147483648. Compare two readings for being different, not for being greater.
    chunksReceived = static_cast<int32_t>(static_cast<uint32_t>(chunksReceived) + 1u);
    // A full read must still fit. With 10240 as the read size, a ring of 30000 holding 19760
    // unread bytes has just enough room, and one more byte pauses the receive.
    receivePaused = frameReader->ringSize - unreadCount < ReadBufferSize;
    return !receivePaused;
}

void NetClient::ProcessReceived()
{
    int32_t result = 0;
    bool logging = false;
    {
        // Held from the look at the list to the new unreadCount, so the worker cannot append
        // between the parse and the bookkeeping that follows from it.
        std::lock_guard<std::mutex> hold(ReceiveLock(this));
        if (receivedChunks->get_Count() == 0)
            return;
        const ReceivedChunk head = receivedChunks[0];
        logging = NetLog::IsEnabled();
        if (logging)
            Log("Processing chunk of "_s + head.count);
        // Parse leaves it alone when the frame fills the chunk: 0 tells that
        // case apart for a rejected checksum.
        frameReader->consumedLength = 0;
        result = frameReader->Parse(scrambling, head.start, head.count);
        int32_t used = 0;
        switch (result)
        {
        case FrameReader::ResultWhole:
            used = head.count;
            break;
        case FrameReader::ResultWholeAndMore:
            used = frameReader->consumedLength;
            break;
        case FrameReader::ResultBadChecksum:
            used = frameReader->consumedLength == 0 ? head.count : frameReader->consumedLength;
            break;
        case FrameReader::ResultIncomplete:
            // Joins the next chunk to the head so that a later call can parse the longer run: 6
            // bytes at 100 and 30 more become 36 at 100. This relies on chunks lying one after
            // another in the ring in list order. With a single chunk, the bytes wait for the next
            // receive.
            if (receivedChunks->get_Count() >= 2)
            {
                const ReceivedChunk second = receivedChunks[1];
                receivedChunks->RemoveAt(1);
                receivedChunks[0] = Chunk(head.start, head.count + second.count);
            }
            break;
        default: // stalled or a length word below 8: nothing here can be read
            // used stays 0, so the code below does not try to remove a head from the emptied list.
            // The list is cleared here directly because DropUnread would take the lock again.
            receivedChunks->Clear();
            unreadCount = 0;
            break;
        }
        // head is the copy made before any merge. An incomplete frame leaves used at 0, so neither
        // branch runs and the merged chunk stays as stored.
        if (used >= head.count)
            receivedChunks->RemoveAt(0);
        else if (used > 0)
        {
            // The rest of the chunk may begin past the ring's end: in a ring of 1000, start 980
            // with 30 bytes used gives 1010, which wraps to 10. One subtraction is enough as long
            // as used is no more than a ring.
            int32_t start = head.start + used;
            if (start >= frameReader->ringSize)
                start -= frameReader->ringSize;
            receivedChunks[0] = Chunk(start, head.count - used);
        }
        unreadCount -= used;
        if (logging)
            Log("Parse result "_s + result);
    }
    // Done after the lock is released: Disconnect waits for the worker, and the worker may itself
    // be waiting for this lock in AddReceivedChunk.
    if (result == FrameReader::ResultStalled || result == FrameReader::ResultBadLength)
    {
        Log("Unreadable bytes dropped; disconnecting"_s);
        Disconnect();
        // A receive that completed after the drop added bytes with no known
        // frame start: the worker has stopped now, so they go too.
        DropUnread();
        return;
    }
    ResumeReceiveIfRoom();
}

void NetClient::ResumeReceiveIfRoom()
{
    {
        std::lock_guard<std::mutex> hold(ReceiveLock(this));
        if (!receivePaused || frameReader->ringSize - unreadCount < ReadBufferSize)
            return;
        // Cleared before arming, not after: the new receive may complete at once and pause again,
        // and a late clear would wipe that out and leave no one to re-arm. Arming happens outside
        // the lock for the same completion's sake.
        receivePaused = false;
    }
    if (socket && ConnectedFlag())
        ArmReceive(socket);
}

void NetClient::DropUnread()
{
    // The ring's write position is left alone; the next chunk records its own start, so nothing
    // has to be rewound.
    std::lock_guard<std::mutex> hold(ReceiveLock(this));
    receivedChunks->Clear();
    unreadCount = 0;
    receivePaused = false;
}

int32_t NetClient::ReceivedChunkTotal()
{
    std::lock_guard<std::mutex> hold(ReceiveLock(this));
    return chunksReceived;
}

int32_t NetClient::ListedChunkCount()
{
    std::lock_guard<std::mutex> hold(ReceiveLock(this));
    return receivedChunks->get_Count();
}

int32_t NetClient::UnreadByteCount()
{
    std::lock_guard<std::mutex> hold(ReceiveLock(this));
    return unreadCount;
}

uint16_t NetClient::PendingPacketCount()
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    if (packets->get_Count() == 0)
        return 0;
    Ref<NetPacket> first = packets[0];
    // With the log on, every call that finds a packet also logs the first one with its payload, so
    // repeated polling repeats those lines.
    if (!NetLog::IsEnabled())
        return static_cast<uint16_t>(packets->get_Count());
    Log("Packet waiting: type "_s + static_cast<int32_t>(first->type) + " id "_s + static_cast<int32_t>(first->id) +
        " length "_s + static_cast<int32_t>(first->length));
    Ref<System::String> dump;
    if (first->payload)
        dump = DumpMasked(first->payload, first->length - first->headerLength, 0, 0);
    Log("Payload "_s + dump);
    return static_cast<uint16_t>(packets->get_Count());
}

uint16_t NetClient::PacketType(uint16_t index)
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    // A 0 can also be a packet's real type, so use PendingPacketCount to learn whether there is
    // one.
    return index < packets->get_Count() ? packets[index]->type : 0;
}

uint16_t NetClient::PacketType() { return PacketType(0); }

uint16_t NetClient::PacketId(uint16_t index)
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    return index < packets->get_Count() ? packets[index]->id : 0;
}

uint16_t NetClient::PacketId() { return PacketId(0); }

uint16_t NetClient::PacketPayloadLength(uint16_t index)
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    if (index >= packets->get_Count())
        return 0;
    Ref<NetPacket> packet = packets[index];
    // length counts the header too: a frame of 84 bytes with a header of 8 has a payload of 76.
    return static_cast<uint16_t>(packet->length - packet->headerLength);
}

uint16_t NetClient::PacketPayloadLength() { return PacketPayloadLength(0); }

Ref<Array<uint8_t>> NetClient::PacketPayload(uint16_t index)
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    // Hands out the packet's own array, not a copy. The reference stays usable after RemovePacket,
    // and a change made through it shows in the queued packet.
    return index < packets->get_Count() ? packets[index]->payload : nullptr;
}

Ref<Array<uint8_t>> NetClient::PacketPayload() { return PacketPayload(0); }

void NetClient::RemovePacket(uint16_t index)
{
    Ref<System::Collections::Generic::List<NetPacket>> packets = frameReader->packets;
    // Later packets move down by one index, so a caller that removes several should start from the
    // highest or keep removing index 0. An index past the end is ignored.
    if (index < packets->get_Count())
        packets->RemoveAt(index);
}

void NetClient::RemovePacket() { RemovePacket(0); }

Ref<Array<uint8_t>> NetClient::SliceFrom(Ref<Array<uint8_t>> bytes, uint32_t start)
{
    // int minus uint is a long in C#: a start past the end is a negative size.
    const int64_t size = static_cast<int64_t>(bytes->Length()) - static_cast<int64_t>(start);
    // For 10 bytes, start 10 gives an empty array and start 12 gives -2 and raises.
    if (size < 0)
        Raise<System::OverflowException>("Arithmetic operation resulted in an overflow.");
    Ref<Array<uint8_t>> slice = Array<uint8_t>::New(static_cast<int32_t>(size));
    if (NetLog::IsEnabled())
        Log("Slice of "_s + bytes->Length() + " bytes from "_s + static_cast<int64_t>(start));
    if (size > 0)
        System::Buffer::BlockCopy(bytes.Get(), static_cast<int32_t>(start), slice.Get(), 0, static_cast<int32_t>(size));
    return slice;
}
} // namespace Game
