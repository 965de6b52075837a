/*
 * Checks matrices and bounds against hand-worked numbers and, where the engine has the same
 * operation, against its result byte for byte. A recurring theme is the split between tolerant
 * operators and exact Equals, together with what happens to outputs on failure. The closing test
 * covers the text forms. Boxing, exceptions and internal calls all rely on the runtime started by
 * the global test environment.
 */
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Matrix4x4.h"

#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

using namespace KeltoEngine;
using Aotrun::BoxValue;

namespace
{
// Stricter than ==: it tells 0 from -0 and has no tolerance. It can compare raw memory because the
// matrix is exactly sixteen floats, 64 bytes, without padding.
bool SameBits(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Fills the matrix with multiples of a half, which floats hold exactly. Index 5 becomes 25 % 7 -
// 2.5 + 4 = 5.5. The result is not symmetric, so mixing up rows and columns shows.
Matrix4x4 Sample()
{
    Matrix4x4 m{};
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, static_cast<float>(i * i % 7) - 2.5f + (i == 5 ? 4.0f : 0.0f));
    return m;
}

TEST(Matrix4x4, IndexingByFlatIndexRowAndColumn)
{
    Matrix4x4 m = Sample();
    // The flat index is row + 4 * column, here 1 + 4 * 2 = 9.
    EXPECT_EQ(m.get_Item(1, 2), m.get_Item(9));
    EXPECT_EQ(m.get_Item(4, 0), m.get_Item(4)); // only the computed index is checked
    // Row 0, column 4 computes index 16, one past the end.
    EXPECT_THROW(m.get_Item(0, 4), Aotrun::ManagedException);
    EXPECT_THROW(m.get_Item(16), Aotrun::ManagedException);
    EXPECT_EQ(m.GetRow(1).y, m.m11);
    EXPECT_EQ(m.GetColumn(3).x, m.m03);
    // SetRow(4, v) writes indices 4, 8, 12 and then raises on 16.
    Matrix4x4 partial{};
    // The elements written before the exception stay written; there is no rollback.
    EXPECT_THROW(partial.SetRow(4, Vector4(1, 2, 3, 4)), Aotrun::ManagedException);
    EXPECT_EQ(partial.get_Item(4), 1.0f);
    EXPECT_EQ(partial.get_Item(8), 2.0f);
    EXPECT_EQ(partial.get_Item(12), 3.0f);
    // Offsets confirm column-major storage: m01 is element 4, at byte 16.
    static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, m01) == 16 && offsetof(Matrix4x4, m33) == 60);
}

TEST(Matrix4x4, ProductsAgreeWithTheEngine)
{
    const Matrix4x4 a = Sample(), b = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 1, 0.5f});
    EXPECT_TRUE(SameBits(Matrix4x4::get_identity() * a, a));
    Matrix4x4f af, bf;
    // Both matrix types share one layout, so the bytes can be copied across. Comparing the
    // products bytewise also guards the order of the float operations, since another order may
    // round differently.
    std::memcpy(&af, &a, 64);
    std::memcpy(&bf, &b, 64);
    const Matrix4x4f product = af * bf;
    const Matrix4x4 ours = a * b;
    EXPECT_EQ(std::memcmp(&ours, &product, 64), 0);
    const Vector4 v = a * Vector4(1, -2, 3, 0.5f);
    const Vector4f vf = af.MultiplyVector4(Vector4f(1, -2, 3, 0.5f));
    EXPECT_EQ(v.x, vf.x);
    EXPECT_EQ(v.w, vf.w);
}

