/*
 * Checks the script-side quaternion against known rotations and against the engine's own
 * quaternion functions. Expected values come in two kinds: literals compared within a tolerance,
 * and engine results compared bit for bit, so that even a rounding difference between the two
 * sides fails. The tests also pin the answers to degenerate input: zero axes and directions, NaN
 * components, negated quaternions and weights outside 0 to 1.
 */
#include "ScriptingApi/Math/Tests/MathTestValues.h"
#include "ScriptingApi/Math/Quaternion.h"

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace KeltoEngine;
using Aotrun::BoxValue;

namespace
{

// Compares component by component, so q and -q count as different here although they describe the
// same rotation.
void ExpectNear(Quaternion actual, Quaternion expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Compares bit patterns, which is stricter than float equality: 0 and -0 differ, and a NaN matches
// a NaN with the same bits.
void ExpectBits(Quaternion actual, Quaternionf expected)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.x), std::bit_cast<uint32_t>(expected.x));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.y), std::bit_cast<uint32_t>(expected.y));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.z), std::bit_cast<uint32_t>(expected.z));
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.w), std::bit_cast<uint32_t>(expected.w));
}

TEST(Quaternion, EulerAppliesZThenXThenY)
{
    ExpectNear(Quaternion::Euler({0, 90, 0}), {0, 0.7071068f, 0, 0.7071068f});
    // Three different non-zero angles make the result depend on the order of the axes; the single
    // turn above would pass with any order.
    ExpectNear(Quaternion::Euler({30, 45, 60}), {0.3919038f, 0.2005621f, 0.3604234f, 0.8223632f});
    const Vector3 turned = Quaternion::Euler({90, 0, 0}) * Vector3(0, 0, 1);
    EXPECT_NEAR(turned.x, 0, 1e-6f);
    EXPECT_NEAR(turned.y, -1, 1e-6f);
    EXPECT_NEAR(turned.z, 0, 1e-6f);
}

TEST(Quaternion, EulerAnglesRoundTrip)
{
    struct Case
    {
        Vector3 euler, expected;
    };
    // Angles are expected back in the 0 to 360 range: -90 returns as 270, -20 as 340 and 370 as
    // 10.
    const Case cases[] = {{{30, 45, 60}, {30, 45, 60}},
                          {{0, -90, 0}, {0, 270, 0}},
                          {{-90, 0, 0}, {270, 0, 0}},
                          {{10, -20, 370}, {10, 340, 10}},
                          {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.euler.x);
        const Vector3 back = Quaternion::Euler(c.euler).get_eulerAngles();
        EXPECT_NEAR(back.x, c.expected.x, 2e-3f);
        EXPECT_NEAR(back.y, c.expected.y, 2e-3f);
        EXPECT_NEAR(back.z, c.expected.z, 2e-3f);
    }
    // At a pitch of -90 the Y and Z turns share one axis, so many angle pairs fit; the result must
    // put exactly 0 in z.
    const Vector3 pole = Quaternion::Euler({-90, 0, 0}).get_eulerAngles();
    EXPECT_EQ(pole.z, 0.0f);
    EXPECT_NEAR(pole.x, 270.0f, 1e-4f);
}

