// The network client's receive side: the chunk list cut into packets (one
// table of completions and processing steps), the packet accessors, slices,
// and real connections carrying bursts, split frames and 10,000 frames.
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/Tests/NetClientFixture.h"
#include "Game/Session/Tests/SessionTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/System/Buffer.h"

#include <thread>

using Aotrun::Ref;
using Aotrun::operator""_s;
using Game::NetClient;
using SessionTest::BuildFrame;
using SessionTest::NetClientTest;
using SessionTest::TestPeer;
using SessionTest::ToArray;
using SessionTest::ToVector;
using SessionTest::WaitUntil;

namespace NetClientReceiveTests
{
namespace Local
{
constexpr int32_t kRing = Game::FrameReader::DefaultRingSize;
// Differs from every parse result used in the table, so it can mark a step that must log nothing.
constexpr int32_t kNoLine = -1;

using Bytes = std::vector<uint8_t>;

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes from `from` up to but not including `to`. Neither bound is checked, so `to` must not
// exceed the size.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) { return Bytes(bytes.begin() + from, bytes.begin() + to); }

// A chunk as the client lists it: an offset into the ring and a length. The two may add up to more
// than the ring's size, in which case the chunk goes on at offset 0.
struct ChunkState
{
    int32_t start;
    int32_t count;
};

// One step: a completion of these bytes, or (bytes empty) one ProcessReceived
// whose logged result is `result` (kNoLine: nothing is logged), then the chunks.
struct Step
{
    Bytes arrive;
    // Read only when arrive is empty; the 0 in the completion steps is a filler. The chunks are
    // compared after both kinds of step.
    int32_t result;
    std::vector<ChunkState> chunks;
};

struct ReceiveCase
{
    const char* name;
    // Where in the ring the first completion is stored, which lets a case begin right before the
    // ring's end.
    int32_t writePosition;
    std::vector<Step> steps;
    std::vector<std::pair<uint16_t, Bytes>> packets; // id, payload
};

Bytes Small() { return BuildFrame(2, 0x181, {1, 2, 3, 4}); }    // 12 bytes
Bytes Other() { return BuildFrame(2, 0x182, {9, 8, 7, 6, 5}); } // 13 bytes

Bytes WithBadChecksum(Bytes frame)
{
    // Flipping all bits is certain to change the byte. The length word at offset 2 stays whole, so
    // the reader can still find where the bad frame ends and go on with the next.
    frame[6] ^= 0xFF;
    return frame;
}

// Only the low byte of length is written, so values above 255 would be cut. The tests pass 7, less
// than the eight bytes of a bare header.
Bytes HeaderOfLength(uint16_t length) { return {0x12, 0x18, static_cast<uint8_t>(length), 0, 0, 0, 0, 0}; }
} // namespace Local
using namespace Local;

TEST_F(NetClientTest, ChunksAreCutIntoPacketsOneFramePerStep)
{
    // Read each case as a trace. For the split frame, 5 bytes at 500 are incomplete: result 3,
    // nothing changes. Eight more land at 505; the next parse only joins the chunks into {500,
    // 13}, again result 3, and a further one takes the packet with result 1. Past the ring's end,
    // a 12-byte frame at kRing - 12 leaves its remainder at 0. Result 2 means a frame was taken
    // and bytes remain, 10 a skipped frame, 12 that everything was dropped.
    const std::vector<ReceiveCase> cases = {
        {"two frames in one receive", 0,
         {{Join(Small(), Other()), 0, {{0, 25}}}, {{}, 2, {{12, 13}}}, {{}, 1, {}}},
         {{0x181, {1, 2, 3, 4}}, {0x182, {9, 8, 7, 6, 5}}}},
        {"a frame split over two receives", 500,
         {{Slice(Other(), 0, 5), 0, {{500, 5}}},
          {{}, 3, {{500, 5}}},
          {Slice(Other(), 5, 13), 0, {{500, 5}, {505, 8}}},
          {{}, 3, {{500, 13}}},
          {{}, 1, {}}},
         {{0x182, {9, 8, 7, 6, 5}}}},
        {"a remainder starting past the ring's end", kRing - 12,
         {{Join(Small(), Other()), 0, {{kRing - 12, 25}}}, {{}, 2, {{0, 13}}}, {{}, 1, {}}},
         {{0x181, {1, 2, 3, 4}}, {0x182, {9, 8, 7, 6, 5}}}},
        {"an empty list does nothing", 0, {{{}, kNoLine, {}}}, {}},
        {"a bad checksum skips its frame", 0,
         {{Join(WithBadChecksum(Small()), Other()), 0, {{0, 25}}}, {{}, 10, {{12, 13}}}, {{}, 1, {}}},
         {{0x182, {9, 8, 7, 6, 5}}}},
        {"a bad checksum filling its chunk", 0,
         {{WithBadChecksum(Small()), 0, {{0, 12}}}, {Other(), 0, {{0, 12}, {12, 13}}}, {{}, 10, {{12, 13}}}, {{}, 1, {}}},
         {{0x182, {9, 8, 7, 6, 5}}}},
        {"a length word of 7 drops every unread byte", 0,
         {{Join(HeaderOfLength(7), Small()), 0, {{0, 20}}}, {Other(), 0, {{0, 20}, {20, 13}}}, {{}, 12, {}}},
         {}},
    };
    StartLog();
    for (const ReceiveCase& item : cases)
    {
        Ref<NetClient> client = Aotrun::New<NetClient>();
        client->frameReader->writePosition = item.writePosition;
        for (size_t s = 0; s < item.steps.size(); ++s)
        {
            const Step& step = item.steps[s];
            // The log is shared by all cases, so a step looks only at the lines written after this
            // mark.
            const size_t mark = Entries().size();
            if (!step.arrive.empty())
            {
                // Stands in for a socket's completion: the bytes are put where a receive leaves
                // them, then AddReceivedChunk moves them into the ring. No connection is needed,
                // but the bytes must fit the read buffer.
                System::Buffer::BlockCopy(ToArray(step.arrive).Get(), 0, client->readBuffer.Get(), 0,
                                          static_cast<int32_t>(step.arrive.size()));
                EXPECT_TRUE(client->AddReceivedChunk(static_cast<int32_t>(step.arrive.size())));
            }
            else
            {
                client->ProcessReceived();
                const std::vector<std::string> entries = Entries();
                if (step.result == kNoLine)
                    EXPECT_EQ(entries.size(), mark) << item.name << " step " << s;
                else
                    EXPECT_EQ(CountEntries("Parse result " + std::to_string(step.result), mark), 1u)
                        << item.name << " step " << s;
            }
            // Asserted rather than expected, because the loop below indexes the list by the
            // table's count.
            ASSERT_EQ(client->receivedChunks->get_Count(), static_cast<int32_t>(step.chunks.size()))
                << item.name << " step " << s;
            int32_t unread = 0;
            for (size_t c = 0; c < step.chunks.size(); ++c)
            {
                EXPECT_EQ(client->receivedChunks[static_cast<int32_t>(c)].start, step.chunks[c].start) << item.name;
                EXPECT_EQ(client->receivedChunks[static_cast<int32_t>(c)].count, step.chunks[c].count) << item.name;
                unread += step.chunks[c].count;
            }
            // The client keeps this total beside the list, so it must match the chunks' sum after
            // each arrival, merge, skip and drop.
            EXPECT_EQ(client->UnreadByteCount(), unread) << item.name << " step " << s;
        }
        // No packet is removed while the steps run, so the whole case's output is still queued in
        // order.
        ASSERT_EQ(client->PendingPacketCount(), item.packets.size()) << item.name;
        for (size_t p = 0; p < item.packets.size(); ++p)
        {
            EXPECT_EQ(client->PacketType(static_cast<uint16_t>(p)), 2) << item.name;
            EXPECT_EQ(client->PacketId(static_cast<uint16_t>(p)), item.packets[p].first) << item.name;
            EXPECT_EQ(client->PacketPayloadLength(static_cast<uint16_t>(p)), item.packets[p].second.size()) << item.name;
            EXPECT_EQ(ToVector(client->PacketPayload(static_cast<uint16_t>(p))), item.packets[p].second) << item.name;
        }
    }
}

TEST_F(NetClientTest, UnreadableBytesAreDroppedAndTheConnectionEnded)
{
    // A frame still incomplete after the reader's limit of parses.
    Ref<NetClient> stalled = Aotrun::New<NetClient>();
    // Nine of the frame's 13 bytes: a full header and one payload byte, so the reader knows the
    // length but cannot finish.
    System::Buffer::BlockCopy(ToArray(Slice(Other(), 0, 9)).Get(), 0, stalled->readBuffer.Get(), 0, 9);
    stalled->AddReceivedChunk(9);
    // Set straight to the limit so that a single parse goes over it. This client was never
    // connected, so dropping the bytes must work without a socket too.
    stalled->frameReader->incompleteCount = Game::FrameReader::IncompleteLimit;
    stalled->ProcessReceived();
    EXPECT_EQ(stalled->ListedChunkCount(), 0);
    EXPECT_EQ(stalled->UnreadByteCount(), 0);

    // A length word of 7 on a live connection: dropped, then disconnected.
    StartLog();
    TestPeer peer;
    Ref<NetClient> client = Connected(peer);
    ASSERT_TRUE(peer.Send(Join(HeaderOfLength(7), Small())));
    ASSERT_TRUE(WaitUntil([&] { return client->UnreadByteCount() == 20; }, "the bytes in the ring"));
    // One step when the bytes came in one receive; a merge first otherwise.
    ASSERT_TRUE(WaitUntil([&] { client->ProcessReceived(); return !client->socket; }, "the disconnect"));
    EXPECT_EQ(client->UnreadByteCount(), 0);
    // Logging began after the stalled client was done, so the single line belongs to the connected
    // one.
    EXPECT_EQ(CountEntries("Unreadable bytes dropped; disconnecting"), 1u);
    EXPECT_EQ(CountEntries("Socket dropped"), 1u);
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed());
}

