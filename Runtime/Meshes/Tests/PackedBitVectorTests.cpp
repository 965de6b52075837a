/*
 * Checks the packed vectors of floats, integers and quaternions against exact stored bits and
 * against the values that come back. Floats and integers run from tables whose rows give the
 * input, the resulting bit size and the expected bytes. Items lie back to back from the lowest bit
 * of the first byte upwards, and the byte lists depend on that order. Further tests cover strided
 * access, records whose fields contradict each other, and the four-byte quaternion form.
 */
#include "Runtime/Meshes/PackedBitVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using ByteList = std::vector<uint8_t>;

struct FloatCase
{
    const char* name;
    std::vector<float> values;
    int bitSize;
    // When set, the requested bit size changes with the logarithm of the range, so the step stays
    // about the same for wide and narrow ranges.
    bool adjust;
    // The size after that adjustment, kept within 0 to 32.
    uint8_t storedBits;
    float start;
    float range;
    ByteList data;
    std::vector<float> unpacked;
};

// In the row with range 8, 4 bits grow to 7 and the codes are 0 and 127; 127 shifted up by 7 is
// 0x3f80, stored as 0x80, 0x3f. With range 1/1024 the size would be 3 - 10 = -7, so it becomes 0
// and both values unpack to the start.
const FloatCase kFloats[] = {
    // Items 0, 1, 3 in 2 bits each: 0b11'01'00.
    {"0, 0.5, 1 in 2 bits", {0.0f, 0.5f, 1.0f}, 2, false, 2, 0, 1, {0x34}, {0, 1.0f / 3, 1}},
    {"equal values keep the size", {4, 4, 4}, 5, true, 5, 4, 0, {0, 0}, {4, 4, 4}},
    // Range 8 adds 3 bits.
    {"range 8 adds ceil(log2 8)", {-2, 6}, 4, true, 7, -2, 8, {0x80, 0x3f}, {-2, 6}},
    {"32 bits at most", {0, 1 << 20}, 30, true, 32, 0, 1 << 20, {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, {0, 1 << 20}},
    // A tiny range would take the size below 0: kept at 0, nothing stored.
    {"no negative bit size", {0, 1.0f / 1024}, 3, true, 0, 0, 1.0f / 1024, {}, {0, 0}},
    {"no items", {}, 8, false, 8, INFINITY, -INFINITY, {}, {}},
};

TEST(PackedBitVectorTest, FloatPacking)
{
    for (const FloatCase& c : kFloats)
    {
        SCOPED_TRACE(c.name);
        PackedBitVectorFloat packed;
        packed.Pack(c.values.data(), 1, sizeof(float), uint32_t(c.values.size()), c.bitSize, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.storedBits);
        EXPECT_EQ(packed.m_Start, c.start);
        EXPECT_EQ(packed.m_Range, c.range);
        EXPECT_EQ(packed.m_Data, c.data);
        EXPECT_TRUE(packed.IsConsistent());
        // A filler that no row expects, so an item that Unpack leaves unwritten shows up.
        std::vector<float> out(c.values.size(), -99);
        packed.Unpack(out.data(), 1, sizeof(float));
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.unpacked[i], 1e-6f * std::max(1.0f, std::fabs(c.unpacked[i]))) << i;
    }
}

TEST(PackedBitVectorTest, FloatUnpackFromAnItemInStridedElements)
{
    // The 99 in each row is padding that the stride must step over; if it were packed, the items
    // after it would shift.
    const float pairs[3][3] = {{0, 10, 99}, {5, 2.5f, 99}, {7.5f, 1, 99}};
    PackedBitVectorFloat packed;
    packed.Pack(&pairs[0][0], 2, sizeof(pairs[0]), 3, 16, false);
    float out[2][2] = {};
    // The start counts single floats, not rows: item 2 is the 5 that opens the second row. Sixteen
    // bits over a range of 10 give steps of about 0.00015, well inside the tolerance.
    packed.Unpack(&out[0][0], 2, sizeof(out[0]), 2, 2);
    EXPECT_NEAR(out[0][0], 5, 1e-3f);
    EXPECT_NEAR(out[1][1], 1, 1e-3f);
}

struct IntCase
{
    const char* name;
    std::vector<uint32_t> values;
    // The fewest bits that hold the largest value: 255 fits in 8, 256 needs 9.
    uint8_t bitSize;
    ByteList data;
};

// For 5, 2, 7 in 3 bits each the word is 5 + (2 << 3) + (7 << 6) = 469 = 0x1d5, stored as 0xd5,
// 0x01.
const IntCase kInts[] = {
    {"0, 1, 0, 1 in one bit each", {0, 1, 0, 1}, 1, {0x0a}},
    {"zeros take no bits", {0, 0, 0}, 0, {}},
    {"items span bytes", {5, 2, 7}, 3, {0xd5, 0x01}},
    {"255 needs 8 bits", {255, 1}, 8, {0xff, 0x01}},
    {"256 needs 9", {256}, 9, {0x00, 0x01}},
    {"the largest value takes 32", {0xffffffffu, 1}, 32, {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}},
};

