/*
 * Checks the binary stream that the transfer classes write and read, both as exact bytes and as
 * values. The local structs list their fields once in a templated Transfer that serves writer and
 * reader alike, so the order of calls there is the stream format. Some tests send a value through
 * WriteValue and ReadValue; others build bytes by hand and run a StreamReadTransfer over a
 * TestBlockSource, where InitRead has to come before the first field. ConsoleCapture collects the
 * reports, so bad input is judged by the number of messages as well as by the values that come
 * out.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
enum class Mode : uint8_t
{
    Off = 0,
    Slow = 3,
    // 200 needs the full unsigned byte: taken as a signed 8-bit value it would come back as -56.
    Fast = 200,
};

// Every field kind, with odd sizes and unaligned runs.
struct AllKinds
{
    static constexpr const char* kTypeName = "AllKinds";
    int8_t m_I8 = 0;
    uint8_t m_U8 = 0;
    bool m_Flag = false;
    char m_Letter = 0;
    int16_t m_I16 = 0;
    uint16_t m_U16 = 0;
    int32_t m_I32 = 0;
    uint32_t m_U32 = 0;
    int64_t m_I64 = 0;
    uint64_t m_U64 = 0;
    float m_Float = 0;
    double m_Double = 0;
    Mode m_Mode = Mode::Off;
    std::string m_Name;
    std::string m_Empty;
    std::vector<int32_t> m_Ints;
    std::vector<uint8_t> m_Bytes;
    std::vector<bool> m_Bools;
    std::vector<std::string> m_Names;
    std::vector<double> m_Doubles;
    TestArray<uint16_t> m_Shorts;
    std::vector<TestInner> m_Inners;
    std::map<int32_t, std::string> m_Table;
    std::map<std::string, std::vector<float>> m_Curves;
    std::pair<int32_t, float> m_Pair;
    float m_Matrix[3][4] = {};
    TestInner m_Nested;
    PPtr<TransferTestAsset> m_Ref;
    std::vector<PPtr<TransferTestAsset>> m_Refs;
    std::vector<uint8_t> m_Blob;
    int32_t m_Last = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_I8, "m_I8");
        transfer.Transfer(m_U8, "m_U8");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_Letter, "m_Letter");
        transfer.Transfer(m_I16, "m_I16");
        transfer.Transfer(m_U16, "m_U16");
        transfer.Transfer(m_I32, "m_I32");
        transfer.Transfer(m_U32, "m_U32");
        transfer.Transfer(m_I64, "m_I64");
        transfer.Transfer(m_U64, "m_U64");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Mode, "m_Mode");
        // The fields so far fill bytes 0 to 44, with m_Double at 36 and the one-byte m_Mode at 44.
        // This call pads to 48, where the count of m_Name starts.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Empty, "m_Empty");
        transfer.Transfer(m_Ints, "m_Ints");
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.Align();
        transfer.Transfer(m_Bools, "m_Bools");
        transfer.Align();
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Doubles, "m_Doubles");
        transfer.Transfer(m_Shorts, "m_Shorts");
        // Seven shorts take 14 bytes, which leaves the stream off a 4-byte boundary. The padding
        // is a step of its own here, so removing it changes the format for both writer and reader.
        transfer.Align();
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Curves, "m_Curves");
        transfer.Transfer(m_Pair, "m_Pair");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.Transfer(m_Nested, "m_Nested");
        transfer.Transfer(m_Ref, "m_Ref");
        transfer.Transfer(m_Refs, "m_Refs");
        // A writer sends the real size. A reader starts with the old size and has it replaced by
        // TransferTypeless, so the resize must sit between the two calls: the pointer given to
        // TransferTypelessData is taken only once the buffer has its final length.
        uint32_t blobSize = static_cast<uint32_t>(m_Blob.size());
        transfer.TransferTypeless(blobSize, "m_Blob");
        if constexpr (TransferFunction::IsReading())
            m_Blob.resize(blobSize);
        transfer.TransferTypelessData(blobSize, m_Blob.data());
        transfer.Transfer(m_Last, "m_Last");
    }
    // Compares member by member, so a field added above but left out of Transfer is noticed only
    // if MakeAllKinds gives it a value other than its default.
    bool operator==(const AllKinds&) const = default;
};

AllKinds MakeAllKinds()
{
    AllKinds v;
    v.m_I8 = -7;
    v.m_U8 = 250;
    v.m_Flag = true;
    v.m_Letter = 'q';
    v.m_I16 = -12345;
    v.m_U16 = 54321;
    v.m_I32 = -2000000001;
    v.m_U32 = 4000000003u;
    v.m_I64 = -9000000000000000007ll;
    v.m_U64 = 18000000000000000011ull;
    v.m_Float = -1.5e-7f;
    v.m_Double = 3.141592653589793;
    v.m_Mode = Mode::Fast;
    v.m_Name = "A name of 21 letters.";
    // The last element is the smallest int32_t. It is written as a subtraction because 2147483648
    // does not fit in an int before the minus sign is applied.
    v.m_Ints = {1, -2, 3, 0x7FFFFFFF, -0x7FFFFFFF - 1};
    v.m_Bytes = {9, 8, 7, 6, 5};
    v.m_Bools = {true, false, false, true, true, false, true};
    v.m_Names = {"", "x", "three", "a longer string that crosses blocks"};
    // nextafter gives the double just above 1.0, which differs from it in the last bit only.
    // Passing through a float would turn it into 1.0 and fail the comparison.
    v.m_Doubles = {0.25, -1e300, std::nextafter(1.0, 2.0)};
    for (uint16_t i = 0; i < 7; ++i)
        v.m_Shorts.push_back(static_cast<uint16_t>(i * 9001));
    // Each element differs in every member and in length. For i = 2 the short is -601, the label
    // is eleven 'c' characters, the target is -24 and the values are four times 1.5.
    for (int i = 0; i < 3; ++i)
    {
        TestInner inner;
        inner.m_Short = static_cast<int16_t>(-300 * i - 1);
        inner.m_Label = std::string(static_cast<size_t>(i) * 5 + 1, static_cast<char>('a' + i));
        inner.m_Target = PPtr<TransferTestAsset>(-20 - 2 * i);
        inner.m_Values.assign(static_cast<size_t>(i) + 2, 0.5f * static_cast<float>(i + 1));
        v.m_Inners.push_back(inner);
    }
    v.m_Table = {{-5, "minus five"}, {0, ""}, {77, "seventy-seven"}};
    v.m_Curves = {{"alpha", {1, 2, 3}}, {"beta", {}}, {"gamma", {-4}}};
    v.m_Pair = {31, -0.75f};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            v.m_Matrix[row][column] = static_cast<float>(row * 10 + column);
    v.m_Nested.m_Short = 4242;
    v.m_Nested.m_Label = "nested";
    v.m_Nested.m_Target = PPtr<TransferTestAsset>(-88);
    v.m_Nested.m_Values = {6, 7};
    v.m_Ref = PPtr<TransferTestAsset>(-90);
    v.m_Refs = {PPtr<TransferTestAsset>(-92), PPtr<TransferTestAsset>(), PPtr<TransferTestAsset>(-90)};
    v.m_Blob = {0xDE, 0xAD, 0xBE};
    v.m_Last = 0x5EED;
    return v;
}

// The three small sizes make fields straddle block edges. The double at bytes 36 to 43 of
// AllKinds, for example, is split at 40 with blocks of 8 or 20, yet lies inside one block of 12.
// At 256 it is not split either.
constexpr size_t kBlockSizes[] = {8, 12, 20, 256};

struct Small
{
    static constexpr const char* kTypeName = "Small";
    uint8_t m_A = 0xA1;
    bool m_B = true;
    std::string m_C = "xyz";
    int16_t m_D = 0x0102;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B");
        transfer.Align();
        transfer.Transfer(m_C, "m_C");
        transfer.Transfer(m_D, "m_D");
    }
};

// When empty it takes 16 bytes: three counts of 4 bytes, then m_After. The corrupt count test
// finds each count by its word index, so the order of these fields matters to it.
struct Counted
{
    static constexpr const char* kTypeName = "Counted";
    std::vector<double> m_Values;
    std::map<int32_t, int32_t> m_Map;
    std::string m_Text;
    int32_t m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Map, "m_Map");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_After, "m_After");
    }
};

struct Blob
{
    static constexpr const char* kTypeName = "Blob";
    uint8_t m_Lead = 0;
    uint16_t m_Pad = 0;
    std::vector<uint8_t> m_Data;
    int32_t m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lead, "m_Lead"); // leaves the stream unaligned
        transfer.Transfer(m_Pad, "m_Pad");
        // Same order as in AllKinds: size, resize, then data. Here the size follows three bytes of
        // other fields, so the blob does not begin on a 4-byte boundary by itself.
        uint32_t size = static_cast<uint32_t>(m_Data.size());
        transfer.TransferTypeless(size, "m_Data");
        if constexpr (TransferFunction::IsReading())
            m_Data.resize(size);
        transfer.TransferTypelessData(size, m_Data.data());
        transfer.Transfer(m_After, "m_After");
    }
};

struct Flags
{
    static constexpr const char* kTypeName = "Flags";
    bool m_One = false;
    std::vector<bool> m_Many;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_One, "m_One");
        transfer.Align();
        transfer.Transfer(m_Many, "m_Many");
    }
};

struct ImageData
{
    static constexpr const char* kTypeName = "ImageData";
    std::vector<uint16_t> m_Samples;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only a reader picks an image. The choice must come right before the array, since reading
        // the array sets the active slot back to None.
        if constexpr (TransferFunction::IsReading())
            transfer.SetActiveResourceImage(ResourceImageSlot::Default);
        transfer.Transfer(m_Samples, "m_Samples");
    }
};
}

TEST(TransferRoundTrip, EveryFieldKindSurvivesWriteReadWriteAtEveryBlockSize)
{
    AllKinds original = MakeAllKinds();
    const std::vector<uint8_t> reference = WriteValue(original, kTransferNoFlags, 256);
    for (size_t blockSize : kBlockSizes)
    {
        const std::vector<uint8_t> written = WriteValue(original, kTransferNoFlags, blockSize);
        EXPECT_EQ(written, reference) << "block size " << blockSize; // the stream does not depend on blocks
        AllKinds copy;
        // A new capture in each pass keeps the message count at zero for that block size alone.
        ConsoleCapture capture;
        EXPECT_EQ(ReadValue(copy, written, kTransferNoFlags, blockSize), written.size());
        EXPECT_EQ(capture.WriteCount(), 0u);
        EXPECT_TRUE(copy == original) << "block size " << blockSize;
        // Writing the copy again also catches differences that operator== lets through, such as
        // 0.0 against -0.0, which compare equal but have different bytes.
        EXPECT_EQ(WriteValue(copy, kTransferNoFlags, blockSize), written) << "block size " << blockSize;
    }
}

TEST(TransferRoundTrip, StreamHoldsValuesAndExplicitPaddingOnly)
{
    Small small;
    // Two single bytes and two of padding, the count 3, "xyz" with one byte of padding, then
    // 0x0102 with its low byte first. Nothing is added after the last field, so the stream ends at
    // 14 bytes.
    const std::vector<uint8_t> expected = {0xA1, 1, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z', 0, 0x02, 0x01};
    EXPECT_EQ(WriteValue(small, kTransferNoFlags, 8), expected);
}

TEST(TransferRoundTrip, BlockMemoryWriterAndMemoryBlocksCarryAnObjectIntoAnother)
{
    AllKinds original = MakeAllKinds();
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    StreamWriteTransfer write(writer, kTransferCloneObject);
    write.Transfer(original, "Base");
    // Writing has to be completed before the length and the blocks are taken from the writer
    // below.
    ASSERT_TRUE(write.CompleteWriting());
    // Keeps the object above 512 bytes, so trimming MakeAllKinds too far fails here.
    EXPECT_GT(writer.GetFileLength(), 256u * 2);

    MemoryCacherReadBlocks source(writer.GetCacheBlocks(), writer.GetFileLength(), writer.GetCacheSize());
    StreamReadTransfer read(kTransferCloneObject);
    read.GetCachedReader().InitRead(source, 0, writer.GetFileLength());
    AllKinds copy;
    read.Transfer(copy, "Base");
    EXPECT_EQ(read.GetCachedReader().End(), writer.GetFileLength());
    EXPECT_TRUE(copy == original);
}

TEST(TransferRoundTrip, TruncatedDataReportsOnceAndGivesZerosNeverGarbage)
{
    AllKinds original = MakeAllKinds();
    const std::vector<uint8_t> bytes = WriteValue(original, kTransferNoFlags);
    // m_Last fills the final four bytes, so even the longest cut, one byte short, damages it. That
    // is why one report and a zero m_Last can be expected at each length.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        ConsoleCapture capture;
        AllKinds copy;
        // Starts at 1 so that a 0 afterwards proves the failed read stored a value and did not
        // just leave the field alone.
        copy.m_Last = 1;
        copy.m_Names = {"stale"};
        ReadValue(copy, bytes, kTransferNoFlags, 12, length);
        ASSERT_EQ(capture.Count("Position out of bounds!"), 1) << "length " << length;
        EXPECT_EQ(copy.m_Last, 0) << "length " << length;
    }
    // Cut inside the strings: what follows the cut is zero or empty.
    ConsoleCapture capture;
    AllKinds copy;
    // The characters of m_Name take bytes 52 to 72, so a cut at 60 falls inside them. m_I32 at
    // byte 8 is still intact, while the fields checked after it lie wholly beyond the cut.
    ReadValue(copy, bytes, kTransferNoFlags, 12, 60);
    EXPECT_EQ(copy.m_I32, original.m_I32);
    EXPECT_TRUE(copy.m_Names.empty());
    EXPECT_TRUE(copy.m_Table.empty());
    EXPECT_EQ(copy.m_Ref.GetInstanceID(), 0);
    EXPECT_EQ(copy.m_Matrix[2][3], 0.0f);
}

TEST(TransferRoundTrip, CorruptCountIsRefusedBeforeAnythingIsAllocated)
{
    // wordIndex counts 4-byte words from the start of Counted: 0 is the count of m_Values, 1 that
    // of m_Map and 2 that of m_Text.
    const struct
    {
        size_t wordIndex;
        const char* what;
    } cases[] = {{0, "vector"}, {1, "map"}, {2, "string"}};
    for (const auto& c : cases)
    {
        Counted value;
        value.m_After = 99;
        std::vector<uint8_t> bytes = WriteValue(value, kTransferNoFlags);
        ASSERT_EQ(bytes.size(), 16u);
        const uint32_t huge = 0x7FFFFFF0u;
        std::memcpy(bytes.data() + 4 * c.wordIndex, &huge, 4);
        // The source now holds 24 bytes but the read is limited to 16. The extra bytes are not
        // zero, so running on into them would show up in the copy.
        bytes.resize(bytes.size() + 8, 0x11); // the next object's bytes
        ConsoleCapture capture;
        Counted copy;
        ReadValue(copy, bytes, kTransferNoFlags, 256, 16);
        // The count reaches past the object's range and past the source: the
        // one refused request reports both, and nothing is reported after it.
        EXPECT_EQ(capture.Count("Position out of bounds!"), 2) << c.what;
        EXPECT_TRUE(capture.Contains("> 16]")) << c.what;
        EXPECT_TRUE(copy.m_Values.empty() && copy.m_Map.empty() && copy.m_Text.empty()) << c.what;
        // The bytes of m_After still hold 99 and lie within range. Reading 0 shows that after a
        // refused request the later fields give zeros too.
        EXPECT_EQ(copy.m_After, 0) << c.what;
    }
}

TEST(TransferRoundTrip, TypelessDataAlignsOnBothSidesWhateverTheCount)
{
    // No data, less than one word, and one byte more than a word, so the padding after the data
    // differs.
    for (size_t count : {0, 1, 5})
    {
        Blob value;
        value.m_Lead = 3;
        value.m_Data.assign(count, 0xAB);
        value.m_After = -77;
        const std::vector<uint8_t> bytes = WriteValue(value, kTransferNoFlags);
        Blob copy;
        EXPECT_EQ(ReadValue(copy, bytes, kTransferNoFlags), bytes.size()) << count;
        EXPECT_EQ(copy.m_Data, value.m_Data);
        EXPECT_EQ(copy.m_After, -77) << count;
    }
}

TEST(TransferRoundTrip, BoolBytesOtherThanZeroAndOneReadAsTrue)
{
    std::vector<uint8_t> bytes = {0x02, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0x00, 0x07};
    Flags flags;
    ReadValue(flags, bytes, kTransferNoFlags);
    EXPECT_TRUE(flags.m_One);
    EXPECT_EQ(flags.m_Many, (std::vector<bool>{true, false, true}));
}

TEST(TransferRoundTrip, ResourceImageArrayIsTakenFromTheImage)
{
    ImageData data;
    // With an image slot active the array holds no elements in the stream, just a count and an
    // offset. End must still reach 8, so both words are consumed although no image is set.
    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 2, 0, 0, 0}; // count 3 at offset 2
    TestBlockSource source(bytes, 8);
    {
        ConsoleCapture capture;
        StreamReadTransfer read(kTransferNoFlags);
        read.GetCachedReader().InitRead(source.Source(), 0, bytes.size());
        read.Transfer(data, "Base");
        EXPECT_TRUE(capture.Contains("Resource image for 'none' couldn't be loaded!"));
        EXPECT_TRUE(data.m_Samples.empty());
        EXPECT_EQ(read.GetActiveResourceImageSlot(), ResourceImageSlot::None);
        EXPECT_EQ(read.GetCachedReader().End(), bytes.size());
    }
}

TEST(TransferRoundTrip, ResourceImageSuppliesTheArrayAndItsStreamingRecord)
{
    FileTestFolder folder;
    // The offset counts bytes: three 16-bit samples from offset 2 cover bytes 2 to 7 and give 1,
    // 2, 3. The 0xFF bytes around them would spoil a sample if the offset were wrong.
    const std::vector<uint8_t> image = {0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 0xFF};
    ASSERT_TRUE(WriteBytesToFile(image.data(), image.size(), folder / "data.res"));
    ResourceImage loaded(folder / "data.res", false);
    ResourceImage streamed(folder / "data.resS", true);
    ResourceImageGroup images;
    // The group holds plain addresses, so both images must outlive the reads.
    images.images[static_cast<int>(ResourceImageSlot::Default)] = &loaded;
    images.images[static_cast<int>(ResourceImageSlot::Streamed)] = &streamed;

    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0}; // count 3 at offset 2, then 9
    TestBlockSource source(bytes, 8);
    ConsoleCapture capture;
    StreamReadTransfer read(kTransferNoFlags);
    read.GetCachedReader().InitRead(source.Source(), 0, bytes.size());
    read.GetCachedReader().SetResourceImages(images);
    ImageData data;
    read.Transfer(data, "Base");
    EXPECT_EQ(data.m_Samples, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(read.GetActiveResourceImageSlot(), ResourceImageSlot::None);
    int32_t after = 0;
    read.Transfer(after, "after"); // the next field reads normally from the stream
    EXPECT_EQ(after, 9);

    // The slot is None again after the array, so it has to be set before the image is asked for
    // anything. data.resS is not written in this test; only its path is compared.
    read.SetActiveResourceImage(ResourceImageSlot::Streamed);
    StreamedResourceInfo info;
    read.GetStreamedResourceInfo(128, 64, info);
    EXPECT_EQ(info.offset, 128u);
    EXPECT_EQ(info.size, 64u);
    EXPECT_EQ(info.path, folder / "data.resS");

    read.SetActiveResourceImage(ResourceImageSlot::Default);
    // The image has 9 bytes and 8 + 2 is 10, so the request is refused. The count below covers the
    // whole capture, so the successful steps must stay silent.
    EXPECT_EQ(read.GetResourceImage(8, 2), nullptr); // past the image's end
    EXPECT_EQ(capture.WriteCount(), 1u);
}

TEST(TransferRoundTrip, TypelessDataWithoutDestinationSkipsAndAligns)
{
    const std::vector<uint8_t> bytes = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 42, 0, 0, 0};
    TestBlockSource source(bytes, 8);
    StreamReadTransfer read(kTransferNoFlags);
    read.GetCachedReader().InitRead(source.Source(), 0, bytes.size());
    uint32_t count = 0;
    read.TransferTypeless(count, "m_Data");
    EXPECT_EQ(count, 5u);
    read.TransferTypelessData(count, nullptr);
    // The count takes 4 bytes and the data 5, which ends at 9; alignment moves on to 12, where 42
    // is stored.
    EXPECT_EQ(read.GetCachedReader().GetPosition(), 12u);
    int32_t after = 0;
    read.Transfer(after, "after");
    EXPECT_EQ(after, 42);

    // A count beyond the bytes left reads as 0.
    const std::vector<uint8_t> lying = {100, 0, 0, 0, 1, 2};
    TestBlockSource lyingSource(lying, 8);
    ConsoleCapture capture;
    StreamReadTransfer lyingRead(kTransferNoFlags);
    lyingRead.GetCachedReader().InitRead(lyingSource.Source(), 0, lying.size());
    // count still holds 5 from the first part, so the 0 must come from this call. Only 2 bytes
    // follow the stated count of 100.
    lyingRead.TransferTypeless(count, "m_Data");
    EXPECT_EQ(count, 0u);
    EXPECT_GE(capture.Count("Position out of bounds!"), 1);
}
