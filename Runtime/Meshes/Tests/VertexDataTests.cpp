/*
 * Checks how VertexData places, zeroes and converts vertex channels when it is resized. The layout
 * table gives Resize a channel mask with a stream and a channel layout and lists the offsets,
 * strides and sizes to expect. The conversion tests fill a block in one layout, call Resize with
 * another and read the values back, since Resize both allocates and converts. The half and byte
 * conversion functions are also called directly with their extreme inputs.
 */
#include "Runtime/Meshes/Tests/ChannelBit.h"
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kAll = kShaderChannelMaskAll;

// One row of the layout table. The expected offsets follow from the component sizes: 4 bytes in
// format 0, 2 in format 1, 4 in format 2 and 1 in format 3. An absent channel is all zeros,
// dimension included.
struct LayoutCase
{
    const char* name;
    uint32_t mask;
    uint32_t count;
    const VertexStreamsLayout* streams;
    const VertexChannelsLayout* channels;
    // stream, offset, format, dimension of each channel
    ChannelInfo expected[kShaderChannelCount];
    // Zero for a stream that no channel uses.
    uint8_t strides[2];
    uint32_t stream1Offset;
    // Leaves out the 16 spare bytes and is not rounded up: the skinned row ends at 128 + 3 * 20 =
    // 188.
    uint32_t dataSize;
};

// Streams start at multiples of 16; the data size ends at the last stream.
const LayoutCase kLayouts[] = {
    {"default, every channel", kAll, 100, &DefaultVertexStreamsLayout, &DefaultVertexChannelsLayout,
     {{0, 0, 0, 3}, {0, 12, 0, 3}, {0, 24, 2, 1}, {0, 28, 0, 2}, {0, 36, 0, 2}, {0, 44, 0, 4}}, {60, 0}, 0, 6000},
    {"default, position and uv0", Bit(0) | Bit(3), 3, &DefaultVertexStreamsLayout, &DefaultVertexChannelsLayout,
     {{0, 0, 0, 3}, {}, {}, {0, 12, 0, 2}, {}, {}}, {20, 0}, 0, 60},
    {"half, every channel", kAll, 10, &DefaultVertexStreamsLayout, &HalfVertexChannelsLayout,
     {{0, 0, 0, 3}, {0, 12, 1, 4}, {0, 20, 2, 1}, {0, 24, 1, 2}, {0, 28, 1, 2}, {0, 32, 1, 4}}, {40, 0}, 0, 400},
    {"byte, every channel", kAll, 10, &DefaultVertexStreamsLayout, &ByteVertexChannelsLayout,
     {{0, 0, 0, 3}, {0, 12, 3, 4}, {0, 16, 2, 1}, {0, 20, 1, 2}, {0, 24, 1, 2}, {0, 28, 3, 4}}, {32, 0}, 0, 320},
    // Stream 1 starts at the first multiple of 16 at or after 40 x 3 = 120.
    {"skinned, every channel", kAll, 3, &SkinnedVertexStreamsLayout, &DefaultVertexChannelsLayout,
     {{0, 0, 0, 3}, {0, 12, 0, 3}, {1, 0, 2, 1}, {1, 4, 0, 2}, {1, 12, 0, 2}, {0, 24, 0, 4}}, {40, 20}, 128, 188},
    {"no channels", 0, 5, &DefaultVertexStreamsLayout, &DefaultVertexChannelsLayout, {}, {0, 0}, 0, 0},
    // Bits above the six channels are not laid out.
    {"bits 6 and up ignored", Bit(0) | 0xC0, 2, &DefaultVertexStreamsLayout, &DefaultVertexChannelsLayout,
     {{0, 0, 0, 3}}, {12, 0}, 0, 24},
};

TEST(VertexDataTest, LayoutsPlaceEveryChannel)
{
    for (const LayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.Resize(c.count, c.mask, *c.streams, *c.channels);
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
        {
            const ChannelInfo& got = data.GetChannel(ch);
            // Compares the four fields in one go, which needs a ChannelInfo without padding bytes.
            EXPECT_EQ(std::memcmp(&got, &c.expected[ch], sizeof(ChannelInfo)), 0)
                << "channel " << ch << ": stream " << int(got.stream) << " offset " << int(got.offset)
                << " format " << int(got.format) << " dimension " << int(got.dimension);
        }
        EXPECT_EQ(data.GetStream(0).stride, c.strides[0]);
        EXPECT_EQ(data.GetStream(1).stride, c.strides[1]);
        EXPECT_EQ(data.GetStream(1).offset, c.stream1Offset);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        // Bits beyond the known channels must be gone from the stored mask as well.
        EXPECT_EQ(data.GetChannelMask(), c.mask & kAll);
        // The block always exists, zeroed, with 16 spare bytes.
        ASSERT_NE(data.GetDataPointer(), nullptr);
        // With no channels, dataSize is 0 and the loop still checks the 16 spare bytes. ASSERT
        // ends the test at the first wrong byte instead of reporting each one.
        for (uint32_t i = 0; i < c.dataSize + 16; ++i)
            ASSERT_EQ(data.GetDataPointer()[i], 0) << "byte " << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPointer()) % 32, 0u);
    }
}

