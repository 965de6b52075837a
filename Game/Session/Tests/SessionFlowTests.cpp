// The session's state flow on links driven by hand: construction, the
// request, the state changes with their scenes and records, one inbox head
// per frame, the records' codes, local messages by state, and the gateway
// record's reports and the flag helpers.
#include "Game/Session/FrameReader.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/GatewayRecord.h"
#include "Game/Session/IdleRecord.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/SessionHost.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/StateTwoRecord.h"
#include "Game/Session/Tests/SessionFlowFixture.h"

#include <gtest/gtest.h>

using namespace SessionFlowTest;
using Aotrun::operator""_s;
using SessionTest::TestPeer;
using Aotrun::Ref;
using Game::AppSession;
using Game::SessionRecord;

namespace
{
class SessionFlowTest : public SessionFlowTestBase
{
};

// The number comes first, low byte first, then the text's size in bytes, then the text at two
// bytes a character. One letter therefore has size 2.
std::vector<uint8_t> IdentityPayload(uint8_t number) { return {number, 0, 2, 0, 'A', 0}; }

std::vector<std::string> Scenes(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }
} // namespace

TEST_F(SessionFlowTest, ANewSessionHoldsFourRecordsOfItsKindsInStateFive)
{
    // Starting from 3 shows that the constructor itself sets the state to 5.
    State() = 3;
    Ref<AppSession> session = Aotrun::New<AppSession>();
    EXPECT_EQ(State(), 5);
    EXPECT_EQ(session->accountNumber, 0u);
    EXPECT_EQ(session->sessionFlags, 0);
    const Ref<SessionRecord> records[] = {session->idleRecord, session->gatewayRecord, session->stateTwoRecord,
                                          session->stateThreeRecord};
    const char* kinds[] = {"IdleRecord", "GatewayRecord", "StateTwoRecord", "StateThreeRecord"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kinds[i]);
        ASSERT_TRUE(records[i]);
        EXPECT_EQ(records[i]->GetType()->get_Name()->ToUtf8(), kinds[i]);
        EXPECT_EQ(records[i]->status, -1);
        EXPECT_EQ(records[i]->phase, 0);
        // Compares each record with the ones before it, so two fields sharing one object would
        // fail.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(records[i].Get(), records[j].Get());
    }
    session->idleRecord->Step();
    session->idleRecord->Step();
    // Handling a message returns 0 and leaves ticks alone, so the count of 2 comes from the two
    // Step calls.
    EXPECT_EQ(session->idleRecord->HandleMessage(0x181, 1, SessionTest::ToArray({1})), 0);
    EXPECT_EQ(session->idleRecord->ticks, 2);
    EXPECT_EQ(session->idleRecord->status, -1);
}