TEST(Matrix4x4, EngineCalls)
{
    EXPECT_TRUE(Matrix4x4::get_identity().get_isIdentity());
    Matrix4x4 almost = Matrix4x4::get_identity();
    // An offset this small already stops a matrix from counting as identity.
    almost.m03 = 0.00001f;
    EXPECT_FALSE(almost.get_isIdentity());

    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::get_identity(), {2, 2, 2});
    EXPECT_EQ(m.m03, 1.0f);
    EXPECT_EQ(m.m13, 2.0f);
    EXPECT_EQ(m.m23, 3.0f);
    // A point is scaled and then moved: 2 * 1 + 1 = 3 in x. A direction skips the translation and
    // stays at 2.
    const Vector3 point = m.TransformPoint({1, 1, 1});
    EXPECT_TRUE(point.x == 3.0f && point.y == 4.0f && point.z == 5.0f);
    const Vector3 direction = m.TransformDirection({1, 1, 1});
    EXPECT_TRUE(direction.x == 2.0f && direction.y == 2.0f && direction.z == 2.0f);

    const Matrix4x4 zero = Matrix4x4::get_zero();
    // A singular matrix has no inverse, and zero is returned instead. Invert reports the failure
    // and also overwrites its output, which is why result starts out as identity.
    EXPECT_TRUE(SameBits(Matrix4x4::Inverse(zero), zero));
    Matrix4x4 result = Matrix4x4::get_identity();
    EXPECT_FALSE(Matrix4x4::Invert(zero, result));
    EXPECT_TRUE(SameBits(result, zero));
    EXPECT_TRUE(Matrix4x4::Invert(m, result));
    // Uses the tolerant ==, leaving room for rounding in the inverse.
    EXPECT_TRUE(result * m == Matrix4x4::get_identity());
    EXPECT_EQ(Matrix4x4::Transpose(m).m30, 1.0f);

    const Matrix4x4 perspective = Matrix4x4::Perspective(90, 1, 1, 100);
    // The view looks down negative z, and depth runs from -1 at the near plane, distance 1, to 1
    // at the far plane, distance 100.
    EXPECT_NEAR(perspective.ProjectPoint({0, 0, -1}).z, -1.0f, 2e-7f);
    EXPECT_EQ(perspective.ProjectPoint({0, 0, -100}).z, 1.0f);
    Matrix4x4f expected;
    expected.SetOrtho(-1, 2, -3, 4, 0.5f, 9);
    const Matrix4x4 ortho = Matrix4x4::Ortho(-1, 2, -3, 4, 0.5f, 9);
    EXPECT_EQ(std::memcmp(&ortho, &expected, 64), 0);
}

TEST(Matrix4x4, ComparisonsAndHash)
{
    const Matrix4x4 a = Sample();
    Matrix4x4 b = a;
    // The change is within the tolerance of == but alters the stored float, so Equals must notice
    // it.
    b.m12 += 0.000001f;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    Matrix4x4 copy = a;
    EXPECT_FALSE(copy.Equals(BoxValue(b)));
    EXPECT_TRUE(copy.Equals(BoxValue(a)));
    Matrix4x4 nan = a;
    nan.m22 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan); // != is the negation of ==
    EXPECT_TRUE(nan.Equals(BoxValue(nan)));
    // Columns are hashed, not rows, with the shifts in this order.
    const int32_t expected = a.GetColumn(0).HashCode() ^ (a.GetColumn(1).HashCode() << 2) ^
                             (a.GetColumn(2).HashCode() >> 2) ^ (a.GetColumn(3).HashCode() >> 1);
    EXPECT_EQ(copy.GetHashCode(), expected);
}

