/*
 * Checks the conversions between Euler angles, quaternions and matrices, and the functions that
 * build, blend or measure rotations. Fixed inputs pin the edge cases, such as the gimbal poles,
 * opposite vectors and zero lengths, while loops over seeded random values check properties such
 * as round trips and unit length. AxisAngle supplies reference rotations that do not depend on the
 * conversions under test. Most rotations are compared with SameRotation, because a quaternion and
 * its negative turn vectors alike.
 */
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Tests/MathTestUtility.h"

#include <gtest/gtest.h>

namespace
{
// Angles equal modulo 2π.
bool SameAngle(float a, float b, float epsilon)
{
    // The remainder lies in [-π, π], so 0.01 and 6.28 count as about 0.013 apart, not 6.27.
    const float d = std::fabs(std::remainder(a - b, 2.0f * kPI));
    return d <= epsilon;
}

// Axis must have unit length, or the result is no unit quaternion. A turn of -π/2 about x gives
// about (-0.7071, 0, 0, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f s = axis * std::sin(angle / 2);
    return Quaternionf(s.x, s.y, s.z, std::cos(angle / 2));
}
} // namespace

TEST(MathRotation, EulerEdgeCases)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0, kPI / 2, 0));
    EXPECT_EQ(q, Quaternionf(0, std::sin(kPI / 4), 0, std::cos(kPI / 4)));
    EXPECT_TRUE(VectorsNear(QuaternionToEuler(q), Vector3f(0, kPI / 2, 0), 1e-6f));

    // Negative angles come back wrapped into [0, 2π).
    EXPECT_TRUE(VectorsNear(QuaternionToEuler(AxisAngle(kVector3fXAxis, -kPI / 4)), Vector3f(5.497787f, 0, 0), 1e-5f));

    // Looking straight down the gimbal: m12 = 1.
    Matrix3x3f m;
    QuaternionToMatrix3x3(AxisAngle(kVector3fXAxis, -kPI / 2), m);
    Vector3f euler;
    // At this pole y and z turn about the same line, so only their combination is determined. The
    // false result reports that, yet euler is still filled in: z is set to 0 and x is -π/2 wrapped
    // to 3π/2, about 4.712389.
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler.x, 4.712389f);
    EXPECT_EQ(euler.z, 0.0f);
    // The opposite pole, where m12 = -1 and x comes back as π/2.
    QuaternionToMatrix3x3(AxisAngle(kVector3fXAxis, kPI / 2), m);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler.x, 1.5707964f);
}

TEST(MathRotation, EulerOrderIsZThenXThenY)
{
    const Vector3f euler(0.4f, -1.2f, 2.5f);
    // The rightmost factor acts first, so this product turns about z, then x, then y.
    const Quaternionf expected =
        AxisAngle(kVector3fYAxis, euler.y) * AxisAngle(kVector3fXAxis, euler.x) * AxisAngle(kVector3fZAxis, euler.z);
    EXPECT_TRUE(SameRotation(EulerToQuaternion(euler), expected, 1e-6f));
}

TEST(MathRotation, EulerToQuaternionAndBackRoundTrips)
{
    MathRandom random(21);
    for (int i = 0; i < 2000; ++i)
    {
        // x away from ±π/2, where the decomposition is unique.
        const Vector3f euler(random.Range(-1.5f, 1.5f), random.Range(-7, 7), random.Range(-7, 7));
        const Quaternionf q = EulerToQuaternion(euler);
        const Vector3f back = QuaternionToEuler(q);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Input angles can be negative or exceed a full turn, so -1 may come back as 5.283.
            // The tolerance is wide because cos x is only about 0.07 at x = 1.5, which magnifies
            // rounding errors in y and z.
            EXPECT_TRUE(SameAngle(back[axis], euler[axis], 2e-3f)) << i << " axis " << axis;
            EXPECT_GE(back[axis], -1e-4f);
            EXPECT_LT(back[axis], 2.0f * kPI);
        }
        // Errors in y and z near a pole can cancel in the combined rotation, so this check can be
        // tighter than the one on single angles.
        EXPECT_TRUE(SameRotation(EulerToQuaternion(back), q, 1e-5f)) << i;
    }
}

