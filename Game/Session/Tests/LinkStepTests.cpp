// The gateway, login and game links' steps: replies queued in the inbox as
// the link base would queue them (tables of replies and the fields they
// leave), the requests' bytes as the peer receives them, and secrets kept
// out of the network log.
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/Tests/LinkFixture.h"

#include "ScriptingApi/Core/Application.h"

#include <gtest/gtest.h>

using namespace LinkTest;
using Game::GameLink;
using Game::GatewayLink;
using Game::LoginLink;

namespace
{
class LinkStepTest : public LinkTestBase
{
};

// What the tests vary in a server entry. The server id is not here because GatewayReply numbers
// the entries itself, from 100.
struct Entry
{
    uint8_t status;
    std::u16string host;
    uint16_t port;
    std::u16string name;
};

// Builds a whole gateway reply. The count byte normally equals the number of entries; passing
// announced writes another count, so a reply can promise two servers and carry one.
std::vector<uint8_t> GatewayReply(int32_t result, int32_t ticket, uint32_t account, const std::vector<Entry>& entries,
                                  int32_t announced = -1)
{
    std::vector<uint8_t> bytes(81 + 69 * entries.size());
    PutWord(bytes, 0, static_cast<uint32_t>(result));
    PutWord(bytes, 4, static_cast<uint32_t>(ticket));
    PutWord(bytes, 8, account);
    PutUnits(bytes, 12, u"welcome");
    bytes[80] = static_cast<uint8_t>(announced < 0 ? entries.size() : announced);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Entries follow the 81-byte head without gaps: the first starts at 81, the second at 150,
        // the third at 219.
        const size_t at = 81 + 69 * i;
        bytes[at] = entries[i].status;
        PutWord(bytes, at + 1, static_cast<uint32_t>(i + 100), 2);
        PutUnits(bytes, at + 3, entries[i].host);
        PutWord(bytes, at + 35, entries[i].port, 2);
        PutUnits(bytes, at + 37, entries[i].name);
    }
    return bytes;
}

// Result, host and port are parameters so that each condition for following a hand-over can be
// broken on its own.
std::vector<uint8_t> HandOverBytes(int32_t result, int32_t ticket, const std::u16string& host, uint16_t port)
{
    std::vector<uint8_t> bytes(42);
    PutWord(bytes, 0, static_cast<uint32_t>(result));
    PutWord(bytes, 4, static_cast<uint32_t>(ticket));
    PutUnits(bytes, 8, host);
    PutWord(bytes, 40, port, 2);
    return bytes;
}

// The size is a parameter so that a reply can also be made one byte too short, at 151 instead of
// 152.
std::vector<uint8_t> Result(int32_t result, size_t size)
{
    std::vector<uint8_t> bytes(size);
    PutWord(bytes, 0, static_cast<uint32_t>(result));
    return bytes;
}
} // namespace

// Covers the platforms with a code of their own, those sharing code 4, and two values, 9 and -1,
// that fall through to 19.
TEST(GatewayPlatformTest, RuntimePlatformsMapToTheirCodes)
{
    const std::vector<std::pair<int32_t, int32_t>> codes = {{8, 1}, {3, 3}, {5, 3}, {11, 2}, {0, 4}, {1, 4},
                                                            {2, 4}, {4, 4}, {7, 4}, {9, 19}, {-1, 19}};
    for (const auto& [platform, code] : codes)
        EXPECT_EQ(GatewayLink::PlatformCode(platform), code) << "platform " << platform;
}

