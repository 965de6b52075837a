// The network client's connection against a loopback peer: addresses that
// are not numbers, refused and silent ports, keying once, the peer closing,
// and what each disconnect writes.
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/Tests/NetClientFixture.h"
#include "Game/Session/Tests/SessionTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <chrono>
#include <filesystem>

using Aotrun::Ref;
using Aotrun::operator""_s;
using Game::NetClient;
using SessionTest::NetClientTest;
using SessionTest::TestPeer;
using SessionTest::WaitUntil;
using System::Net::Sockets::SocketError;
using System::Net::Sockets::SocketException;

namespace NetClientConnectionTests
{
namespace Local
{
// Runs call and gives back the code of the socket exception it raised. Success stands both for no
// exception and for a managed exception of another type (the cast then gives null), so a test must
// compare the result with the exact error it expects.
SocketError RaisedSocketError(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Aotrun::ManagedException& raised)
    {
        Ref<SocketException> error = Aotrun::As<SocketException>(raised.Get());
        return error ? error->get_SocketErrorCode() : SocketError::Success;
    }
    return SocketError::Success;
}

// Counts this process's open descriptors through Linux's /proc. The directory being listed is
// itself open and so counted, which adds one to every call; two results can be compared, but a
// single one is one too high.
size_t OpenDescriptors()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}
} // namespace Local
using namespace Local;

TEST_F(NetClientTest, ANewClientHasNoSocketAndAnswersNotConnected)
{
    Ref<NetClient> client = Aotrun::New<NetClient>();
    EXPECT_EQ(client->port, 13000);
    EXPECT_EQ(client->connectTimeout, NetClient::DefaultConnectTimeout);
    EXPECT_EQ(client->readBuffer->Length(), 10240);
    EXPECT_FALSE(client->IsConnected());

    StartLog();
    // Compared with the count before the call, so whatever StartLog may write itself does not
    // matter.
    const size_t before = Entries().size();
    client->Disconnect();
    EXPECT_EQ(Entries().size(), before) << "no line for a client that never connected";
}

TEST_F(NetClientTest, AnAddressThatIsNotANumberIsLoggedThenRaised)
{
    StartLog();
    // Besides host names, the list holds an IPv6 address, a dotted form with three parts and one
    // with a part over 255, so Connect takes only complete dotted IPv4 addresses.
    for (const char* host : {"localhost", "game.example.org", "10.0.0", "::1", "256.1.1.1", ""})
    {
        Ref<NetClient> client = Aotrun::New<NetClient>();
        EXPECT_EQ(DataIOTest::RaisedName([&] { client->Connect(System::String::New(host), 13000); }),
                  "System.FormatException")
            << host;
        EXPECT_FALSE(client->connected) << host;
        EXPECT_FALSE(client->socket) << host;
        // One log runs through the whole loop. The host is part of the prefix, so each pass finds
        // its own line and not those of earlier hosts.
        EXPECT_EQ(CountEntries(std::string("Connect failed: ") + host + " port 13000: System.FormatException"), 1u)
            << host;
    }
}

TEST_F(NetClientTest, ARefusedPortRaisesAtOnceAndASilentOneTimesOut)
{
    StartLog();
    Ref<NetClient> client = Aotrun::New<NetClient>();
    EXPECT_EQ(RaisedSocketError([&] { client->Connect("127.0.0.1"_s, SessionTest::ClosedPort()); }),
              SocketError::ConnectionRefused);
    EXPECT_FALSE(client->socket) << "the failed socket is closed, not kept";
    EXPECT_EQ(CountEntries("Connect failed: 127.0.0.1"), 1u);

    // A listener whose queue is full drops further handshakes: the connect
    // waits until its time-out.
    TestPeer silent(0);
    // The fillers stay open until the client's own attempt is over, since closing them earlier
    // could make room in the queue and let that connect succeed.
    std::vector<int> fillers;
    for (int i = 0; i < 64; ++i)
    {
        // Non-blocking, so that connect returns at once with the handshake under way and the poll
        // below can tell its outcome. A filler the listener answers becomes writable almost
        // immediately; one still silent after 2000 ms makes poll return 0 and ends the loop.
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(silent.Port()));
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
        pollfd entry{filler, POLLOUT, 0};
        if (poll(&entry, 1, 2000) == 0)
            break; // this one was not answered: the queue is full
    }
    // The same client is used again after its refused connect. The elapsed time must reach 250 ms,
    // a little under the 300 ms time-out, which tells a real wait from an immediate failure.
    client->connectTimeout = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RaisedSocketError([&] { client->Connect("127.0.0.1"_s, silent.Port()); }), SocketError::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // The prefix leaves out the port, so the refused attempt's line is counted again: one from
    // before plus one for the time-out.
    EXPECT_EQ(CountEntries("Connect failed: 127.0.0.1"), 2u);
    for (int filler : fillers)
        close(filler);
}

