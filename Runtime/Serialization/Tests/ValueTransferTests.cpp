/*
 * Checks the exact bytes and the type trees that curves, gradients, lazy references and constant
 * strings give when transferred, and that reading restores them. Small holder structs set a value
 * beside plain fields; WriteValue and ReadValue take them to bytes and back, and the bytes are
 * compared with a stream from ByteBuilder or with sizes and offsets worked out by hand. The
 * neighbouring fields reveal a reader that lost its place. The curve image fixture drives a reader
 * directly, because it has to attach resource images before the transfer starts.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"
#include "Runtime/Serialization/Tests/TypeTreeTestHelpers.h"

#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"
#include "Runtime/Objects/ConstantStringTransfer.h"
#include "Runtime/Objects/GradientTransfer.h"
#include "Runtime/Objects/LazyObjectReference.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Bytes = std::vector<uint8_t>;
// An infinite outgoing slope turns a segment into a step: the curve keeps the left key's value
// until the next key.
constexpr float kStep = std::numeric_limits<float>::infinity();

// Little-endian stream pieces, as the engine writes them.
class ByteBuilder
{
public:
    // Copies the value's own memory, so the width comes from T and the byte order from the host.
    // Name the type where a literal would deduce another: a bare 0xA5 is an int and would append
    // four bytes.
    template<class T>
    ByteBuilder& Add(T value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    ByteBuilder& Key(const Keyframe& key) { return Add(key.time).Add(key.value).Add(key.inSlope).Add(key.outSlope); }
    const Bytes& Get() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

// Three keys, none alike, one a step; modes that differ from each other and
// from the default.
AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(-0.5f, 1.25f, 0.0f, 3.0f), Keyframe(0.75f, -2.0f, -1.5f, kStep),
                             Keyframe(2.5f, 7.0f, 0.125f, -4.0f)};
    curve.Assign(keys, keys + 3);
    curve.SetPreInfinity(kCurveRepeat);
    curve.SetPostInfinity(kCurvePingPong);
    return curve;
}

// Fills all eight slots though the counts say 3 and 5, so slots past the counts are tested as
// well. The slots differ: key 1 is 11, 21, 31, 199, colour time 2 is 2001 and alpha time 7 is
// 65535 - 14000 = 51535.
Gradient MakeGradient()
{
    Gradient gradient;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        gradient.m_Keys[i] = Color32(uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), uint8_t(200 - i));
        gradient.m_ColorTimes[i] = uint16_t(1000 * i + 1);
        gradient.m_AlphaTimes[i] = uint16_t(65535 - 2000 * i);
    }
    gradient.m_NumColorKeys = 3;
    gradient.m_NumAlphaKeys = 5;
    return gradient;
}

// Compares the keys as bytes, infinite slopes included. The count is asserted first so that memcmp
// stays inside both arrays; a failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameKeys(const AnimationCurve& a, const AnimationCurve& b)
{
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    EXPECT_EQ(std::memcmp(a.GetKeys().data(), b.GetKeys().data(), a.GetKeys().size() * sizeof(Keyframe)), 0);
    EXPECT_EQ(a.GetPreInfinity(), b.GetPreInfinity());
    EXPECT_EQ(a.GetPostInfinity(), b.GetPostInfinity());
}

// Works on raw bytes, so slots past the key counts have to match too.
bool SameGradient(const Gradient& a, const Gradient& b) { return std::memcmp(&a, &b, sizeof(Gradient)) == 0; }

std::string Shape(const TypeTree& node)
{
    return std::string(node.m_Name.c_str()) + ":" + node.m_Type.c_str() + ":" + std::to_string(node.m_ByteSize);
}

// A curve after a byte, so that it starts unaligned, and a value after it.
struct CurveHolder
{
    static constexpr const char* kTypeName = "CurveHolder";
    uint8_t m_Lead = 0;
    AnimationCurve m_Curve;
    int32_t m_After = 0;
    // Chooses where a read takes the keys from. It is not transferred itself, so it leaves the
    // bytes alone and has to be set before reading.
    bool m_FromImage = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lead, "m_Lead");
        // The slot must be set right before the curve, which then reads a count and an offset.
        // Afterwards the reader is back at no slot, so m_After comes from the stream again.
        if constexpr (TransferFunction::IsReading())
        {
            if (m_FromImage)
                transfer.SetActiveResourceImage(ResourceImageSlot::Default);
        }
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(CurveTransfer, StreamHoldsCountKeysAndModesWithoutPaddingAndReadsBackAtEveryBlockSize)
{
    CurveHolder original;
    original.m_Lead = 0xA5;
    original.m_Curve = MakeCurve();
    original.m_After = -31;
    ByteBuilder expected;
    // The expected length is 1 + 4 + 3 * 16 + 8 + 4 = 65 bytes. The count starts at byte 1, so
    // padding after the lead byte would show.
    expected.Add<uint8_t>(0xA5).Add<int32_t>(3);
    for (const Keyframe& key : original.m_Curve.GetKeys())
        expected.Key(key);
    expected.Add<int32_t>(kCurveRepeat).Add<int32_t>(kCurvePingPong).Add<int32_t>(-31);
    const Bytes written = WriteValue(original, kTransferNoFlags);
    ASSERT_EQ(written, expected.Get());

    // Blocks of 4, 8 and 12 bytes are smaller than a 16-byte key, so keys are split across blocks,
    // and the lead byte makes single floats straddle them too. 256 holds the whole stream at once.
    for (size_t blockSize : {4u, 8u, 12u, 256u})
    {
        CurveHolder copy;
        // Four old keys, one more than the stream holds, and a filled cache: a read that kept
        // either would leave a key too many or answer from the old curve.
        const Keyframe stale[] = {Keyframe(9, 9), Keyframe(10, 10), Keyframe(11, 11), Keyframe(12, 12)};
        copy.m_Curve.Assign(stale, stale + 4);
        copy.m_Curve.Evaluate(9.5f); // fills the cache
        ConsoleCapture capture;
        EXPECT_EQ(ReadValue(copy, written, kTransferNoFlags, blockSize), written.size());
        EXPECT_EQ(capture.WriteCount(), 0u);
        ExpectSameKeys(copy.m_Curve, original.m_Curve);
        EXPECT_EQ(copy.m_After, -31);
        EXPECT_EQ(copy.m_Curve.GetCache().time, kInfinity) << "a read invalidates the cache";
        EXPECT_EQ(copy.m_Curve.GetClampCache().time, kInfinity);
        EXPECT_EQ(WriteValue(copy, kTransferNoFlags, blockSize), written) << "block size " << blockSize;
    }

    // The step key holds its value in the copy as in the original.
    CurveHolder copy;
    ReadValue(copy, written, kTransferNoFlags);
    EXPECT_EQ(copy.m_Curve.Evaluate(1.5f), -2.0f);
    EXPECT_EQ(copy.m_Curve.Evaluate(0.0f), original.m_Curve.Evaluate(0.0f));
}

TEST(CurveTransfer, ReadingOverKeysThatViewMemoryNeverWritesIntoIt)
{
    Keyframe image[4] = {Keyframe(0, 1), Keyframe(1, 2), Keyframe(2, 3), Keyframe(3, 4)};
    Keyframe untouched[4];
    std::memcpy(untouched, image, sizeof image);
    CurveHolder source;
    source.m_Curve = MakeCurve();
    const Bytes written = WriteValue(source, kTransferNoFlags);

    CurveHolder copy;
    // The view has room for four keys and the stream brings three, so reading into the storage at
    // hand would fit and would overwrite the image. The curve has to take memory of its own
    // instead.
    copy.m_Curve.GetKeys().assign_external(image, image + 4);
    ReadValue(copy, written, kTransferNoFlags);
    EXPECT_EQ(std::memcmp(image, untouched, sizeof image), 0);
    EXPECT_TRUE(copy.m_Curve.GetKeys().owns_data());
    EXPECT_EQ(copy.m_Curve.GetKeys().capacity(), 3u); // loaded keys take exactly their room
    ExpectSameKeys(copy.m_Curve, source.m_Curve);
}

TEST(CurveTransfer, TruncatedOrCorruptStreamGivesAnEmptyCurveNeverGarbage)
{
    CurveHolder original;
    original.m_Curve = MakeCurve();
    original.m_After = 5;
    const Bytes written = WriteValue(original, kTransferNoFlags);
    // Cuts the 65-byte stream at each length from 0 to 64. One message per read is wanted, however
    // many fields lie past the cut.
    for (size_t length = 0; length < written.size(); ++length)
    {
        ConsoleCapture capture;
        CurveHolder copy;
        ReadValue(copy, written, kTransferNoFlags, 8, length);
        ASSERT_EQ(capture.Count("Position out of bounds!"), 1) << "length " << length;
        EXPECT_EQ(copy.m_After, 0) << "length " << length;
        // Not pinned to 0, as the keys end at byte 53 and a later cut leaves all three whole.
        EXPECT_LE(copy.m_Curve.GetKeyCount(), 3) << "length " << length;
    }

    Bytes huge = written;
    // Goes over the count at byte 1, behind the lead byte. At 16 bytes a key the size no longer
    // fits in 32 bits; the read is refused, and the curve must end up empty and evaluate to 0.
    const int32_t count = 0x7FFFFFF0;
    std::memcpy(huge.data() + 1, &count, 4);
    ConsoleCapture capture;
    CurveHolder copy;
    ReadValue(copy, huge, kTransferNoFlags);
    // The one refused request reaches past the object's range and the source.
    EXPECT_EQ(capture.Count("Position out of bounds!"), 2);
    EXPECT_EQ(copy.m_Curve.GetKeyCount(), 0);
    EXPECT_EQ(copy.m_Curve.Evaluate(1.0f), 0.0f);
}

TEST(CurveTransfer, TypeTreeIsVersionTwoWithHiddenFields)
{
    AnimationCurve curve = MakeCurve();
    TypeTree tree;
    Describe(curve, tree);
    EXPECT_EQ(tree.m_Type, "AnimationCurve");
    EXPECT_EQ(tree.m_Version, 2);
    EXPECT_EQ(tree.m_ByteSize, -1);
    ASSERT_EQ(tree.m_Children.size(), 3u);

    const TypeTree& keys = Child(tree, 0);
    EXPECT_EQ(Shape(keys), "m_Curve:vector:-1");
    EXPECT_EQ(keys.m_MetaFlag, kMetaHidden);
    EXPECT_EQ(keys.m_ByteOffset, reinterpret_cast<const uint8_t*>(&curve.GetKeys()) -
                                     reinterpret_cast<const uint8_t*>(&curve));
    const TypeTree& array = Child(keys, 0);
    EXPECT_EQ(Shape(array), "Array:Array:-1");
    EXPECT_EQ(array.m_IsArray, 1);
    EXPECT_EQ(array.m_MetaFlag, kMetaHidden);
    EXPECT_EQ(Shape(Child(array, 0)), "size:int:4");
    const TypeTree& key = Child(array, 1);
    EXPECT_EQ(Shape(key), "data:Keyframe:16");
    EXPECT_EQ(key.m_Version, 1);
    const char* const names[] = {"time", "value", "inSlope", "outSlope"};
    ASSERT_EQ(key.m_Children.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Shape(Child(key, i)), std::string(names[i]) + ":float:4");
        EXPECT_EQ(Child(key, i).m_MetaFlag, kMetaHidden);
    }
    for (size_t i : {1u, 2u})
    {
        EXPECT_EQ(Child(tree, i).m_Type, "int");
        EXPECT_EQ(Child(tree, i).m_ByteSize, 4);
        EXPECT_EQ(Child(tree, i).m_MetaFlag, kMetaHidden);
    }
    EXPECT_EQ(Child(tree, 1).m_Name, "m_PreInfinity");
    EXPECT_EQ(Child(tree, 2).m_Name, "m_PostInfinity");
}

class CurveImageTransfer : public ::testing::Test
{
protected:
    // An image of 4 junk bytes, the curve's two keys, then 2 junk bytes.
    void SetUp() override
    {
        ByteBuilder image;
        // The keys start at offset 4, a multiple of a float's size, so they can be used in place.
        // The image is 4 + 32 + 2 = 38 bytes long.
        image.Add<uint32_t>(0xDEADBEEF).Key(m_Keys[0]).Key(m_Keys[1]).Add<uint16_t>(0xFFFF);
        m_ImageBytes = image.Get();
        ASSERT_TRUE(WriteBytesToFile(m_ImageBytes.data(), m_ImageBytes.size(), m_Folder / "data.res"));
        m_Image = std::make_unique<ResourceImage>(m_Folder / "data.res", false);
        // The group holds a bare pointer while m_Image owns the image, so code that replaces the
        // image has to set this entry again.
        m_Images.images[static_cast<int>(ResourceImageSlot::Default)] = m_Image.get();
    }

    // Reads a holder whose curve is (count, offset) in the image.
    void Read(CurveHolder& holder, int32_t count, int32_t offset)
    {
        const Bytes bytes =
            ByteBuilder().Add<uint8_t>(1).Add(count).Add(offset).Add<int32_t>(kCurveClamp).Add<int32_t>(kCurveRepeat)
                .Add<int32_t>(77)
                .Get();
        TestBlockSource source(bytes, 8);
        StreamReadTransfer read(kTransferNoFlags);
        read.GetCachedReader().InitRead(source.Source(), 0, bytes.size());
        read.GetCachedReader().SetResourceImages(m_Images);
        holder.m_FromImage = true;
        read.Transfer(holder, "Base");
        // These checks run for refused keys too. Whatever the image yields, the curve must use up
        // its count, offset and modes and give the slot back, or the fields behind it would be
        // read from the wrong place.
        EXPECT_EQ(read.GetActiveResourceImageSlot(), ResourceImageSlot::None);
        EXPECT_EQ(read.GetCachedReader().End(), bytes.size());
        EXPECT_EQ(holder.m_After, 77) << "the fields after the curve read from the stream";
        EXPECT_EQ(holder.m_Curve.GetPostInfinity(), kCurveRepeat);
    }

    const Keyframe m_Keys[2] = {Keyframe(0.5f, -1.0f, 2.0f, kStep), Keyframe(1.5f, 3.0f, 0.25f, -0.75f)};
    FileTestFolder m_Folder;
    Bytes m_ImageBytes;
    std::unique_ptr<ResourceImage> m_Image;
    ResourceImageGroup m_Images;
};

TEST_F(CurveImageTransfer, KeysViewTheImageUntilAChangeCopiesThem)
{
    CurveHolder holder;
    ConsoleCapture capture;
    Read(holder, 2, 4);
    EXPECT_EQ(capture.WriteCount(), 0u);
    AnimationCurve& curve = holder.m_Curve;
    EXPECT_FALSE(curve.GetKeys().owns_data());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(curve.GetKeys().data()), m_Image->GetData() + 4);
    EXPECT_EQ(curve.GetKeys().capacity(), 2u);
    EXPECT_EQ(curve.Evaluate(1.0f), -1.0f); // the step
    EXPECT_EQ(curve.GetKey(1).outSlope, -0.75f);

    // Time 3.0 is past both keys, so the new one goes in at index 2. The view's capacity is 2,
    // which leaves no room for a third key and forces the copy; the image must keep its bytes.
    EXPECT_EQ(curve.AddKey(Keyframe(3.0f, 8.0f)), 2);
    EXPECT_TRUE(curve.GetKeys().owns_data());
    EXPECT_EQ(std::memcmp(m_Image->GetData(), m_ImageBytes.data(), m_ImageBytes.size()), 0);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);

    // What was read writes in the stream form: the image is a way to load only.
    CurveHolder reference;
    reference.m_Lead = 1;
    reference.m_Curve.Assign(m_Keys, m_Keys + 2);
    // The lead, this mode and the last field repeat what Read puts into its stream. The mode
    // before the curve is not set: Read stores clamp, and the comparison relies on a new curve
    // having the same.
    reference.m_Curve.SetPostInfinity(kCurveRepeat);
    reference.m_After = 77;
    CurveHolder viewing;
    Read(viewing, 2, 4);
    EXPECT_EQ(WriteValue(viewing, kTransferNoFlags), WriteValue(reference, kTransferNoFlags));
}

TEST_F(CurveImageTransfer, UnalignedKeysAreCopiedAndOutOfRangeKeysRefused)
{
    // Offset 4 + 2 is not a multiple of 4: write the keys there too.
    ByteBuilder shifted;
    shifted.Add<uint32_t>(0).Add<uint16_t>(0).Key(m_Keys[0]).Key(m_Keys[1]);
    m_ImageBytes = shifted.Get();
    ASSERT_TRUE(WriteBytesToFile(m_ImageBytes.data(), m_ImageBytes.size(), m_Folder / "data.res"));
    m_Image = std::make_unique<ResourceImage>(m_Folder / "data.res", false);
    m_Images.images[static_cast<int>(ResourceImageSlot::Default)] = m_Image.get();
    {
        CurveHolder holder;
        Read(holder, 2, 6);
        EXPECT_TRUE(holder.m_Curve.GetKeys().owns_data());
        EXPECT_EQ(holder.m_Curve.GetKey(0).time, 0.5f);
        EXPECT_EQ(holder.m_Curve.GetKey(1).inSlope, 0.25f);
    }

    // The image has 38 bytes. Three keys at 6 would end at 54 and two at 8 end at 40, two bytes
    // too far. 0x10000000 keys take 2^32 bytes, which is 0 in 32 bits and would slip through a
    // check done in that width. The last case has a negative offset.
    const struct
    {
        int32_t count;
        int32_t offset;
    } refused[] = {{3, 6}, {2, 8}, {0x10000000, 0}, {1, -1}};
    for (const auto& c : refused)
    {
        ConsoleCapture capture;
        CurveHolder holder;
        // Starts with three keys, so a refused read has to clear them and cannot pass by leaving
        // the curve as it was.
        holder.m_Curve = MakeCurve();
        Read(holder, c.count, c.offset);
        EXPECT_EQ(capture.WriteCount(), 1u) << c.count << " at " << c.offset;
        EXPECT_EQ(holder.m_Curve.GetKeyCount(), 0) << c.count << " at " << c.offset;
    }

    // No image at all: the message names the file, the curve is empty.
    m_Images = ResourceImageGroup();
    ConsoleCapture capture;
    CurveHolder holder;
    Read(holder, 2, 4);
    EXPECT_TRUE(capture.Contains("couldn't be loaded!"));
    EXPECT_EQ(holder.m_Curve.GetKeyCount(), 0);
}

namespace
{
struct GradientHolder
{
    static constexpr const char* kTypeName = "GradientHolder";
    Gradient m_Gradient;
    uint8_t m_After = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(GradientTransfer, StreamIsKeysTimesCountsThenAlignment)
{
    GradientHolder original;
    original.m_Gradient = MakeGradient();
    original.m_After = 0x5A;
    const Bytes written = WriteValue(original, kTransferNoFlags);
    // 32 bytes of colours, 16 of colour times, 16 of alpha times and 2 counts make 66; 2 bytes of
    // padding put m_After at byte 68, which gives 69. By the same sum colour time 2 lies at byte
    // 36 and alpha time 7 at 62.
    ASSERT_EQ(written.size(), 69u);
    EXPECT_EQ((Bytes{written.begin() + 4, written.begin() + 8}), (Bytes{11, 21, 31, 199})); // key1: r, g, b, a
    uint16_t ctime2 = 0;
    uint16_t atime7 = 0;
    std::memcpy(&ctime2, written.data() + 32 + 2 * 2, 2);
    std::memcpy(&atime7, written.data() + 48 + 2 * 7, 2);
    EXPECT_EQ(ctime2, 2001);
    EXPECT_EQ(atime7, 65535 - 14000);
    EXPECT_EQ((Bytes{written.begin() + 64, written.end()}), (Bytes{3, 5, 0, 0, 0x5A}));

    for (size_t blockSize : {4u, 12u, 256u})
    {
        GradientHolder copy;
        EXPECT_EQ(ReadValue(copy, written, kTransferNoFlags, blockSize), written.size());
        EXPECT_TRUE(SameGradient(copy.m_Gradient, original.m_Gradient));
        EXPECT_EQ(copy.m_After, 0x5A);
        EXPECT_EQ(WriteValue(copy, kTransferNoFlags, blockSize), written);
    }
}

TEST(GradientTransfer, ReadRepairsKeyCountsOutsideTwoToEight)
{
    const struct
    {
        uint8_t colorKeys, alphaKeys, expectedColor, expectedAlpha;
    } cases[] = {{1, 0, 2, 2}, {0, 8, 2, 8}, {9, 255, 8, 8}, {2, 1, 2, 2}};
    for (const auto& c : cases)
    {
        GradientHolder stored;
        stored.m_Gradient = MakeGradient();
        stored.m_Gradient.m_NumColorKeys = c.colorKeys;
        stored.m_Gradient.m_NumAlphaKeys = c.alphaKeys;
        GradientHolder copy;
        ReadValue(copy, WriteValue(stored, kTransferNoFlags), kTransferNoFlags);
        const Gradient& g = copy.m_Gradient;
        EXPECT_EQ(g.m_NumColorKeys, c.expectedColor) << int(c.colorKeys);
        EXPECT_EQ(g.m_NumAlphaKeys, c.expectedAlpha) << int(c.alphaKeys);
        // A count raised to 2 needs a second key that changes nothing: it takes over the first
        // one's colour, and the times become 0 and 65535. MakeGradient gives key 0 red 10, key 1
        // red 11 and a first time of 1, so an unrepaired gradient fails here.
        if (c.colorKeys < 2)
        {
            EXPECT_EQ(g.m_ColorTimes[0], 0);
            EXPECT_EQ(g.m_ColorTimes[1], 65535);
            EXPECT_EQ(g.m_Keys[1].r, g.m_Keys[0].r);
            EXPECT_EQ(g.m_Keys[1].b, g.m_Keys[0].b);
        }
        // Colour and alpha share a slot but are repaired apart. In the case 2, 1 only the alpha
        // count is raised, and key 1 takes alpha 200 from key 0 in place of its own 199.
        if (c.alphaKeys < 2)
        {
            EXPECT_EQ(g.m_AlphaTimes[1], 65535);
            EXPECT_EQ(g.m_Keys[1].a, g.m_Keys[0].a);
        }
    }
}

TEST(GradientTransfer, TypeTreeNamesEveryKeyAndTime)
{
    Gradient gradient = MakeGradient();
    TypeTree tree;
    Describe(gradient, tree);
    EXPECT_EQ(tree.m_Type, "Gradient");
    EXPECT_EQ(tree.m_ByteSize, 66);
    // The flag on the parent answers to the last child, which carries kMetaAlignAfter. The size
    // stays 66, since the padding belongs to the stream and is not counted in the type.
    EXPECT_EQ(tree.m_MetaFlag, kMetaDescendantAligns);
    ASSERT_EQ(tree.m_Children.size(), 26u);
    for (size_t i = 0; i < 8; ++i)
    {
        const TypeTree& key = Child(tree, i);
        EXPECT_EQ(Shape(key), "key" + std::to_string(i) + ":ColorRGBA:4");
        EXPECT_EQ(key.m_Version, 2);
        EXPECT_EQ(key.m_MetaFlag, kMetaHidden);
        EXPECT_EQ(key.m_ByteOffset, static_cast<int32_t>(4 * i));
        ASSERT_EQ(key.m_Children.size(), 1u);
        EXPECT_EQ(Shape(Child(key, 0)), "rgba:unsigned int:4");
        EXPECT_EQ(Shape(Child(tree, 8 + i)), "ctime" + std::to_string(i) + ":UInt16:2");
        EXPECT_EQ(Child(tree, 8 + i).m_ByteOffset, static_cast<int32_t>(32 + 2 * i));
        EXPECT_EQ(Shape(Child(tree, 16 + i)), "atime" + std::to_string(i) + ":UInt16:2");
        EXPECT_EQ(Child(tree, 16 + i).m_MetaFlag, kMetaHidden);
    }
    EXPECT_EQ(Shape(Child(tree, 24)), "m_NumColorKeys:UInt8:1");
    EXPECT_EQ(Child(tree, 24).m_MetaFlag, kMetaHidden);
    EXPECT_EQ(Shape(Child(tree, 25)), "m_NumAlphaKeys:UInt8:1");
    EXPECT_EQ(Child(tree, 25).m_MetaFlag, kMetaHidden | kMetaAlignAfter);
    EXPECT_EQ(Child(tree, 25).m_ByteOffset, 65);
}

namespace
{
struct ReferenceAndName
{
    static constexpr const char* kTypeName = "ReferenceAndName";
    LazyObjectReference m_Target;
    ConstantString m_Name;
    // The label under which a read puts the string's memory. It is not in the stream, so reader
    // and writer may use different ones.
    MemLabel m_Label = kMemTextAsset;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Target, "m_Target");
        TransferConstantString(m_Name, "m_Name", kMetaHidden, m_Label, transfer);
    }
};

class ReferenceTransfer : public SerializationTest
{
protected:
    void SetUp() override
    {
        SerializationTest::SetUp();
        CreateCommonStringTable();
    }
};
} // namespace

TEST_F(ReferenceTransfer, LazyReferenceReadsUnresolvedAndResolvesOnFirstUse)
{
    TransferTestAsset* target = Create<TransferTestAsset>();
    ReferenceAndName original;
    original.m_Target.SetObject(target);
    original.m_Name.Assign("a name of the heap", kMemTextAsset);
    const Bytes written = WriteValue(original, kTransferNoFlags);
    // Without the serialized file flag a reference is stored as the instance ID and a zero, 8
    // bytes in all; the string's length, 18, follows.
    const Bytes expected = ByteBuilder()
                               .Add(target->GetInstanceID())
                               .Add<int32_t>(0)
                               .Add<int32_t>(18)
                               .Get();
    ASSERT_EQ(Bytes(written.begin(), written.begin() + 12), expected);

    ReferenceAndName copy;
    copy.m_Label = kMemResource;
    EXPECT_EQ(ReadValue(copy, written, kTransferNoFlags), written.size());
    EXPECT_FALSE(copy.m_Target.IsResolved());
    EXPECT_EQ(copy.m_Target.GetInstanceID(), target->GetInstanceID());
    EXPECT_EQ(copy.m_Target.Resolve(), target);
    EXPECT_TRUE(copy.m_Target.IsResolved());
    EXPECT_STREQ(copy.m_Name.c_str(), "a name of the heap");
    EXPECT_EQ(copy.m_Name.GetHeapLabel(), kMemResource) << "the reader's label, not the writer's";
    EXPECT_EQ(WriteValue(copy, kTransferNoFlags), written);

    // File form goes through the converter on both sides.
    FakeReferenceConverter converter;
    // The converter pairs the object with file 1 and path 42, and the file form stores that pair
    // in the 8 bytes that held the instance ID and zero.
    converter.Bind(target->GetInstanceID(), 1, 42);
    SetPersistentReferenceConverter(&converter);
    const Bytes inFile = WriteValue(copy, kTransferSerializedFile);
    EXPECT_EQ(Bytes(inFile.begin(), inFile.begin() + 8), ByteBuilder().Add<int32_t>(1).Add<int32_t>(42).Get());
    ReferenceAndName fromFile;
    ReadValue(fromFile, inFile, kTransferSerializedFile);
    EXPECT_EQ(fromFile.m_Target.Resolve(), target);

    TypeTree tree;
    Describe(copy, tree);
    const TypeTree& reference = Child(tree, 0);
    EXPECT_EQ(Shape(reference), "m_Target:PPtr<Object>:8");
    EXPECT_EQ(Shape(Child(reference, 0)), "m_FileID:int:4");
    EXPECT_EQ(Shape(Child(reference, 1)), "m_PathID:int:4");
    const TypeTree& name = Child(tree, 1);
    EXPECT_EQ(Shape(name), "m_Name:string:-1");
    EXPECT_EQ(name.m_MetaFlag, kMetaHidden | kMetaDescendantAligns);
    EXPECT_EQ(Child(name, 0).m_MetaFlag, kMetaHidden | kMetaAlignAfter);
}

TEST_F(ReferenceTransfer, RemappingStoresAChangedIDAndKeepsAnUnchangedAddress)
{
    TransferTestAsset* first = Create<TransferTestAsset>();
    TransferTestAsset* second = Create<TransferTestAsset>();
    ReferenceAndName value;
    value.m_Target.SetObject(first);

    RecordingIDFunctor same;
    same.offset = 0;
    // The true asks the transfer to store what the functor returns. One call is expected, as the
    // string holds no reference, and an ID returned unchanged must leave the resolved pointer in
    // place.
    PPtrRemapTransfer keep(kTransferNoFlags, true, &same);
    keep.Transfer(value, "Base");
    ASSERT_EQ(same.calls.size(), 1u);
    EXPECT_EQ(same.calls[0].instanceID, first->GetInstanceID());
    EXPECT_TRUE(value.m_Target.IsResolved());

    RecordingIDFunctor moved;
    // The offset is the distance between the two IDs, so the first object's ID turns into the
    // second's. The address held so far no longer fits the changed ID, and the reference goes back
    // to unresolved.
    moved.offset = second->GetInstanceID() - first->GetInstanceID();
    PPtrRemapTransfer remap(kTransferNoFlags, true, &moved);
    remap.Transfer(value, "Base");
    EXPECT_FALSE(value.m_Target.IsResolved());
    EXPECT_EQ(value.m_Target.Resolve(), second);

    // The functor would now move the second object's ID by the same distance once more; with false
    // its answer is not stored.
    PPtrRemapTransfer look(kTransferNoFlags, false, &moved);
    look.Transfer(value, "Base");
    EXPECT_EQ(value.m_Target.Resolve(), second) << "without store-back nothing changes";
}

TEST_F(ReferenceTransfer, CommonNamesAllocateNothingAndEmbeddedNulCutsTheName)
{
    for (const char* common : {"", "TextMesh"})
    {
        ReferenceAndName original;
        original.m_Name.Assign(common, kMemTextAsset);
        ReferenceAndName copy;
        copy.m_Name.Assign("replaced", kMemTextAsset);
        const Bytes written = WriteValue(original, kTransferNoFlags);
        ReadValue(copy, written, kTransferNoFlags);
        EXPECT_FALSE(copy.m_Name.IsHeapString()) << common;
        EXPECT_STREQ(copy.m_Name.c_str(), common);
        EXPECT_EQ(WriteValue(copy, kTransferNoFlags), written);
    }

    // Eight zero bytes for the reference, the length 5, five characters and 3 bytes that pad 17 to
    // 20. The read has to consume all 20 although the name ends at the zero after ab.
    const Bytes withNul = ByteBuilder().Add<int64_t>(0).Add<int32_t>(5).Add('a').Add('b').Add('\0').Add('c').Add('d')
                              .Add<uint8_t>(0).Add<uint16_t>(0).Get();
    ReferenceAndName copy;
    EXPECT_EQ(ReadValue(copy, withNul, kTransferNoFlags), withNul.size());
    EXPECT_STREQ(copy.m_Name.c_str(), "ab");
}