TEST_F(SessionFlowTest, TheFlowFromRequestToTheGameState)
{
    Ref<AppSession> session = Aotrun::New<AppSession>();
    // Not started: nothing moves, the chain is not stepped.
    EXPECT_TRUE(session->Update());
    EXPECT_EQ(State(), 5);
    EXPECT_EQ(Chain()->chainState, 0);

    const Ref<System::String> host = Chain()->gatewayHost;
    EXPECT_TRUE(session->Request("player"_s, "pass"_s));
    // A second request is refused and must not overwrite the first: the login name and key checked
    // next are still "player" and "pass".
    EXPECT_FALSE(session->Request("other"_s, "word"_s));
    EXPECT_EQ(Chain()->loginLink->loginName->ToUtf8(), "player");
    EXPECT_EQ(Chain()->gameLink->loginKey->ToUtf8(), "pass");
    EXPECT_EQ(Chain()->gatewayPort, 35163);
    Chain()->chainState = 8; // the links stay idle: this test plays their part

    // The first Update after the request moves the session from 5 to 1 and returns false, where
    // the Update before the request returned true.
    EXPECT_FALSE(session->Update());
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(session->accountNumber, 0u) << "the gateway has named no account yet";

    // The gateway accepts with a chosen server: the login state, its scene.
    Chain()->gatewayLink->accountId = 9;
    Chain()->gatewayLink->hopState = 2;
    Chain()->gatewayLink->resultCode = 0;
    session->Update();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(session->accountNumber, 9u);
    EXPECT_EQ(Loads(), Scenes({"Login"}));
    EXPECT_EQ(session->stateTwoRecord->phase, 1);
    EXPECT_EQ(session->gatewayRecord->status, -1);
    EXPECT_EQ(Chain()->gatewayLink->resultCode, -1);

    // From state 2 the changes to 4, 1 and 9 are all refused, and 9 is also logged as a state that
    // doesn't exist.
    EXPECT_FALSE(session->ChangeState(4));
    EXPECT_FALSE(session->ChangeState(1)) << "only from 5";
    EXPECT_FALSE(session->ChangeState(9));
    EXPECT_EQ(LoggedWith("no such session state: 9"), 1u);
    // Phase is moved to 4 by hand so that its return to 1 proves that changing to the current
    // state enters the record again. The second "Login" load shows that the scene is requested
    // again too.
    session->stateTwoRecord->phase = 4;
    EXPECT_TRUE(session->ChangeState(2)) << "entered and loaded again";
    EXPECT_EQ(session->stateTwoRecord->phase, 1);
    EXPECT_EQ(Loads(), Scenes({"Login", "Login"}));
    EXPECT_EQ(State(), 2);

    // One head per frame; the game link's data waits for its state.
    QueueOn(Chain()->loginLink, 0x183, IdentityPayload(7));
    QueueOn(Chain()->loginLink, 0x183, IdentityPayload(8));
    QueueOn(Chain()->gameLink, 0x209, {1, 0, 0, 0, 55, 0, 0, 0, 66, 0, 0, 0});
    session->Update();
    EXPECT_EQ(PrefsTest::Number(Game::StateTwoRecord::kIdentityNumberKey), 7);
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 1);
    EXPECT_EQ(Chain()->gameLink->inbox->get_Count(), 1);
    session->Update();
    EXPECT_EQ(PrefsTest::Number(Game::StateTwoRecord::kIdentityNumberKey), 8);
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 0);
    EXPECT_EQ(Chain()->gameLink->inbox->get_Count(), 1);

    // The login link's codes reach only its record.
    Chain()->loginLink->resultCode = 1;
    session->Update();
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(session->stateTwoRecord->status, -1) << "its step reported it";

    // The game server accepts: the game state, its scene, its record entered
    // before the waiting message is handed over in the same frame.
    Chain()->gameLink->resultCode = 1;
    Chain()->gameLink->replyHeld = false;
    session->Update();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Loads(), Scenes({"Login", "Login", "Online"}));
    EXPECT_EQ(session->stateThreeRecord->status, -1);
    EXPECT_EQ(PrefsTest::Number("state3.g209.value2"), 66);
    EXPECT_EQ(Chain()->gameLink->inbox->get_Count(), 0);
    EXPECT_EQ(session->accountNumber, 9u);
}

TEST_F(SessionFlowTest, AGatewayRefusalStaysInTheGatewayStateAndReportsItsCodes)
{
    Ref<AppSession> session = StartedSession();
    session->Update();
    ASSERT_EQ(State(), 1);
    // The refusal travels from the link's two codes into the record: sessionCode 3 is what the log
    // shows as the detail. Both record fields are back at -1 by the end of the same Update.
    Chain()->gatewayLink->resultCode = 4;
    Chain()->gatewayLink->sessionCode = 3;
    session->Update();
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(LoggedWith("refused with detail 3"), 1u);
    EXPECT_EQ(session->gatewayRecord->status, -1);
    EXPECT_EQ(session->gatewayRecord->statusDetail, -1);
}

TEST_F(SessionFlowTest, AGatewayAcceptanceNamingNoUsableServerFailsTheChainInsteadOfTheLoginScene)
{
    Ref<AppSession> session = StartedSession();
    session->Update();
    // StartedSession leaves the chain ended at 8. Setting it back to 1 lets the chain run again,
    // because this test is about how the chain itself fails.
    Chain()->chainState = 1;
    Chain()->gatewayLink->state = 2; // opened, its request sent
    std::vector<uint8_t> reply(81);
    LinkTest::PutWord(reply, 8, 9);
    QueueOn(Chain()->gatewayLink, 384, reply); // result 0, no entries
    session->Update();
    // Although the result is an acceptance, a reply without server entries puts the link in state
    // 6, and the session stays in state 1 with no scene loaded.
    EXPECT_EQ(Chain()->gatewayLink->state, 6);
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(Loads().empty());
    EXPECT_EQ(LoggedWith("named no usable server"), 1u);
    // The chain winds down one state per Update, through 6 and 7 to 8, so a failure takes three
    // more frames to reach its end. The session's own state doesn't move meanwhile.
    for (int32_t expected : {6, 7, 8})
    {
        session->Update();
        EXPECT_EQ(Chain()->chainState, expected);
    }
    EXPECT_EQ(Chain()->outcome.outcomeCode, 1);
    EXPECT_EQ(State(), 1);
}

