// Plain structures: their arrays go through the stream as one block, and the
// bytes are exactly those of the same fields transferred one by one.
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Transfer/FileCacherRead.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The same fields twice: Plain is declared plain, Loose is not, so Loose
// takes the field-by-field path the stream form is defined by.
template<bool kPlain>
struct Sample
{
    static constexpr const char* kTypeName = "Sample";
    // The fields leave no gap: 2 + 2 + 8 + 12 + 3 + 1 = 28 bytes, with the floats starting at
    // offset 4. A new field must keep it so, or Plain can no longer be declared plain.
    int16_t m_Short;
    uint16_t m_Other;
    float m_Pair[2];
    Vector3f m_Position;
    uint8_t m_Bytes[3];
    int8_t m_Last;
    // The order here defines the stream, so it has to be the order of declaration; otherwise a
    // block copy of Plain would differ from Loose.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Short, "m_Short");
        transfer.Transfer(m_Other, "m_Other");
        transfer.Transfer(m_Pair, "m_Pair");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.Transfer(m_Last, "m_Last");
    }
    bool operator==(const Sample&) const = default;
};
using Plain = Sample<true>;
using Loose = Sample<false>;

// Puts plain data in its three forms, a vector, a fixed array and a vector of a library type,
// between single fields that shift the offsets.
template<class Element>
struct Holder
{
    static constexpr const char* kTypeName = "Holder";
    uint8_t m_Lead = 7; // leaves the array count unaligned
    std::vector<Element> m_Items;
    Element m_Fixed[2] = {};
    std::vector<Quaternionf> m_Rotations;
    // Follows the arrays, so an array that takes too many or too few bytes shows up as a wrong
    // value here.
    int32_t m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lead, "m_Lead");
        transfer.Transfer(m_Items, "m_Items");
        transfer.Transfer(m_Fixed, "m_Fixed");
        transfer.Transfer(m_Rotations, "m_Rotations");
        transfer.Transfer(m_After, "m_After");
    }
};

template<class Element>
Holder<Element> MakeHolder(size_t count)
{
    Holder<Element> holder;
    for (size_t i = 0; i < count; ++i)
    {
        const float f = static_cast<float>(i);
        // Values differ between elements, so swapped or shifted ones are noticed. For i = 299 the
        // first two bytes are 43 and 1, as 299 = 256 + 43; m_Other wraps modulo 65536.
        Element element{static_cast<int16_t>(-3 * static_cast<int>(i)), static_cast<uint16_t>(i * 7919),
                        {f, -f}, {f * 0.5f, 2.0f, -f}, {uint8_t(i), uint8_t(i >> 8), 0xEE}, int8_t(-1)};
        holder.m_Items.push_back(element);
        holder.m_Rotations.push_back({f, 0.25f, -0.5f, 1.0f});
    }
    // back() on an empty vector is undefined, hence the zeroed element for a count of 0.
    // m_Fixed[0] stays zero in either case.
    holder.m_Fixed[1] = holder.m_Items.empty() ? Element{} : holder.m_Items.back();
    holder.m_After = 0x12345678;
    return holder;
}

bool SameItems(const Holder<Plain>& plain, const Holder<Loose>& loose)
{
    static_assert(sizeof(Plain) == sizeof(Loose));
    // Bytes are compared, not values, so the -0.0 in the first element must survive as well. That
    // works because neither type has padding. Empty vectors are settled by size, as their data()
    // may be null.
    return plain.m_Items.size() == loose.m_Items.size() &&
           (plain.m_Items.empty() ||
            std::memcmp(plain.m_Items.data(), loose.m_Items.data(), plain.m_Items.size() * sizeof(Plain)) == 0);
}

// The alignment of b leaves three unused bytes after a: the fields cover 5 of 8 bytes, and a block
// copy would put the gap into the stream.
struct Padded
{
    uint8_t a;
    uint32_t b;
};
} // namespace

// Names each field of Sample in its declared order; a list that covers less than the whole type is
// refused, as the checks below show.
KELTO_TRANSFER_PLAIN_LAYOUT(Plain, m_Short, m_Other, m_Pair, m_Position, m_Bytes, m_Last);

static_assert(TransferPlainLayout<Plain>::value && !TransferPlainLayout<Loose>::value);
static_assert(TransferPlainLayout<Vector3f>::value && TransferPlainLayout<Quaternionf>::value);
// Each element takes exactly its 28 bytes in the stream, so the array's size in bytes follows from
// its count alone.
static_assert(SerializeTraits<Plain>::kMinStreamSize == sizeof(Plain) && !SerializeTraits<Plain>::kMightContainPPtr);
// Arrays of plain elements are plain too, nested ones included. A bool is not, even though it is a
// single byte.
static_assert(!IsTransferPlain<bool>() && IsTransferPlain<float[2][3]>() && IsTransferPlain<Plain[4]>());
// What the layout check refuses: padding between fields, a short list, a bool.
static_assert(!TransferPlainLayoutDetail::FieldsFillTheType(
    {TransferPlainLayoutDetail::Field{offsetof(Padded, a), 1, true}, {offsetof(Padded, b), 4, true}}, sizeof(Padded)));