TEST_F(NetClientTest, TheFirstKeyHoldsForTheClientsLifeAcrossConnections)
{
    TestPeer peer;
    Ref<NetClient> client = SessionTest::NetClientTest::Connected(peer);
    client->SetKey("session key"_s);
    client->SetKey("another key"_s);
    EXPECT_TRUE(client->keySet);
    EXPECT_TRUE(client->scrambling);
    // The reader's table must equal one made from the first key alone, which shows that the second
    // SetKey changed nothing.
    EXPECT_EQ(SessionTest::ToVector(client->frameReader->scrambler->permutation),
              SessionTest::ToVector(SessionTest::KeyedScrambler(u"session key")->permutation));
    client->Disconnect();
    EXPECT_FALSE(client->socket);
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed());

    // The new connection is scrambled from its first frame on.
    client->Connect("127.0.0.1"_s, peer.Port());
    ASSERT_TRUE(peer.Accept());
    const std::vector<uint8_t> payload = {1, 2, 3};
    client->SendMessageFrame(7, SessionTest::ToArray(payload), 3);
    // Expected bytes come from a separate scrambler given the first key. SetKey is not called
    // again after the reconnect, so a client that lost its key with the old socket would send
    // different bytes here.
    const std::vector<uint8_t> expected = SessionTest::BuildFrame(2, 7, payload, SessionTest::KeyedScrambler(u"session key"));
    EXPECT_EQ(peer.Read(expected.size()), expected);
    client->Disconnect();
}

TEST_F(NetClientTest, APeerCloseCountsOnlyOnceItsBytesAreReadAndDisconnectThenOnlyCloses)
{
    StartLog();
    TestPeer peer;
    Ref<NetClient> client = Connected(peer);
    EXPECT_TRUE(client->IsConnected());

    // Fill the ring so that the receive pauses: later bytes wait in the system.
    const std::vector<uint8_t> frame = SessionTest::BuildFrame(2, 1, std::vector<uint8_t>(9492, 0x5A));
    // A frame is 9492 payload bytes and an 8-byte header, 9500 in all. Eleven make 104500, and
    // with the three bytes added below 104503, against a ring of 102400: at least 2103 bytes
    // cannot fit and must wait in the system.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 11; ++i) // more than the ring holds
        burst.insert(burst.end(), frame.begin(), frame.end());
    // Too few for a header, so they never become a packet. They are the 3 unread bytes in one
    // chunk that must be left over at the end.
    burst.insert(burst.end(), {9, 9, 9});
    ASSERT_TRUE(peer.Send(burst));
    // Only the sending half is closed: the peer can still read, which it needs later to see the
    // client's side shut down.
    peer.ShutdownSend();
    ASSERT_TRUE(WaitUntil([&] { return client->UnreadByteCount() > 102400 - 10240; }, "the receive to pause"));
    // Reading this once is enough. The receive has paused, since less than one 10240-byte read is
    // free, and nothing is parsed before the next wait ends, so the count stands still.
    const int32_t unread = client->UnreadByteCount();
    ASSERT_TRUE(WaitUntil([&] { return client->socket->get_Available() == static_cast<int32_t>(burst.size()) - unread; },
                          "the rest waiting in the system"));
    EXPECT_TRUE(client->IsConnected()) << "closed by the peer, but bytes still wait";

    // Processing frees the ring, the receive resumes, takes the rest and
    // then the end of the stream, which it answers with a shut-down only.
    SessionTest::ChunkWatcher watcher(client);
    ASSERT_TRUE(WaitUntil(
        [&] {
            watcher.Look();
            return client->frameReader->packets->get_Count() == 11;
        },
        "every frame"))
        << "log: " << (Entries().empty() ? std::string() : Entries().back());
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed()) << "the client's side shut down";
    EXPECT_EQ(CountEntries("Server closed the connection"), 1u);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->UnreadByteCount(), 3);
    EXPECT_EQ(client->ListedChunkCount(), 1);

    const size_t mark = Entries().size();
    client->Disconnect();
    const std::vector<std::string> entries = Entries();
    // Exactly three more lines: the shut-down was already done at the end of the stream and is not
    // logged again. The first still says True although IsConnected() is false by now, so the two
    // answers must not be taken for the same thing.
    ASSERT_EQ(entries.size(), mark + 3);
    EXPECT_EQ(entries[mark], "Disconnecting, socket connected True");
    EXPECT_EQ(entries[mark + 1], "Closed");
    EXPECT_EQ(entries[mark + 2], "Socket dropped");
    EXPECT_FALSE(client->connected);
}