TEST_F(SessionFlowTest, AHandlerErrorRemovesItsMessageAndTheNextOneIsHandledAFrameLater)
{
    Ref<AppSession> session = StartedSession();
    session->Update();
    ASSERT_TRUE(session->ChangeState(2));
    // Id 0x181 is 385 in decimal, which is how the log line below names it.
    QueueOn(Chain()->loginLink, 0x181, {1, 0, 0}); // too short for its reply
    QueueOn(Chain()->loginLink, 0x183, IdentityPayload(5));
    session->Update();
    // Only the failing message is gone after this frame. Had it stayed at the head, it would raise
    // again every frame and block the one behind it.
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 1);
    ASSERT_EQ(LoggedWith("Session message 385 in state 2 raised"), 1u);
    const auto& lines = DataIOTest::LoggedLines();
    // Lines and levels are recorded in parallel, so the index of the matching line also finds its
    // level.
    const size_t at = static_cast<size_t>(
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("raised") != std::string::npos; }) -
        lines.begin());
    EXPECT_EQ(DataIOTest::LoggedLevels()[at], 2) << "an error";
    session->Update();
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 0);
    EXPECT_EQ(PrefsTest::Number(Game::StateTwoRecord::kIdentityNumberKey), 5);
    EXPECT_EQ(LoggedWith("raised"), 1u);
}

TEST_F(SessionFlowTest, LocalMessagesGoToTheActiveLinksInboxOnly)
{
    Ref<AppSession> session = Aotrun::New<AppSession>();
    struct Case
    {
        int32_t state;
        int32_t loginCount, gameCount;
    };
    // State 2 feeds the login link and state 3 the game link; the other three states feed neither.
    // Each case posts two messages, which is why the expected counts are doubled.
    const Case cases[] = {{2, 1, 0}, {3, 0, 1}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        Chain()->loginLink->inbox->Clear();
        Chain()->gameLink->inbox->Clear();
        DataIOTest::LoggedLines().clear();
        // The state is written directly, not through ChangeState, so no record is entered and no
        // scene is requested.
        State() = c.state;
        Ref<SessionTest::Bytes> payload = SessionTest::ToArray({7, 0, 4, 0, 'A', 0, 'B', 0, 9, 9});
        // The id and length are cut to 16 bits: 0x10183 becomes 0x183, and 65544, which is 65536 +
        // 8, becomes 8. Only the first 8 of the 10 payload bytes are kept, so the two trailing 9s
        // are dropped.
        EXPECT_TRUE(AppSession::PostLocalMessage(0x10183, 65544, payload));
        EXPECT_TRUE(AppSession::PostLocal(0x184));
        // Changing the array after posting shows that the message holds its own copy: its first
        // byte is still 7 below.
        payload[0] = 99;
        EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 2 * c.loginCount);
        EXPECT_EQ(Chain()->gameLink->inbox->get_Count(), 2 * c.gameCount);
        // Both posts are logged in every state, including those where no link receives them.
        EXPECT_EQ(LoggedWith("Local message posted in session state " + std::to_string(c.state)), 2u);
        Ref<Game::ServerLink> link = c.loginCount ? Ref<Game::ServerLink>(Chain()->loginLink)
                                                  : Ref<Game::ServerLink>(Chain()->gameLink);
        // Without an active link both inboxes are empty, so reading entry 0 below would be out of
        // range.
        if (c.loginCount + c.gameCount == 0)
            continue;
        const Ref<Game::SessionMessage> message = link->inbox[0];
        EXPECT_EQ(message->kind, 2);
        EXPECT_EQ(message->id, 0x183);
        EXPECT_EQ(message->length, 8);
        EXPECT_EQ(SessionTest::ToVector(message->payload), (std::vector<uint8_t>{7, 0, 4, 0, 'A', 0, 'B', 0}));
        EXPECT_EQ(link->inbox[1]->id, 0x184);
        EXPECT_EQ(link->inbox[1]->length, 0);
        // A message posted without data carries a null payload, not an empty array, so its readers
        // must allow for null.
        EXPECT_FALSE(link->inbox[1]->payload);
    }
    // A payload shorter than its length raises; nothing is queued.
    State() = 2;
    Chain()->loginLink->inbox->Clear();
    EXPECT_THROW(AppSession::PostLocalMessage(0x183, 9, SessionTest::ToArray({1, 2})), Aotrun::ManagedException);
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 0);
}