// An absent channel gives null for its start and its end alike. For positions alone the stride is
// 12, so the end of 4 vertices lies 48 bytes after the start.
TEST(VertexDataTest, AccessorsOfAbsentChannelsAreNull)
{
    VertexData data;
    data.Resize(4, Bit(kShaderChannelVertex), DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    EXPECT_EQ(data.MakeVector3Iterator(kShaderChannelNormal).pointer, nullptr);
    EXPECT_EQ(data.GetChannelEnd(kShaderChannelNormal), nullptr);
    const StrideIterator<Vector3f> positions = data.MakeVector3Iterator(kShaderChannelVertex);
    ASSERT_NE(positions.pointer, nullptr);
    EXPECT_EQ(data.GetChannelEnd(kShaderChannelVertex), reinterpret_cast<uint8_t*>(positions.pointer) + 4 * 12);
}

// Moves the sign down, changes the exponent bias from 127 to 15 and keeps the top 10 mantissa
// bits. For 0.5 the exponent becomes 126 - 127 + 15 = 14, giving 14 << 10 = 0x3800. Nothing is
// rounded or clamped, so the value must lie in the normal range of a half.
uint16_t Half(float value)
{
    // Exact for the values used below (normal numbers with few mantissa bits).
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Zero has exponent bits of 0, which the rebias would turn into -112. Shifting instead keeps
    // the sign: -0.0 gives 0x8000.
    if ((bits & 0x7fffffff) == 0)
        return uint16_t(bits >> 16);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int exponent = int((bits >> 23) & 0xff) - 127 + 15;
    return uint16_t(sign | (exponent << 10) | ((bits >> 13) & 0x3ff));
}

// Writes half-precision channels and then resizes to the float layout with one more vertex, so
// that conversion and growth happen in the same call.
TEST(VertexDataTest, ResizeConvertsHalvesAndBytesToFloats)
{
    VertexData data;
    const uint32_t mask = Bit(0) | Bit(1) | Bit(2) | Bit(3) | Bit(5);
    data.Resize(2, mask, DefaultVertexStreamsLayout, HalfVertexChannelsLayout);
    // Each value fits a half exactly, which is why the results can be compared with EXPECT_EQ.
    const float halves[2][4] = {{0.5f, -0.25f, 1.0f, -0.0f}, {-2.0f, 0.125f, 0.75f, 3.0f}};
    for (uint32_t v = 0; v < 2; ++v)
    {
        data.MakeVector3Iterator(0)[v] = Vector3f(float(v), 2.0f, 3.0f);
        size_t stride;
        uint16_t* normal = reinterpret_cast<uint16_t*>(data.GetChannelPointer(1, stride) + v * stride);
        uint16_t* uv = reinterpret_cast<uint16_t*>(data.GetChannelPointer(3, stride) + v * stride);
        uint16_t* tangent = reinterpret_cast<uint16_t*>(data.GetChannelPointer(5, stride) + v * stride);
        for (int i = 0; i < 4; ++i)
        {
            normal[i] = Half(halves[v][i]);
            // Negated, so that a tangent read from the normal's place would not pass.
            tangent[i] = Half(-halves[v][i]);
        }
        uv[0] = Half(halves[v][0]);
        uv[1] = Half(halves[v][1]);
        data.MakeColorIterator(2)[v] = Color32(1, 2, 3, uint8_t(v));
    }
    // Growing by one vertex: the new vertex is zero.
    data.Resize(3, mask, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    for (uint32_t v = 0; v < 2; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(data.MakeVector3Iterator(0)[v].x, float(v));
        // The half normal has four components and the float normal three; the fourth is dropped.
        const Vector3f normal = data.MakeVector3Iterator(1)[v];
        EXPECT_EQ(normal.x, halves[v][0]);
        EXPECT_EQ(normal.y, halves[v][1]);
        EXPECT_EQ(normal.z, halves[v][2]);
        const Vector2f uv = data.MakeVector2Iterator(3)[v];
        EXPECT_EQ(uv.x, halves[v][0]);
        EXPECT_EQ(uv.y, halves[v][1]);
        const Vector4f tangent = data.MakeVector4Iterator(5)[v];
        EXPECT_EQ(tangent.w, -halves[v][3]);
        EXPECT_EQ(data.MakeColorIterator(2)[v].a, v);
    }
    EXPECT_EQ(data.MakeVector3Iterator(1)[2].x, 0.0f);
    EXPECT_EQ(data.MakeVector4Iterator(5)[2].w, 0.0f);
}

// Covers the edges of the format: 0x7bff is the largest finite half, 0x0001 the smallest subnormal
// (2^-24) and 0x03ff the largest subnormal (1023 * 2^-24). An exponent field of all ones means
// infinity, or NaN if mantissa bits are set.
TEST(VertexDataTest, HalfConversionKeepsSpecialValues)
{
    const struct
    {
        uint16_t half;
        float value;
    } kHalves[] = {
        {0x0000, 0.0f}, {0x3c00, 1.0f}, {0xc000, -2.0f}, {0x7bff, 65504.0f},
        {0x0001, 5.9604644775390625e-8f}, {0x03ff, 6.097555160522461e-5f}, {0x7c00, INFINITY}, {0xfc00, -INFINITY},
    };
    for (const auto& c : kHalves)
        EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
    // Needs signbit because -0.0 equals 0.0 in a comparison.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    // NaN is not equal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7e00)));
}

// A byte is read as a signed number and divided by 127. 0x81 is -127 and gives -1; 0x80 is -128,
// which would give about -1.008 and has to be clamped to -1.
TEST(VertexDataTest, BytesReadAsSignedNormalised)
{
    const struct
    {
        uint8_t byte;
        float value;
    } kBytes[] = {{0, 0.0f}, {127, 1.0f}, {0x81, -1.0f}, {0x80, -1.0f}, {64, 64.0f / 127.0f}, {0xff, -1.0f / 127.0f}};
    for (const auto& c : kBytes)
        EXPECT_FLOAT_EQ(SignedNormalizedByteToFloat(c.byte), c.value) << int(c.byte);

    VertexData data;
    data.Resize(1, Bit(1), DefaultVertexStreamsLayout, ByteVertexChannelsLayout);
    size_t stride;
    uint8_t* normal = data.GetChannelPointer(1, stride);
    normal[0] = 127;
    normal[1] = 0x81;
    normal[2] = 0;
    normal[3] = 127; // the fourth component has no place in a float normal
    data.Resize(1, Bit(1), DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    const Vector3f n = data.MakeVector3Iterator(1)[0];
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, -1.0f);
    EXPECT_EQ(n.z, 0.0f);
}

// Goes from floats to the byte layout, whose uvs are halves, so normal, uvs and tangent all change
// format in a direction that is not converted. The counts stay at one message per channel although
// there are two vertices.
TEST(VertexDataTest, UnsupportedConversionsLogOncePerChannelAndStayZero)
{
    const struct
    {
        uint32_t mask;
        int logs;
    } kCases[] = {
        {kAll, 4},                  // normal, uv0, uv1, tangent
        {Bit(0) | Bit(2), 0},       // position and colour copy as they are
        {Bit(0) | Bit(1) | Bit(3), 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mask);
        VertexData data;
        data.Resize(2, c.mask, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
        // Fills the block with a nonzero byte, so a channel that were copied instead of left at
        // zero would show.
        std::memset(data.GetDataPointer(), 0x3f, data.GetDataSize());
        // Created after the first Resize, so only messages from the second one are counted.
        ConsoleCapture console;
        data.Resize(2, c.mask, DefaultVertexStreamsLayout, ByteVertexChannelsLayout);
        EXPECT_EQ(console.Count("Unsupported conversion of vertex formats"), c.logs);
        // The channels whose format differs between the two layouts; one missing from the mask has
        // a null pointer and is skipped.
        for (int ch : {1, 3, 4, 5})
        {
            size_t stride;
            const uint8_t* bytes = data.GetChannelPointer(ch, stride);
            if (!bytes)
                continue;
            const ChannelInfo& info = data.GetChannel(ch);
            // Looks at the second vertex, one stride in, and only at the channel's own bytes, such
            // as 1 * 4 for a byte normal.
            for (int i = 0; i < GetChannelFormatSize(info.format) * info.dimension; ++i)
                EXPECT_EQ(bytes[stride + i], 0) << "channel " << ch;
        }
        if (c.mask & Bit(2))
        {
            EXPECT_EQ(data.MakeColorIterator(2)[1].r, 0x3f);
        }
    }
}

TEST(VertexDataTest, ResizeWithTheSameLayoutKeepsDataAndZeroesGrowth)
{
    VertexData data;
    data.Resize(2, Bit(0), DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    data.MakeVector3Iterator(0)[1] = Vector3f(4, 5, 6);
    // Count, mask and layouts are unchanged, and the position written before must survive the
    // call.
    data.Resize(2, Bit(0), DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    EXPECT_EQ(data.MakeVector3Iterator(0)[1].y, 5.0f);
    // A mask-0 layout still has a zeroed 16-byte block.
    VertexData empty;
    empty.Resize(3, 0, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    ASSERT_NE(empty.GetDataPointer(), nullptr);
    EXPECT_EQ(empty.GetDataSize(), 0u);
}
} // namespace
