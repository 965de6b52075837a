// The xorshift generator: its seed sequence, its first values, and the ends of
// its float, range and disc draws.
#include "Runtime/Core/Math/Rand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
// Makes the next value v: with x = 0 the step gives w ^ (w >> 19), and
// w = v ^ (v >> 19) undoes that (the shifted part lies below bit 13).
void ForceNext(Rand& random, uint32_t v)
{
    random.x = 0;
    random.w = v ^ (v >> 19);
}
} // namespace

TEST(MathRand, SeedFillsTheStateWordByWord)
{
    struct Case
    {
        uint32_t seed;
        uint32_t state[4];
    };
    // Each word is the previous one times 1812433253 plus 1, modulo 2^32.
    const Case kCases[] = {
        {1u, {1u, 1812433254u, 1900727103u, 3690981084u}},
        {0u, {0u, 1u, 1812433254u, 1900727103u}},
        {0xFFFFFFFFu, {4294967295u, 2482534044u, 1724139405u, 110473122u}},
        {1700000000u, {1700000000u, 2098664705u, 3009401446u, 3576731711u}},
    };
    for (const Case& row : kCases)
    {
        SCOPED_TRACE(row.seed);
        const Rand random(row.seed);
        EXPECT_EQ(random.x, row.state[0]);
        EXPECT_EQ(random.y, row.state[1]);
        EXPECT_EQ(random.z, row.state[2]);
        EXPECT_EQ(random.w, row.state[3]);
    }

    // The sequence from seed 1.
    Rand random(1);
    const uint32_t kFirstValues[] = {3690984874u, 2346916618u, 2899782266u, 2285563962u, 2890667570u};
    for (uint32_t expected : kFirstValues)
        EXPECT_EQ(random.Get(), expected);
    // Reseeding starts the sequence again.
    random.SetSeed(1);
    EXPECT_EQ(random.Get(), kFirstValues[0]);
}

TEST(MathRand, FloatsReachBothEndsAndRangeMapsThemOntoItsBounds)
{
    Rand random;
    ForceNext(random, 0xFF800000u); // low 23 bits clear
    EXPECT_EQ(random.GetFloat(), 0.0f);
    ForceNext(random, 0x007FFFFFu); // low 23 bits set: exactly 1
    EXPECT_EQ(random.GetFloat(), 1.0f);

    // u = 0 gives max, u = 1 gives min, in either order of the bounds.
    ForceNext(random, 0u);
    EXPECT_EQ(random.Range(0.0f, 1.0f), 1.0f);
    ForceNext(random, 0x007FFFFFu);
    EXPECT_EQ(random.Range(0.0f, 1.0f), 0.0f);
    ForceNext(random, 0u);
    EXPECT_EQ(random.Range(5.0f, -5.0f), -5.0f);
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);

    Rand spread(7);
    for (int i = 0; i < 1000; ++i)
    {
        const float value = spread.Range(-3.0f, 4.0f);
        ASSERT_GE(value, -3.0f);
        ASSERT_LE(value, 4.0f);
    }
}

TEST(MathRand, IntegerRangesNeverReturnMaxAndEqualBoundsDrawNothing)
{
    Rand random(99);
    const Rand before = random;
    EXPECT_EQ(random.RangeInt(5, 5), 5);
    EXPECT_EQ(random.x, before.x);
    EXPECT_EQ(random.w, before.w);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(random.RangeInt(0, 1), 0);
        ASSERT_EQ(random.RangeInt(1, 0), 1);
        const int32_t upward = random.RangeInt(-3, 4);
        ASSERT_GE(upward, -3);
        ASSERT_LT(upward, 4);
        const int32_t downward = random.RangeInt(4, -3);
        ASSERT_GT(downward, -3);
        ASSERT_LE(downward, 4);
    }

    // The widest span: 4294967295 values, computed without overflow.
    ForceNext(random, 0xFFFFFFFEu);
    EXPECT_EQ(random.RangeInt(INT_MIN, INT_MAX), INT_MAX - 1);
    ForceNext(random, 0xFFFFFFFFu);
    EXPECT_EQ(random.RangeInt(INT_MIN, INT_MAX), INT_MIN);
    ForceNext(random, 0xFFFFFFFEu);
    EXPECT_EQ(random.RangeInt(INT_MAX, INT_MIN), INT_MIN + 1);
    ForceNext(random, 5u);
    EXPECT_EQ(random.RangeInt(INT_MAX, INT_MIN), INT_MAX - 5);
}

TEST(MathRand, UnitCircleTakesTwoValuesAndFillsTheDisc)
{
    Rand random(3);
    Rand copy = random;
    random.UnitCircle();
    copy.Get();
    copy.Get();
    EXPECT_EQ(random.w, copy.w);
    EXPECT_EQ(random.x, copy.x);

    // The first value is the angle: u = 1 is angle 0, on the positive x axis.
    ForceNext(random, 0x007FFFFFu);
    const Vector2f onAxis = random.UnitCircle();
    EXPECT_EQ(onAxis.y, 0.0f);
    EXPECT_GE(onAxis.x, 0.0f);
    EXPECT_LE(onAxis.x, 1.0f);

    // Uniform over the disc: the mean squared radius is 1/2 and every quadrant
    // gets a quarter.
    double squaredRadius = 0.0;
    int quadrants[4] = {};
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i)
    {
        const Vector2f p = random.UnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-6f);
        squaredRadius += p.x * p.x + p.y * p.y;
        ++quadrants[(p.x < 0.0f ? 1 : 0) + (p.y < 0.0f ? 2 : 0)];
    }
    EXPECT_NEAR(squaredRadius / kDraws, 0.5, 0.02);
    for (int count : quadrants)
        EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
}