TEST_F(NetClientTest, PacketAccessorsAnswerNothingPastTheEnd)
{
    Ref<NetClient> client = Aotrun::New<NetClient>();
    const Bytes bare = BuildFrame(1, 3, {});
    const Bytes both = Join(bare, Small());
    System::Buffer::BlockCopy(ToArray(both).Get(), 0, client->readBuffer.Get(), 0, static_cast<int32_t>(both.size()));
    client->AddReceivedChunk(static_cast<int32_t>(both.size()));
    client->ProcessReceived();
    // Each call takes at most one frame from the 20-byte chunk, so two packets need two calls.
    client->ProcessReceived();
    ASSERT_EQ(client->PendingPacketCount(), 2);

    EXPECT_EQ(client->PacketType(), 1);
    EXPECT_EQ(client->PacketId(), 3);
    EXPECT_EQ(client->PacketPayloadLength(), 0) << "a header-only packet";
    // A packet without payload gives null rather than an empty array, so callers must check before
    // using it.
    EXPECT_FALSE(client->PacketPayload());
    // With two packets queued, index 5 gives zeros and null instead of raising, and removing it
    // changes nothing.
    EXPECT_EQ(client->PacketId(5), 0);
    EXPECT_EQ(client->PacketType(5), 0);
    EXPECT_EQ(client->PacketPayloadLength(5), 0);
    EXPECT_FALSE(client->PacketPayload(5));
    client->RemovePacket(5);
    EXPECT_EQ(client->PendingPacketCount(), 2);
    // Both calls return the same object and no copy is made, so a caller that writes into the
    // array changes the queued packet.
    Ref<Aotrun::Array<uint8_t>> payload = client->PacketPayload(1);
    EXPECT_EQ(client->PacketPayload(1).Get(), payload.Get()) << "the packet's own array";
    client->RemovePacket();
    EXPECT_EQ(client->PacketId(), 0x181) << "later packets move up";
    client->RemovePacket(0);
    EXPECT_EQ(client->PendingPacketCount(), 0);
}