TEST(MathRotation, QuaternionMatrixRoundTrip)
{
    MathRandom random(22);
    for (int i = 0; i < 2000; ++i)
    {
        const Quaternionf q = Normalize(random.Rotation());
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        Matrix3x3ToQuaternion(m, back);
        // The matrix is the same for q and -q, so the sign of q cannot be recovered from it.
        EXPECT_TRUE(SameRotation(back, q, 1e-5f)) << i;
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        const Vector3f v = random.Vector(-1, 1);
        EXPECT_TRUE(VectorsNear(m.MultiplyVector3(v), RotateVectorByQuat(q, v), 1e-5f));
    }
}

TEST(MathRotation, SlerpEdgeCases)
{
    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.5f));
    // The two ends are the same rotation with opposite signs, so the result must stay there for
    // every t, even at 1.5, beyond the end.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f})
        EXPECT_TRUE(SameRotation(Slerp(q, -q, t), q, 1e-6f)) << t;

    // A dot of 0.96 takes the normalized linear branch.
    const Quaternionf a(0, 0, 0, 1);
    // The y part is 0.28, which makes b a unit quaternion whose dot with a is 0.96. At t = 0.3 the
    // unnormalized blend is (0, 0.084, 0, 0.988).
    const Quaternionf b(0, std::sqrt(1.0f - 0.96f * 0.96f), 0, 0.96f);
    const Quaternionf lerped = a + (b - a) * 0.3f;
    EXPECT_EQ(Slerp(a, b, 0.3f), lerped / Magnitude(lerped));
}

TEST(MathRotation, SlerpFollowsTheShorterArcAtConstantSpeed)
{
    MathRandom random(23);
    for (int i = 0; i < 500; ++i)
    {
        const Quaternionf a = Normalize(random.Rotation());
        const Quaternionf b = Normalize(random.Rotation());
        const float angle = QuaternionAngle(a, b);
        EXPECT_LE(angle, kPI + 1e-5f);
        EXPECT_TRUE(SameRotation(Slerp(a, b, 0), a, 1e-5f));
        EXPECT_TRUE(SameRotation(Slerp(a, b, 1), b, 1e-5f));
        const float t = random.Range(0, 1);
        const Quaternionf s = Slerp(a, b, t);
        EXPECT_NEAR(Magnitude(s), 1.0f, 1e-5f);
        // An angle of 0.7 means a dot of cos 0.35, about 0.939, which is below the 0.96 that still
        // takes the linear branch.
        if (angle > 0.7f) // outside the linear branch the speed is exactly constant
        {
            EXPECT_NEAR(QuaternionAngle(a, s), angle * t, 2e-3f) << i;
        }
    }
}

TEST(MathRotation, LookRotation)
{
    Quaternionf untouched(1, 2, 3, 4);
    // Parallel forward and up vectors leave the turn about forward undetermined. The quaternion
    // version then returns false and does not touch its output.
    EXPECT_FALSE(LookRotationToQuaternion(kVector3fYAxis, kVector3fYAxis, untouched));
    EXPECT_EQ(untouched, Quaternionf(1, 2, 3, 4));

    Matrix3x3f m;
    // The matrix version differs on failure: it overwrites its output with identity. Starting from
    // a scale of 5 tells that apart from a matrix left alone.
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(kVector3fZero, kVector3fYAxis, m));
    EXPECT_EQ(m, Matrix3x3f::Identity());

    MathRandom random(24);
    for (int i = 0; i < 500; ++i)
    {
        const Vector3f forward = random.Vector(-5, 5);
        const Vector3f up = random.UnitVector();
        Quaternionf q;
        if (!LookRotationToQuaternion(forward, up, q))
            continue;
        // +z turns to forward; +y stays in the plane of forward and up, on up's side.
        EXPECT_TRUE(VectorsNear(RotateVectorByQuat(q, kVector3fZAxis), Normalize(forward), 1e-5f));
        const Vector3f newUp = RotateVectorByQuat(q, kVector3fYAxis);
        // Forward is not normalized and can be more than 8 long, so the rounding error in this
        // product grows with it.
        EXPECT_NEAR(Dot(newUp, Cross(forward, up)), 0.0f, 1e-4f);
        EXPECT_GE(Dot(newUp, up), -1e-5f);
    }
}

