// The frame reader over its ring: results, consumedLength, the incomplete
// count and the packets, for runs placed anywhere in the ring; every read
// bounded for any bytes, start and count.
#include "Game/Session/FrameReader.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/Tests/SessionTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace SessionTest;
using Game::FrameReader;
using Game::NetLog;
using Game::NetPacket;
using Aotrun::operator""_s;

namespace
{
constexpr int32_t kRing = FrameReader::DefaultRingSize;
// Marks a value a step does not check; -1 works because the table expects no negative count or
// length.
constexpr int32_t kSkip = -1;

// One Parse call and what it should leave behind. A case's steps share one reader, so the
// incomplete count, consumedLength and the packets carry over from step to step.
struct Step
{
    int32_t offset; // from the case's first byte
    int32_t available;
    int32_t result;
    int32_t consumed = kSkip;   // consumedLength after the step
    int32_t incomplete = kSkip; // incompleteCount after the step
    int32_t repeat = 1;         // the step's parse this many times; the last one checked
};

struct ExpectedPacket
{
    uint8_t type;
    uint16_t id;
    std::vector<uint8_t> payload;
};

// One row of the table: bytes placed at a chosen ring position, the parses run over them, and the
// packets left at the end.
struct ReaderCase
{
    const char* name;
    bool keyed;
    int32_t ringStart; // where the case's bytes go in the ring
    // All chunks are in the ring before the first step runs. A partly received frame is therefore
    // imitated by a step's smaller available count, not by appending later.
    std::vector<std::vector<uint8_t>> chunks; // appended in turn
    std::vector<Step> steps;
    std::vector<ExpectedPacket> packets; // oldest first, after every step
    bool logsNothing = false;
};

const std::vector<uint8_t> kTen = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0};
const std::vector<uint8_t> kFour = {1, 2, 3, 4};

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Half-open: Slice(frame, 0, 10) and Slice(frame, 10, 18) together give the 18 bytes once. The
// bounds must lie within the vector, as nothing checks them.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + to);
}

std::vector<uint8_t> WithBadChecksum(std::vector<uint8_t> frame)
{
    // Byte 6 is the low byte of the checksum word, so the type, id and length stay valid and only
    // the checksum test can fail.
    frame[6] ^= 0x01;
    return frame;
}

// A file that cannot be read counts as -1, so even an empty log created later compares as growth.
int64_t FileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

// Gives each test its own temporary folder with the log switched on, so log sizes start fresh.
class FrameReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/kelto-frame-reader-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        NetLog::Start(System::String::New(m_Folder), "net.log"_s);
    }
    void TearDown() override
    {
        // Comes before the folder is removed, so that nothing is logged to a path that is gone.
        Aotrun::New<NetLog>(); // the log off again
        std::filesystem::remove_all(m_Folder);
    }
    std::string LogPath() const { return m_Folder + "/net.log"; }

    std::string m_Folder;
};
} // namespace