// Feeds one reply to a fresh link and checks the fields it leaves. An entry can be chosen with
// status 0, a numeric address and a port other than 0, and the last such entry wins: of A (status
// 1), B and C, the link picks C. With none to choose, the link fails even though the result was 0.
TEST_F(LinkStepTest, GatewayRepliesChooseTheLastUsableEntryOrFail)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> reply;
        int32_t state, resultCode, sessionCode;
        uint8_t hopState;
        std::u16string hopHost;
        uint16_t hopPort;
        // Account and ticket are taken from every reply that decodes, refusals included. After a
        // malformed reply they stay 0, and the codes keep a new link's values, -1 and 0.
        bool stored; // account number and ticket taken
    };
    const Entry a{1, u"10.0.0.1", 1001, u"A"}, b{0, u"10.0.0.2", 1002, u"B"}, c{0, u"10.0.0.3", 1003, u"C"};
    const std::vector<Case> cases = {
        {"statuses 1, 0, 0 choose entry 2", GatewayReply(0, 41, 9, {a, b, c}), 5, 0, -1, 1, u"10.0.0.3", 1003, true},
        {"result 0 naming no server fails", GatewayReply(0, 41, 9, {}), 6, 0, -1, 0, u"", 0, true},
        {"result 4 refuses with session code 3", GatewayReply(4, 41, 9, {b}), 6, 4, 3, 0, u"", 0, true},
        {"result 2 refuses", GatewayReply(2, 41, 9, {b}), 6, 2, -1, 0, u"", 0, true},
        {"a named host is not chosen, so the link fails", GatewayReply(0, 41, 9, {{0, u"host.example", 1, u"N"}}), 6,
         0, -1, 0, u"", 0, true},
        {"port 0 is not chosen", GatewayReply(0, 41, 9, {b, {0, u"10.0.0.4", 0, u"Z"}}), 5, 0, -1, 1, u"10.0.0.2",
         1002, true},
        {"a list shorter than announced fails", GatewayReply(0, 41, 9, {b}, 2), 6, -1, 0, 0, u"", 0, false},
        {"a head of 80 bytes fails", std::vector<uint8_t>(80), 6, -1, 0, 0, u"", 0, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Ref<GatewayLink> link = Aotrun::New<GatewayLink>();
        // State 2 is that of a link whose request has gone out, so the reply is handled without a
        // connection.
        link->state = 2;
        Queue(link, 384, k.reply);
        // The step returns true for refused and malformed replies as well; a failure has to be
        // read from the state.
        EXPECT_TRUE(link->Step());
        EXPECT_EQ(link->inbox->get_Count(), 0);
        EXPECT_EQ(link->state, k.state);
        EXPECT_EQ(link->resultCode, k.resultCode);
        EXPECT_EQ(link->sessionCode, k.sessionCode);
        EXPECT_EQ(link->hopState, k.hopState);
        EXPECT_EQ(Units(link->hopHost), k.hopHost);
        EXPECT_EQ(link->hopPort, k.hopPort);
        EXPECT_EQ(link->accountId, k.stored ? 9u : 0u);
        EXPECT_EQ(link->ticket, k.stored ? 41 : 0);
        // Decided once: nothing is left to decode again.
        EXPECT_TRUE(link->Step());
        EXPECT_EQ(link->state, k.state);
    }
}

// Opening has already queued a link-up, so the 0x201 message waits behind it. Three steps then
// handle one message each: the link-up that sends the request, the data, and a second link-up that
// must not send it again.
TEST_F(LinkStepTest, GatewayDropsOtherDataAndSendsItsRequestOnce)
{
    TestPeer peer;
    Ref<GatewayLink> link = OpenOn<GatewayLink>(peer);
    link->SetLogin(LinkText(u"player"), LinkText(u"secret"));
    Queue(link, 0x201, {1, 2});
    EXPECT_TRUE(link->Step()); // link-up: the request
    EXPECT_EQ(link->state, 2);
    // The same kind of message that opening the link queues, added by hand to act as a repeated
    // link-up.
    link->inbox->Add(Aotrun::New<Game::SessionMessage>(uint8_t(1), uint16_t(3), uint16_t(0), Ref<SessionTest::Bytes>()));
    EXPECT_TRUE(link->Step()); // other data: dropped
    EXPECT_TRUE(link->Step()); // a second link-up: removed, no request
    EXPECT_EQ(link->inbox->get_Count(), 0);

    std::vector<uint8_t> payload(76);
    PutUnits(payload, 0, u"player");
    PutUnits(payload, 36, u"secret");
    PutWord(payload, 72, static_cast<uint32_t>(GatewayLink::PlatformCode(KeltoEngine::Application::get_platform())));
    EXPECT_EQ(payload[72], 1); // the player reports platform 8
    // 84 bytes are the 8-byte frame header and the 76-byte request. A second request would come
    // after them and be caught by the check that follows the close.
    EXPECT_EQ(peer.Read(84), BuildFrame(2, 384, payload));
    link->Close();
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed());
}