TEST(PackedBitVectorTest, IntegerPacking)
{
    for (const IntCase& c : kInts)
    {
        SCOPED_TRACE(c.name);
        PackedBitVectorInt packed;
        packed.Pack(c.values.data(), uint32_t(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bitSize);
        EXPECT_EQ(packed.m_Data, c.data);
        // Filled with 77 so the all-zero row, which stores no bits, proves that Unpack still
        // writes zeros.
        std::vector<uint32_t> out(c.values.size(), 77);
        packed.Unpack(out.data());
        EXPECT_EQ(out, c.values);
        // Larger values would be cut off in 16 bits. The empty check comes first because
        // max_element of an empty list cannot be dereferenced.
        if (c.values.empty() || *std::max_element(c.values.begin(), c.values.end()) > 0xffff)
            continue;
        const std::vector<uint16_t> narrow(c.values.begin(), c.values.end());
        PackedBitVectorInt packed16;
        packed16.Pack(narrow.data(), uint32_t(narrow.size()));
        // The stored bytes must not depend on the width of the source integers.
        EXPECT_EQ(packed16.m_Data, c.data);
        std::vector<uint16_t> out16(narrow.size(), 77);
        packed16.Unpack(out16.data());
        EXPECT_EQ(out16, narrow);
    }
}

// Data shorter than its count and bit size: unpacking stops at the data
// (missing bits read 0) and the record says it is inconsistent.
TEST(PackedBitVectorTest, ShortDataIsNeverReadPast)
{
    // The count and size call for 4000 bytes and only five exist. Item 1 takes its low byte from
    // the fifth and reads 0 for the rest.
    PackedBitVectorInt ints;
    ints.m_NumItems = 1000;
    ints.m_BitSize = 32;
    ints.m_Data = {0xff, 0xff, 0xff, 0xff, 0x01};
    EXPECT_FALSE(ints.IsConsistent());
    std::vector<uint32_t> out(1000, 5);
    ints.Unpack(out.data());
    EXPECT_EQ(out[0], 0xffffffffu);
    EXPECT_EQ(out[1], 1u);
    EXPECT_EQ(out[999], 0u);

    PackedBitVectorFloat floats;
    floats.m_NumItems = 100;
    floats.m_BitSize = 40; // beyond 32: inconsistent
    floats.m_Range = 1;
    // 100 items of 40 bits are exactly 500 bytes, so the bit size alone makes this record
    // inconsistent.
    floats.m_Data.resize(500);
    EXPECT_FALSE(floats.IsConsistent());

    PackedBitVectorQuat quats;
    quats.m_NumItems = 3;
    // Each quaternion takes four bytes, so three need 12.
    quats.m_Data.resize(8);
    EXPECT_FALSE(quats.IsConsistent());
}

struct QuatCase
{
    const char* name;
    float q[4];
    // The low three bits: bits 0 and 1 give the index of the largest component, which is left out,
    // and bit 2 is set when it is negative. A largest negative y gives 1 + 4 = 5.
    uint32_t header;
    // Compared only in rows with a tolerance below 1e-3; the others are compared with their
    // normalised input.
    float unpacked[4];
    float tolerance;
};

// Zero lies between two codes and comes back slightly negative: 255 / 511 x 2 - 1 is about
// -0.00196 in 9 bits, and 511 / 1023 x 2 - 1 about -0.00098 in 10.
const QuatCase kQuats[] = {
    {"identity", {0, 0, 0, 1}, 3, {-0.00196f, -0.00098f, -0.00098f, 1}, 1e-4f},
    {"negative w", {0, 0, 0, -1}, 7, {-0.00196f, -0.00098f, -0.00098f, -1}, 1e-4f},
    {"ties keep x", {0.5f, -0.5f, 0.5f, -0.5f}, 0, {0.5f, -0.5f, 0.5f, -0.5f}, 6e-3f},
    {"largest negative y", {0.1f, -0.9f, 0.3f, 0.3f}, 5, {0.1f, -0.9f, 0.3f, 0.3f}, 6e-3f},
};

TEST(PackedBitVectorTest, QuaternionPacking)
{
    for (const QuatCase& c : kQuats)
    {
        SCOPED_TRACE(c.name);
        // Unit length for the round trip.
        float q[4];
        const float length = std::sqrt(c.q[0] * c.q[0] + c.q[1] * c.q[1] + c.q[2] * c.q[2] + c.q[3] * c.q[3]);
        for (int i = 0; i < 4; ++i)
            q[i] = c.q[i] / length;
        PackedBitVectorQuat packed;
        packed.Pack(q, 1);
        ASSERT_EQ(packed.m_Data.size(), 4u);
        EXPECT_EQ(packed.m_Data[0] & 7u, c.header);
        float out[4];
        packed.Unpack(out);
        for (int i = 0; i < 4; ++i)
        {
            // The identities check the decoder's exact codes; the others the round trip.
            const float expected = c.tolerance < 1e-3f ? c.unpacked[i] : q[i];
            EXPECT_NEAR(out[i], expected, c.tolerance) << i;
        }
    }
    // The identity's three small components sit on the middle codes.
    PackedBitVectorQuat identity;
    const float q[4] = {0, 0, 0, 1};
    identity.Pack(q, 1);
    // Joins the four bytes with the lowest first. The fields fill the word exactly: 3 header bits,
    // then 9, 10 and 10 bits.
    uint32_t word = identity.m_Data[0] | identity.m_Data[1] << 8 | identity.m_Data[2] << 16 | uint32_t(identity.m_Data[3]) << 24;
    EXPECT_EQ((word >> 3) & 0x1ff, 255u);
    EXPECT_EQ((word >> 12) & 0x3ff, 511u);
    EXPECT_EQ((word >> 22) & 0x3ff, 511u);
}
} // namespace
