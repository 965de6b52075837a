// The link payload records and the inbox message, against bytes worked out
// by hand: every field at its offset, texts cut at their first zero unit or
// filling the whole field, short payloads refused, long ones read only as far
// as the record, and every encoder's exact size.
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/ServerLink.h"
#include "Game/Session/SessionMessage.h"
#include "Game/Session/Tests/LinkTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SessionTest;
using namespace LinkTest;
using namespace Game;
using DataIOTest::RaisedName;


// The message owns a copy of the first length bytes of the array it is given, or has a null
// payload when the length is 0, even if an array was passed.
TEST(SessionMessageTest, CopiesItsPayloadOrHoldsNone)
{
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8};
    Ref<Bytes> bytes = ToArray(source);

    Ref<SessionMessage> empty = New<SessionMessage>(uint8_t(2), uint16_t(0x201), uint16_t(0), bytes);
    EXPECT_EQ(empty->payload, nullptr);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->id, 0x201);

    Ref<SessionMessage> three = New<SessionMessage>(uint8_t(1), uint16_t(3), uint16_t(3), bytes);
    // Changing the source after construction shows whether the payload is a copy: it must still
    // begin with 1, not 99.
    bytes[0] = 99;
    EXPECT_EQ(ToVector(three->payload), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(three->kind, 1);

    Ref<SessionMessage> none = New<SessionMessage>();
    EXPECT_EQ(none->kind, 0);
    EXPECT_EQ(none->payload, nullptr);

    // Length 9 asks for one byte more than the source's 8, which raises instead of giving a
    // shortened payload.
    EXPECT_EQ(RaisedName([&] { New<SessionMessage>(uint8_t(2), uint16_t(1), uint16_t(9), bytes); }),
              "System.IndexOutOfRangeException");
}

