// The frame format against golden bytes worked out apart from the client:
// header words and their bits, the checksum, the scrambler and its keys.
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/Tests/GoldenFrames.h"
#include "Game/Session/Tests/SessionTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SessionTest;
using Game::FrameHeader;
using Game::FrameReader;
using Game::NetPacket;
using Game::PacketCrc16;
using Game::PacketScrambler;

// Checks both directions for each golden frame: the encoder must produce the wire bytes, then a
// fresh reader must turn those bytes back into the type, id and payload. The fixed 64-bit value at
// the end checks the header conversions on their own.
TEST(FrameFormatTest, FramesMatchTheGoldenBytesAndReadBack)
{
    for (const GoldenFrame& golden : GoldenFrames())
    {
        SCOPED_TRACE(golden.name);
        Ref<PacketScrambler> scrambler = golden.keyed ? KeyedScrambler(golden.key) : nullptr;
        const std::vector<uint8_t> wire = BuildFrame(golden.type, golden.id, golden.payload, scrambler);
        // Stops the test on a size mismatch, since the mask loop below indexes the wire and plain
        // frames side by side.
        ASSERT_EQ(wire.size(), golden.wire.size());
        EXPECT_EQ(wire, golden.wire);
        // Type 9 is binary 1001 and keeps only 001, so bit 3 stays clear. On keyed frames this
        // byte is already masked, and the check holds because the first mask byte of each key in
        // the table has bit 3 clear; a new keyed entry needs such a key as well.
        EXPECT_EQ(wire[0] & 0x08, 0) << "bit 3 of word 0";
        if (golden.keyed)
        {
            // Header byte i and payload byte i carry the same mask.
            const std::vector<uint8_t> plain = BuildFrame(golden.type, golden.id, golden.payload);
            // XOR of the wire and plain bytes yields the mask. For the ten-byte keyed frame,
            // header byte 0 gives 0x72 ^ 0x32 = 0x40 and payload byte 0 gives 0x50 ^ 0x10 = 0x40.
            // The second bound stops at the end of payloads shorter than 8 bytes.
            for (size_t i = 0; i < 8 && 8 + i < wire.size(); ++i)
                EXPECT_EQ(wire[i] ^ plain[i], wire[8 + i] ^ plain[8 + i]) << i;
        }

        // The client's own reader takes the golden bytes back.
        Ref<FrameReader> reader = Aotrun::New<FrameReader>();
        if (golden.keyed)
            reader->scrambler = KeyedScrambler(golden.key);
        reader->Append(static_cast<int32_t>(golden.wire.size()), ToArray(golden.wire));
        ASSERT_EQ(reader->Parse(golden.keyed, 0, static_cast<int32_t>(golden.wire.size())), FrameReader::ResultWhole);
        ASSERT_EQ(reader->packets->get_Count(), 1);
        Ref<NetPacket> packet = reader->packets->get_Item(0);
        // The expected values are cut as the encoder cuts them: type 9 reads back as 1 and id 4100
        // as 4.
        EXPECT_EQ(packet->type, golden.type & 7);
        EXPECT_EQ(packet->id, golden.id & 0xFFF);
        EXPECT_EQ(packet->length, golden.wire.size());
        EXPECT_EQ(packet->headerLength, 8);
        EXPECT_EQ(ToVector(packet->payload), golden.payload);
        // A frame without payload yields a null payload, not an empty array.
        EXPECT_EQ(packet->payload == nullptr, golden.payload.empty());
    }
    // 65527 payload bytes and the 8-byte header make 65535, the most a 16-bit length word can
    // hold. This relies on the largest frame staying last in the table.
    EXPECT_EQ(GoldenFrames().back().payload.size(), static_cast<size_t>(FrameHeader::MaxPayloadLength));

    // Header words: little-endian both ways, and the 64-bit form word 0 low.
    const uint64_t packed = 0x4433221100FFA012ull;
    EXPECT_EQ(ToVector(Aotrun::New<Game::NetClient>()->PackHeader(packed)),
              (std::vector<uint8_t>{0x12, 0xA0, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x44}));
    const FrameHeader header = Aotrun::New<FrameReader>()->ParseHeader(ToArray({0x12, 0xA0, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(header.kind, 0xA012);
    EXPECT_EQ(header.length, 0x00FF);
    EXPECT_EQ(header.reserved, 0x2211);
    EXPECT_EQ(header.checksum, 0x4433);
    EXPECT_EQ(header.ToUInt64(), packed);
    EXPECT_EQ(FrameHeader::FromUInt64(packed).ToUInt64(), packed);
    // Seven bytes is one short of a header.
    EXPECT_EQ(DataIOTest::RaisedName([] { Aotrun::New<FrameReader>()->ParseHeader(Bytes::New(7)); }),
              "System.ArgumentException");
}

// Besides the golden sums, this checks the lookup tables, the count argument and the development
// log line.
TEST(FrameFormatTest, ChecksumsAreTheRemainderModulo0x1021)
{
    for (const GoldenChecksum& golden : GoldenChecksums())
    {
        Ref<Bytes> bytes = ToArray(golden.bytes);
        EXPECT_EQ(PacketCrc16::Compute(bytes, bytes->Length()), golden.checksum) << golden.bytes.size() << " bytes";
    }
    // Entry i is the remainder of i shifted left by 16 bits, so entry 1 is the low 16 bits of the
    // polynomial itself.
    EXPECT_EQ(PacketCrc16::Statics().wordTable[1], 0x1021);
    EXPECT_EQ(PacketCrc16::Statics().wordTable[255], 0x1EF0);
    // A single byte is already smaller than the 16-bit divisor, so its remainder is the byte
    // itself.
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(PacketCrc16::Statics().byteTable[i], i);
    // Only the first count bytes count.
    EXPECT_EQ(PacketCrc16::Compute(ToArray({'1', '2', '3', '4', '5', '6', '7', '8', '9', 0x55}), 9), 0xBEEF);
    // A count past the array's end raises and yields no sum.
    EXPECT_EQ(DataIOTest::RaisedName([] { PacketCrc16::Compute(Bytes::New(2), 3); }), "System.IndexOutOfRangeException");

    // Development builds write each sum to the console.
    DataIOTest::LoggedLines().clear();
    DataIOTest::SetDebugBuild(true);
    // 1872 is 0x0750, the golden sum for "hello". The second call, with the debug flag off, must
    // add no line, so exactly one is expected.
    PacketCrc16::Compute(ToArray({'h', 'e', 'l', 'l', 'o'}), 5);
    DataIOTest::SetDebugBuild(false);
    PacketCrc16::Compute(ToArray({'h', 'e', 'l', 'l', 'o'}), 5);
    EXPECT_EQ(DataIOTest::LoggedLines(), std::vector<std::string>{"PacketCrc16: 1872"});
}

TEST(FrameFormatTest, TheScramblerMasksFromIndexZeroAndUndoesItself)
{
    Ref<PacketScrambler> scrambler = KeyedScrambler(u"session key");
    const std::vector<uint8_t> header = {0x32, 0x18, 0x12, 0x00, 0x00, 0x00, 0x85, 0xA9};
    Ref<Bytes> first = ToArray(header);
    // Two equal copies go through the same scrambler in turn; if it carried its position over, the
    // second copy would come out different.
    Ref<Bytes> second = ToArray(header);
    EXPECT_EQ(scrambler->Apply(first, 8).Get(), first.Get()) << "the same array comes back";
    scrambler->Apply(second, 8);
    EXPECT_EQ(ToVector(first), ToVector(second)) << "no position kept between calls";
    EXPECT_NE(ToVector(first), header);
    scrambler->Apply(first, 8);
    EXPECT_EQ(ToVector(first), header) << "twice restores";

    // The mask runs permutation[7..255], then [0...]; bytes past count stay.
    Ref<Bytes> zeros = Bytes::New(300);
    // Zero bytes come out as the mask itself. Index 0 shows permutation[7], index 248 shows
    // permutation[255], and index 249 wraps to permutation[0], so 290 bytes reach well past the
    // wrap while the last ten show that count is respected.
    scrambler->Apply(zeros, 290);
    for (int32_t i = 0; i < 290; ++i)
        ASSERT_EQ(zeros[i], scrambler->permutation[(i + 7) % 256]) << i;
    for (int32_t i = 290; i < 300; ++i)
        EXPECT_EQ(zeros[i], 0) << i;
    std::vector<uint8_t> sorted = ToVector(scrambler->permutation);
    // Once sorted, a true permutation has each value equal to its index, so a repeated or absent
    // value shows up at once.
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(sorted[i], i) << "a permutation";

    // An unkeyed scrambler changes nothing.
    Ref<Bytes> plain = ToArray(header);
    Aotrun::New<PacketScrambler>()->Apply(plain, 8);
    EXPECT_EQ(ToVector(plain), header);

    // Keys: a 1-unit key repeats; units count by their low byte; units past
    // the 256th are unused.
    EXPECT_EQ(ToVector(KeyedScrambler(u"A")->keyBytes), std::vector<uint8_t>(256, 0x41));
    // 0x0141 has the low byte 0x41, so this key gives the same bytes as "A".
    EXPECT_EQ(ToVector(KeyedScrambler(u"\u0141")->keyBytes), std::vector<uint8_t>(256, 0x41));
    std::u16string longKey(256, u'k');
    EXPECT_EQ(ToVector(KeyedScrambler(longKey + u"tail")->permutation), ToVector(KeyedScrambler(longKey)->permutation));
    // Index 3 is the first one past the three units, so the key starts over at 'k'.
    EXPECT_EQ(KeyedScrambler(u"key")->keyBytes[3], 'k');

    // An empty key: zero key bytes and one warning per run.
    DataIOTest::LoggedLines().clear();
    DataIOTest::LoggedLevels().clear();
    // The flag is static and outlives a test, so it is cleared here to make the count independent
    // of which tests ran before. Two empty keys follow and only one line may appear.
    PacketScrambler::Statics().warnedEmptyKey = false;
    EXPECT_EQ(ToVector(KeyedScrambler(u"")->keyBytes), std::vector<uint8_t>(256, 0));
    KeyedScrambler(u"");
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 1u);
    EXPECT_EQ(DataIOTest::LoggedLevels()[0], 1);
    EXPECT_EQ(DataIOTest::RaisedName([&] { scrambler->Apply(ToArray({1, 2}), 3); }), "System.IndexOutOfRangeException");
}
