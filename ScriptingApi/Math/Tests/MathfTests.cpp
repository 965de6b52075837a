/*
 * Fixes the numeric contract of the scalar helpers at the inputs where implementations tend to
 * differ: halves, signed zero, NaN, infinities, reversed ranges and values beyond the int range.
 * Most tests walk a table of cases and print the inputs on failure. Exact comparison is the norm;
 * only the damping results get a tolerance.
 */
#include "ScriptingApi/Math/Tests/MathTestValues.h"
#include "ScriptingApi/Math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using KeltoEngine::Mathf;

namespace
{

TEST(Mathf, RoundingToIntegersHalvesAwayFromZeroAndSaturates)
{
    struct Case
    {
        float value;
        int32_t round, floor, ceil;
    };
    // 0.49999997 is the largest float below a half; adding 0.5 to it in float rounds to 1, so a
    // plain add-and-floor would fail this row. Values beyond the int range stop at its limits and
    // NaN becomes 0. The minimum is written as -2147483647 - 1 because 2147483648 does not fit an
    // int.
    const Case cases[] = {
        {2.5f, 3, 2, 3},           {-2.5f, -3, -3, -2},        {0.49999997f, 0, 0, 1},
        {-0.5f, -1, -1, 0},        {0.5f, 1, 0, 1},            {3e9f, 2147483647, 2147483647, 2147483647},
        {-3e9f, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1}, {kNaN, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil);
    }
    EXPECT_EQ(Mathf::Round(0.5f), 1.0f);
    EXPECT_EQ(Mathf::Round(-0.5f), -1.0f);
    EXPECT_EQ(Mathf::Round(2.5f), 3.0f);
    EXPECT_EQ(Mathf::Floor(-0.5f), -1.0f);
}

TEST(Mathf, SignAbsAndClampEdges)
{
    // Sign has no zero result: both zeros count as positive, and NaN falls to -1.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(kNaN), -1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    // The smallest int has no positive counterpart and comes back unchanged.
    EXPECT_EQ(Mathf::Abs(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    // Checked through signbit because -0 == 0 would hide a sign left behind.
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
    // With reversed limits the lower one is tested first: 5 is below 10 and gives 10, while 15
    // passes that test, exceeds 0 and gives 0.
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
    EXPECT_EQ(Mathf::Clamp(15, 10, 0), 0);
    EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
    EXPECT_EQ(Mathf::Min(kNaN, 1.0f), 1.0f); // a < b is false: b
    EXPECT_TRUE(std::isnan(Mathf::Max(1.0f, kNaN))); // a > b is false: b
}

TEST(Mathf, LerpAndInverseLerp)
{
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1), 0.0f);
    // Lerp adds a scaled difference to the start, so a factor of 1 need not reach the target
    // exactly: 1e8 + (-1e8) is 0, not 1.
    EXPECT_EQ(Mathf::Lerp(100000000.0f, 1.0f, 1.0f), 0.0f); // 1 - 1e8 rounds to -1e8
    struct Case
    {
        float from, to, value, expected;
    };
    // Descending ranges work: 12 between 20 and 10 is -8 / -10 = 0.8. Results are clamped to 0 and
    // 1, and equal ends give 0 instead of a division by zero.
    const Case cases[] = {{10, 20, 15, 0.5f}, {20, 10, 12, 0.8f}, {20, 10, 25, 0}, {20, 10, 5, 1}, {5, 5, 7, 0},
                          {10, 20, 5, 0},     {10, 20, 25, 1},    {kNaN, 1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::InverseLerp(c.from, c.to, c.value), c.expected) << c.from << " " << c.to << " " << c.value;
}

TEST(Mathf, AngleDifferenceWrapAndBounce)
{
    struct Case
    {
        float a, b, expected;
    };
    // A half turn either way is reported as +180, never -180.
    const Case differences[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180}};
    for (const Case& c : differences)
        EXPECT_EQ(Mathf::AngleDifference(c.a, c.b), c.expected) << c.a << " -> " << c.b;
    // Negative input wraps upward: -10 over 360 is 350, where fmod would keep the sign.
    const Case wraps[] = {{370, 360, 10}, {-10, 360, 350}, {0.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}};
    for (const Case& c : wraps)
        EXPECT_EQ(Mathf::Wrap(c.a, c.b), c.expected) << c.a << " wrap " << c.b;
    EXPECT_TRUE(std::isnan(Mathf::Wrap(3, 0)));
    // Bounce runs up to the length and back down, a period of twice the length: 4.5 over 2 leaves
    // 0.5 after one period of 4, and 3 is on the way down at 1.
    const Case bounces[] = {{3, 2, 1}, {4.5f, 2, 0.5f}, {-1, 2, 1}, {-3, 2, 1}, {1, 2, 1}};
    for (const Case& c : bounces)
        EXPECT_EQ(Mathf::Bounce(c.a, c.b), c.expected) << c.a << " bounce " << c.b;
}

TEST(Mathf, NearlyEqualUsesRelativeToleranceAndFloor)
{
    struct Case
    {
        float a, b;
        bool expected;
    };
    // The tolerance grows with the operands: near 100000 it is about 0.1, so a gap of 0.1015625
    // fails. Around zero a tiny floor takes over, between 1e-38 and 1e-37. Equal infinities fail,
    // as their difference is NaN.
    const Case cases[] = {
        {1.0f, 1.0000009536743164f, true}, {1.0f, 1.00001f, false}, {0.0f, 1e-38f, true},
        {0.0f, 1e-37f, false},             {100000.0f, 100000.1015625f, false}, {0.0f, 0.0f, true},
        {kNaN, kNaN, false},               {kInf, kInf, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::NearlyEqual(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
}

TEST(Mathf, DampTowardsSteps)
{
    struct Case
    {
        float current, target, velocity, smoothTime, maxSpeed, deltaTime;
        float output, velocityAfter;
    };
    // In the second row the speed limit of 2 over a smooth time of 1 cuts the distance from 10 to
    // 2, so both results are a fifth of the first row's. A smooth time of 0 still gives finite
    // results.
    const Case cases[] = {
        {0, 10, 0, 1, kInf, 0.1f, 0.172634f, 3.275789f},
        {0, 10, 0, 1, 2, 0.1f, 0.034527f, 0.655158f},
        {0, 10, 0, 0, kInf, 0.1f, 9.999990f, 0.212549f},
        {9.99f, 10, 5, 0.1f, kInf, 0.1f, 10.0f, 0.0f}, // would pass the goal: exactly the goal, at rest
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smoothTime);
        float velocity = c.velocity;
        const float output = Mathf::DampTowards(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        EXPECT_NEAR(output, c.output, 2e-6f);
        EXPECT_NEAR(velocity, c.velocityAfter, 2e-6f);
    }
    // Repeats the overshoot case without tolerance: the goal must be hit exactly and the velocity
    // be exactly 0.
    float velocity = 5;
    EXPECT_EQ(Mathf::DampTowards(9.99f, 10, velocity, 0.1f, kInf, 0.1f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);
    // The angle form goes the short way round: 350 -> 10 moves up through 360.
    float angleVelocity = 0;
    EXPECT_GT(Mathf::DampAngleTowards(350, 10, angleVelocity, 1, kInf, 0.1f), 350.0f);
}

TEST(Mathf, DoublePrecisionFunctions)
{
    EXPECT_EQ(Mathf::Log(8, 2), 3.0f);
    EXPECT_EQ(Mathf::Log(1, 10), 0.0f);
    // ln 1 is 0 and ln 0.5 is negative, so the bare quotient would be -0.
    EXPECT_FALSE(std::signbit(Mathf::Log(1, 0.5f))); // -0 is reported as +0
    EXPECT_EQ(Mathf::Sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
    EXPECT_EQ(Mathf::Sin(1.0f), static_cast<float>(std::sin(1.0)));
    EXPECT_EQ(Mathf::Pow(2.0f, 10.0f), 1024.0f);
}
} // namespace
