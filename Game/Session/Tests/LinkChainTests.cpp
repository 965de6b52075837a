// The link chain step by step on loopback peers: keying before any connect,
// an unreachable gateway failing and closing, the hand-overs in the step
// that reports them, the acceptances, and login or game servers that cannot
// be reached or never answer failing instead of waiting for ever.
#include "Game/Session/FrameReader.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/Tests/SessionFlowFixture.h"

#include "Game/Core/GameSettings.h"
#include "Game/Session/NetLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


using namespace SessionFlowTest;
using Aotrun::operator""_s;
using SessionTest::TestPeer;
using Aotrun::Ref;
using Game::LinkChain;
using LinkTest::PutUnits;
using LinkTest::PutWord;

namespace
{
class LinkChainTest : public SessionFlowTestBase
{
};

// Narrowed to the 16 bits that a server entry's port field holds on the wire.
uint16_t ClosedPort() { return static_cast<uint16_t>(SessionTest::ClosedPort()); }

// An accepting gateway reply: the 81-byte head followed by one 69-byte server entry. The bytes
// left at zero matter too: result 0 at offset 0 is the gateway's acceptance, and status 0 at
// offset 81 makes the entry one that may be chosen.
std::vector<uint8_t> GatewayAccepts(uint16_t port)
{
    std::vector<uint8_t> bytes(81 + 69);
    PutWord(bytes, 4, 41); // ticket
    PutWord(bytes, 8, 9);  // account
    // The count in the head has to match the one entry appended. A head announcing more entries
    // than follow fails the gateway link instead of moving the chain.
    bytes[80] = 1;
    PutUnits(bytes, 81 + 3, u"127.0.0.1");
    // Two bytes only: the entry's name begins at its offset 37, straight after the port at 35-36.
    PutWord(bytes, 81 + 35, port, 2);
    return bytes;
}

// Everything after the result word stays zero. The size is the caller's because the decoders
// refuse short payloads: a login reply needs 152 bytes, a game reply 4.
std::vector<uint8_t> Result(int32_t result, size_t size)
{
    std::vector<uint8_t> bytes(size);
    PutWord(bytes, 0, static_cast<uint32_t>(result));
    return bytes;
}

// The login server's 42-byte hand-over: result, ticket, a 32-byte host field at 8 and the port at
// 40. Result 1 is fixed here because a hand-over with another result, such as 2, is removed
// without starting the next hop.
std::vector<uint8_t> HandOver(int32_t ticket, uint16_t port)
{
    std::vector<uint8_t> bytes(42);
    PutWord(bytes, 0, 1);
    PutWord(bytes, 4, static_cast<uint32_t>(ticket));
    PutUnits(bytes, 8, u"127.0.0.1");
    PutWord(bytes, 40, port, 2);
    return bytes;
}

// Looks at the sockets themselves rather than the links' states, so a link marked as failed but
// still holding its connection is caught.
bool NoSocketLeft(const Ref<LinkChain>& chain)
{
    return !chain->gatewayLink->client->socket && !chain->loginLink->client->socket && !chain->gameLink->client->socket;
}
} // namespace

// Walks the failure one step at a time: the first step sets the keys, the second tries the gateway
// and fails, and two more take the chain from 6 through 7 to 8. The sockets are checked only at 8,
// when closing is over.
TEST_F(LinkChainTest, TheFirstStepKeysOnlyAndAnUnreachableGatewayFailsAndClosesEverything)
{
    Ref<LinkChain> chain = Chain();
    chain->gatewayPort = ClosedPort();
    chain->Step();
    EXPECT_EQ(chain->chainState, 1);
    // The three links have different classes, so each is converted to the base reference to share
    // one list.
    for (Ref<Game::ServerLink> link : {Ref<Game::ServerLink>(chain->gatewayLink), Ref<Game::ServerLink>(chain->loginLink),
                                       Ref<Game::ServerLink>(chain->gameLink)})
    {
        EXPECT_EQ(link->state, 0);
        EXPECT_TRUE(link->client->keySet);
        EXPECT_FALSE(link->client->socket) << "no connection attempted yet";
    }
    // Compares the whole permutation with that of a scrambler keyed directly with the expected
    // text. The keySet flag alone would also be true after keying with a wrong text.
    EXPECT_EQ(SessionTest::ToVector(chain->loginLink->client->frameReader->scrambler->permutation),
              SessionTest::ToVector(SessionTest::KeyedScrambler(u"kelto-session-key")->permutation));

    // This is the first step that connects. The port is closed, so the refusal, the outcome code
    // and the move to state 6 all show within this one step.
    chain->Step();
    EXPECT_EQ(chain->outcome.outcomeCode, 1);
    EXPECT_EQ(chain->chainState, 6);
    chain->Step();
    EXPECT_EQ(chain->chainState, 7);
    chain->Step();
    EXPECT_EQ(chain->chainState, 8);
    EXPECT_TRUE(NoSocketLeft(chain));
}

