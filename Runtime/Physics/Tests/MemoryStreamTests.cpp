// The memory stream of cooked data: growth, reads bounded by what was
// written, the caller's memory.
#include "Runtime/Physics/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Writes values to memory streams and reads them back in order, following capacity, written length
// and read position separately, both for a buffer the stream owns and for one the caller lends it.
TEST(MemoryStream, TenThousandBytesGrowAnEmptyOwnedStreamOnceByTwentyThousand)
{
    MemoryStream stream;
    const std::vector<uint8_t> bytes(10000, 7);
    stream.storeBuffer(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(stream.GetCapacity(), 20000u);
    EXPECT_EQ(stream.GetLength(), 10000u);
    stream.storeBuffer(bytes.data(), 100);
    EXPECT_EQ(stream.GetCapacity(), 20000u);

    MemoryStream small;
    // Four bytes are enough to get 4096, so small writes do not grow the buffer each time; the
    // 10000 bytes above got twice their size.
    small.storeDword(1);
    EXPECT_EQ(small.GetCapacity(), 4096u);
    EXPECT_TRUE(small.OwnsBuffer());
}

TEST(MemoryStream, ReadsStopAtTheWrittenLengthNotTheCapacity)
{
    MemoryStream stream(4096);
    stream.storeByte(0x11).storeWord(0x2233).storeDword(0x44556677).storeFloat(1.5f).storeDouble(-2.25);
    EXPECT_EQ(stream.readByte(), 0x11);
    EXPECT_EQ(stream.readWord(), 0x2233);
    EXPECT_EQ(stream.readDword(), 0x44556677u);
    EXPECT_EQ(stream.readFloat(), 1.5f);
    EXPECT_EQ(stream.readDouble(), -2.25);
    // The buffer holds 4096 bytes, only 19 were written: nothing more to read.
    const uint32_t position = stream.GetReadPosition();
    // Filled with 9 so that a refused read can be seen to leave the destination alone.
    uint8_t destination[4] = {9, 9, 9, 9};
    EXPECT_FALSE(stream.readBuffer(destination, 4));
    EXPECT_EQ(destination[0], 9);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), position);
    // A refused read does not block the stream: the next byte written is the next one read.
    stream.storeByte(5);
    EXPECT_EQ(stream.readByte(), 5);
}

TEST(MemoryStream, TheCallersMemoryIsReadWrittenAndLeftToItsProvider)
{
    uint8_t memory[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The last argument is the length already written, so reads can start at once and the first
    // write lands at offset 8.
    MemoryStream stream(memory, sizeof(memory), 8);
    EXPECT_FALSE(stream.OwnsBuffer());
    EXPECT_EQ(stream.readDword(), 0x04030201u);
    stream.storeDword(0xAABBCCDD); // still fits: written in place
    EXPECT_EQ(stream.GetData(), memory);
    EXPECT_EQ(memory[8], 0xDD);
    stream.storeDword(0x01020304); // 16 is not below the capacity: moves out
    EXPECT_TRUE(stream.OwnsBuffer());
    EXPECT_NE(stream.GetData(), memory);
    EXPECT_EQ(stream.GetCapacity(), 16u + 4096u);
    EXPECT_EQ(std::memcmp(stream.GetData(), memory, 12), 0);
    EXPECT_EQ(memory[12], 0);
    // The read position survives the move: reading goes on at offset 4 of the new buffer.
    EXPECT_EQ(stream.readDword(), 0x08070605u);
    EXPECT_EQ(stream.readDword(), 0xAABBCCDDu);
    EXPECT_EQ(stream.readDword(), 0x01020304u);
}
} // namespace
