/*
 * Pins the conventions of the basic math types: matrix index order, field layout, quaternion
 * product order and the handling of box bounds. Most cases compare small, exactly representable
 * numbers, so a swapped index or field shows up as a plain mismatch. The layout cases copy raw
 * bytes in or out, bypassing constructors and accessors.
 */
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MathTypes, IdentityAndTranslationUseColumnMajorIndices)
{
    Matrix4x4f m;
    m.SetIdentity();
    // An index is row + 4 * column, which puts the diagonal at 0, 5, 10 and 15 and the
    // translation, column 3, at 12 to 14.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f) << i;

    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m.Get(0, 3), 1.0f); // row 0, column 3
    // Points take the translation; directions, in the next check, do not.
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(10, 20, 30)), Vector3f(11, 22, 33));
    EXPECT_EQ(m.MultiplyVector3(Vector3f(10, 20, 30)), Vector3f(10, 20, 30));
}

TEST(MathTypes, Color32ReadsAsLittleEndianWord)
{
    const Color32 c(17, 34, 51, 68);
    uint32_t word;
    // The bytes in memory order are 0x11, 0x22, 0x33, 0x44, so a little-endian load gives
    // 0x44332211, with the first component lowest.
    std::memcpy(&word, &c, 4);
    EXPECT_EQ(word & 0xFF, 17u);
    EXPECT_EQ(word >> 24, 68u);
    EXPECT_EQ(c.AsUInt32(), word);
    EXPECT_EQ(Color32::FromUInt32(word), c);
}

TEST(MathTypes, LayoutsMatchTheScriptingValueTypes)
{
    // The managed side passes these by address: field offsets are the contract.
    const float data[7] = {1, 2, 3, 4, 5, 6, 7};
    // The copy fills center and then extent from six floats. A type larger than the seven floats
    // in data would read past the array.
    AABB box;
    std::memcpy(&box, data, sizeof box);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Extent, Vector3f(4, 5, 6));
    Quaternionf q;
    std::memcpy(&q, data, sizeof q);
    EXPECT_EQ(q.w, 4.0f);
    ColorRGBA color;
    std::memcpy(&color, data, sizeof color);
    EXPECT_EQ(color.a, 4.0f);
}

TEST(MathTypes, QuaternionProductAppliesRightOperandFirst)
{
    // The sine and cosine of 45°, half of the 90° turn.
    const float s = std::sqrt(0.5f);
    const Quaternionf aboutZ(0, 0, s, s); // +90° about z
    const Quaternionf aboutX(s, 0, 0, s); // +90° about x
    const Vector3f v(1, 0, 0);
    // z first: x → y, then x: y → z.
    EXPECT_TRUE(CompareApproximately((aboutX * aboutZ) * v, Vector3f(0, 0, 1)));
    // Applying the rotations one by one must match applying their product.
    EXPECT_TRUE(CompareApproximately(aboutX * (aboutZ * v), Vector3f(0, 0, 1)));
    EXPECT_EQ(aboutZ * kQuaternionfIdentity, aboutZ);
}

TEST(MathTypes, VectorHelpers)
{
    EXPECT_EQ(Cross(kVector3fXAxis, kVector3fYAxis), kVector3fZAxis);
    EXPECT_EQ(Dot(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), 32.0f);
    EXPECT_EQ(Min(Vector3f(1, 5, 3), Vector3f(2, 4, 3)), Vector3f(1, 4, 3));
    EXPECT_EQ(Max(Vector3f(1, 5, 3), Vector3f(2, 4, 3)), Vector3f(2, 5, 3));
    // Too short to normalize, so the result is zero instead of a scaled-up direction.
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 1e-7f)), kVector3fZero);
    EXPECT_EQ(Normalize(Vector3f(0, 3, 4)), Vector3f(0, 0.6f, 0.8f));
}

TEST(MathTypes, MinMaxAABBUnionIgnoresEmptyBoxes)
{
    const MinMaxAABB empty = MinMaxAABB::Empty();
    const MinMaxAABB b(Vector3f(-1, 0, 2), Vector3f(1, 3, 4));
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(MinMaxAABB::Union(empty, empty).IsValid());
    EXPECT_EQ(MinMaxAABB::Union(empty, b), b);
    EXPECT_EQ(MinMaxAABB::Union(b, empty), b);

    // Either half of the empty marker is enough to count as empty.
    const MinMaxAABB halfEmpty(kVector3fInfinity, Vector3f(9, 9, 9));
    // If the half-empty box counted, its max would stretch b to 9 on each axis.
    EXPECT_EQ(MinMaxAABB::Union(halfEmpty, b), b);

    const MinMaxAABB c(Vector3f(0, -2, 0), Vector3f(5, 1, 1));
    // Each axis is merged by itself: z runs from min(2, 0) = 0 to max(4, 1) = 4.
    EXPECT_EQ(MinMaxAABB::Union(b, c), MinMaxAABB(Vector3f(-1, -2, 0), Vector3f(5, 3, 4)));
    // A box given with min and max swapped still contributes both corners.
    EXPECT_EQ(MinMaxAABB::Union(empty, MinMaxAABB(c.m_Max, c.m_Min)), c);
}

TEST(MathTypes, AABBEncapsulateAndContainsAreInclusive)
{
    // The arguments are center and half size, so the box spans -1 to 1 on each axis.
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.Contains(Vector3f(1, -1, 0.5f)));
    EXPECT_FALSE(box.Contains(Vector3f(1.0001f, 0, 0)));
    // Only the x maximum moves, from 1 to 3, which gives center 1 and extent 2 on that axis.
    box.Encapsulate(Vector3f(3, 0, 0));
    EXPECT_EQ(box.GetMin(), Vector3f(-1, -1, -1));
    EXPECT_EQ(box.GetMax(), Vector3f(3, 1, 1));
    box.Encapsulate(Vector3f(0, 0, 0)); // inside: unchanged
    EXPECT_EQ(box, AABB(Vector3f(1, 0, 0), Vector3f(2, 1, 1)));
}