// Plays the servers' answers into the inboxes while real peers listen at the ports those answers
// name. An Accept that succeeds right after a single Step shows that the next hop was opened in
// the step that read the hand-over, not one later.
TEST_F(LinkChainTest, EachHopStartsInTheStepThatReportsItAndTheAcceptancesMoveTheChain)
{
    TestPeer loginPeer, gamePeer;
    Ref<LinkChain> chain = Chain();
    // Starting at state 1 with the gateway link at 2 skips the keying and the gateway connection,
    // so the queued reply is read as the answer to a request already sent.
    chain->chainState = 1;
    chain->gatewayLink->state = 2; // opened, its request sent
    QueueOn(chain->gatewayLink, 384, GatewayAccepts(static_cast<uint16_t>(loginPeer.Port())));
    chain->Step();
    ASSERT_TRUE(loginPeer.Accept());
    EXPECT_EQ(chain->chainState, 2);
    EXPECT_EQ(chain->outcome.outcomeCode, 2);
    EXPECT_EQ(chain->outcome.accountNumber, 9u);
    EXPECT_EQ(chain->outcome.ticket, 41);
    EXPECT_EQ(chain->gatewayLink->hopState, 2);
    EXPECT_EQ(chain->loginLink->accountId, 9u);
    EXPECT_EQ(chain->loginLink->ticket, 41);
    EXPECT_EQ(chain->loginLink->state, 2) << "opened, and its own step sent the request";

    // The acceptance alone opens nothing: the game link has to wait for the hand-over. The chain's
    // states therefore run 2, 4, 3, 5 here, and their numbers must not be read as an order.
    QueueOn(chain->loginLink, 384, Result(1, 152));
    chain->Step();
    EXPECT_EQ(chain->chainState, 4);
    EXPECT_EQ(chain->outcome.outcomeCode, 4);

    // The hand-over's ticket 77 replaces the gateway's 41, for the outcome and for the game link.
    // The account number 9 is not in the hand-over and is carried on from the gateway's reply.
    QueueOn(chain->loginLink, 388, HandOver(77, static_cast<uint16_t>(gamePeer.Port())));
    chain->Step();
    ASSERT_TRUE(gamePeer.Accept());
    EXPECT_EQ(chain->chainState, 3);
    EXPECT_EQ(chain->outcome.outcomeCode, 5);
    EXPECT_EQ(chain->outcome.ticket, 77);
    EXPECT_EQ(chain->gameLink->ticket, 77);
    EXPECT_EQ(chain->gameLink->accountId, 9u);

    // The game server answers with its own id, 512, and a record of just the four-byte result.
    QueueOn(chain->gameLink, 512, Result(1, 4));
    chain->Step();
    EXPECT_EQ(chain->chainState, 5);
    EXPECT_EQ(chain->outcome.outcomeCode, 7);
    EXPECT_EQ(chain->gameLink->state, 7);
    // The links stay connected in the normal course.
    EXPECT_TRUE(chain->loginLink->client->IsConnected());
    EXPECT_TRUE(chain->gameLink->client->IsConnected());
}