// Why the waits above parse only after new chunks: a caller that repeats
// ProcessReceived while the rest of a frame is late reaches the reader's
// stall limit and loses the connection (a held-up socket worker made the
// peer-close wait fail that way under load); one that waits for the next
// chunk never does.
TEST_F(NetClientTest, ParsingAgainOnlyAfterNewBytesNeverStallsWhileTheRestOfAFrameIsLate)
{
    // 108 bytes with the header: 50 go out first and 58 are held back.
    const std::vector<uint8_t> frame = SessionTest::BuildFrame(2, 1, std::vector<uint8_t>(100, 7));
    const std::vector<uint8_t> head(frame.begin(), frame.begin() + 50), tail(frame.begin() + 50, frame.end());
    for (const bool watched : {false, true})
    {
        SCOPED_TRACE(watched ? "parsing after new chunks" : "parsing in a loop");
        TestPeer peer;
        Ref<NetClient> client = Connected(peer);
        ASSERT_TRUE(peer.Send(head));
        ASSERT_TRUE(WaitUntil([&] { return client->UnreadByteCount() == 50; }, "the first half"));
        SessionTest::ChunkWatcher watcher(client);
        // Runs one time more than the limit. The bare calls all parse the same unfinished frame
        // and use up the limit; the watcher stops parsing once a parse changes nothing, and its
        // later looks return at once.
        for (int32_t i = 0; i <= Game::FrameReader::IncompleteLimit; ++i)
            watched ? watcher.Look() : client->ProcessReceived();
        EXPECT_EQ(!client->socket, !watched);
        // The looping client has already lost its socket here, so only the watched one can go on
        // to receive the tail.
        if (!watched)
            continue;
        ASSERT_TRUE(peer.Send(tail));
        ASSERT_TRUE(WaitUntil(
            [&] {
                watcher.Look();
                return client->PendingPacketCount() == 1;
            },
            "the whole frame"));
        client->Disconnect();
    }
}

TEST_F(NetClientTest, AHundredConnectDisconnectRoundsLeaveNoDescriptorBehind)
{
    TestPeer peer;
    // Taken after the peer is set up, so its own descriptors are in both counts. The last accepted
    // connection is not, and has to be closed before the second count.
    const size_t before = OpenDescriptors();
    Ref<NetClient> client = Aotrun::New<NetClient>();
    for (int round = 0; round < 100; ++round)
    {
        client->Connect("127.0.0.1"_s, peer.Port());
        ASSERT_TRUE(peer.Accept()) << round;
        ASSERT_TRUE(client->IsConnected()) << round;
        client->Disconnect();
        ASSERT_FALSE(client->socket) << round;
    }
    peer.CloseConnection();
    EXPECT_EQ(OpenDescriptors(), before);
}
} // namespace NetClientConnectionTests