// Decodes one text field in four fillings through the gateway's reply head, comparing exact UTF-16
// units, so a replaced or dropped unit shows.
TEST(LinkRecordTest, TextFieldsDecodeAsTheWireHoldsThem)
{
    struct Case
    {
        const char* name;
        std::u16string units; // written at the reply head's message field (68 bytes)
        std::u16string decoded;
    };
    const std::u16string full34(34, u'x');
    // Texts with an embedded zero or lone surrogates are built with an explicit length. Without it
    // "ab\0cd" would be cut to "ab" before it reached the bytes, and the cut at the zero unit
    // would go untested.
    const std::vector<Case> cases = {
        {"all zero bytes decode as the empty text", u"", u""},
        {"a zero third unit ends the text", std::u16string(u"ab\0cd", 5), u"ab"},
        {"a full field has no zero unit", full34, full34},
        {"units that are not valid UTF-16 are kept", std::u16string(u"\xDC00\xD800z", 3), std::u16string(u"\xDC00\xD800z", 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(81);
        // The field runs from 12 to 79. The 34-unit text fills all 68 bytes and leaves no zero
        // inside, so the decoder has to stop at the field's end; the next byte, at 80, is the
        // server count.
        PutUnits(bytes, 12, c.units);
        bytes.push_back(0xEE); // a fourth byte past the record: not read
        EXPECT_EQ(Units(GatewayLink::DecodeReplyHead(ToArray(bytes)).message), c.decoded);
    }
}

// Compares whole records with bytes built independently of the encoders, then tries texts that
// fill or exceed their field.
TEST(LinkRecordTest, EncodersWriteEveryFieldAtItsOffsetAndCutLongTexts)
{
    LoginRequest login{};
    login.ticket = -2;
    login.accountId = 7;
    login.loginName = LinkText(u"ab");
    std::vector<uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00};
    // The login name's field is 36 bytes from offset 8, so the record is 44 bytes long and all
    // after the two letters is zero.
    expected.resize(44);
    EXPECT_EQ(ToVector(LoginLink::EncodeRequest(login)), expected);
    // The game request has the same layout as the login request, so the same expected bytes serve
    // for both.
    GameRequest game{};
    game.ticket = -2;
    game.accountId = 7;
    game.loginName = LinkText(u"ab");
    EXPECT_EQ(ToVector(GameLink::EncodeRequest(game)), expected);

    GatewayLoginRequest gateway{};
    gateway.loginName = LinkText(std::u16string(18, u'n'));  // fills its 36 bytes
    gateway.loginKey = LinkText(std::u16string(20, u'k'));   // cut at the field's end
    gateway.platformCode = GatewayLink::PlatformCode(8);
    // The 20-unit key is cut to the 18 units that fit in its 36 bytes. Its last two must not run
    // on into the platform code at 72, which is 1 for platform 8.
    std::vector<uint8_t> wire(76);
    PutUnits(wire, 0, std::u16string(18, u'n'));
    PutUnits(wire, 36, std::u16string(18, u'k'));
    PutWord(wire, 72, 1);
    EXPECT_EQ(ToVector(GatewayLink::EncodeLoginRequest(gateway)), wire);

    // 17 units and a pair: the pair's first half would be the 18th unit.
    gateway.loginName = LinkText(std::u16string(17, u'n') + u"\xD83D\xDE00");
    // The 17 letters take bytes 0 to 33, which leaves bytes 34-35 for one more unit. The pair
    // needs two, so neither half is written and the field's last unit stays zero.
    const std::vector<uint8_t> cut = ToVector(GatewayLink::EncodeLoginRequest(gateway));
    EXPECT_EQ(cut[32], 'n');
    EXPECT_EQ(cut[34], 0);
    EXPECT_EQ(cut[35], 0);
    EXPECT_EQ(Units(GatewayLink::DecodeReplyHead(ToArray(std::vector<uint8_t>(81))).message), u"");
}

// Encodes default-made records, whose texts and word array were never assigned. The result must
// still have the record's full size, and be all zero.
TEST(LinkRecordTest, EveryEncoderReturnsItsRecordsSizeWithEmptyTexts)
{
    const std::vector<std::pair<const char*, std::function<Ref<Bytes>()>>> encoders = {
        {"gateway login 76", [] { return GatewayLink::EncodeLoginRequest(GatewayLoginRequest{}); }},
        {"login 44", [] { return LoginLink::EncodeRequest(LoginRequest{}); }},
        {"game 44", [] { return GameLink::EncodeRequest(GameRequest{}); }},
        {"word block 44", [] { return GameLink::EncodeWordBlock(WordBlock{}); }},
        {"word triple 12", [] { return GameLink::EncodeWordTriple(WordTriple{}); }},
        {"named words 48", [] { return GameLink::EncodeNamedWords(NamedWords{}); }},
        {"named words 2 48", [] { return GameLink::EncodeNamedWords2(NamedWords2{}); }},
        {"named words long 52", [] { return GameLink::EncodeNamedWordsLong(NamedWordsLong{}); }},
        {"link status 8", [] { return ServerLink::EncodeStatus(LinkStatus{}); }},
    };
    // Matched to the encoders by position, so a new encoder needs its size at the same place.
    const std::vector<int32_t> sizes = {76, 44, 44, 44, 12, 48, 48, 52, 8};
    for (size_t i = 0; i < encoders.size(); ++i)
    {
        SCOPED_TRACE(encoders[i].first);
        const std::vector<uint8_t> bytes = ToVector(encoders[i].second());
        // Comparing with a zero vector of the given size checks length and content at once.
        EXPECT_EQ(bytes, std::vector<uint8_t>(sizes[i]));
    }

    WordBlock block{};
    block.word0 = -1;
    block.word1 = 2;
    // Nine words after the two leading ones make 4 + 4 + 36 = 44 bytes. The last, 0x10 + 8 = 0x18,
    // therefore starts at 8 + 4 * 8 = 40.
    block.words = Aotrun::Array<int32_t>::New(9);
    for (int32_t i = 0; i < 9; ++i)
        block.words[i] = 0x10 + i;
    const std::vector<uint8_t> blockBytes = ToVector(GameLink::EncodeWordBlock(block));
    EXPECT_EQ(blockBytes[0], 0xFF);
    EXPECT_EQ(blockBytes[4], 2);
    EXPECT_EQ(blockBytes[8], 0x10);
    EXPECT_EQ(blockBytes[40], 0x18);

    // The name takes the first 32 bytes and five words follow, so word0 is at 32 and word4 at 32 +
    // 16 = 48. The value -3 is FD FF FF FF, lowest byte first, which gives 0xFD at 48 and 0xFF at
    // 51.
    NamedWordsLong named{};
    named.name = LinkText(u"Q");
    named.word0 = 0xA1;
    named.word4 = -3;
    const std::vector<uint8_t> namedBytes = ToVector(GameLink::EncodeNamedWordsLong(named));
    EXPECT_EQ(namedBytes[0], 'Q');
    EXPECT_EQ(namedBytes[32], 0xA1);
    EXPECT_EQ(namedBytes[48], 0xFD);
    EXPECT_EQ(namedBytes[51], 0xFF);

    LinkStatus up{};
    up.code = 1;
    EXPECT_EQ(ToVector(ServerLink::EncodeStatus(up)), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    const LinkStatus back = ServerLink::DecodeStatus(ToArray({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(back.code, 1u);
    EXPECT_EQ(back.detail, 0u);
}

// Uses values that come out wrong if a field is read at the wrong offset, width, sign or byte
// order, then feeds each decoder a payload one byte short, a null one and one of the exact size.
TEST(LinkRecordTest, DecodersReadEachFieldAndRefuseShortPayloads)
{
    // Reply head: 81 bytes, the server count at 80.
    std::vector<uint8_t> head(81);
    PutWord(head, 0, 0);
    // The same kind of bit pattern is read in two ways: the ticket is signed, so 0xFFFFFFFE is -2,
    // while the account number with its top bit set must stay a large positive number.
    PutWord(head, 4, 0xFFFFFFFE);
    PutWord(head, 8, 0x80000001);
    PutUnits(head, 12, u"hi");
    // Above 127, so a count read as a signed byte would come out negative.
    head[80] = 200;
    const GatewayReplyHead reply = GatewayLink::DecodeReplyHead(ToArray(head));
    EXPECT_EQ(reply.ticket, -2);
    EXPECT_EQ(reply.accountId, 0x80000001u);
    EXPECT_EQ(Units(reply.message), u"hi");
    EXPECT_EQ(reply.serverCount, 200);

    // Server entry: port 8080 at 35-36, a 16-bit id at the odd offset 1.
    std::vector<uint8_t> entry(69);
    entry[0] = 3;
    // The one-byte status puts the fields that follow at odd offsets, so the decoder cannot rely
    // on alignment.
    PutWord(entry, 1, 0xBEEF, 2);
    PutUnits(entry, 3, u"10.0.0.9");
    PutWord(entry, 35, 8080, 2);
    PutUnits(entry, 37, u"Blue");
    // 8080 is 0x1F90, stored with the low byte first. This checks the test's own bytes before the
    // decoder is judged by them.
    EXPECT_EQ(entry[35], 0x90);
    EXPECT_EQ(entry[36], 0x1F);
    const ServerEntry server = GatewayLink::DecodeServerEntry(ToArray(entry));
    EXPECT_EQ(server.entryStatus, 3);
    EXPECT_EQ(server.serverId, 0xBEEF);
    EXPECT_EQ(Units(server.host), u"10.0.0.9");
    EXPECT_EQ(server.port, 8080);
    EXPECT_EQ(Units(server.name), u"Blue");

    std::vector<uint8_t> hand(42);
    PutWord(hand, 0, 1);
    PutWord(hand, 4, 77);
    PutUnits(hand, 8, u"127.0.0.1");
    PutWord(hand, 40, 4000, 2);
    const HandOver over = LoginLink::DecodeHandOver(ToArray(hand));
    EXPECT_EQ(over.result, 1);
    EXPECT_EQ(over.ticket, 77);
    EXPECT_EQ(Units(over.host), u"127.0.0.1");
    EXPECT_EQ(over.port, 4000);

    std::vector<uint8_t> login(152);
    PutWord(login, 0, 1);
    // The field at 84 is the last one: 84 + 68 = 152, the record's size. Filled completely, it has
    // to end with the payload, as no zero unit follows.
    PutUnits(login, 84, std::u16string(34, u'z'));
    const LoginReply accepted = LoginLink::DecodeReply(ToArray(login));
    EXPECT_EQ(accepted.result, 1);
    EXPECT_EQ(Units(accepted.extraText3), std::u16string(34, u'z'));
    EXPECT_EQ(GameLink::DecodeReply(ToArray({5, 0, 0, 0})).result, 5);

    const std::vector<std::pair<const char*, std::function<void(Ref<Bytes>)>>> decoders = {
        {"reply head", [](Ref<Bytes> b) { GatewayLink::DecodeReplyHead(b); }},
        {"server entry", [](Ref<Bytes> b) { GatewayLink::DecodeServerEntry(b); }},
        {"login reply", [](Ref<Bytes> b) { LoginLink::DecodeReply(b); }},
        {"hand-over", [](Ref<Bytes> b) { LoginLink::DecodeHandOver(b); }},
        {"game reply", [](Ref<Bytes> b) { GameLink::DecodeReply(b); }},
    };
    // In the order of the decoders above; each size is the smallest payload its decoder takes.
    const std::vector<int32_t> sizes = {81, 69, 152, 42, 4};
    for (size_t i = 0; i < decoders.size(); ++i)
    {
        SCOPED_TRACE(decoders[i].first);
        // One byte short is an argument error, distinct from the null error checked next, and the
        // exact size raises nothing.
        EXPECT_EQ(RaisedName([&] { decoders[i].second(ToArray(std::vector<uint8_t>(sizes[i] - 1))); }),
                  "System.ArgumentException");
        EXPECT_EQ(RaisedName([&] { decoders[i].second(Ref<Bytes>()); }), "System.ArgumentNullException");
        EXPECT_EQ(RaisedName([&] { decoders[i].second(ToArray(std::vector<uint8_t>(sizes[i]))); }), "");
    }
}