// Both ways for the login hop to fail must end alike: link state 6, chain states 6, 7, 8, outcome
// code 3 and no socket left. They differ only in when the link gives up.
TEST_F(LinkChainTest, ALoginServerThatCannotBeReachedOrNeverAnswersFailsTheChain)
{
    struct Case
    {
        const char* name;
        bool listening;
        int32_t stepsBeforeFailure; // steps after the hand-over's
    };
    for (const Case& c : {Case{"unreachable", false, 0}, Case{"silent", true, 1}})
    {
        SCOPED_TRACE(c.name);
        // Runs the session's static initialisation again, so the second case does not start from
        // what the first left there.
        Game::AppSession::cctor();
        Ref<LinkChain> chain = Chain();
        // The time-out is in milliseconds while the test clock is in seconds. With the request
        // sent at 10.0, the step at 10.4 is 400 ms in and still waits, and the one at 10.6 is 600
        // ms in and gives up.
        chain->replyTimeout = 500;
        TestPeer peer;
        const uint16_t port = c.listening ? static_cast<uint16_t>(peer.Port()) : ClosedPort();
        // The clock must be set before the hand-over's step, because the login link opens and
        // starts waiting for its answer inside that step.
        SetClock(10.0f);
        chain->chainState = 1;
        chain->gatewayLink->state = 2;
        QueueOn(chain->gatewayLink, 384, GatewayAccepts(port));
        chain->Step();
        EXPECT_EQ(chain->chainState, 2);
        if (c.listening)
        {
            ASSERT_TRUE(peer.Accept());
            EXPECT_EQ(chain->loginLink->state, 2);
            SetClock(10.4f);
            chain->Step();
            EXPECT_EQ(chain->loginLink->state, 2) << "still within the time-out";
            SetClock(10.6f);
        }
        else
            EXPECT_EQ(chain->loginLink->state, 6) << "failed at once";
        // The silent case needs one step at 10.6 to notice the time-out. The unreachable one has
        // already failed inside the hand-over's step, so it needs none.
        for (int32_t i = 0; i < c.stepsBeforeFailure; ++i)
            chain->Step();
        EXPECT_EQ(chain->loginLink->state, 6);
        EXPECT_FALSE(chain->loginLink->client->socket);
        // The link's failure and the chain's reaction are separate steps: the chain is still at 2
        // when the login link reaches 6, and moves on only from the next step.
        for (int32_t expected : {6, 7, 8})
        {
            chain->Step();
            EXPECT_EQ(chain->chainState, expected);
        }
        EXPECT_EQ(chain->outcome.outcomeCode, 3);
        EXPECT_TRUE(NoSocketLeft(chain));
        chain->gatewayLink->Close();
    }
}

TEST_F(LinkChainTest, ASilentGatewayFailsAfterTheTimeOutRead)
{
    TestPeer peer;
    Ref<LinkChain> chain = Chain();
    chain->gatewayPort = peer.Port();
    chain->Step();
    EXPECT_EQ(chain->replyTimeout, 30000) << "the default";
    // Changed between the first step and the second, which connects and sends the request, so the
    // shorter time-out covers the whole wait.
    chain->replyTimeout = 1000;
    chain->Step();
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(chain->gatewayLink->state, 2);
    SetClock(1.0f);
    chain->Step();
    // The link gives up in this step, and the chain reports it in the following one with outcome
    // code 1, the same code as for an unreachable gateway.
    EXPECT_EQ(chain->gatewayLink->state, 6);
    chain->Step();
    EXPECT_EQ(chain->chainState, 6);
    EXPECT_EQ(chain->outcome.outcomeCode, 1);
}

// Runs the chain's start twice, without and with a log name in the settings, and checks both the
// log's own flag and the file on disk.
TEST_F(LinkChainTest, TheNetworkLogStartsOnlyWithAConfiguredNameInThePersistentFolder)
{
    DataIOTest::SetPersistentDataPath(m_Folder);
    // The empty name has to come first: once the second run has created session.log, its absence
    // could no longer be checked.
    for (const char* name : {"", "session.log"})
    {
        SCOPED_TRACE(name);
        {
            // The inner block closes the stream, so the whole file is on disk before the settings
            // are read.
            std::ofstream settings(m_Folder + "/settings.json");
            settings << R"({"network": {"logName": ")" << name << R"("}})";
        }
        // The settings are read by static initialisation, which has to run again after each
        // rewrite of the file and before the chain takes its first step.
        Game::GameSettings::cctor();
        Game::AppSession::cctor();
        Aotrun::New<Game::NetLog>(); // off
        TestPeer peer;
        Ref<LinkChain> chain = Chain();
        chain->gatewayPort = peer.Port();
        chain->Step();
        chain->Step();
        ASSERT_TRUE(peer.Accept());
        EXPECT_EQ(Game::NetLog::IsEnabled(), *name != 0);
        EXPECT_EQ(std::filesystem::exists(m_Folder + "/session.log"), *name != 0);
        chain->gatewayLink->Close();
    }
    // The log and the data path are shared by the whole test program, so both are put back for the
    // tests that run later.
    Aotrun::New<Game::NetLog>();
    DataIOTest::SetPersistentDataPath("/nonexistent/home");
}
