// The records' requests and replies: the state-3 requests' frames on the
// link of the session state, the state-2 record's replies, stored entries,
// requests and posted identity, and the records' per-frame steps.
#include "Game/Session/FrameReader.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/PacketScrambler.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/StateTwoRecord.h"
#include "Game/Session/Tests/SessionFlowFixture.h"

#include "ScriptingApi/Core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace SessionFlowTest;
using Aotrun::operator""_s;
using SessionTest::TestPeer;
using Aotrun::Ref;
using Game::AppSession;
using Game::StateThreeRecord;
using Game::StateTwoRecord;
using LinkTest::PutWord;

namespace
{
// Adds real socket peers to the shared flow fixture. Tests that look at frames on the wire call
// Connect first; those that only feed replies to a record or step it need no peers.
class SessionRequestTest : public SessionFlowTestBase
{
protected:
    // The login and game links' clients connected to the two peers.
    void Connect(TestPeer& login, TestPeer& game)
    {
        // Each client is accepted before the next one connects. A failed ASSERT leaves only this
        // helper, not the calling test, because it merely returns from the function it stands in.
        Chain()->loginLink->client->Connect("127.0.0.1"_s, login.Port());
        ASSERT_TRUE(login.Accept());
        Chain()->gameLink->client->Connect("127.0.0.1"_s, game.Port());
        ASSERT_TRUE(game.Accept());
    }
};

// Word 0 is the result and value i stands at byte 4 + 4 * i, so the default 24 bytes hold the
// result and five values. Values not given stay zero. The size must be at least 4 + 4 *
// values.size(): nine values need the 40 bytes one case passes.
std::vector<uint8_t> ValuesReply(int32_t result, std::vector<int32_t> values, size_t size = 24)
{
    std::vector<uint8_t> bytes(size);
    PutWord(bytes, 0, static_cast<uint32_t>(result));
    for (size_t i = 0; i < values.size(); ++i)
        PutWord(bytes, 4 + 4 * i, static_cast<uint32_t>(values[i]));
    return bytes;
}

// Reads the five values in the order of kValueKeys, so that a whole exchange can be compared with
// one list. The elements are optional so that an absent key need not look like a stored 0.
std::vector<std::optional<int32_t>> StoredValues()
{
    std::vector<std::optional<int32_t>> values;
    for (const char* key : StateTwoRecord::kValueKeys)
        values.push_back(PrefsTest::Number(key));
    return values;
}
} // namespace