TEST(Bounds, BoxArithmetic)
{
    Bounds box({0, 0, 0}, {2, 2, 2});
    // The constructor takes the full size, while extents are half of it.
    EXPECT_EQ(box.get_extents(), Vector3(1, 1, 1));
    EXPECT_EQ(box.get_min().x, -1.0f);
    EXPECT_EQ(box.get_max().z, 1.0f);
    // The faces belong to the box, unlike the maximum edges of Rect.
    EXPECT_TRUE(box.Contains({1, 1, 1}));
    EXPECT_FALSE(box.Contains({1.0001f, 0, 0}));
    // The nearest point of the box is x = 1, so the squared distance is 2 * 2 = 4; inside it is 0.
    EXPECT_EQ(box.SqrDistance({3, 0, 0}), 4.0f);
    EXPECT_EQ(box.SqrDistance({0.5f, 0, 0}), 0.0f);

    Bounds grown = box;
    // Only x has to grow: the range -1 to 5 has its centre at 2 and extents of 3.
    grown.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(grown.get_center().x, 2.0f);
    EXPECT_EQ(grown.get_extents().x, 3.0f);
    EXPECT_EQ(grown.get_extents().y, 1.0f);
    Bounds expanded = box;
    // The amount is added to the full size, so each extent grows by half of it, from 1 to 2.
    expanded.Expand(2.0f);
    EXPECT_EQ(expanded.get_extents().z, 2.0f);

    Bounds reversed;
    // Reversed corners are kept, giving extents of (-1 - 1) / 2 = -1 and a box that contains
    // nothing.
    reversed.SetMinMax({1, 1, 1}, {-1, -1, -1});
    EXPECT_EQ(reversed.get_center().x, 0.0f);
    EXPECT_EQ(reversed.get_extents().x, -1.0f);
    EXPECT_FALSE(reversed.Contains({0, 0, 0}));

    // This box starts at x = 1, where the other ends, and a shared face counts as an intersection.
    // Starting at 1.01 leaves a gap.
    const Bounds touching({2, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(box.Intersects(touching));
    EXPECT_FALSE(box.Intersects(Bounds({2.01f, 0, 0}, {2, 2, 2})));
}

TEST(Bounds, RayAndEquality)
{
    const Bounds box({0, 0, 0}, {2, 2, 2});
    float distance = 42;
    // A ray starting inside hits with a negative distance, so callers cannot take a hit to mean a
    // positive one. From -5 the near face at -1 is 4 away.
    EXPECT_TRUE(box.IntersectRay(Ray({0, 0, 0}, {1, 0, 0}), distance));
    EXPECT_LT(distance, 0.0f);
    EXPECT_TRUE(box.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), distance));
    EXPECT_EQ(distance, 4.0f);
    distance = 42;
    EXPECT_FALSE(box.IntersectRay(Ray({-5, 0, 0}, {-1, 0, 0}), distance));
    EXPECT_EQ(distance, 42.0f); // written on a hit only

    Bounds a({0, 0, 0}, {2, 2, 2});
    const Bounds b({0, 0, 0.000001f}, {2, 2, 2});
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(BoxValue(b)));
    EXPECT_TRUE(a.Equals(BoxValue(Bounds({0, 0, 0}, {2, 2, 2}))));
    Vector3 center = a.get_center(), extents = a.get_extents();
    // The hash is built from centre and extents, the stored pair, not from the size.
    EXPECT_EQ(a.GetHashCode(), center.GetHashCode() ^ (extents.GetHashCode() << 2));
    static_assert(sizeof(Bounds) == 24 && sizeof(Ray) == 24);
}
} // namespace

namespace
{
using Aotrun::operator""_s;

// The composite texts show each boxed vector through its own ToString.
TEST(MathText, CompositeFormsListTheFieldsInOrder)
{
    // The size given here is (2, 4, 6), but the text shows extents, which are half of that.
    Bounds box({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(box.ToString()->ToUtf8(), "Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.0)");
    // The format is applied to each component of both vectors.
    EXPECT_EQ(box.ToString("F2"_s)->ToUtf8(), "Center: (1.00, 2.00, 3.00), Extents: (1.00, 2.00, 3.00)");
    Ray ray({0, 1, 0}, {0, 0, 2});
    EXPECT_EQ(ray.ToString()->ToUtf8(), "Origin: (0.0, 1.0, 0.0), Dir: (0.0, 0.0, 1.0)");
    Quaternion q(0, 0, 0, 1);
    EXPECT_EQ(BoxValue(q)->ToString()->ToUtf8(), "(0.0, 0.0, 0.0, 1.0)");
    Matrix4x4 identity = Matrix4x4::get_identity();
    // Five decimals, tabs between columns and a newline after each row: the first row takes 31
    // characters, so 36 reach past the newline into the second.
    EXPECT_EQ(identity.ToString()->ToUtf8().substr(0, 36), "1.00000\t0.00000\t0.00000\t0.00000\n0.00");
}
} // namespace
