/*
 * Checks the bytes BlobWrite produces for a given target: offset pointers, alignment, byte order,
 * sharing of equal structures and whole trees. The low-level tests drive the writer by hand: Push
 * reserves a structure, TransferOffsetPtr handles one pointer slot, and an inner Push, transfer
 * and Pop write the pointed-to data before the outer Pop. The tree test lets Transfer do this
 * through Leaf and Root, then follows the offsets in the finished buffer. A stored offset counts
 * from its own slot, so a reader adds the slot's position to the value.
 */
#include "Runtime/Serialization/BlobWrite.h"

#include "Runtime/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kTarget32 = 9; // a 32-bit target

std::vector<uint8_t> Bytes(const BlobWrite::Container& buffer) { return {buffer.begin(), buffer.end()}; }

int64_t ReadOffset64(const BlobWrite::Container& buffer, size_t at)
{
    // Copied instead of cast, because the bytes at an arbitrary position need not be aligned for
    // int64_t. Nothing checks that at + 8 lies within the buffer, so the caller must.
    int64_t value;
    std::memcpy(&value, buffer.data() + at, 8);
    return value;
}

int32_t ReadInt32(const BlobWrite::Container& buffer, size_t at)
{
    int32_t value;
    std::memcpy(&value, buffer.data() + at, 4);
    return value;
}

