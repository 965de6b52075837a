// The network client's send side against a loopback peer: golden frames on
// the wire, plain and keyed; bare frames; payloads longer or shorter than
// the length; no connection; the password kept out of the log.
#include "Game/Session/Tests/GoldenFrames.h"
#include "Game/Session/Tests/NetClientFixture.h"
#include "Game/Session/Tests/SessionTestSupport.h"

using Aotrun::Ref;
using Aotrun::operator""_s;
using Game::NetClient;
using SessionTest::NetClientTest;
using SessionTest::TestPeer;
using SessionTest::ToArray;

namespace NetClientSendTests
{
// Works through the golden table one frame at a time and compares whole wire images, so a change
// to the header, the body or the scrambling shows up as a byte difference under that frame's name.
TEST_F(NetClientTest, EveryGoldenFrameGoesOnTheWireAsWorkedOut)
{
    TestPeer peer;
    for (const SessionTest::GoldenFrame& golden : SessionTest::GoldenFrames())
    {
        // Each golden frame gets its own connection, so a key set for one frame cannot scramble
        // the next one, and bytes left over from a failed case do not shift the reads that follow.
        Ref<NetClient> client = Connected(peer);
        if (golden.keyed)
            client->SetKey(System::String::FromUtf16(golden.key.data(), static_cast<int32_t>(golden.key.size())));
        // The length passed is exactly the payload's size; lengths that disagree with the payload
        // are the next test's subject.
        const int32_t length = static_cast<int32_t>(golden.payload.size());
        client->SendFrame(static_cast<uint16_t>(golden.type), golden.id, ToArray(golden.payload), length);
        EXPECT_EQ(peer.Read(golden.wire.size()), golden.wire) << golden.name;
        client->Disconnect();
    }
}

// Runs as one connection's life: good sends, refused sends, disconnect, then sends while
// disconnected. The order matters, because the log counts and the peer's reads both build on what
// came before.
TEST_F(NetClientTest, FramesAreCutToTheirLengthAndBareFramesMatchEmptyOnes)
{
    StartLog();
    TestPeer peer;
    Ref<NetClient> client = Connected(peer);
    struct Case
    {
        const char* name;
        // The lambdas capture client by reference and send only when the loop below calls them, so
        // building the table puts nothing on the wire.
        std::function<void()> send;
        std::vector<uint8_t> wire;
    };
    // Type 1 and id 2 share the first two bytes as 2 * 16 + 1 = 0x21, low byte first, and the
    // length that follows counts the 8 header bytes too. That is why the frame with a 4-byte
    // payload below carries 0x0C.
    const std::vector<uint8_t> empty = {0x21, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<Case> cases = {
        {"length 0 ignores the payload", [&] { client->SendFrame(1, 2, ToArray({7, 7}), 0); }, empty},
        {"a bare frame is the same 8 bytes", [&] { client->SendBareFrame(1, 2); }, empty},
        {"the bare control wrapper", [&] { client->SendBareControlFrame(2); }, empty},
        {"a missing payload with length 0", [&] { client->SendFrame(1, 2, nullptr, 0); }, empty},
        {"a longer payload is cut to length",
         [&] { client->SendControlFrame(0, ToArray({0xDE, 0xAD, 0xBE, 0xEF, 0x99, 0x98}), 4); },
         {0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x80, 0xEC, 0xDE, 0xAD, 0xBE, 0xEF}},
        {"type and id keep 3 and 12 bits in a bare frame", [&] { client->SendBareFrame(9, 4100); },
         {0x41, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"the bare message wrapper", [&] { client->SendBareMessageFrame(0x183); },
         {0x32, 0x18, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    // The cases share one stream and each read takes just the expected number of bytes, so a frame
    // sent too long would spoil the next case's comparison.
    for (const Case& item : cases)
    {
        item.send();
        EXPECT_EQ(peer.Read(item.wire.size()), item.wire) << item.name;
    }

    // Payloads that cannot fill the length: the error line, nothing sent
    // (the next frame is the first thing the peer reads).
    const size_t failed = CountEntries("Send failed: ");
    // Three bytes for a length of 4, no array for a length of 2, a negative length, and one byte
    // for 65528: each must add one error line and must not raise.
    client->SendMessageFrame(5, ToArray({1, 2, 3}), 4);
    client->SendMessageFrame(5, nullptr, 2);
    client->SendMessageFrame(5, ToArray({1}), -1);
    client->SendMessageFrame(5, ToArray({1}), 65528);
    EXPECT_EQ(CountEntries("Send failed: "), failed + 4);
    client->SendBareFrame(1, 2);
    EXPECT_EQ(peer.Read(empty.size()), empty);

    // Disconnect: the pending receive completes finding the client
    // disconnected and reads nothing.
    const size_t mark = Entries().size();
    client->Disconnect();
    const std::vector<std::string> entries = Entries();
    size_t ended = 0;
    // rfind with position 0 finds the text only at the start of the entry, so this is a prefix
    // test. The entry must already be in the log when Disconnect returns, since the list was taken
    // right after it.
    for (size_t i = mark; i < entries.size(); ++i)
        ended += entries[i].rfind("Receive completed, socket connected ", 0) == 0 &&
                 entries[i].find(", client connected False") != std::string::npos;
    EXPECT_EQ(ended, 1u);
    // Ending a connection from this side must not look like a receive error, a close by the server
    // or arriving data.
    EXPECT_EQ(CountEntries("Receive failed", mark) + CountEntries("Server closed", mark) + CountEntries("Received,", mark), 0u);

    // Not connected: the not-connected lines, nothing sent.
    client->SendMessageFrame(5, ToArray({1}), 1);
    client->SendBareMessageFrame(5);
    // No mark is passed, so the exact count of 1 also shows that the sends made while connected
    // never wrote this line.
    EXPECT_EQ(CountEntries("Send skipped: not connected"), 1u);
    EXPECT_EQ(CountEntries("Bare send skipped: not connected"), 1u);
    EXPECT_TRUE(peer.ReceivesNothingUntilClosed());
}

// Sends the same login body plain and then keyed. The peer must get the real password bytes both
// times, while the dumps in the log show asterisks in their place.
TEST_F(NetClientTest, TheGatewayLoginsPasswordIsSentButNeverLogged)
{
    StartLog();
    TestPeer peer;
    for (bool keyed : {false, true})
    {
        Ref<NetClient> client = Connected(peer);
        if (keyed)
            client->SetKey("session key"_s);
        // Name "AB", password "pw" (UTF-16LE), platform code 1.
        std::vector<uint8_t> request(76, 0);
        // The 76 bytes are 36 for the name, 36 for the password from offset 36, and 4 for the code
        // from offset 72. Only the low byte of each unit is set, as the vector starts out zeroed.
        request[0] = 'A';
        request[2] = 'B';
        request[36] = 'p';
        request[38] = 'w';
        request[72] = 1;
        const size_t mark = Entries().size();
        client->SendMessageFrame(NetClient::SecretFrameId, ToArray(request), 76);
        // The frame is built independently of the client with type 2 and id 384, so this also pins
        // the value of SecretFrameId.
        const std::vector<uint8_t> expected =
            SessionTest::BuildFrame(2, 384, request, keyed ? SessionTest::KeyedScrambler(u"session key") : nullptr);
        EXPECT_EQ(peer.Read(expected.size()), expected);

        std::string dumped;
        const std::vector<std::string> entries = Entries();
        // Only entries from this send that contain " bytes " are gathered, so asterisks elsewhere
        // in the log cannot upset the count.
        for (size_t i = mark; i < entries.size(); ++i)
            if (entries[i].find(" bytes ") != std::string::npos)
                dumped += entries[i] + "\n";
        // The masked bytes: 36 per dump (the body before scrambling and the frame sent).
        EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '*'), keyed ? 72 : 36) << dumped;
        // Dumps print bytes as decimal numbers: "AB" reads 65 0 66 0 and "pw" would read 112 0 119
        // 0.
        if (!keyed)
        {
            EXPECT_NE(dumped.find("65 0 66 0 "), std::string::npos) << "the name stays visible";
            EXPECT_EQ(dumped.find("112 0 119 0"), std::string::npos) << dumped;
            EXPECT_NE(dumped.find(" * * * "), std::string::npos);
        }
        client->Disconnect();
    }
}
} // namespace NetClientSendTests