TEST_F(NetClientTest, SliceFromCutsTheTailAndRefusesAStartPastTheEnd)
{
    Ref<NetClient> client = Aotrun::New<NetClient>();
    Bytes payload(150);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i);
    // 150 - 81 leaves 69 bytes. A start equal to the length is still allowed and gives an empty
    // array, not null.
    EXPECT_EQ(ToVector(client->SliceFrom(ToArray(payload), 81)), Slice(payload, 81, 150));
    EXPECT_EQ(client->SliceFrom(ToArray(payload), 150)->Length(), 0);
    EXPECT_EQ(DataIOTest::RaisedName([&] { client->SliceFrom(ToArray(payload), 151); }), "System.OverflowException");
    // As a signed number this start would be -1 and ask for 151 bytes, so it has to be refused as
    // the large unsigned value it is.
    EXPECT_EQ(DataIOTest::RaisedName([&] { client->SliceFrom(ToArray(payload), 0xFFFFFFFFu); }),
              "System.OverflowException");
}

namespace Local
{
// Frame i of a numbered stream: id i mod 4096, payload of i's four bytes
// and (i mod 50) more.
Bytes NumberedFrame(uint32_t i)
{
    // Ids repeat after 4096 frames, so the payload carries the whole number. Frame 4097 has id 1
    // like frame 1, but its payload starts with 1, 16, 0, 0 and is 4 + 47 = 51 bytes long, the
    // rest filled with 7.
    Bytes payload = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16),
                     static_cast<uint8_t>(i >> 24)};
    payload.resize(4 + i % 50, static_cast<uint8_t>(i * 7));
    return BuildFrame(2, static_cast<int32_t>(i % 4096), payload);
}