TEST(BlobWrite, NullPointerWritesZeroAndAnEmptyRecord)
{
    BlobWrite::Container buffer;
    BlobWrite writer(buffer, kTransferNoFlags, kTarget32);
    // All bits set, so the zeros expected at the end show that Push reserves cleared room and does
    // not copy the source.
    const uint32_t root[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    writer.Push(sizeof(root), root, 4);
    EXPECT_FALSE(writer.GetPushNext());
    BlobWrite::ReduceCopyData record;
    record.position = 1;
    writer.TransferOffsetPtr(false, record, 4);
    EXPECT_EQ(record.position, BlobWrite::kNullRecord);
    EXPECT_EQ(record.target, 0xFFFFF);
    EXPECT_EQ(record.bufferSize, 0xFFFFF);
    // After a null pointer there is no structure to push, so this stays false; a pointer that is
    // set turns it true, as the next test shows.
    EXPECT_FALSE(writer.GetPushNext());
    writer.Pop();
    EXPECT_EQ(Bytes(buffer), std::vector<uint8_t>(8, 0));
}

TEST(BlobWrite, PointedStructureGoesAfterTheEndAtItsAlignment)
{
    BlobWrite::Container buffer;
    BlobWrite writer(buffer, kTransferNoFlags, kTarget32);
    const uint8_t root[8] = {};
    const int32_t child = 0x01020304;
    writer.Push(sizeof(root), root, 4);
    BlobWrite::ReduceCopyData record;
    // The root ends at 8 and the alignment of 16 moves the child to 16. The slot is at 0, so the
    // offset is 16 - 0 = 16, while bufferSize keeps the 8 from before the padding.
    writer.TransferOffsetPtr(true, record, 16);
    EXPECT_TRUE(writer.GetPushNext());
    EXPECT_EQ(record.position, 0);
    EXPECT_EQ(record.target, 16);
    EXPECT_EQ(record.bufferSize, 8);
    writer.Push(sizeof(child), &child, 16);
    writer.TransferBasicData(child);
    writer.Pop();
    writer.Pop();
    ASSERT_EQ(buffer.size(), 20u);
    EXPECT_EQ(ReadInt32(buffer, 0), 16);
    EXPECT_EQ(ReadInt32(buffer, 16), 0x01020304);
    // Bytes 4 to 7 are the untransferred rest of the root and 8 to 15 are padding; both must be
    // zero.
    for (size_t i = 4; i < 16; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
}

TEST(BlobWrite, TargetDecidesOffsetWidthSlotSizeAndByteOrder)
{
    struct Case
    {
        int32_t target;
        uint32_t flags;
        bool is64Bit;
        // Bytes a pointer slot takes up, which can exceed the offset's width: the running platform
        // stores an 8-byte offset in a 16-byte slot.
        size_t slot;
    };
    // The 32-bit target appears with and without the swap flag, which shows that the byte order
    // follows the flag and not the target number.
    const Case cases[] = {
        {BlobWrite::kRunningPlatform, kTransferNoFlags, true, 16},
        {kTarget32, kTransferNoFlags, false, 4},
        {19, kTransferNoFlags, true, 8},
        {25, kTransferSwapEndianess, true, 8},
        {kTarget32, kTransferSwapEndianess, false, 4},
    };
    for (const Case& c : cases)
    {
        BlobWrite::Container buffer;
        BlobWrite writer(buffer, c.flags, c.target);
        EXPECT_EQ(writer.Is64Bit(), c.is64Bit) << c.target;
        EXPECT_EQ(writer.GetOffsetPtrSlotSize(), c.slot) << c.target;
        EXPECT_EQ(writer.IsNativeTarget(), c.target == BlobWrite::kRunningPlatform);
        writer.WritePtrValue(0, 0x0102); // outside the buffer: nothing
        EXPECT_TRUE(buffer.empty());
        const uint8_t root[16] = {};
        writer.Push(sizeof(root), root, 8);
        writer.WritePtrValue(0, 0x0102);
        std::vector<uint8_t> expected(16, 0);
        const size_t width = c.is64Bit ? 8 : 4;
        const bool swap = (c.flags & kTransferSwapEndianess) != 0;
        // The low byte 0x02 comes first without swapping. With swapping it comes last: at 7, with
        // 0x01 at 6, for width 8, or at 3 and 2 for width 4.
        expected[swap ? width - 1 : 0] = 0x02;
        expected[swap ? width - 2 : 1] = 0x01;
        EXPECT_EQ(Bytes(buffer), expected) << c.target;
    }
}

TEST(BlobWrite, ReduceCopiesKeepsEqualStructuresOnce)
{
    for (const bool reduce : {false, true})
    {
        BlobWrite::Container buffer;
        BlobWrite writer(buffer, kTransferNoFlags, kTarget32);
        writer.SetReduceCopies(reduce);
        const int32_t root[2] = {};
        const int32_t value = 7;
        writer.Push(sizeof(root), root, 4);
        for (int i = 0; i < 2; ++i)
        {
            BlobWrite::ReduceCopyData record;
            // Each pass uses the next slot of the root: the one at 0, then the one at 4.
            writer.TransferOffsetPtr(true, record, 4);
            writer.Push(sizeof(value), &value, 4);
            writer.TransferBasicData(value);
            writer.Pop();
            // Called after the child's Pop, when its bytes are complete and can be compared. The
            // second child would sit at 12; with reduction on it equals the one at 8, so the slot
            // at 4 is pointed there and the buffer ends at 12 instead of 16.
            writer.ReduceCopy(record, 4);
        }
        writer.Pop();
        if (reduce)
        {
            ASSERT_EQ(buffer.size(), 12u);
            EXPECT_EQ(ReadInt32(buffer, 0), 8);     // 0 + 8
            EXPECT_EQ(ReadInt32(buffer, 4), 4);     // 4 + 4: the same copy
        }
        else
        {
            ASSERT_EQ(buffer.size(), 16u);
            EXPECT_EQ(ReadInt32(buffer, 4), 8);     // 4 + 8
        }
        EXPECT_EQ(ReadInt32(buffer, 8), 7);
    }
}

// A tree the way a runtime constant is written: counts, scalars and offset
// pointers, read back by following the offsets.
struct Leaf
{
    int32_t a;
    int64_t b;

    // The 8-byte b is aligned to 8, so it lands at 8 and a leaf takes 16 bytes on the running
    // platform.
    void Transfer(BlobWrite& writer)
    {
        writer.Transfer(a, "a");
        writer.Transfer(b, "b");
    }
};

// On the running platform an offset-pointer slot is 16 bytes, so the source
// structure keeps 8 spare bytes after each pointer.
struct Root
{
    uint32_t count;
    const Leaf* leaves;
    uint64_t leavesSpare;
    const int32_t* single;
    uint64_t singleSpare;

    void Transfer(BlobWrite& writer)
    {
        writer.Transfer(count, "count");
        // The length comes from count, so leaves must point to at least that many elements; null
        // is fine when count is 0.
        writer.TransferOffsetPtrArray(leaves, count);
        writer.TransferOffsetPtr(single);
    }
};

TEST(BlobWrite, NativeTreeIsLaidOutLikeTheStructuresWithOffsetPointers)
{
    const Leaf leaves[3] = {{1, -2}, {3, 0x1122334455667788}, {5, 6}};
    const int32_t single = 99;
    Root root{3, leaves, 0, &single, 0};
    BlobWrite::Container buffer;
    BlobWrite writer(buffer, kTransferNoFlags, BlobWrite::kRunningPlatform);
    // A fresh writer already expects a push, which lets Transfer push the root itself. The depth
    // of 0 afterwards shows that the pushes and pops balanced.
    EXPECT_TRUE(writer.GetPushNext());
    writer.Transfer(root, "root");
    EXPECT_EQ(writer.GetDepth(), 0u);

    // Root: count at 0, the leaves' slot at 8 (16 bytes), the single's at 24.
    const int64_t leavesAt = 8 + ReadOffset64(buffer, 8);
    EXPECT_EQ(leavesAt % alignof(Leaf), 0);
    for (int i = 0; i < 3; ++i)
    {
        const size_t leaf = static_cast<size_t>(leavesAt) + sizeof(Leaf) * static_cast<size_t>(i);
        EXPECT_EQ(ReadInt32(buffer, leaf), leaves[i].a);
        EXPECT_EQ(ReadOffset64(buffer, leaf + 8), leaves[i].b);
    }
    EXPECT_EQ(ReadOffset64(buffer, 16), 0); // the slot's second half
    const int64_t singleAt = 24 + ReadOffset64(buffer, 24);
    EXPECT_EQ(ReadInt32(buffer, static_cast<size_t>(singleAt)), 99);
    // The single is written last, so the blob ends right after its 4 bytes, with no padding behind
    // it.
    EXPECT_EQ(buffer.size(), static_cast<size_t>(singleAt) + 4);
    EXPECT_EQ(ReadInt32(buffer, 0), 3);

    // A null pointer and an empty array write 0.
    Root empty{0, nullptr, 0, nullptr, 0};
    BlobWrite::Container emptyBuffer;
    BlobWrite emptyWriter(emptyBuffer, kTransferNoFlags, BlobWrite::kRunningPlatform);
    emptyWriter.Transfer(empty);
    // With 8-byte pointers this is 40 bytes: 8 for the count and its padding, then two slots of
    // 16.
    EXPECT_EQ(Bytes(emptyBuffer), std::vector<uint8_t>(sizeof(Root), 0));
}

TEST(BlobWrite, SwappedScalarsAreWrittenInTheOtherByteOrder)
{
    BlobWrite::Container buffer;
    BlobWrite writer(buffer, kTransferSwapEndianess, kTarget32);
    uint32_t value = 0x0A0B0C0D;
    // A bare scalar can be the root too, with no Push by the caller. Unswapped, a little-endian
    // host would give 0D 0C 0B 0A.
    writer.Transfer(value);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
}
} // namespace
