// The link base on loopback: opening (also where nothing listens), one
// received frame per poll, the link-control answers, the server closing the
// link, and which server-named addresses a link may use.
#include "Game/Session/LoginLink.h"
#include "Game/Session/Tests/LinkFixture.h"

#include <gtest/gtest.h>

using namespace LinkTest;
using Game::ServerLink;
using Game::SessionMessage;

namespace
{
class ServerLinkTest : public LinkTestBase
{
};
} // namespace

TEST_F(ServerLinkTest, OpeningQueuesOneLinkUpWhetherOrNotTheAttemptWorks)
{
    // Both hosts make Open fail, but for different reasons: the first is a numeric address with no
    // listener on the port, the second isn't a numeric address at all.
    const std::vector<std::pair<const char*, std::string>> hosts = {
        {"nothing listens", "127.0.0.1"}, {"a name, not a number", "host.example"}};
    for (const auto& [name, host] : hosts)
    {
        SCOPED_TRACE(name);
        Ref<ServerLink> link = Aotrun::New<ServerLink>();
        // Stale hop values are planted here so that the checks after Open prove it resets them:
        // hopState from 2 to 0, and hopHost from seven characters to an empty string.
        link->hopState = 2;
        link->hopHost = System::String::New("1.2.3.4");
        // The false result is the only sign of failure asserted here. State still becomes 1 and
        // the inbox still gets its link-up message, so neither tells a caller that the link is
        // connected.
        EXPECT_FALSE(link->Open(System::String::New(host), static_cast<uint16_t>(SessionTest::ClosedPort())));
        EXPECT_EQ(link->state, 1);
        EXPECT_EQ(link->hopState, 0);
        EXPECT_EQ(link->hopHost->Length(), 0);
        ASSERT_EQ(link->inbox->get_Count(), 1);
        Ref<SessionMessage> up = link->inbox[0];
        EXPECT_EQ(up->kind, 1);
        EXPECT_EQ(up->id, 3);
        EXPECT_EQ(ToVector(up->payload), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
        // Not connected: ending it changes nothing.
        link->Disconnect();
        EXPECT_EQ(link->state, 1);
    }
}

TEST_F(ServerLinkTest, PollHandlesOneFrameAndAnswersControlZero)
{
    TestPeer peer;
    Ref<ServerLink> link = OpenOn<ServerLink>(peer);
    std::vector<uint8_t> two = BuildFrame(2, 0x201, {1, 2, 3});
    const std::vector<uint8_t> ping = BuildFrame(1, 0, {});
    two.insert(two.end(), ping.begin(), ping.end());
    const std::vector<uint8_t> odd = BuildFrame(1, 6, {});
    two.insert(two.end(), odd.begin(), odd.end());
    // The three frames go out as one run of bytes, and the wait for all three makes the pending
    // counts below exact: 3 before the first Poll, then 2, and finally 0.
    ASSERT_TRUE(peer.Send(two));
    ASSERT_TRUE(WaitPending(link, 3));

    EXPECT_TRUE(link->Poll());
    // Opening already queued the link-up at index 0, so the received data message is the second
    // entry and is read from index 1.
    EXPECT_EQ(link->inbox->get_Count(), 2);
    EXPECT_EQ(link->client->PendingPacketCount(), 2);
    Ref<SessionMessage> data = link->inbox[1];
    EXPECT_EQ(data->kind, 2);
    EXPECT_EQ(data->id, 0x201);
    EXPECT_EQ(ToVector(data->payload), (std::vector<uint8_t>{1, 2, 3}));

    EXPECT_TRUE(link->Poll());
    // The control frame is answered on the socket and never reaches the inbox. A frame without
    // payload is 8 bytes long, hence the size of the read.
    EXPECT_EQ(peer.Read(8), BuildFrame(1, 1, {}));
    EXPECT_TRUE(link->Poll()); // control 6: logged and removed
    EXPECT_EQ(link->client->PendingPacketCount(), 0);
    EXPECT_EQ(link->inbox->get_Count(), 2);
    EXPECT_EQ(link->state, 1);
    EXPECT_TRUE(link->Poll()); // nothing arrived: still running
}

TEST_F(ServerLinkTest, ControlFiveClosesTheLinkUntilItIsOpenedAgain)
{
    TestPeer peer;
    Ref<ServerLink> idle = Aotrun::New<ServerLink>();
    // Polling a link that was never opened returns false and must not create a socket as a side
    // effect.
    EXPECT_FALSE(idle->Poll());
    EXPECT_EQ(idle->client->socket, nullptr);

    Ref<ServerLink> link = OpenOn<ServerLink>(peer);
    ASSERT_TRUE(peer.Send(BuildFrame(1, 5, {})));
    ASSERT_TRUE(WaitPending(link, 1));
    EXPECT_TRUE(link->Poll());
    EXPECT_EQ(link->state, 4);
    EXPECT_EQ(link->client->socket, nullptr);
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed());
    EXPECT_FALSE(link->Poll());
    EXPECT_FALSE(link->Step());

    // The same link object is reused after the server closed it. The peer must accept this second
    // connection before it can read from it.
    EXPECT_TRUE(link->Open(System::String::New("127.0.0.1"), static_cast<uint16_t>(peer.Port())));
    EXPECT_EQ(link->state, 1);
    ASSERT_TRUE(peer.Accept());
    link->Disconnect();
    // On a connected link Disconnect sends control 4 and moves to state 3, unlike the failed open
    // in the first test, where state stays 1.
    EXPECT_EQ(link->state, 3);
    EXPECT_EQ(peer.Read(8), BuildFrame(1, 4, {}));
}