static_assert(!TransferPlainLayoutDetail::FieldsFillTheType({TransferPlainLayoutDetail::Field{0, 12, true}}, 16));
// Size alone is not enough: this field fills its type completely and is refused for the false
// flag.
static_assert(!TransferPlainLayoutDetail::FieldsFillTheType({TransferPlainLayoutDetail::Field{0, 1, false}}, 1));

TEST(TransferPlainLayout, ArraysAreTheBytesOfTheFieldsOneByOneAtEveryBlockSize)
{
    for (size_t count : {0, 1, 5, 300})
    {
        Holder<Plain> plain = MakeHolder<Plain>(count);
        Holder<Loose> loose = MakeHolder<Loose>(count);
        // Written from the loose form, one field at a time, and kept as the yardstick for each
        // block size below.
        const std::vector<uint8_t> reference = WriteValue(loose, kTransferNoFlags, 256);
        // Blocks of 8 and 12 are smaller than one 28-byte element, and 100 is no multiple of it,
        // so elements straddle block borders. 300 elements take 8400 bytes and cross even a block
        // of 7168.
        for (size_t blockSize : {8, 12, 100, 7168})
        {
            const std::vector<uint8_t> written = WriteValue(plain, kTransferNoFlags, blockSize);
            EXPECT_EQ(written, reference) << count << " items, block size " << blockSize;

            Holder<Plain> copy;
            ConsoleCapture capture;
            // The count of bytes read must equal what was written; the capture shows that the read
            // also logged nothing.
            EXPECT_EQ(ReadValue(copy, written, kTransferNoFlags, blockSize), written.size());
            EXPECT_EQ(capture.WriteCount(), 0u);
            EXPECT_TRUE(SameItems(copy, loose)) << count << " items, block size " << blockSize;
            EXPECT_TRUE(copy.m_Fixed[1] == plain.m_Fixed[1]);
            EXPECT_EQ(copy.m_Rotations.size(), count);
            EXPECT_EQ(copy.m_After, 0x12345678);
            // Writing the copy again also checks the contents of the rotations, of which only the
            // number was compared above.
            EXPECT_EQ(WriteValue(copy, kTransferNoFlags, blockSize), written);
        }
    }
}

TEST(TransferPlainLayout, CorruptCountIsRefusedBeforeAnythingIsAllocated)
{
    Holder<Plain> plain = MakeHolder<Plain>(3);
    std::vector<uint8_t> bytes = WriteValue(plain, kTransferNoFlags);
    // Count 3 -> 5000: 3 elements' worth of bytes cannot hold 5000.
    const uint32_t corrupt = 5000;
    // Byte 0 is m_Lead and the four-byte count follows it. memcpy is used because that offset is
    // not aligned for a uint32_t.
    std::memcpy(bytes.data() + 1, &corrupt, 4);
    Holder<Plain> copy;
    ConsoleCapture capture;
    ReadValue(copy, bytes, kTransferNoFlags, 12);
    // Still empty, so the vector was not resized to the 5000 elements, 140000 bytes, that the
    // count asks for.
    EXPECT_TRUE(copy.m_Items.empty());
    EXPECT_TRUE(capture.Contains("Position out of bounds!"));
}

TEST(TransferPlainLayout, ArrayReadFromAFileAtAnyBlockSizeMatchesMemory)
{
    FileTestFolder folder;
    Holder<Plain> plain = MakeHolder<Plain>(2000); // 48 KB: many blocks read straight from the file
    const std::vector<uint8_t> bytes = WriteValue(plain, kTransferNoFlags);
    const std::string path = folder / "plain.bytes";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
    for (size_t blockSize : {8, 100, 7168, 65536})
    {
        // At most two blocks may stay cached, which the last check of the loop confirms. Declared
        // before the transfer that reads from it, so it is destroyed after it.
        FileCacherRead source(path, blockSize, 2);
        StreamReadTransfer transfer(kTransferNoFlags);
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        Holder<Plain> copy;
        transfer.Transfer(copy, "Base");
        EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
        // Compared by writing the copy again, which covers all fields at once, down to the bits of
        // the floats.
        EXPECT_EQ(WriteValue(copy, kTransferNoFlags), bytes) << "block size " << blockSize;
        EXPECT_LE(source.GetCachedBlockCount(), 2u);
    }
}

TEST(TransferPlainLayout, DirectReadPastTheEndOfAFileGivesZerosAndSaysSo)
{
    FileTestFolder folder;
    const std::string path = folder / "short.bytes";
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(WriteBytesToFile(data, sizeof(data), path));
    FileCacherRead source(path, 8, 2);
    uint8_t out[8];
    // Filled with a pattern that is not zero, so zeros found afterwards were put there by the
    // read.
    std::memset(out, 0xCC, sizeof(out));
    ConsoleCapture capture;
    // From position 2 only 5 - 2 = 3 bytes are left of the 8 asked for: 3, 4 and 5 arrive, and the
    // other five become zero.
    source.DirectRead(out, 2, sizeof(out));
    EXPECT_TRUE(capture.Contains("m_FileSize - position < size"));
    const uint8_t expected[8] = {3, 4, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
}