TEST(Quaternion, ScriptSideProductRotationAndComparison)
{
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    const Quaternion identity = Quaternion::get_identity();
    const Vector3 p(1.5f, -2, 7);
    const Vector3 same = identity * p;
    EXPECT_EQ(same.x, p.x);
    EXPECT_EQ(same.y, p.y);
    EXPECT_EQ(same.z, p.z);
    const Quaternion product = identity * q;
    ExpectBits(product, Quaternionf(q.x, q.y, q.z, q.w));
    // Agrees with the engine's product and rotation, bit for bit.
    const Quaternionf qf(q.x, q.y, q.z, q.w), rf(0.1f, 0.2f, 0.3f, 0.9f);
    ExpectBits(q * Quaternion(0.1f, 0.2f, 0.3f, 0.9f), qf * rf);
    const Vector3 rotated = q * p;
    const Vector3f rotatedf = RotateVectorByQuat(qf, Vector3f(1.5f, -2, 7));
    EXPECT_EQ(rotated.x, rotatedf.x);
    EXPECT_EQ(rotated.y, rotatedf.y);
    EXPECT_EQ(rotated.z, rotatedf.z);

    // Negating all four components keeps the rotation, so the angle between the two is 0, yet !=
    // tells them apart.
    const Quaternion unit(0.5f, 0.5f, 0.5f, 0.5f), negated(-0.5f, -0.5f, -0.5f, -0.5f);
    EXPECT_TRUE(unit != negated);
    EXPECT_EQ(Quaternion::Angle(unit, negated), 0.0f);
    // The arc cosine is steep near 1: a dot product one float step below 1 already means about
    // 0.04 degrees of rotation, which the tolerance of 0.05 still admits.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 0.05f);
    EXPECT_FALSE(Quaternion(0, 0, 0, 1) != Quaternion(0, 0, 0, 0.9999999f));
    EXPECT_NEAR(Quaternion::Angle(identity, Quaternion::Euler({0, 90, 0})), 90.0f, 1e-4f);

    Quaternion nan(kNaN, 0, 0, 1);
    EXPECT_FALSE(nan != nan);
    EXPECT_TRUE(nan.Equals(BoxValue(nan)));
    Quaternion zero{};
    EXPECT_EQ(zero.w, 0.0f); // a new record is all zeros, not the identity
    EXPECT_FALSE(zero.Equals(BoxValue(identity)));
    Quaternion hashed = identity;
    EXPECT_EQ(BoxValue(identity)->GetHashCode(), hashed.GetHashCode());
}

TEST(Quaternion, EngineCallsAnswerDegenerateInputWithTheIdentity)
{
    const Quaternionf identity = kQuaternionfIdentity;
    // An axis of length 0 or 0.0000009 gives the identity, while one of length 2 gives the same
    // bits as length 1.
    ExpectBits(Quaternion::AngleAxis(90, {0, 0, 0}), identity);
    ExpectBits(Quaternion::AngleAxis(90, {0, 0.0000009f, 0}), identity);
    const Quaternion unit = Quaternion::AngleAxis(90, {0, 1, 0});
    ExpectBits(Quaternion::AngleAxis(90, {0, 2, 0}), Quaternionf(unit.x, unit.y, unit.z, unit.w));
    ExpectNear(unit, {0, 0.7071068f, 0, 0.7071068f});
    ExpectBits(Quaternion::FromToRotation({1, 0, 0}, {0, 0, 0}), identity);
    ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 3, 0}), {0, 0, 0.7071068f, 0.7071068f});

    // Must exist before the first call so that its message is counted; the count is still 1 at the
    // end because the two valid directions add none.
    ConsoleCapture console;
    ExpectBits(Quaternion::LookRotation({0, 0, 0}), identity);
    EXPECT_EQ(console.Count("Look rotation viewing vector is zero"), 1);
    ExpectNear(Quaternion::LookRotation({0, 1, 0}), {-0.7071068f, 0, 0, 0.7071068f});
    ExpectNear(Quaternion::LookRotation({0, 0, 5}), {0, 0, 0, 1});
    EXPECT_EQ(console.Count("Look rotation viewing vector is zero"), 1);
}

TEST(Quaternion, SlerpClampsAndInverseIsTheConjugate)
{
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 80, 0);
    ExpectNear(Quaternion::Slerp(a, b, 2), b);
    ExpectNear(Quaternion::Slerp(a, b, -1), a);
    const Quaternion negatedB(-b.x, -b.y, -b.z, -b.w);
    ExpectNear(Quaternion::Slerp(a, negatedB, 1), b); // the shorter arc: -(-b)
    const Quaternion half = Quaternion::Slerp(a, b, 0.5f);
    ExpectBits(half, Slerp(Quaternionf(a.x, a.y, a.z, a.w), Quaternionf(b.x, b.y, b.z, b.w), 0.5f));

    // Only x, y and z change sign; w stays 2, where dividing by the squared length 4 would give
    // 0.5. The sign bits are tested because -0 equals 0 in a float comparison.
    const Quaternion inverse = Quaternion::Inverse({0, 0, 0, 2});
    EXPECT_TRUE(std::signbit(inverse.x) && std::signbit(inverse.y) && std::signbit(inverse.z));
    EXPECT_EQ(inverse.w, 2.0f);
    // Euler through the API is the engine's conversion of the same radians.
    ExpectBits(Quaternion::Euler(30, 45, 60), EulerToQuaternion(Vector3f(30 * 0.017453292f, 45 * 0.017453292f,
                                                                        60 * 0.017453292f)));
}
} // namespace