TEST(MathRotation, FromTo)
{
    // Opposite vectors have infinitely many half turns between them; for the x axis the one about
    // y is expected.
    const Quaternionf half = FromToQuaternion(kVector3fXAxis, -kVector3fXAxis);
    EXPECT_TRUE(SameRotation(half, Quaternionf(0, 1, 0, 0), 1e-6f));
    // A zero or very short vector has no usable direction, so both calls give the identity.
    EXPECT_EQ(FromToQuaternion(kVector3fZero, kVector3fYAxis), kQuaternionfIdentity);
    EXPECT_EQ(FromToQuaternion(kVector3fYAxis, Vector3f(0, 1e-6f, 0)), kQuaternionfIdentity);

    MathRandom random(25);
    for (int i = 0; i < 1000; ++i)
    {
        const Vector3f from = random.UnitVector();
        // Every tenth pair is exactly opposite, a case that random draws would hardly ever
        // produce.
        const Vector3f to = i % 10 == 0 ? -from : random.UnitVector();
        Matrix3x3f m;
        FromToRotationMatrix(from, to, m);
        EXPECT_TRUE(VectorsNear(m.MultiplyVector3(from), to, 2e-5f)) << i;
        // The lengths 3 and 0.5 must not influence the quaternion; the matrix version above gets
        // unit vectors only.
        const Quaternionf q = FromToQuaternion(from * 3.0f, to * 0.5f);
        EXPECT_TRUE(VectorsNear(RotateVectorByQuat(q, from), to, 2e-5f)) << i;
    }
}

TEST(MathRotation, NormalizeRobust)
{
    struct Case
    {
        Vector3f input;
        Vector3f expected;
        // One over the input's length, or 0 when the input is too short and the fallback (0, 1, 0)
        // is returned. For (0, -3, 4) it is 1 / 5 = 0.2.
        float invLength;
    };
    const Case cases[] = {
        {Vector3f(1e-6f, 0, -1e-6f), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, -3, 4), Vector3f(0, -0.6f, 0.8f), 0.2f},
        {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0), 0.5f},
        {Vector3f(3e30f, 4e30f, 0), Vector3f(0.6f, 0.8f, 0), 2e-31f}, // would overflow a plain length
    };
    for (const Case& c : cases)
    {
        float invLength = -1;
        EXPECT_TRUE(VectorsNear(NormalizeRobust(c.input, invLength), c.expected, 1e-7f));
        // The tolerance is relative, since 2e-31 would pass any ordinary absolute one. For the
        // first case it is 0, so invLength must be exactly 0 and not the initial -1.
        EXPECT_NEAR(invLength, c.invLength, c.invLength * 1e-6f);
    }
}

TEST(MathRotation, OrthoNormalizeBuildsAnOrthonormalPair)
{
    MathRandom random(26);
    for (int i = 0; i < 500; ++i)
    {
        Vector3f normal = random.Vector(-3, 3);
        Vector3f tangent = i % 5 == 0 ? normal * 2.0f : random.Vector(-3, 3); // parallel every fifth time
        // Both vectors are changed in place. A parallel tangent has nothing left once its part
        // along the normal is removed, so another perpendicular must be found.
        OrthoNormalize(normal, tangent);
        EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(tangent), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(normal, tangent), 0.0f, 1e-5f);
    }
    // With no direction at all the normal falls back to the x axis, and the tangent still has to
    // be a unit vector across it.
    Vector3f zero = kVector3fZero, tangent = kVector3fZero;
    OrthoNormalize(zero, tangent);
    EXPECT_EQ(zero, kVector3fXAxis);
    EXPECT_NEAR(Dot(tangent, kVector3fXAxis), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(tangent), 1.0f, 1e-6f);
}

TEST(MathRotation, QuaternionAngleIgnoresSign)
{
    const Quaternionf q = AxisAngle(kVector3fYAxis, 1.0f);
    EXPECT_NEAR(QuaternionAngle(kQuaternionfIdentity, q), 1.0f, 1e-6f);
    EXPECT_NEAR(QuaternionAngle(kQuaternionfIdentity, -q), 1.0f, 1e-6f);
    // The scale can push the dot just past 1, where an arc cosine would be NaN.
    EXPECT_EQ(QuaternionAngle(q, q * 1.0000001f), 0.0f); // |dot| clamped to 1
}