// Takes the packets of a numbered stream in order, parsing only after
// bytes arrived (a parse that finds nothing new counts towards the reader's
// stall limit, as a game frame would).
class StreamReader
{
public:
    explicit StreamReader(NetClient* client) : m_Client(client) {}

    // One look: false only when nothing new arrived since the last look.
    // A packet out of order or damaged is a failure.
    void Step()
    {
        // Between looks only the receive changes these two values, and it only raises them, so
        // equal values mean no new bytes.
        const int32_t unread = m_Client->UnreadByteCount();
        const int32_t chunks = m_Client->ListedChunkCount();
        if (unread == m_Unread && chunks == m_Chunks)
            return;
        for (;;)
        {
            // Both values are needed to see progress: joining two chunks shortens the list but
            // leaves the unread count as it was.
            const int32_t before = m_Client->UnreadByteCount();
            const int32_t listed = m_Client->ListedChunkCount();
            m_Client->ProcessReceived();
            while (m_Client->PendingPacketCount() > 0)
            {
                // Packets are removed as soon as they are checked, so the front one must be number
                // m_Next. Its payload is compared with the rebuilt frame past the 8-byte header.
                const Bytes frame = NumberedFrame(m_Next);
                if (m_Client->PacketId() != m_Next % 4096 || ToVector(m_Client->PacketPayload()) != Slice(frame, 8, frame.size()))
                {
                    ADD_FAILURE() << "packet " << m_Next << " out of order or damaged";
                    // The tests' wait conditions look at this flag, so a bad packet ends the wait
                    // at once instead of running into the time-out.
                    m_Failed = true;
                    return;
                }
                m_Client->RemovePacket();
                ++m_Next;
            }
            if (m_Client->UnreadByteCount() == before && m_Client->ListedChunkCount() == listed)
                break;
        }
        m_Unread = m_Client->UnreadByteCount();
        m_Chunks = m_Client->ListedChunkCount();
    }

