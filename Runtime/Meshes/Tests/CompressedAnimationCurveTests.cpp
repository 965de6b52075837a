// Compressed rotation curves: quantised key times, packed values and
// slopes, and the stored form.

#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a rotation about y that turns by 0.3 in half-angle per key, with a w slope of 0. Each
// key's outgoing slope copies its incoming one, so a test that needs separate outgoing slopes has
// to change one itself. The path and the infinity modes are fixed, which lets the tests look for
// the same values after decoding.
QuaternionCurveRecord CurveAt(const std::vector<float>& times)
{
    QuaternionCurveRecord curve;
    curve.path = "Hips/Spine";
    curve.preInfinity = 1;
    curve.postInfinity = 4;
    for (size_t i = 0; i < times.size(); ++i)
    {
        QuaternionKeyframe key;
        key.time = times[i];
        const float a = 0.3f * float(i + 1);
        key.value = Quaternionf(0, std::sin(a), 0, std::cos(a));
        key.inSlope = Quaternionf(0.1f * float(i), -0.2f, 0.3f, 0);
        key.outSlope = key.inSlope;
        curve.keys.push_back(key);
    }
    return curve;
}

TEST(CompressedAnimationCurveTest, KeyTimesAsHundredths)
{
    struct TimeCase
    {
        std::vector<float> times;
        std::vector<uint32_t> deltas;
        std::vector<float> decoded;
    };
    // Times are rounded to hundredths and stored as steps from the key before: 0, 0.5, 1.25
    // becomes 0, 50, 75. A negative first time is stored as 0 while the next step keeps its
    // length, so -1, 0 decodes as 0, 1.
    const TimeCase cases[] = {
        {{0, 0.5f, 1.25f}, {0, 50, 75}, {0, 0.5f, 1.25f}},
        {{0.333f}, {33}, {0.33f}},
        {{-1, 0}, {0, 100}, {0, 1}},
        {{}, {}, {}},
    };
    for (const TimeCase& c : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.Compress(CurveAt(c.times));
        std::vector<uint32_t> deltas(compressed.m_Times.m_NumItems);
        compressed.m_Times.Unpack(deltas.data());
        EXPECT_EQ(deltas, c.deltas);

        QuaternionCurveRecord back;
        // Nine leftover keys make sure decoding sets the key count itself, down to none for the
        // empty curve.
        back.keys.resize(9);
        compressed.Decompress(back);
        ASSERT_EQ(back.keys.size(), c.decoded.size());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(back.keys[i].time, c.decoded[i]);
        EXPECT_EQ(back.path, "Hips/Spine");
        EXPECT_EQ(back.preInfinity, 1);
        EXPECT_EQ(back.postInfinity, 4);
    }
}

TEST(CompressedAnimationCurveTest, OutSlopesAreStoredOnlyWhenTheyDiffer)
{
    // Three keys of four slope components give 12 items when one set serves both directions.
    QuaternionCurveRecord curve = CurveAt({0, 1, 2});
    CompressedAnimationCurve same;
    same.Compress(curve);
    EXPECT_EQ(same.m_Slopes.m_NumItems, 12u);

    // One changed component on one key is enough to store a second set for the whole curve, hence
    // 24 items.
    curve.keys[1].outSlope.z = -0.5f;
    CompressedAnimationCurve differing;
    differing.Compress(curve);
    EXPECT_EQ(differing.m_Slopes.m_NumItems, 24u);

    QuaternionCurveRecord back;
    differing.Decompress(back);
    ASSERT_EQ(back.keys.size(), 3u);
    EXPECT_NEAR(back.keys[1].outSlope.z, -0.5f, 0.05f);
    EXPECT_NEAR(back.keys[1].inSlope.z, 0.3f, 0.05f);
    // Key 0 was not changed, so its outgoing slope must still match its incoming 0.3 although it
    // now comes from the second set.
    EXPECT_NEAR(back.keys[0].outSlope.z, 0.3f, 0.05f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back.keys[i].value.y, curve.keys[i].value.y, 0.01f);
        EXPECT_NEAR(back.keys[i].value.w, curve.keys[i].value.w, 0.01f);
    }
}

TEST(CompressedAnimationCurveTest, StoredFormRoundTripsByteForByte)
{
    CompressedAnimationCurve compressed;
    QuaternionCurveRecord curve = CurveAt({0, 0.25f, 3});
    // Makes the outgoing slopes differ, so the stored form carries both sets.
    curve.keys[2].outSlope.x = 1;
    compressed.Compress(curve);
    const std::vector<uint8_t> bytes =
        WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { compressed.Transfer(transfer); });
    CompressedAnimationCurve read;
    EXPECT_EQ(ReadTransferBytes(bytes.data(), bytes.size(), 0, [&](StreamReadTransfer& transfer) { read.Transfer(transfer); }),
              bytes.size());
    // Writing the read copy again compares every transferred field at once, without listing them
    // here.
    EXPECT_EQ(WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) { read.Transfer(transfer); }), bytes);

    // Fewer values than keys in a stored record fill only the keys they reach.
    read.m_Values.m_NumItems = 1;
    QuaternionCurveRecord back;
    // The key count follows the times, so three keys come back even though the values cover less
    // than one.
    read.Decompress(back);
    EXPECT_EQ(back.keys.size(), 3u);
}

// Counts are read from files: a forged count decodes only the items the
// stored bytes hold instead of asking for gigabytes.
TEST(CompressedAnimationCurveTest, ForgedCountsDecodeOnlyWhatTheDataHolds)
{
    struct ForgedCase
    {
        std::vector<float> times;
        std::vector<float> decoded;
    };
    // Both curves must come back with their real key count. Items of zero bits take up no data, so
    // for them the byte length sets no limit on the count.
    const ForgedCase cases[] = {
        {{0, 0.5f}, {0, 0.5f}},
        {{0}, {0}}, // deltas of no bits: bounded by the stored values
    };
    for (const ForgedCase& c : cases)
    {
        CompressedAnimationCurve forged;
        forged.Compress(CurveAt(c.times));
        // All three counts are forged together, so none of them can serve as the true limit for
        // the others.
        forged.m_Times.m_NumItems = 0xFFFFFFFFu;
        forged.m_Values.m_NumItems = 0xFFFFFFFFu;
        forged.m_Slopes.m_NumItems = 0xFFFFFFFFu;
        QuaternionCurveRecord back;
        forged.Decompress(back);
        ASSERT_EQ(back.keys.size(), c.decoded.size());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(back.keys[i].time, c.decoded[i]);
    }
}
} // namespace
