/*
 * Tests the stream reader and writer that present a series of fixed-size blocks as one run of
 * bytes. InitRead binds a reader to a source and a range, after which reads, skips and alignment
 * move its position; InitWrite binds a writer to a sink, and CompleteWriting finishes it. Blocks
 * of 8 or 16 bytes make values cross block edges often. Other tests cover leaving the range, which
 * is reported once and turns later reads into zeros, and large reads that go around the block
 * cache.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Transfer/CacheStreamReader.h"
#include "Runtime/Transfer/CacheStreamWriter.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
// Each byte equals its own index, wrapping after 255, so a value read back shows which positions
// it came from.
std::vector<uint8_t> CountingBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// Counts how the reader reaches the bytes: block locks and direct reads.
class CountingSource : public MemoryCacherReadBlocks
{
public:
    using MemoryCacherReadBlocks::MemoryCacherReadBlocks;
    void DirectRead(void* destination, size_t position, size_t size) override
    {
        directBytes += size;
        // The base class may lock blocks while it serves a direct read, and those calls arrive at
        // the override below. The flag keeps them out of lockedBlocks, so the list shows only what
        // the reader locked.
        m_InDirectRead = true;
        MemoryCacherReadBlocks::DirectRead(destination, position, size);
        m_InDirectRead = false;
    }
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        if (!m_InDirectRead)
            lockedBlocks.push_back(block);
        MemoryCacherReadBlocks::LockCacheBlock(block, start, end);
    }
    // Summed over all direct reads, so it does not tell how many calls there were.
    size_t directBytes = 0;
    std::vector<size_t> lockedBlocks; // by the reader itself

private:
    bool m_InDirectRead = false;
};

constexpr const char* kOutOfBounds = "Position out of bounds!";
}

TEST(CacheStreamReader, ValueAcrossABlockEdgeJoinsBothBlocks)
{
    const std::vector<uint8_t> bytes = CountingBytes(64);
    TestBlockSource source(bytes, 8);
    CacheStreamReader reader;
    reader.InitRead(source.Source(), 0, bytes.size());
    reader.SetPosition(6);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, 0x09080706u); // bytes 6, 7 of block 0 and 8, 9 of block 1
    EXPECT_EQ(reader.GetPosition(), 10u);
    uint64_t wide = 0;
    reader.SetPosition(12);
    reader.Read(wide); // straddles 12..19 over blocks 1 and 2
    // Byte 12 (0x0C) is the lowest and byte 19 (0x13) the highest, as on a little-endian host.
    EXPECT_EQ(wide, 0x131211100F0E0D0Cull);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.End(), 20u);
}

TEST(CacheStreamReader, ReadPastTheRangeReportsOnceAndYieldsZerosAfterwards)
{
    ConsoleCapture capture;
    const std::vector<uint8_t> bytes = CountingBytes(64);
    TestBlockSource source(bytes, 16);
    CacheStreamReader reader;
    reader.InitRead(source.Source(), 4, 20); // range [4, 24), ends inside block 1
    uint8_t scratch[19];
    // Reads 19 bytes from 4 and stops at 23, one byte before the range ends. The two-byte read
    // that follows thus starts inside the range and ends outside it.
    reader.ReadDirect(scratch, sizeof(scratch));
    EXPECT_EQ(scratch[18], 22);
    uint16_t pastEnd = 0xFFFF;
    reader.Read(pastEnd); // bytes 23 and 24: one past the maximum
    EXPECT_EQ(pastEnd, 0);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(capture.Count(kOutOfBounds), 1);
    // The first number is where the read would have ended, 23 + 2 = 25; the second is the end of
    // the range, 4 + 20 = 24.
    EXPECT_TRUE(capture.Contains("The file 'none' is corrupted! Remove it and launch kelto again!\n"
                                 "[Position out of bounds! 25 > 24]"));

    // Every later read is zero, the position no longer moves, nothing more is said.
    reader.SetPosition(5);
    uint8_t byte = 0xFF;
    reader.Read(byte);
    uint32_t word = 0xFFFFFFFF;
    reader.Read(word);
    reader.Skip(2);
    reader.Align();
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(word, 0u);
    // Still 23, where the failed read began: after an error, SetPosition, Skip and Align have no
    // effect.
    EXPECT_EQ(reader.End(), 23u);
    EXPECT_EQ(capture.Count(kOutOfBounds), 1);
}

TEST(CacheStreamReader, RangeEndingInALaterBlockStopsTheFastPathThere)
{
    ConsoleCapture capture;
    const std::vector<uint8_t> bytes = CountingBytes(64);
    TestBlockSource source(bytes, 16);
    CacheStreamReader reader;
    // Block 2 covers 32 to 47 but the range stops at 40, so the end of the block is not a
    // sufficient limit for a quick read.
    reader.InitRead(source.Source(), 0, 40); // ends inside block 2
    reader.SetPosition(36);
    uint32_t inside = 0;
    reader.Read(inside);
    EXPECT_EQ(inside, 0x27262524u);
    uint32_t outside = 0xFFFFFFFF;
    reader.Read(outside); // bytes 40..43 exist in the source but not in the range
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(capture.Count(kOutOfBounds), 1);
}

TEST(CacheStreamReader, PositionBeforeTheRangeAndPastTheSourceAreReported)
{
    const std::vector<uint8_t> bytes = CountingBytes(32);
    TestBlockSource source(bytes, 8);
    {
        ConsoleCapture capture;
        CacheStreamReader reader;
        reader.InitRead(source.Source(), 8, 8);
        // Positions count from the start of the source and not of the range, so 4 lies before [8,
        // 16). SetPosition reports this by itself, without a read.
        reader.SetPosition(4);
        EXPECT_TRUE(capture.Contains("[Position out of bounds! 4 < 8]"));
        EXPECT_EQ(capture.Count(kOutOfBounds), 1);
    }
    {
        ConsoleCapture capture;
        CacheStreamReader reader;
        reader.InitRead(source.Source(), 24, 16); // runs 8 bytes past the source
        uint8_t buffer[12];
        // The read would end at 24 + 12 = 36, inside the range's end of 40 but past the source's
        // 32, so the source length is a limit of its own. Even buffer[0] becomes 0, although byte
        // 24 exists.
        reader.ReadDirect(buffer, sizeof(buffer));
        EXPECT_TRUE(capture.Contains("[Position out of bounds! 36 > 32]"));
        EXPECT_EQ(capture.Count(kOutOfBounds), 1);
        EXPECT_EQ(buffer[0], 0);
    }
}

TEST(CacheStreamReader, AlignRoundsTheInBlockOffsetUpToFour)
{
    const std::vector<uint8_t> bytes = CountingBytes(64);
    TestBlockSource source(bytes, 16);
    const struct
    {
        size_t position;
        size_t aligned;
    } cases[] = {{4, 4}, {5, 8}, {7, 8}, {16, 16}, {18, 20}};
    // Position 18 is offset 2 in block 1; it rounds to 4 and gives 16 + 4 = 20. Rounding inside
    // the block matches rounding the whole position because the block size is a multiple of 4.
    for (const auto& c : cases)
    {
        CacheStreamReader reader;
        reader.InitRead(source.Source(), 0, bytes.size());
        reader.SetPosition(c.position);
        reader.Align();
        EXPECT_EQ(reader.GetPosition(), c.aligned) << "from " << c.position;
    }
}

TEST(CacheStreamReader, LargeReadBypassesTheCacheForWholeBlocks)
{
    constexpr size_t kBlock = 16;
    const std::vector<uint8_t> bytes = CountingBytes(8 * kBlock);
    // The source takes one pointer per block, so these step through a single vector 16 bytes at a
    // time. They point into bytes, which must stay alive and unchanged in size while the source is
    // used.
    std::vector<uint8_t*> pointers;
    for (size_t i = 0; i < bytes.size(); i += kBlock)
        pointers.push_back(const_cast<uint8_t*>(bytes.data()) + i);
    CountingSource source(pointers.data(), bytes.size(), kBlock);
    CacheStreamReader reader;
    reader.InitRead(source, 0, bytes.size());
    reader.SetPosition(kBlock - 5);
    // 58 bytes from position 11 end at 69: the last 5 bytes of block 0, blocks 1 to 3 whole, and
    // the first 5 of block 4.
    std::vector<uint8_t> out(3 * kBlock + 10);
    reader.ReadDirect(out.data(), out.size());
    EXPECT_EQ(source.directBytes, 3 * kBlock); // 5 bytes cached, 3 blocks direct, 5 bytes cached
    EXPECT_EQ(source.lockedBlocks, (std::vector<size_t>{0, 4}));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + kBlock - 5));
    EXPECT_EQ(reader.GetPosition(), kBlock - 5 + out.size());
}

TEST(CacheStreamWriter, AlignWritesZeroBytesAndValuesCrossBlockEdges)
{
    TestBlockSink sink(8);
    CacheStreamWriter writer;
    writer.InitWrite(sink);
    const uint16_t head = 0x0201;
    const uint32_t word = 0x06050403;
    writer.Write(head);
    writer.Write(word);
    EXPECT_EQ(writer.GetPosition(), 6u);
    writer.Align();     // offset 6 in block 0 -> two zero bytes
    EXPECT_EQ(writer.GetPosition(), 8u);
    const uint64_t wide = 0x0F0E0D0C0B0A0908ull;
    // Writes only the first three bytes of the value, 8, 9 and 10. The position becomes 11, so
    // Align adds a single zero to reach 12.
    writer.Write(&wide, 3);
    writer.Align();
    std::vector<uint8_t> big(21, 0x77);
    // From 12 the 21 bytes fill the last 4 of block 1, all of blocks 2 and 3, and 1 byte of block
    // 4.
    writer.WriteDirect(big.data(), big.size()); // several blocks
    EXPECT_TRUE(writer.CompleteWriting());
    // A count of 0 shows that the writer gave back each block it had locked, the last one
    // included.
    EXPECT_EQ(sink.locks, 0);
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 0, 0, 8, 9, 10, 0};
    const std::vector<uint8_t> bytes = sink.Bytes();
    // The sink reports the 33 bytes written and not the 40 that five blocks could hold.
    ASSERT_EQ(bytes.size(), 12u + 21u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    EXPECT_TRUE(std::all_of(bytes.begin() + 12, bytes.end(), [](uint8_t b) { return b == 0x77; }));
}
