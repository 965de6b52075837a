/*
 * Exercises the block-wise byte sources and sinks that the streams run on: a file cache with a
 * limit on kept blocks, a read joined across memory blocks, and a memory writer with 256-byte
 * blocks. LockCacheBlock hands out start and end pointers into a block, and each lock is paired
 * with an UnlockCacheBlock, which lets the file cache drop the block. The tests check counts,
 * lengths and contents, both directly and through stream readers and writers. Console output is
 * captured where a call should report a problem.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/CacheStreamWriter.h"
#include "Runtime/Transfer/FileCacherRead.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
std::vector<uint8_t> PatternBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // i * 7 alone repeats every 256 bytes, so equal offsets in different 256-byte blocks would
    // look the same. Adding i / 256 tells them apart: byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}
}

TEST(FileCacherRead, KeepsTheMostRecentlyLockedBlocksWithinTheMaximum)
{
    FileTestFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(3 * 64);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), folder / "blocks"));
    FileCacherRead cache(folder / "blocks", 64, 2);
    EXPECT_EQ(cache.GetFileLength(), bytes.size());
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    for (size_t block = 0; block < 3; ++block)
    {
        cache.LockCacheBlock(block, &start, &end);
        EXPECT_EQ(end - start, 64);
        EXPECT_EQ(start[5], bytes[block * 64 + 5]);
        // Unlocking at once makes the block free to go. Locking block 2 then exceeds the maximum
        // of 2, and block 0, locked longest ago, is dropped.
        cache.UnlockCacheBlock(block);
    }
    EXPECT_FALSE(cache.IsBlockCached(0));
    EXPECT_TRUE(cache.IsBlockCached(1));
    EXPECT_TRUE(cache.IsBlockCached(2));

    // Blocks that are all locked stay; the cache grows until they unlock.
    FileCacherRead locked(folder / "blocks", 64, 2);
    locked.LockCacheBlock(0, &start, &end);
    locked.LockCacheBlock(1, &start, &end);
    locked.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(locked.GetCachedBlockCount(), 3u);
    // Three blocks are held against a maximum of 2, so the first one unlocked is dropped at once,
    // without waiting for another lock.
    locked.UnlockCacheBlock(0);
    EXPECT_EQ(locked.GetCachedBlockCount(), 2u);
    EXPECT_FALSE(locked.IsBlockCached(0));
    locked.UnlockCacheBlock(1);
    locked.UnlockCacheBlock(2);
}

TEST(FileCacherRead, LastBlockHoldsOnlyTheFileTail)
{
    FileTestFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(10000);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), folder / "tail"));
    FileCacherRead cache(folder / "tail", 7168, 2);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    // Block 1 starts at 7168, which leaves 10000 - 7168 = 2832 bytes. end marks the end of the
    // data and not of a full block, so callers must use it instead of the block size.
    cache.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(end - start, 2832);
    EXPECT_EQ(start[2831], bytes[9999]);
    cache.UnlockCacheBlock(1);

    // A stream read through the cache equals the file.
    CacheStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    std::vector<uint8_t> out(bytes.size());
    // One read takes all 7168 bytes of block 0 and the 2832 of block 1.
    reader.ReadDirect(out.data(), out.size());
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(reader.End(), bytes.size());
}

TEST(FileCacherRead, MissingFileAndShortDirectReadAreReported)
{
    FileTestFolder folder;
    {
        // The inner scope ends this capture before the second one starts, so the two sets of
        // messages stay apart.
        ConsoleCapture capture;
        FileCacherRead missing(folder / "absent", 64, 2);
        EXPECT_TRUE(capture.Contains("Could not open file " + (folder / "absent") + " for read"));
        EXPECT_EQ(missing.GetFileLength(), 0u);
    }
    const std::vector<uint8_t> bytes = PatternBytes(100);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), folder / "short"));
    FileCacherRead cache(folder / "short", 64, 2);
    ConsoleCapture capture;
    std::vector<uint8_t> out(40, 0xFF);
    // Asks for 40 bytes at 80 of a 100-byte file, so only 20 exist: out[0] to out[19] receive
    // bytes 80 to 99. The 0xFF fill makes the zero at out[20] show up as written.
    cache.DirectRead(out.data(), 80, out.size());
    EXPECT_TRUE(capture.Contains("m_FileSize - position < size"));
    EXPECT_EQ(out[19], bytes[99]);
    EXPECT_EQ(out[20], 0); // what the file does not have reads as zero
}

TEST(MemoryBlocks, ReadFileCacheJoinsTheTailHeadAndMiddleOfBlocks)
{
    const std::vector<uint8_t> bytes = PatternBytes(3 * 32);
    TestBlockSource source(bytes, 32);
    std::vector<uint8_t> out(40);
    ReadFileCache(source.Source(), out.data(), 28, out.size()); // 4 of block 0, all of 1, 4 of 2
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 28));
    EXPECT_EQ(source.Source().GetPathName(), "none");
}

TEST(BlockMemoryCacheWriter, CompletingKeepsLengthOver256PlusOneBlocks)
{
    // The blocks kept are length / 256 + 1 in whole-number division: 255 gives 1, 700 gives 3. An
    // exact multiple such as 256 therefore keeps one more block than its bytes fill, and length 0
    // still keeps one.
    const struct
    {
        size_t length;
        size_t blocks;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {700, 3}};
    for (const auto& c : cases)
    {
        BlockMemoryCacheWriter writer(kMemTempOverflow);
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        // Locking block 4 allocates five blocks, more than any case keeps, so CompleteWriting has
        // to cut the count each time.
        writer.LockCacheBlock(4, &start, &end);
        writer.UnlockCacheBlock(4);
        EXPECT_TRUE(writer.CompleteWriting(c.length));
        EXPECT_EQ(writer.GetBlockCount(), c.blocks) << c.length;
        EXPECT_EQ(writer.GetFileLength(), c.length);
    }
}

TEST(BlockMemoryCacheWriter, LockingAllocatesEveryBlockUpToTheOneAskedFor)
{
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    writer.LockCacheBlock(3, &start, &end);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    EXPECT_EQ(end - start, 256);
    EXPECT_EQ(writer.GetLockCount(), 1);
    writer.UnlockCacheBlock(3);
    EXPECT_EQ(writer.GetLockCount(), 0);
    EXPECT_EQ(writer.GetPathName(), "MemoryStream");

    // Far past the reserved 256 pointers: the array grows.
    writer.LockCacheBlock(600, &start, &end);
    writer.UnlockCacheBlock(600);
    EXPECT_EQ(writer.GetBlockCount(), 601u);
}

TEST(BlockMemoryCacheWriter, SecondWriteReusesTheBlocksAndReadsBackInPlace)
{
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    const std::vector<uint8_t> first = PatternBytes(1000);
    {
        CacheStreamWriter stream;
        stream.InitWrite(writer);
        stream.WriteDirect(first.data(), first.size());
        EXPECT_TRUE(stream.CompleteWriting());
    }
    // Remembered to show that the second write lands in the same memory. The 1000 bytes needed 4
    // blocks; completing the 300 bytes leaves 300 / 256 + 1 = 2.
    const uint8_t* firstBlock = writer.GetCacheBlocks()[0];
    std::vector<uint8_t> second(300, 0x5A);
    {
        CacheStreamWriter stream;
        stream.InitWrite(writer);
        stream.WriteDirect(second.data(), second.size());
        EXPECT_TRUE(stream.CompleteWriting());
    }
    EXPECT_EQ(writer.GetCacheBlocks()[0], firstBlock);
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.GetLockCount(), 0);

    // The source reads the writer's own blocks, as the address check below shows, so the writer
    // must outlive it and must not release or move them meanwhile.
    MemoryCacherReadBlocks source(writer.GetCacheBlocks(), writer.GetFileLength(), writer.GetCacheSize());
    std::vector<uint8_t> out(second.size());
    // Crosses a block edge: 256 bytes come from block 0 and 44 from block 1.
    ReadFileCache(source, out.data(), 0, out.size());
    EXPECT_EQ(out, second);
    EXPECT_EQ(source.GetAddressOfMemory(), firstBlock);
}

TEST(BlockMemoryCacheWriter, WholeMemoryAddressIsNotOffered)
{
    ConsoleCapture capture;
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    // Blocks are separate allocations, so there is no single address for the whole content. The
    // answer is null plus a message, and a caller has to check for it.
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
    FileTestFolder folder;
    // Opening the absent file adds its own message to the same capture, which does not disturb the
    // search for the one below.
    FileCacherRead cache(folder / "absent", 64, 2);
    EXPECT_EQ(cache.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}
