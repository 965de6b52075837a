/*
 * Pins the numeric behaviour that scripts see in the three vector types: approximate operators
 * beside exact Equals, hashes built from float bits, thresholds, clamping, smoothing, index
 * errors, memory layout and text. Most expected values are exact, with tolerances kept for results
 * that go through trigonometry, square roots or damping. Several inputs sit just on either side of
 * a limit, so changing a constant or turning a < into a <= can fail a case.
 */
#include "ScriptingApi/Math/Tests/MathTestValues.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector4.h"

#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KeltoEngine;
using Aotrun::BoxValue;
using Aotrun::operator""_s;

namespace
{

// Exact float comparison without tolerance; unlike a comparison of bit patterns it accepts -0 for
// 0, and a NaN would fail.
void ExpectBits(Vector3 actual, Vector3 expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

TEST(Vector3, ApproximateOperatorsAgainstExactEquals)
{
    struct Case
    {
        Vector3 a, b;
        bool equalOp, notEqualOp, equals;
    };
    // The operators compare the squared distance with about 1e-10: a gap of 0.000005 squares to
    // 2.5e-11 and counts as equal, 0.00002 squares to 4e-10 and does not. With NaN both operators
    // are false, while Equals is true.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3.000005f}, true, false, false},
        {{1, 2, 3}, {1, 2, 3.00002f}, false, true, false},
        {{1, 2, kNaN}, {1, 2, kNaN}, false, false, true},
        {{0, 0, 0}, {-0.0f, 0, 0}, true, false, true},
        {{1, 2, 3}, {1, 2, 3}, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.b.z);
        EXPECT_EQ(c.a == c.b, c.equalOp);
        EXPECT_EQ(c.a != c.b, c.notEqualOp);
        Vector3 a = c.a;
        EXPECT_EQ(a.Equals(BoxValue(c.b)), c.equals);
        // The box uses the type's own Equals (NaN equal to NaN).
        EXPECT_EQ(BoxValue(c.a)->Equals(BoxValue(c.b)), c.equals);
    }
    Vector3 zero(0, 0, 0);
    // All components are zero, yet the boxed type differs, so Equals refuses it; no conversion to
    // Vector3 takes place.
    EXPECT_FALSE(zero.Equals(BoxValue(Vector4(0, 0, 0, 0))));
    EXPECT_FALSE(zero.Equals(nullptr));
}

TEST(Vector3, HashCodesFollowTheBits)
{
    Vector3 positive(0, 0, 0), negative(-0.0f, 0, 0);
    // -0.0f has just the sign bit set, so x alone makes the two hashes differ.
    EXPECT_NE(positive.GetHashCode(), negative.GetHashCode());
    Vector3 v(1, 2, -3);
    // Bit patterns of 1, 2 and -3. They are signed so that >> copies the sign bit: 0xc0400000 >> 2
    // is 0xf0100000. Shifting hy left by 2 drops its one set bit, so the Vector3 hash is
    // 0x3f800000 ^ 0xf0100000 = 0xcf900000.
    const int32_t hx = 0x3f800000, hy = 0x40000000, hz = static_cast<int32_t>(0xc0400000u);
    EXPECT_EQ(v.GetHashCode(), hx ^ (hy << 2) ^ (hz >> 2));
    EXPECT_EQ(BoxValue(v)->GetHashCode(), v.GetHashCode());
    Vector2 v2(1, 2);
    EXPECT_EQ(v2.GetHashCode(), hx ^ (hy << 2));
    Vector4 v4(1, 2, -3, -1);
    EXPECT_EQ(v4.GetHashCode(), hx ^ (hy << 2) ^ (hz >> 2) ^ (static_cast<int32_t>(0xbf800000u) >> 1));
}

TEST(Vector3, NormalizeThresholdAndAngle)
{
    struct Case
    {
        Vector3 v, expected;
    };
    // Lengths up to 0.00001 give zero instead of a division; a NaN length fails the same > test
    // and also gives zero.
    const Case cases[] = {{{0.000001f, 0, 0}, {0, 0, 0}},
                          {{0.00002f, 0, 0}, {1, 0, 0}},
                          {{0, 0, 0}, {0, 0, 0}},
                          {{0, 3, 4}, {0, 0.6f, 0.8f}},
                          {{kNaN, 1, 0}, {0, 0, 0}}};
    for (const Case& c : cases)
        ExpectBits(Vector3::Normalize(c.v), c.expected);
    EXPECT_EQ(Vector4::Normalize(Vector4(0.000001f, 0, 0, 0)).x, 0.0f);
    EXPECT_EQ(Vector4::Normalize(Vector4(0, 0, 0, 0.00002f)).w, 1.0f);

    struct AngleCase
    {
        Vector3 from, to;
        float degrees;
    };
    // A zero vector normalises to zero, so its dot product is 0 and its angle to anything finite
    // is 90 degrees. Lengths such as 5 or -2 do not matter.
    const AngleCase angles[] = {
        {{1, 0, 0}, {0, 1, 0}, 90}, {{0, 0, 0}, {1, 0, 0}, 90}, {{0, 0, 5}, {0, 0, 1}, 0}, {{1, 0, 0}, {-2, 0, 0}, 180}};
    for (const AngleCase& c : angles)
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-4f);
    EXPECT_EQ(Vector3::Angle({0, 0, 0}, {1, 0, 0}), std::acos(0.0f) * 57.29578f);
}