TEST_F(ServerLinkTest, AServersLinkUpSendsTheRequestAgainUnlessItIsOut)
{
    TestPeer peer;
    Ref<Game::LoginLink> link = OpenOn<Game::LoginLink>(peer);
    link->ticket = 5;
    // This step consumes the link-up that opening queued, sends the 52-byte request and moves the
    // link to state 2.
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->state, 2);
    const std::vector<uint8_t> request = peer.Read(52);
    ASSERT_EQ(request.size(), 52u);

    // Out already: a second link-up is consumed without a request.
    ASSERT_TRUE(peer.Send(BuildFrame(1, 3, {1, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(WaitPending(link, 1));
    EXPECT_TRUE(link->Step());
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->inbox->get_Count(), 0);

    // Refused (state 3): the server's link-up asks for it again.
    std::vector<uint8_t> refused(152);
    ASSERT_TRUE(peer.Send(BuildFrame(2, 384, refused)));
    ASSERT_TRUE(WaitPending(link, 1));
    EXPECT_TRUE(link->Step());
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->state, 3);
    ASSERT_TRUE(peer.Send(BuildFrame(1, 3, {1, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(WaitPending(link, 1));
    EXPECT_TRUE(link->Step());
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->state, 2);
    // The first request's bytes again, and nothing in between.
    EXPECT_EQ(peer.Read(52), request);
}

TEST(ServerLinkHopTest, OnlyNumericAllowedAddressesWithAPortAreUsable)
{
    struct Case
    {
        const char* host;
        uint16_t port;
        const char* allowed;
        bool usable;
    };
    // The unusable hosts each break one rule: a part above 255, three or five parts, an empty
    // part, a leading space, a part of four digits. In the last row the address is on the allowed
    // list, yet port 0 still rules it out.
    const std::vector<Case> cases = {
        {"127.0.0.1", 4000, "", true},
        {"10.20.30.40", 1, "", true},
        {"127.0.0.1", 0, "", false},
        {"host.example", 4000, "", false},
        {"256.0.0.1", 4000, "", false},
        {"1.2.3", 4000, "", false},
        {"1.2.3.4.5", 4000, "", false},
        {"1..3.4", 4000, "", false},
        {" 1.2.3.4", 4000, "", false},
        {"0001.2.3.4", 4000, "", false},
        {"", 4000, "", false},
        {"10.0.0.2", 4000, "10.0.0.1, 10.0.0.2", true},
        {"10.0.0.3", 4000, "10.0.0.1, 10.0.0.2", false},
        {"10.0.0.2", 0, "10.0.0.2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.host) + " port " + std::to_string(c.port) + " allowed " + c.allowed);
        EXPECT_EQ(ServerLink::IsUsableHop(System::String::New(c.host), c.port, System::String::New(c.allowed)),
                  c.usable);
    }
    // A null host is reported as unusable and does not raise.
    EXPECT_FALSE(ServerLink::IsUsableHop(Ref<System::String>(), 4000, System::String::New("")));
}