TEST_F(FrameReaderTest, ParsesRunsAsTheCallerCutsThem)
{
    const std::vector<uint8_t> frame = BuildFrame(2, 0x183, kTen);    // 18 bytes
    const std::vector<uint8_t> small = BuildFrame(1, 7, kFour);        // 12 bytes
    const std::vector<uint8_t> bare = BuildFrame(1, 1, {});            // 8 bytes
    const std::vector<uint8_t> tiny = BuildFrame(2, 0x201, {0x42});    // 9 bytes
    Ref<Game::PacketScrambler> key = KeyedScrambler(u"session key");
    const std::vector<uint8_t> keyed = BuildFrame(2, 0x183, kTen, key);
    // Bytes 2 and 3 hold the length word 7, less than the 8-byte header every frame must have.
    const std::vector<uint8_t> shortLength = {0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 1, 2, 3, 4};
    const ExpectedPacket framePacket{2, 0x183, kTen};

    // Results: 1 is a run that is exactly one frame, 2 a frame with more bytes after it, 3 an
    // incomplete frame, 10 a bad checksum, 11 too many incomplete parses, 12 an impossible length.
    // For the two-frame run of 21 bytes, the first parse gives 2 and consumedLength 12; the next
    // starts at offset 12 with the 9 bytes left and gives 1. The keyed frame read as plain gives 3
    // because its masked length word, 0x113A or 4410, exceeds the 18 bytes available.
    const std::vector<ReaderCase> cases = {
        {"a frame stored without a wrap", false, 100, {frame}, {{0, 18, 1, kSkip, 0}}, {framePacket}},
        {"a frame whose header crosses the ring's end", false, kRing - 3, {frame}, {{0, 18, 1}}, {framePacket}},
        {"a frame whose payload crosses the ring's end", false, kRing - 12, {frame}, {{0, 18, 1}}, {framePacket}},
        {"a frame that ends at the ring's end", false, kRing - 18, {frame}, {{0, 18, 1}}, {framePacket}},
        {"two frames in one run", false, 0, {Joined(small, tiny)},
         {{0, 21, 2, 12, 0}, {12, 9, 1, 12, 0}}, {{1, 7, kFour}, {2, 0x201, {0x42}}}},
        {"a frame split over two runs", false, kRing - 10, {Slice(frame, 0, 10), Slice(frame, 10, 18)},
         {{0, 10, 3, kSkip, 1}, {0, 18, 1, kSkip, 0}}, {framePacket}},
        {"a run under 8 bytes", false, 0, {Slice(frame, 0, 7)}, {{0, 7, 3, 0, 1}, {0, 0, 3, 0, 2}}, {}, true},
        {"an 8-byte frame without payload", false, 0, {bare}, {{0, 8, 1}}, {{1, 1, {}}}},
        {"a keyed frame, unscrambled before the length test and the checksum", true, kRing - 5, {keyed},
         {{0, 17, 3}, {0, 18, 1}}, {framePacket}},
        {"a keyed frame read as plain", false, 0, {keyed}, {{0, 18, 3}}, {}},
        {"a bad checksum in a longer run", false, 0, {Joined(WithBadChecksum(small), tiny)},
         {{0, 5, 3, 0, 1}, {0, 21, 10, 12, 0}, {12, 9, 1, 12, 0}}, {{2, 0x201, {0x42}}}},
        {"a bad checksum in a run of its own", false, 0, {WithBadChecksum(small)}, {{0, 12, 10, 0, 0}}, {}},
        {"10001 incomplete parses give 11 until a whole frame", false, 0, {frame},
         {{0, 17, 3, kSkip, 10000, 10000}, {0, 17, 11, kSkip, 10001}, {0, 9, 11, kSkip, 10002},
          {0, 18, 1, kSkip, 0}, {0, 17, 3, kSkip, 1}},
         {framePacket}},
        {"a length word of 7 gives 12 and changes nothing", false, 0, {shortLength},
         {{0, 5, 3, 0, 1}, {0, 12, 12, 0, 1}, {0, 8, 12, 0, 1}}, {}},
    };

    for (const ReaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<FrameReader> reader = Aotrun::New<FrameReader>();
        if (c.keyed)
            reader->scrambler = key;
        // Append writes from here, which puts the case's first byte at ringStart and lets a frame
        // cross the ring's end.
        reader->writePosition = c.ringStart;
        int32_t total = 0;
        for (const std::vector<uint8_t>& chunk : c.chunks)
        {
            reader->Append(static_cast<int32_t>(chunk.size()), ToArray(chunk));
            total += static_cast<int32_t>(chunk.size());
        }
        EXPECT_EQ(reader->writePosition, (c.ringStart + total) % kRing);
        // Taken after the appends, so any growth seen below comes from the parses.
        const int64_t logBefore = FileSize(LogPath());
        for (const Step& step : c.steps)
        {
            const int32_t start = (c.ringStart + step.offset) % kRing;
            int32_t result = 0;
            // Only the last result is compared. The 10000 repeats bring the incomplete count to
            // the last value that still gives 3; one more parse gives 11.
            for (int32_t k = 0; k < step.repeat; ++k)
                result = reader->Parse(c.keyed, start, step.available);
            EXPECT_EQ(result, step.result) << "at " << step.offset << ", " << step.available << " bytes";
            if (step.consumed != kSkip)
            {
                EXPECT_EQ(reader->consumedLength, step.consumed) << "at " << step.offset;
            }
            if (step.incomplete != kSkip)
            {
                EXPECT_EQ(reader->incompleteCount, step.incomplete) << "at " << step.offset;
            }
        }
        // Packets pile up over the steps, and a bad checksum or a length of 7 adds none. A wrong
        // count stops the test before the list is indexed.
        ASSERT_EQ(reader->packets->get_Count(), static_cast<int32_t>(c.packets.size()));
        for (size_t i = 0; i < c.packets.size(); ++i)
        {
            Ref<NetPacket> packet = reader->packets->get_Item(static_cast<int32_t>(i));
            EXPECT_EQ(packet->type, c.packets[i].type) << i;
            EXPECT_EQ(packet->id, c.packets[i].id) << i;
            EXPECT_EQ(packet->length, 8 + c.packets[i].payload.size()) << i;
            EXPECT_EQ(ToVector(packet->payload), c.packets[i].payload) << i;
        }
        EXPECT_EQ(reader->writePosition, (c.ringStart + total) % kRing) << "parsing leaves the ring alone";
        if (c.logsNothing)
            EXPECT_EQ(FileSize(LogPath()), logBefore);
        else
            EXPECT_GT(FileSize(LogPath()), logBefore);
    }
}