TEST(Vector3, StepClampCrossLerp)
{
    ExpectBits(Vector3::StepTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectBits(Vector3::StepTowards({0, 0, 0}, {10, 0, 0}, 20), {10, 0, 0});
    // A negative step moves away from the target.
    ExpectBits(Vector3::StepTowards({0, 0, 0}, {10, 0, 0}, -3), {-3, 0, 0});
    ExpectBits(Vector3::ClampLength({3, 4, 0}, 2), {1.2f, 1.6f, 0});
    // The limit is squared for the test, so -1 still clamps (25 > 1), and the unit vector times -1
    // points backwards. A limit of 5 leaves the vector untouched because 25 > 25 is false.
    ExpectBits(Vector3::ClampLength({3, 4, 0}, -1), {-0.6f, -0.8f, 0});
    ExpectBits(Vector3::ClampLength({3, 4, 0}, 5), {3, 4, 0});
    ExpectBits(Vector3::Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectBits(Vector3::Lerp({1, 2, 3}, {4, 5, 6}, 2), {4, 5, 6});
    ExpectBits(Vector3::Lerp({1, 2, 3}, {4, 5, 6}, -1), {1, 2, 3});
    ExpectBits(Vector3::Min({1, 5, kNaN}, {2, 3, 1}), {1, 3, 1});
}

TEST(Vector3, DampTowardsMatchesTheScalarFormAndLimitsByLength)
{
    Vector3 velocity(0, 0, 0);
    // By hand: omega is 2, change -10 and temp -2, so the velocity is 4 * decay and the output 10
    // - 12 * decay, with decay about 0.819.
    const Vector3 output = Vector3::DampTowards({0, 0, 0}, {10, 0, 0}, velocity, 1, kInf, 0.1f);
    float scalarVelocity = 0;
    EXPECT_EQ(output.x, Mathf::DampTowards(0, 10, scalarVelocity, 1, kInf, 0.1f));
    EXPECT_EQ(velocity.x, scalarVelocity);
    EXPECT_NEAR(output.x, 0.172634f, 2e-6f);
    EXPECT_NEAR(velocity.x, 3.275789f, 2e-6f);

    // Limited by length: a diagonal step is shorter per axis than the scalar step.
    Vector3 diagonalVelocity(0, 0, 0);
    // The distance of 14.14 is cut to a length of 2 (speed 2 times smooth time 1), so each axis
    // gets 2 / sqrt(2) of it.
    const Vector3 diagonal = Vector3::DampTowards({0, 0, 0}, {10, 10, 0}, diagonalVelocity, 1, 2, 0.1f);
    float axisVelocity = 0;
    const float axis = Mathf::DampTowards(0, 10, axisVelocity, 1, 2, 0.1f);
    EXPECT_EQ(diagonal.x, diagonal.y);
    EXPECT_NEAR(diagonal.x * std::sqrt(2.0f), axis, 1e-6f);

    // change is -0.01 and temp (5 - 0.2) * 0.1 = 0.48, which would land beyond 10; the result
    // snaps to the target and the velocity drops to zero.
    Vector3 passing(5, 0, 0);
    ExpectBits(Vector3::DampTowards({9.99f, 0, 0}, {10, 0, 0}, passing, 0.1f, kInf, 0.1f), {10, 0, 0});
    ExpectBits(passing, {0, 0, 0});
}

TEST(Vector3, IndexersRaiseOutsideTheirRange)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v.get_Item(2), 3.0f);
    EXPECT_THROW(v.get_Item(3), Aotrun::ManagedException);
    EXPECT_THROW(v.get_Item(-1), Aotrun::ManagedException);
    Vector2 v2(1, 2);
    // The failed write must leave both components as they were.
    EXPECT_THROW(v2.set_Item(2, 9), Aotrun::ManagedException);
    EXPECT_EQ(v2.x, 1.0f);
    EXPECT_EQ(v2.y, 2.0f);
    Vector4 v4(1, 2, 3, 4);
    v4.set_Item(3, 7);
    EXPECT_EQ(v4.w, 7.0f);
    EXPECT_THROW(v4.set_Item(4, 0), Aotrun::ManagedException);
}

TEST(Vector3, ConversionsAndLayout)
{
    const Vector3 fromFour = Vector4(1, 2, 3, 4);
    ExpectBits(fromFour, {1, 2, 3});
    const Vector4 fromThree = Vector3(1, 2, 3);
    EXPECT_EQ(fromThree.w, 0.0f);
    const Vector3 fromTwo = Vector2(1, 2);
    ExpectBits(fromTwo, {1, 2, 0});
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)).y, 2.0f);
    // The sizes leave no room for a header or padding, which the float walk below depends on.
    static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
    static_assert(offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8 && offsetof(Vector4, w) == 12);
    // An array of n vectors is 3n consecutive floats, x, y, z of each.
    const Vector3 array[2] = {{1, 2, 3}, {4, 5, 6}};
    const float* floats = &array[0].x;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(floats[i], static_cast<float>(i + 1));
}

TEST(Vector3, TextForms)
{
    Vector3 v(1, 2.5f, -3);
    EXPECT_EQ(v.ToString()->ToUtf8(), "(1.0, 2.5, -3.0)");
    EXPECT_EQ(v.ToString("F3"_s)->ToUtf8(), "(1.000, 2.500, -3.000)");
    Vector2 v2(0.5f, 1);
    EXPECT_EQ(v2.ToString()->ToUtf8(), "(0.5, 1.0)");
}
} // namespace