TEST_F(SessionFlowTest, TheHostsRequestForwardsToItsSession)
{
    // The session is static and outlives a single test, so it is cleared here to check the request
    // without one, and again further down to leave nothing behind.
    Game::SessionHost::Statics().session = nullptr;
    EXPECT_FALSE(Game::SessionHost::Request("player"_s, "pass"_s)) << "no session yet";
    Game::SessionHost::CreateSession();
    Ref<AppSession> session = Game::SessionHost::Statics().session;
    ASSERT_TRUE(session);
    EXPECT_EQ(State(), 5);
    EXPECT_TRUE(Game::SessionHost::Request("player"_s, "pass"_s));
    EXPECT_FALSE(Game::SessionHost::Request("player"_s, "pass"_s));
    // An accepted request sets bit 2 in the session's flags. The field is signed while the flag
    // helpers work on unsigned values, hence the cast.
    EXPECT_TRUE(SessionRecord::HasFlags(static_cast<uint32_t>(session->sessionFlags), 2));
    Game::SessionHost::Statics().session = nullptr;

    // Console lines in development builds only.
    Ref<Game::SessionHost> host = Aotrun::New<Game::SessionHost>();
    DataIOTest::LoggedLines().clear();
    host->DebugLog("first "_s, "second"_s);
    // Without arguments the line is the prefix alone.
    host->DebugLog();
    EXPECT_EQ(DataIOTest::LoggedLines(), (std::vector<std::string>{"SessionHost: first second", "SessionHost: "}));
    DataIOTest::SetDebugBuild(false);
    host->DebugLog("first "_s, "second"_s);
    host->DebugLog();
    EXPECT_EQ(DataIOTest::LoggedLines().size(), 2u);
}

TEST(SessionRecordFlags, SetClearAndTestBits)
{
    EXPECT_EQ(SessionRecord::ClearFlags(6, 2), 4u);
    EXPECT_EQ(SessionRecord::SetFlags(4, 2), 6u);
    EXPECT_FALSE(SessionRecord::HasFlags(4, 2));
    EXPECT_TRUE(SessionRecord::HasFlags(6, 2));
    // Clearing the top bit checks that the helpers treat all 32 bits as plain unsigned bits.
    EXPECT_EQ(SessionRecord::ClearFlags(0xFFFFFFFFu, 0x80000000u), 0x7FFFFFFFu);
}

TEST_F(SessionFlowTest, TheGatewayRecordReportsEachCodeOnceAndClearsIt)
{
    struct Case
    {
        int32_t status, detail;
        bool debugBuild;
        const char* logged; // null: nothing
    };
    // Some rows log nothing: status -1 means there is nothing to report, 9 has no text, and the
    // repeated status 4 runs in a release build.
    const Case cases[] = {
        {-1, 5, true, nullptr},
        {4, 17, true, "Gateway: refused with detail 17, try again later"},
        {9, 1, true, nullptr},
        {4, 17, false, nullptr},
        {0, 0, true, Game::GatewayRecord::kAcceptedText},
        {1, 0, true, "unknown"},
        {2, 0, true, "wrong"},
        {3, 0, true, "locked"},
        {5, 0, true, "too old"},
        {6, 0, true, "maintenance"},
        {7, 0, true, "malformed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.status) + (c.debugBuild ? " debug" : " release"));
        DataIOTest::LoggedLines().clear();
        DataIOTest::SetDebugBuild(c.debugBuild);
        // A new record for each case keeps one row's codes from reaching the next.
        Ref<Game::GatewayRecord> record = Aotrun::New<Game::GatewayRecord>();
        record->status = c.status;
        record->statusDetail = c.detail;
        EXPECT_TRUE(record->Update());
        ASSERT_EQ(DataIOTest::LoggedLines().size(), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_NE(DataIOTest::LoggedLines()[0].find(c.logged), std::string::npos) << DataIOTest::LoggedLines()[0];
        }
        // The status is cleared even when nothing was logged, as with status 9 or a release build.
        EXPECT_EQ(record->status, -1);
        // With status -1 the record leaves the detail alone, so the first row keeps its 5. Any
        // other status in the table resets the detail to -1.
        EXPECT_EQ(record->statusDetail, c.status == -1 ? 5 : -1);
        EXPECT_TRUE(record->Enter());
        // The gateway record answers 1 even for a null payload, whereas the idle record's
        // HandleMessage returned 0.
        EXPECT_EQ(record->Handle(1, 0, nullptr), 1);
    }
}