// Fields a reply must not touch start with values it would not write, such as result 42 and
// session code 8, so an unwanted write shows. A short reply ends at state 3 like a refusal, but
// leaves 42, 8 and the held reply as they were.
TEST_F(LinkStepTest, LoginRepliesAndHandOvers)
{
    struct Case
    {
        const char* name;
        uint16_t id;
        std::vector<uint8_t> payload;
        int32_t state, resultCode, sessionCode, ticket;
        uint8_t hopState;
        std::u16string hopHost;
        uint16_t hopPort;
        // Cleared by each 384 reply that decodes, whether it accepts or refuses; hand-overs and a
        // short reply leave it set.
        bool replyHeld;
    };
    // Before each step: state 2, result 42, session code 8, ticket 5, a reply held.
    const std::vector<Case> cases = {
        {"result 1 accepts", 384, Result(1, 152), 7, 1, -1, 5, 0, u"", 0, false},
        {"result 0 refuses", 384, Result(0, 152), 3, 0, -1, 5, 0, u"", 0, false},
        {"a short reply ends the link", 384, Result(1, 151), 3, 42, 8, 5, 0, u"", 0, true},
        {"a hand-over with result 1", 388, HandOverBytes(1, 77, u"127.0.0.9", 4000), 5, 42, 8, 77, 1, u"127.0.0.9",
         4000, true},
        {"a hand-over with result 2 is only removed", 388, HandOverBytes(2, 77, u"127.0.0.9", 4000), 2, 42, 8, 5, 0,
         u"", 0, true},
        {"a hand-over to a named host is ignored", 388, HandOverBytes(1, 77, u"host.example", 4000), 2, 42, 8, 5, 0,
         u"", 0, true},
        {"a hand-over to port 0 is ignored", 388, HandOverBytes(1, 77, u"127.0.0.9", 0), 2, 42, 8, 5, 0, u"", 0,
         true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Ref<LoginLink> link = Aotrun::New<LoginLink>();
        link->state = 2;
        link->resultCode = 42;
        link->sessionCode = 8;
        link->ticket = 5;
        // Set beforehand so that clearing it can be seen.
        link->replyHeld = true;
        Queue(link, k.id, k.payload);
        EXPECT_TRUE(link->Step());
        EXPECT_EQ(link->inbox->get_Count(), 0);
        EXPECT_EQ(link->state, k.state);
        EXPECT_EQ(link->resultCode, k.resultCode);
        EXPECT_EQ(link->sessionCode, k.sessionCode);
        EXPECT_EQ(link->ticket, k.ticket);
        EXPECT_EQ(link->hopState, k.hopState);
        EXPECT_EQ(Units(link->hopHost), k.hopHost);
        EXPECT_EQ(link->hopPort, k.hopPort);
        EXPECT_EQ(link->replyHeld, k.replyHeld);
    }
}

// Unlike the gateway link, which drops data it does not know, the game link must leave such
// messages in the inbox, in order, because the session reads them from there.
TEST_F(LinkStepTest, GameLinkTakesOnlyItsReplyAndLeavesTheRestForTheSession)
{
    Ref<GameLink> link = Aotrun::New<GameLink>();
    link->state = 2;
    Queue(link, 388, HandOverBytes(1, 77, u"127.0.0.9", 4000));
    Queue(link, 384, Result(1, 152));
    // Stepped twice to show that the login server's ids are not merely left for one step. Neither
    // 388 nor 384 means anything to this link, so the state stays 2.
    EXPECT_TRUE(link->Step());
    EXPECT_TRUE(link->Step());
    ASSERT_EQ(link->inbox->get_Count(), 2);
    EXPECT_EQ(link->inbox[0]->id, 388);
    EXPECT_EQ(link->state, 2);

    // Emptied so that the game server's reply is at the head of the inbox.
    link->inbox->Clear();
    Queue(link, 512, Result(1, 4));
    Queue(link, 0x181, {7});
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->state, 7);
    EXPECT_EQ(link->resultCode, 1);
    ASSERT_EQ(link->inbox->get_Count(), 1);
    EXPECT_EQ(link->inbox[0]->id, 0x181);

    link->inbox->Clear();
    // The link is at 7 by now, and a reply with another result still takes effect: it moves to 3
    // and keeps the result.
    Queue(link, 512, Result(3, 4));
    EXPECT_TRUE(link->Step());
    EXPECT_EQ(link->state, 3);
    EXPECT_EQ(link->resultCode, 3);
}