TEST_F(SessionRequestTest, StateThreeRequestsGoOutOnTheLinkOfTheSessionState)
{
    TestPeer login, game;
    Connect(login, game);
    struct Case
    {
        const char* name;
        std::function<bool()> send;
        int32_t id;
        std::vector<uint8_t> payload;
    };
    // Arguments go out as 32-bit little-endian words, so -2 becomes FE FF FF FF. The two bare
    // requests have an empty payload and their frame is the 8-byte header alone.
    const std::vector<Case> cases = {
        {"0x203 (1, -2)", [] { return StateThreeRecord::SendRequest203(1, -2); }, 0x203,
         {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"0x202 (1, 2, -1, 0)", [] { return StateThreeRecord::SendRequest202(1, 2, -1, 0); }, 0x202,
         {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"0x201 (4294967295)", [] { return StateThreeRecord::SendRequest201(4294967295u); }, 0x201,
         {0xFF, 0xFF, 0xFF, 0xFF}},
        {"0x204", [] { return StateThreeRecord::SendRequest204(3, 4); }, 0x204, {3, 0, 0, 0, 4, 0, 0, 0}},
        {"0x205", [] { return StateThreeRecord::SendRequest205(5, 6); }, 0x205, {5, 0, 0, 0, 6, 0, 0, 0}},
        {"0x207", [] { return StateThreeRecord::SendRequest207(7, 8); }, 0x207, {7, 0, 0, 0, 8, 0, 0, 0}},
        {"bare 0x209", [] { return StateThreeRecord::SendRequest209(); }, 0x209, {}},
        {"bare 0x20A", [] { return StateThreeRecord::SendRequest20A(); }, 0x20A, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The two sending states come first. Anything written in states 1, 4 or 5 would then queue
        // behind the expected frame and spoil the next case's read on that peer.
        for (int32_t state : {3, 2, 1, 4, 5})
        {
            State() = state;
            DataIOTest::LoggedLines().clear();
            // The return value is true even in the states that send nothing, so it does not tell a
            // caller that a frame went out.
            EXPECT_TRUE(c.send());
            EXPECT_EQ(LoggedWith("Request routed in session state " + std::to_string(state)), 1u);
        }
        // Only states 3 and 2 sent, each on its own link; the frame's word 0
        // keeps type 2 under the id (0x2032 for 0x203).
        const std::vector<uint8_t> frame = SessionTest::BuildFrame(2, c.id, c.payload);
        // For 0x203 the kind is 0x2030 | 2 = 0x2032, which puts 0x32 in the first byte and 0x20 in
        // the second.
        EXPECT_EQ(frame[0] | (frame[1] << 8), (c.id << 4) | 2);
        EXPECT_EQ(frame.size(), 8 + c.payload.size());
        EXPECT_EQ(game.Read(frame.size()), frame);
        EXPECT_EQ(login.Read(frame.size()), frame);
    }
    // States 1, 4 and 5 wrote nothing: the next bytes on each peer are these.
    State() = 3;
    // The last case has no later read to expose stray bytes, so one more known frame is sent to
    // each peer and must be the next thing it receives.
    StateThreeRecord::SendRequest209();
    State() = 2;
    StateThreeRecord::SendRequest209();
    EXPECT_EQ(game.Read(8), SessionTest::BuildFrame(2, 0x209, {}));
    EXPECT_EQ(login.Read(8), SessionTest::BuildFrame(2, 0x209, {}));
}

TEST_F(SessionRequestTest, WithoutAChainTheRequestsLogTheirErrorAndTheUnguardedOneRaises)
{
    AppSession::Statics().chain = nullptr;
    State() = 3;
    // With no chain these two requests still return true; the failure shows in the logged line
    // alone.
    EXPECT_TRUE(StateThreeRecord::SendRequest203(1, -2));
    EXPECT_EQ(LoggedWith("Request 0x203 not sent: "), 1u);
    EXPECT_TRUE(StateTwoRecord::SendRequest184());
    EXPECT_EQ(LoggedWith("Finish request not sent: "), 1u);
    StateTwoRecord::PostMessage183(7, "AB"_s);
    EXPECT_EQ(LoggedWith("Identity not posted: "), 1u);
    EXPECT_THROW(StateTwoRecord::SendRequest181(), Aotrun::ManagedException);
    // Request 0x181 goes to the chain only when the state selects a link, so the null chain is not
    // touched here.
    State() = 1;
    EXPECT_NO_THROW(StateTwoRecord::SendRequest181()) << "nothing to reach outside states 2 and 3";
}

// Each case gives a fresh record a phase, five values and an identity number that none of the
// handled replies would produce. Whatever a reply leaves alone can then be told from what it
// stores.
TEST_F(SessionRequestTest, StateTwoRepliesStoreResetOrFailTheExchange)
{
    // These are also the values that Enter stores, as the end of the test checks.
    const std::vector<std::optional<int32_t>> reset = {1, 0, 0, 0, 0};
    const std::vector<std::optional<int32_t>> fromServer = {5, 0, 7, -1, 3};
    const std::vector<std::optional<int32_t>> untouched = {11, 12, 13, 14, 15};
    struct Case
    {
        const char* name;
        int32_t id;
        std::vector<uint8_t> payload;
        std::vector<std::optional<int32_t>> values;
        int32_t phase;    // 6: left as it was
        bool identityReset;
    };
    // For 0x181, result 1 stores the five values and moves to phase 4, result 2 writes the reset
    // values with identity number -1 and moves to phase 2, and result 0 moves to phase 8. For
    // 0x182, result 2 reaches phase 4 without storing. Other results change nothing, and in the
    // 40-byte reply the words after the fifth value are ignored.
    const std::vector<Case> cases = {
        {"0x181 result 1", 0x181, ValuesReply(1, {5, 0, 7, -1, 3}), fromServer, 4, false},
        {"0x181 result 2", 0x181, ValuesReply(2, {5, 0, 7, -1, 3}), reset, 2, true},
        {"0x181 result 0", 0x181, ValuesReply(0, {5, 0, 7, -1, 3}), untouched, 8, false},
        {"0x181 result 3", 0x181, ValuesReply(3, {5}), untouched, 6, false},
        {"0x181 result -1", 0x181, ValuesReply(-1, {5}), untouched, 6, false},
        {"0x181 of 40 bytes", 0x181, ValuesReply(1, {5, 0, 7, -1, 3, 99, 98, 97, 96}, 40), fromServer, 4, false},
        {"0x182 result 2", 0x182, ValuesReply(2, {5, 0, 7, -1, 3}), untouched, 4, false},
        {"0x182 result 1", 0x182, ValuesReply(1, {5, 0, 7, -1, 3}), fromServer, 4, false},
        {"0x182 result 0", 0x182, ValuesReply(0, {5}), untouched, 8, false},
        {"0x184", 0x184, ValuesReply(1, {5}), untouched, 6, false},
        {"0x201", 0x201, ValuesReply(1, {5}), untouched, 6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<StateTwoRecord> record = Aotrun::New<StateTwoRecord>();
        record->phase = 6;
        for (int i = 0; i < 5; ++i)
            KeltoEngine::PlayerPrefs::SetInt(System::String::New(StateTwoRecord::kValueKeys[i]), 11 + i);
        KeltoEngine::PlayerPrefs::SetInt(System::String::New(StateTwoRecord::kIdentityNumberKey), 42);
        // The length argument is 0 here and the replies are still read in full, so decoding rests
        // on the size of the payload array.
        EXPECT_EQ(record->HandleMessage(c.id, 0, SessionTest::ToArray(c.payload)), 0);
        EXPECT_EQ(StoredValues(), c.values);
        EXPECT_EQ(record->phase, c.phase);
        EXPECT_EQ(PrefsTest::Number(StateTwoRecord::kIdentityNumberKey), c.identityReset ? -1 : 42);
    }
    // One byte less than the result and five values need makes 0x181 raise instead of reading a
    // partial reply.
    Ref<StateTwoRecord> record = Aotrun::New<StateTwoRecord>();
    EXPECT_THROW(record->HandleMessage(0x181, 0, SessionTest::ToArray(std::vector<uint8_t>(23))),
                 Aotrun::ManagedException);
    // The last case left 11 to 15 stored, so the reset values found next come from this call.
    EXPECT_EQ(record->Enter(), 0);
    EXPECT_EQ(StoredValues(), reset);
    EXPECT_EQ(PrefsTest::Text(StateTwoRecord::kIdentityTextKey), "");
    EXPECT_EQ(record->phase, 1);
}

TEST_F(SessionRequestTest, TheIdentityMessageStoresNumberAndText)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        int32_t number;
        std::string text;
        bool raises;
    };
    // The payload is a signed 16-bit number, a signed 16-bit count of text bytes, then UTF-16
    // text. A count of 4 gives the two units of "AB", and the 'C' after them in the second case is
    // not read. FF FF is the number -1, and FE FF is the count -2.
    const Case cases[] = {
        {{7, 0, 4, 0, 'A', 0, 'B', 0}, 7, "AB", false},
        {{0xFF, 0xFF, 4, 0, 'A', 0, 'B', 0, 'C', 0}, -1, "AB", false},
        {{7, 0, 0, 0, 'A', 0}, 7, "", false},
        {{9, 0, 6, 0, 'A', 0}, 9, "", true},         // shorter than its count: the number is stored
        {{9, 0, 0xFE, 0xFF, 'A', 0}, 9, "", true},   // a negative count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        KeltoEngine::PlayerPrefs::SetString(System::String::New(StateTwoRecord::kIdentityTextKey), ""_s);
        Ref<StateTwoRecord> record = Aotrun::New<StateTwoRecord>();
        record->phase = 4;
        // The number is stored before the text is read, so a bad count leaves the new number
        // beside the old text.
        if (c.raises)
            EXPECT_THROW(record->HandleMessage(0x183, 0, SessionTest::ToArray(c.payload)), Aotrun::ManagedException);
        else
            EXPECT_EQ(record->HandleMessage(0x183, 0, SessionTest::ToArray(c.payload)), 0);
        EXPECT_EQ(PrefsTest::Number(StateTwoRecord::kIdentityNumberKey), c.number);
        EXPECT_EQ(PrefsTest::Text(StateTwoRecord::kIdentityTextKey), c.text);
        EXPECT_EQ(record->phase, 4);
    }
}

// Covers both ways out of the state-2 record: requests that travel to a peer as frames, and the
// identity message, which is placed in a link's own inbox.
TEST_F(SessionRequestTest, StateTwoRequestsAndThePostedIdentity)
{
    TestPeer login, game;
    Connect(login, game);
    State() = 2;
    StateTwoRecord::SendRequest182();
    // The 28 bytes are the 8-byte header and five words. Keys that are absent are sent as 0.
    EXPECT_EQ(login.Read(28), SessionTest::BuildFrame(2, 0x182, std::vector<uint8_t>(20))) << "nothing stored yet";
    Aotrun::New<StateTwoRecord>()->Enter();
    StateTwoRecord::SendRequest182();
    // Enter stores 1, 0, 0, 0, 0, so only the lowest byte of the first word is set.
    std::vector<uint8_t> afterEnter(20);
    afterEnter[0] = 1;
    EXPECT_EQ(login.Read(28), SessionTest::BuildFrame(2, 0x182, afterEnter));
    StateTwoRecord::SendRequest181();
    EXPECT_TRUE(StateTwoRecord::SendRequest184());
    EXPECT_EQ(login.Read(8), SessionTest::BuildFrame(2, 0x181, {}));
    EXPECT_EQ(login.Read(8), SessionTest::BuildFrame(2, 0x184, {}));

    for (int32_t state : {2, 1, 5, 3})
    {
        SCOPED_TRACE(state);
        State() = state;
        Chain()->loginLink->inbox->Clear();
        Chain()->gameLink->inbox->Clear();
        StateTwoRecord::PostMessage183(7, "AB"_s);
        // The expected link is null in states 1 and 5. The casts give the login and game links one
        // common type, which the conditional needs.
        Ref<Game::ServerLink> link = state == 2   ? Ref<Game::ServerLink>(Chain()->loginLink)
                                     : state == 3 ? Ref<Game::ServerLink>(Chain()->gameLink)
                                                  : nullptr;
        // Adding both counts also catches a message put in the wrong inbox or in both.
        EXPECT_EQ(Chain()->loginLink->inbox->get_Count() + Chain()->gameLink->inbox->get_Count(), link ? 1 : 0);
        if (!link)
            continue;
        ASSERT_EQ(link->inbox->get_Count(), 1);
        EXPECT_EQ(link->inbox[0]->kind, 2);
        EXPECT_EQ(link->inbox[0]->id, 0x183);
        // The length counts the payload alone: two bytes of number, two of count and four of text.
        // An 8-byte header on top would make it 16.
        EXPECT_EQ(link->inbox[0]->length, 8);
        EXPECT_EQ(SessionTest::ToVector(link->inbox[0]->payload), (std::vector<uint8_t>{7, 0, 4, 0, 'A', 0, 'B', 0}));
    }
    // Too long for its 16-bit byte count: refused, nothing posted.
    State() = 2;
    Chain()->loginLink->inbox->Clear();
    // 16384 units take 32768 bytes, one more than a signed 16-bit count can hold; stored anyway,
    // the count would read back as negative.
    std::u16string longText(16384, u'x');
    StateTwoRecord::PostMessage183(1, System::String::FromUtf16(longText.data(), static_cast<int32_t>(longText.size())));
    EXPECT_EQ(Chain()->loginLink->inbox->get_Count(), 0);
    // The log is not cleared within this test, so a count of one also shows that the posts in the
    // four states above logged no such error.
    EXPECT_EQ(LoggedWith("Identity not posted: "), 1u);
}

TEST_F(SessionRequestTest, TheRecordStepsReportTheirLinkCodeOnce)
{
    struct Case
    {
        int32_t status;
        const char* logged;
    };
    // A status of -1 means there is nothing to report. Codes 0, 2 and 3 have a text, while 7 and 9
    // are consumed without a line.
    const Case cases[] = {{-1, nullptr}, {0, "opened"}, {2, "refused"}, {3, "ended"}, {7, nullptr}, {9, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        Ref<StateTwoRecord> two = Aotrun::New<StateTwoRecord>();
        Ref<StateThreeRecord> three = Aotrun::New<StateThreeRecord>();
        two->status = c.status;
        three->status = c.status;
        DataIOTest::LoggedLines().clear();
        // The state-2 record steps first, which fixes the order of the two lines compared below.
        EXPECT_EQ(two->Step(), 0);
        EXPECT_EQ(three->Step(), 0);
        EXPECT_EQ(two->status, -1);
        EXPECT_EQ(three->status, -1);
        // This is an ASSERT because the lines are indexed next, which would be out of bounds if
        // they were absent.
        ASSERT_EQ(DataIOTest::LoggedLines().size(), c.logged ? 2u : 0u);
        if (c.logged)
        {
            EXPECT_EQ(DataIOTest::LoggedLines()[0], std::string("Login link: ") + c.logged);
            EXPECT_EQ(DataIOTest::LoggedLines()[1], std::string("Game link: ") + c.logged);
        }
        // The first step set the status back to -1, so another step finds nothing to report.
        two->Step();
        EXPECT_EQ(DataIOTest::LoggedLines().size(), c.logged ? 2u : 0u) << "reported once";
    }
}