TEST_F(FrameReaderTest, RingPacketsMatchAndBadCallsAreRefused)
{
    // The ring constructor of a packet wraps as the reader does.
    const std::vector<uint8_t> frame = BuildFrame(2, 0x183, kTen);
    Ref<FrameReader> reader = Aotrun::New<FrameReader>();
    // With 18 bytes from 11 before the end, the header and 3 payload bytes fit and the other 7
    // wrap to the front, leaving writePosition at 7 for the check further down.
    reader->writePosition = kRing - 11;
    reader->Append(18, ToArray(frame));
    // 0x1832 is the header's first word: id 0x183 shifted left by 4, with type 2 in the low bits.
    Ref<NetPacket> fromRing = Aotrun::New<NetPacket>(uint16_t{0x1832}, uint16_t{18}, reader->ring, kRing - 11, kRing);
    EXPECT_EQ(ToVector(fromRing->payload), kTen);
    EXPECT_EQ(fromRing->type, 2);
    EXPECT_EQ(fromRing->id, 0x183);
    Ref<NetPacket> empty = Aotrun::New<NetPacket>();
    EXPECT_EQ(empty->length + empty->headerLength + empty->type + empty->id, 0);
    EXPECT_TRUE(empty->payload == nullptr);

    using DataIOTest::RaisedName;
    EXPECT_EQ(RaisedName([&] { reader->Parse(false, -1, 20); }), "System.ArgumentOutOfRangeException");
    // Valid starts run from 0 to kRing - 1, so the ring size itself is already refused.
    EXPECT_EQ(RaisedName([&] { reader->Parse(false, kRing, 20); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { reader->Append(kRing + 1, Bytes::New(kRing + 1)); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { reader->Append(5, Bytes::New(4)); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { reader->Append(1, nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(reader->writePosition, 7) << "refused appends change nothing";
    EXPECT_EQ(RaisedName([&] { Aotrun::New<NetPacket>(uint16_t{0}, uint16_t{20}, reader->ring, kRing, kRing); }),
              "System.ArgumentOutOfRangeException");
}

TEST_F(FrameReaderTest, EveryParseStaysInsideTheRing)
{
    // A small ring of arbitrary bytes: every start, every available count up
    // to past the ring, plain and keyed. The sanitizers watch the reads.
    constexpr int32_t kSmall = 64;
    // The fixed seed makes a failing run repeat with the same bytes.
    std::mt19937 random(138);
    Aotrun::New<NetLog>(); // no dumps: this is about bounds
    for (const bool keyed : {false, true})
    {
        Ref<FrameReader> reader = Aotrun::New<FrameReader>();
        reader->scrambler = KeyedScrambler(u"bounds");
        // Size and array are replaced together: the size governs where reads wrap, so it must
        // match the array.
        reader->ringSize = kSmall;
        reader->ring = Bytes::New(kSmall);
        for (int32_t start = 0; start < kSmall; ++start)
        {
            for (int32_t i = 0; i < kSmall; ++i)
                reader->ring[i] = static_cast<uint8_t>(random());
            // Now and then a short length word, so short frames show up too.
            if (start % 3 == 0)
            {
                // Bytes 2 and 3 from the start are the length word. In the plain pass, values 0 to
                // 79 cover lengths below the header's 8, lengths that fit, and lengths beyond the
                // 64-byte ring; both indexes wrap because the header may cross the end.
                reader->ring[(start + 2) % kSmall] = static_cast<uint8_t>(random() % 80);
                reader->ring[(start + 3) % kSmall] = 0;
            }
            for (int32_t available : {-1, 0, 1, 7, 8, 9, 16, 63, 64, 65, 80, 65535, 70000})
            {
                const int32_t result = reader->Parse(keyed, start, available);
                // Arbitrary bytes have no predictable outcome, so any of the reader's results
                // passes; what matters is that it returns one without raising or reading outside
                // the array.
                ASSERT_TRUE(result == 1 || result == 2 || result == 3 || result == 10 || result == 11 || result == 12)
                    << result << " at " << start << ", " << available;
            }
        }
    }
}