// Opens both links for real and compares the bytes their peers receive. The requests have the same
// 44-byte payload and differ in the frame's id, 384 for the login server and 512 for the game
// server.
TEST_F(LinkStepTest, RequestsCarryTicketAccountAndNameFromByteEight)
{
    TestPeer loginPeer;
    TestPeer gamePeer;
    Ref<LoginLink> login = OpenOn<LoginLink>(loginPeer);
    Ref<GameLink> game = OpenOn<GameLink>(gamePeer);
    for (Ref<Game::ServerLink> link : {Ref<Game::ServerLink>(login), Ref<Game::ServerLink>(game)})
    {
        link->ticket = -2;
        link->accountId = 7;
        // The second text has no field in either record. The exact comparison below would show it
        // if it were sent.
        link->SetLogin(LinkText(u"ab"), LinkText(u"never sent"));
        EXPECT_TRUE(link->Step());
        EXPECT_EQ(link->state, 2);
    }
    std::vector<uint8_t> payload = {0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 'a', 0, 'b', 0};
    payload.resize(44);
    // An 8-byte frame header and the 44-byte payload make 52.
    EXPECT_EQ(loginPeer.Read(52), BuildFrame(2, 384, payload));
    EXPECT_EQ(gamePeer.Read(52), BuildFrame(2, 512, payload));
}

// Sends the key and receives two tickets with the log running, then searches every entry for them.
// The three texts are distinctive enough not to turn up in an entry by chance.
TEST_F(LinkStepTest, TicketsAndTheKeyNeverReachTheLog)
{
    // Started before the link opens, so that the connection and the request are covered too.
    StartLog();
    TestPeer peer;
    Ref<GatewayLink> gateway = OpenOn<GatewayLink>(peer);
    gateway->SetLogin(LinkText(u"player"), LinkText(u"hunter2"));
    EXPECT_TRUE(gateway->Step());
    Queue(gateway, 384, GatewayReply(0, 123456789, 9, {{0, u"127.0.0.1", 4000, u"S"}}));
    EXPECT_TRUE(gateway->Step());
    EXPECT_EQ(gateway->state, 5);
    Ref<LoginLink> login = Aotrun::New<LoginLink>();
    login->state = 2;
    Queue(login, 388, HandOverBytes(1, 987654321, u"127.0.0.1", 4001));
    EXPECT_TRUE(login->Step());
    EXPECT_EQ(login->state, 5);
    // Makes sure the request carrying the key really went out; otherwise its absence from the log
    // would prove nothing.
    ASSERT_EQ(peer.Read(84).size(), 84u);

    const std::vector<std::string> entries = Entries();
    // With an empty log the loop below would pass without checking a single entry.
    EXPECT_GT(entries.size(), 0u);
    for (const std::string& entry : entries)
    {
        EXPECT_EQ(entry.find("123456789"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("987654321"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("hunter2"), std::string::npos) << entry;
    }
    // The reply must have been logged with its ticket masked. This tells masking apart from a link
    // that logs nothing about the reply.
    EXPECT_GT(CountEntries("Gateway reply result 0 ticket ********"), 0u);
}