    uint32_t Next() const { return m_Next; }
    bool Failed() const { return m_Failed; }

private:
    // Not an owning reference: the test's own Ref must outlive the reader.
    NetClient* m_Client;
    uint32_t m_Next = 0;
    // No real count is negative, so the first Step always parses.
    int32_t m_Unread = -1;
    int32_t m_Chunks = -1;
    bool m_Failed = false;
};
} // namespace Local
using namespace Local;

TEST_F(NetClientTest, TenThousandFramesSentByteByByteAndInBurstsArriveWholeInOrder)
{
    TestPeer peer;
    Ref<NetClient> client = Connected(peer);
    constexpr uint32_t kFrames = 10000;
    // Blocks of 100 frames, every other one sent a byte at a time. The bytes
    // are made here: the sender thread touches no managed object.
    std::vector<Bytes> blocks;
    // A block holds 3650 bytes, so the hundred blocks come to 365,000, more than three times the
    // ring's size.
    for (uint32_t i = 0; i < kFrames; i += 100)
    {
        Bytes block;
        for (uint32_t j = i; j < i + 100; ++j)
        {
            const Bytes frame = NumberedFrame(j);
            block.insert(block.end(), frame.begin(), frame.end());
        }
        blocks.push_back(block);
    }
    // The thread reads blocks and peer by reference, so both must live until the join. It stops at
    // the first failed send.
    std::thread sender([&] {
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            if (b % 2 == 0)
            {
                // Single bytes let a receive end anywhere, even inside a header, though the system
                // may still hand over several at once.
                for (uint8_t byte : blocks[b])
                    if (!TestPeer::SendOn(peer.Connection(), {byte}))
                        return;
            }
            else if (!TestPeer::SendOn(peer.Connection(), blocks[b]))
                return;
        }
    });
    StreamReader reader(client.Get());
    // Kept in a variable and checked after the join: leaving the test while the thread is still
    // joinable would end the whole program.
    const bool whole = WaitUntil([&] { reader.Step(); return reader.Failed() || reader.Next() == kFrames; }, "10,000 frames");
    sender.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(reader.Next(), kFrames);
    client->Disconnect();
}

TEST_F(NetClientTest, ABurstLargerThanTheRingNeverOverwritesUnreadBytes)
{
    TestPeer peer;
    Ref<NetClient> client = Connected(peer);
    Bytes burst;
    uint32_t frames = 0;
    // At least 307,200 bytes, three times the ring, so the receive has to pause and resume before
    // everything is in.
    while (burst.size() < 300 * 1024)
    {
        const Bytes frame = NumberedFrame(frames++);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    // Sent from a thread of its own, since the send can block while the client's receive is
    // paused, and only the parsing below frees the ring.
    std::thread sender([&] { TestPeer::SendOn(peer.Connection(), burst); });
    // Nothing is processed until the receive has paused on a full ring.
    ASSERT_TRUE(WaitUntil([&] { return client->UnreadByteCount() > kRing - NetClient::ReadBufferSize; }, "a full ring"));
    // A receive starts only while a full read buffer's room is free, so the last one can at most
    // fill the ring exactly: 92,160 + 10,240 = 102,400.
    EXPECT_LE(client->UnreadByteCount(), kRing);
    StreamReader reader(client.Get());
    // An overwritten byte would show up here as a damaged packet or a wrong number, since each
    // payload is compared in full.
    const bool whole = WaitUntil([&] { reader.Step(); return reader.Failed() || reader.Next() == frames; }, "the whole burst");
    sender.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(reader.Next(), frames);
    client->Disconnect();
}
} // namespace NetClientReceiveTests
