/*
 * Tests 4x4 and 3x3 matrix arithmetic at two levels of strictness. Products and inverses with a
 * fixed operation order are compared exactly with plain scalar versions written out here, while
 * other results are checked through identities, such as a matrix times its inverse, within a
 * tolerance. RandomMatrix supplies unstructured input and RandomTRS affine input, sometimes
 * mirrored. Elements are stored column by column, so m[12] to m[14] hold the translation, while
 * Get takes the row first.
 */
#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Tests/MathTestUtility.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Fills the bottom row like any other, so the result is generally not affine and suits only the
// general routines.
Matrix4x4f RandomMatrix(MathRandom& random)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = random.Range(-2, 2);
    return m;
}

Matrix4x4f RandomTRS(MathRandom& random)
{
    // Scales of at least 0.2 keep the matrix well away from singular, so the inverse tests can
    // demand success.
    Vector3f scale = random.Vector(0.2f, 3.0f);
    if (random.Int(0, 1))
        scale.y = -scale.y; // mirrored
    return Matrix4x4f().SetTRS(random.Vector(-50, 50), random.Rotation(), scale);
}

// The product written out naively in the documented order: column j of a·b
// is a's columns scaled by b's column j, summed from column 0 to 3.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
        {
            // One addition per statement fixes the rounding order. Float addition is not
            // associative, so regrouping the sum could change the last bits and break the exact
            // comparison.
            float sum = a.Get(r, 0) * b.Get(0, j);
            sum = sum + a.Get(r, 1) * b.Get(1, j);
            sum = sum + a.Get(r, 2) * b.Get(2, j);
            sum = sum + a.Get(r, 3) * b.Get(3, j);
            out.Get(r, j) = sum;
        }
    return out;
}

// Gauss–Jordan elimination with partial pivoting written out plainly, step by
// step, as the documented algorithm reads; the vectorized inverse must give
// the same bits.
bool ReferenceGeneralInverse(const Matrix4x4f& in, Matrix4x4f& out)
{
    // The left four columns start as the input and the right four as the identity; elimination
    // turns the right half into the inverse.
    float work[4][8];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 8; ++c)
            work[i][c] = c < 4 ? in.Get(i, c) : (c - 4 == i ? 1.0f : 0.0f);
    // Swapping rows exchanges these pointers and moves no elements, so rows must be reached
    // through r from here on, not through work.
    float* r[4] = {work[0], work[1], work[2], work[3]};
    for (int column = 0; column < 3; ++column)
    {
        // The largest value rises to the pivot row through neighbour swaps, which also reorders
        // the rows below. Column values 1, 3, 2, 4 become 4, 1, 3, 2, whereas one direct swap
        // would give 4, 3, 2, 1. Later rounding depends on this order, and the strict comparison
        // leaves ties in place.
        for (int k = 3; k > column; --k)
            if (std::fabs(r[k][column]) > std::fabs(r[k - 1][column]))
                std::swap(r[k], r[k - 1]);
        // The pivot has the largest magnitude left in its column, so zero means that the whole
        // rest is zero and the matrix is singular.
        if (r[column][column] == 0.0f)
        {
            out.SetZero();
            return false;
        }
        for (int k = column + 1; k < 4; ++k)
        {
            const float f = r[k][column] / r[column][column];
            // Starts one past the pivot column: the entry below the pivot is never read again, so
            // it is not cleared.
            for (int c = column + 1; c < 4; ++c)
                r[k][c] -= f * r[column][c];
            for (int c = 4; c < 8; ++c)
                if (column == 2 || r[column][c] != 0.0f)
                    r[k][c] -= f * r[column][c];
        }
    }
    // The loop above ends at column 2, so the last pivot needs its own test before it is divided
    // by.
    if (r[3][3] == 0.0f)
    {
        out.SetZero();
        return false;
    }
    // Back substitution has to run from the bottom row up, because row i uses the finished results
    // of the rows below it.
    for (int i = 3; i >= 0; --i)
    {
        // Multiplying by the reciprocal rounds differently from dividing each value, so it can't
        // be replaced by a division here.
        const float s = 1.0f / r[i][i];
        for (int c = 4; c < 8; ++c)
        {
            float value = r[i][c];
            for (int k = 3; k > i; --k)
                value = value - r[i][k] * r[k][c];
            r[i][c] = value * s;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = r[i][4 + c];
    return true;
}

float MaxAbsElement(const Matrix4x4f& m)
{
    float largest = 0.0f;
    for (int i = 0; i < 16; ++i)
        largest = std::max(largest, std::fabs(m[i]));
    return largest;
}
} // namespace

TEST(MathMatrix, ProductIsBitExactToTheColumnOrder)
{
    MathRandom random(11);
    for (int i = 0; i < 200; ++i)
    {
        const Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random);
        const Matrix4x4f expected = ReferenceProduct(a, b);
        EXPECT_EQ(a * b, expected);
        Matrix4x4f inPlace = a;
        inPlace *= b;
        EXPECT_EQ(inPlace, expected);
        // The output is also the right factor, so a product that stored a column before it had
        // finished reading b would fail here.
        Matrix4x4f aliased = b;
        MultiplyMatrices4x4(a, aliased, aliased);
        EXPECT_EQ(aliased, expected);
    }
}

TEST(MathMatrix, InPlaceOperationsPostMultiply)
{
    MathRandom random(12);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f m = RandomTRS(random);
        const Vector3f v = random.Vector(-3, 3);

        Matrix4x4f translated = m;
        translated.Translate(v);
        EXPECT_EQ(translated, m * Matrix4x4f().SetTranslate(v)); // same operation order, same bits

        Matrix4x4f scaled = m;
        scaled.Scale(v);
        // The full product only adds zero terms to each scaled element, which leaves the values
        // equal, so no tolerance is needed.
        EXPECT_TRUE(MatricesNear(scaled, m * Matrix4x4f().SetScale(v), 0.0f));

        // A point is scaled first, then moved by m.
        EXPECT_TRUE(VectorsNear(scaled.MultiplyPoint3(kVector3fOne), m.MultiplyPoint3(v), 1e-4f));
    }
}

TEST(MathMatrix, AffineProductMatchesFullProductOnAffineMatrices)
{
    MathRandom random(13);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f a = RandomTRS(random), b = RandomTRS(random);
        Matrix4x4f affine;
        MultiplyAffineMatrices(a, b, affine);
        // With a bottom row of (0, 0, 0, 1) in both factors, the terms an affine product can leave
        // out are zeros, so the values must match with no tolerance.
        EXPECT_TRUE(MatricesNear(affine, a * b, 0.0f));
        EXPECT_EQ(affine[3], 0.0f);
        EXPECT_EQ(affine[15], 1.0f);
    }
}

TEST(MathMatrix, GeneralInverseTimesMatrixIsIdentity)
{
    MathRandom random(14);
    int tested = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const Matrix4x4f m = RandomMatrix(random);
        // Keep to reasonably conditioned matrices: the tolerance is relative.
        if (std::fabs(m.GetDeterminant()) < 0.05)
            continue;
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4General(m, inverse));
        // Errors in the product grow with the size of the inverse's elements, so the tolerance is
        // scaled by the largest of them.
        const float tolerance = 2e-5f * MaxAbsElement(inverse) * 16.0f;
        EXPECT_TRUE(MatricesNear(m * inverse, Matrix4x4f::Identity(), tolerance)) << i;
        EXPECT_TRUE(MatricesNear(inverse * m, Matrix4x4f::Identity(), tolerance)) << i;
        ++tested;
    }
    // The determinant filter skips an unknown share of the matrices; this makes sure that most of
    // the run wasn't skipped.
    EXPECT_GT(tested, 1000);
}

TEST(MathMatrix, GeneralInverseFollowsTheEliminationOrderBitForBit)
{
    MathRandom random(20);
    for (int i = 0; i < 3000; ++i)
    {
        // Odd rounds use unstructured matrices and even rounds affine ones, whose zero bottom row
        // exercises the elimination's zero handling.
        Matrix4x4f m = i % 2 ? RandomMatrix(random) : RandomTRS(random);
        if (i % 7 == 0)
            m[random.Int(0, 15)] = 0.0f; // zeros on the right-hand side and in pivots
        Matrix4x4f expected, actual;
        const bool expectedResult = ReferenceGeneralInverse(m, expected);
        ASSERT_EQ(InvertMatrix4x4General(m, actual), expectedResult) << i;
        // Comparing bits tells -0 from +0, which a float comparison treats as equal. Singular
        // inputs are compared too, and both sides must then be all zeros.
        for (int e = 0; e < 16; ++e)
            ASSERT_EQ(FloatAsBits(actual[e]), FloatAsBits(expected[e])) << i << " element " << e;
    }
}

TEST(MathMatrix, AffineInverseFollowsItsFormulasBitForBit)
{
    // Determinant from the six triple products (non-negative and negative
    // ones summed apart), rows of the inverse from the cross products of the
    // columns times 1/det, translation −(A⁻¹·t).
    MathRandom random(27);
    for (int i = 0; i < 2000; ++i)
    {
        Matrix4x4f m = RandomTRS(random);
        // These indices stay clear of the translation and of m[15]. Elements 3 and 7 are
        // bottom-row zeros already, so the matrix remains affine while its determinant may lose
        // terms.
        if (i % 5 == 0)
            m[random.Int(0, 10)] = 0.0f;
        const Vector3f a0 = m.GetAxis(0), a1 = m.GetAxis(1), a2 = m.GetAxis(2);
        // The order of the factors matters as well as their choice, since each product is rounded
        // after its first multiplication.
        const float terms[6] = {a0.x * a1.y * a2.z,  a0.y * a1.z * a2.x,  a0.z * a1.x * a2.y,
                                -a0.z * a1.y * a2.x, -a0.y * a1.x * a2.z, -a0.x * a1.z * a2.y};
        float positive = 0.0f, negative = 0.0f;
        for (float term : terms)
        {
            // Zero terms, including -0, go to the positive sum. Adding the six terms in one
            // running sum could round differently.
            if (term >= 0.0f)
                positive += term;
            else
                negative += term;
        }
        const float det = positive + negative;
        Matrix4x4f actual;
        const bool result = InvertMatrix4x4Affine(m, actual);
        // The limit is on the squared determinant, so the sign is irrelevant and anything below
        // about 3.2e-13 in magnitude fails. The square is rounded to float before it is widened,
        // which the expected result has to repeat.
        ASSERT_EQ(result, !(double(det * det) < 1e-25)) << i;
        if (!result)
            continue;
        const float s = 1.0f / det;
        const Vector3f rows[3] = {Cross(a1, a2) * s, Cross(a2, a0) * s, Cross(a0, a1) * s};
        Matrix4x4f expected;
        expected.SetAxesAsRows(rows[0], rows[1], rows[2]);
        // Uses the finished rows of the inverse, so the translation carries their rounding, and
        // the sum runs x, y, z before it is negated.
        for (int r = 0; r < 3; ++r)
            expected.Get(r, 3) = -(rows[r].x * m[12] + rows[r].y * m[13] + rows[r].z * m[14]);
        for (int e = 0; e < 16; ++e)
            ASSERT_EQ(FloatAsBits(actual[e]), FloatAsBits(expected[e])) << i << " element " << e;
    }
}

TEST(MathMatrix, AffineInverseTimesMatrixIsIdentity)
{
    MathRandom random(15);
    for (int i = 0; i < 500; ++i)
    {
        const Matrix4x4f m = RandomTRS(random);
        Matrix4x4f affine, general;
        ASSERT_TRUE(InvertMatrix4x4Affine(m, affine));
        ASSERT_TRUE(InvertMatrix4x4General(m, general));
        EXPECT_TRUE(MatricesNear(m * affine, Matrix4x4f::Identity(), 5e-5f)) << i;
        // Two different algorithms round differently, so they are only required to be close, at
        // ten times the tolerance used above.
        EXPECT_TRUE(MatricesNear(affine, general, 5e-4f)) << i;
        // The bottom row must be exact, not merely near, so that the result is still an affine
        // matrix.
        EXPECT_EQ(affine.GetRow(3), Vector4f(0, 0, 0, 1));
    }
}

TEST(MathMatrix, SingularInversesWriteZerosAndFail)
{
    // Nonzero filler proves that a failed inverse really writes zeros instead of leaving the
    // output alone.
    const float garbage[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    Matrix4x4f m;
    m.SetIdentity();
    m[0] = 0.0f; // first column (0, 0, 0, 0)
    Matrix4x4f out(garbage);
    EXPECT_FALSE(InvertMatrix4x4General(m, out));
    EXPECT_EQ(out, Matrix4x4f().SetZero());

    Matrix4x4f tiny;
    // Each axis could be inverted on its own, but det² is far below the 1e-25 limit, so the affine
    // routine refuses. The 0.1 scale further down is well above it.
    tiny.SetScale(Vector3f(1e-7f, 1e-7f, 1e-7f)); // det² = 1e-42
    out = Matrix4x4f(garbage);
    EXPECT_FALSE(InvertMatrix4x4Affine(tiny, out));
    EXPECT_EQ(out, Matrix4x4f().SetZero());

    Matrix4x4f small;
    small.SetScale(Vector3f(0.1f, 0.1f, 0.1f)); // det² = 1e-6
    EXPECT_TRUE(InvertMatrix4x4Affine(small, out));
    EXPECT_NEAR(out[0], 10.0f, 1e-5f);

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    // The 3x3 inverse works in place, so a failure destroys the input and leaves zeros.
    EXPECT_FALSE(singular.Invert());
    EXPECT_EQ(singular, Matrix3x3f().SetZero());
}

TEST(MathMatrix, InverseOfPermutationIsItsExactTranspose)
{
    // Row r has its 1 in column permutation[r], never on the diagonal, so elimination can't
    // succeed without swapping rows.
    const int permutation[4] = {2, 0, 3, 1};
    Matrix4x4f p;
    p.SetZero();
    for (int r = 0; r < 4; ++r)
        p.Get(r, permutation[r]) = 1.0f;
    Matrix4x4f inverse, transpose;
    ASSERT_TRUE(InvertMatrix4x4General(p, inverse));
    TransposeMatrix4x4(p, transpose);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FloatAsBits(inverse[i]), FloatAsBits(transpose[i])) << i; // no −0
}

TEST(MathMatrix, Matrix3x3InverseAndNormalMatrix)
{
    MathRandom random(16);
    const Matrix4x4f m = RandomTRS(random);
    Matrix3x3f upper;
    upper.FromMatrix4x4(m);
    Matrix3x3f inverse = upper;
    ASSERT_TRUE(inverse.Invert());
    const Matrix3x3f product = upper * inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.Get(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    Matrix3x3f normal = upper;
    ASSERT_TRUE(normal.InvertTranspose());
    // Exact equality requires the combined call to yield the same values as inverting first and
    // transposing afterwards.
    EXPECT_EQ(normal, Matrix3x3f(inverse).Transpose());
}

TEST(MathMatrix, ClassifyScale)
{
    struct Case
    {
        Vector3f scale;
        int expected;
        float expectedScale;
    };
    // A non-uniform matrix reports a scale of 1, whatever its axis lengths, so callers must look
    // at the class before using the scale. Deviations of about 1e-6 still count as no scale.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kMatrixNoScale, 1.0f},
        {Vector3f(1.000001f, 0.999999f, 1), kMatrixNoScale, 1.0f},
        {Vector3f(2, 2, 2), kMatrixUniformScale, 2.0f},
        {Vector3f(-2, 2, 2), kMatrixUniformScale, 2.0f}, // lengths only: mirroring is not seen
        {Vector3f(1, 1, 2), kMatrixNonUniformScale, 1.0f},
        {Vector3f(0, 1, 1), kMatrixNonUniformScale, 1.0f},
    };
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.4f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), rotation, c.scale);
        // Starts at an impossible value, so a call that failed to write the scale would show.
        float scale = -1.0f;
        EXPECT_EQ(ClassifyMatrixScale(m, scale), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_NEAR(scale, c.expectedScale, 1e-5f);
    }
}

TEST(MathMatrix, ConstructionAgreesWithItsParts)
{
    const Vector3f p(1, -2, 3);
    // An identity rotation and unit scale must add no rounding at all, hence the exact comparison.
    EXPECT_EQ(Matrix4x4f().SetTRS(p, kQuaternionfIdentity, kVector3fOne), Matrix4x4f().SetTranslate(p));

    MathRandom random(17);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3f position = random.Vector(-10, 10);
        const Quaternionf q = random.Rotation();
        const Matrix4x4f forward = Matrix4x4f().SetTR(position, q);
        const Matrix4x4f inverse = Matrix4x4f().SetTRInverse(position, q);
        EXPECT_TRUE(MatricesNear(inverse * forward, Matrix4x4f::Identity(), 2e-5f));

        const Vector3f s = random.Vector(0.5f, 2);
        const Matrix4x4f trs = Matrix4x4f().SetTRS(position, q, s);
        // Scale comes first and the rigid transform second; the other order would scale the
        // position as well.
        EXPECT_TRUE(MatricesNear(trs, forward * Matrix4x4f().SetScale(s), 1e-5f));
    }

    Matrix4x4f rows;
    rows.SetAxesAsRows(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(rows.GetRow(1), Vector4f(4, 5, 6, 0));
    EXPECT_EQ(rows.GetRow(3), Vector4f(0, 0, 0, 1));
    Matrix4x4f axes;
    axes.SetAxesAndPosition(Vector3f(7, 8, 9), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    // The sum is (7, 8, 9) + 1·(1, 0, 0) + 2·(0, 0, 1) + 3·(0, -1, 0) = (8, 5, 11), so exchanging
    // any two axes would change the result.
    EXPECT_EQ(axes.MultiplyPoint3(Vector3f(1, 2, 3)), Vector3f(8, 5, 11));
}

TEST(MathMatrix, Projections)
{
    Matrix4x4f frustum, perspective;
    frustum.SetFrustum(-1, 1, 1, -1, 1, 10);
    perspective.SetPerspective(90, 1, 1, 10);
    // At 90 degrees the half angle is 45 and its tangent 1, so the near plane at distance 1
    // reaches one unit each way, as in the frustum.
    EXPECT_TRUE(MatricesNear(frustum, perspective, 1e-6f));
    // This element makes w equal to -z, so points in front of the camera, at negative z, get a
    // positive divisor.
    EXPECT_EQ(perspective[11], -1.0f);
    EXPECT_EQ(perspective[15], 0.0f);

    // The near plane maps to depth −1 and the far plane to +1.
    Vector3f p;
    ASSERT_TRUE(perspective.PerspectiveMultiplyPoint3(Vector3f(0, 0, -1), p));
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
    // At distance 10 the view is 10 units wide each way and w is 10, so the far corner divides
    // down to (1, 1, 1).
    ASSERT_TRUE(perspective.PerspectiveMultiplyPoint3(Vector3f(10, 10, -10), p));
    EXPECT_TRUE(VectorsNear(p, Vector3f(1, 1, 1), 1e-5f));

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(2.0f, 0.5f, 100.0f);
    EXPECT_EQ(cotan[0], 2.0f);
    EXPECT_EQ(cotan[5], 2.0f);

    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 1, 5);
    // Near and far are distances along -z: depth 1 is z = -1 and maps to -1, while depth 5 is z =
    // -5 and maps to +1.
    EXPECT_TRUE(VectorsNear(ortho.MultiplyPoint3(Vector3f(-2, -1, -1)), Vector3f(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(VectorsNear(ortho.MultiplyPoint3(Vector3f(6, 3, -5)), Vector3f(1, 1, 1), 1e-6f));
}

TEST(MathMatrix, ComparisonsAreStrict)
{
    Matrix4x4f m = Matrix4x4f::Identity();
    m[7] = 0.5f;
    // The element differs from the identity by exactly 0.5, and a difference equal to the
    // tolerance does not pass.
    EXPECT_FALSE(m.IsIdentity(0.5f));
    EXPECT_TRUE(m.IsIdentity(0.5001f));
    EXPECT_FALSE(CompareMatricesApproximately(m, Matrix4x4f::Identity(), 0.5f));
    EXPECT_TRUE(CompareMatricesApproximately(m, Matrix4x4f::Identity(), 0.5001f));

    Matrix4x4f d;
    d.SetZero();
    // One nonzero element per row and column leaves a single product, 2 · 3 · 5 · 7 = 210, with a
    // positive sign because two swaps cancel.
    d.Get(0, 1) = 2;
    d.Get(1, 0) = 3;
    d.Get(2, 3) = 5;
    d.Get(3, 2) = 7;
    EXPECT_EQ(d.GetDeterminant(), -2.0 * 3.0 * -5.0 * 7.0); // two swaps
}

TEST(MathMatrix, BatchTransformsWorkInPlaceAndStrided)
{
    MathRandom random(18);
    const Matrix4x4f m = RandomTRS(random);
    Vector3f points[5];
    for (Vector3f& p : points)
        p = random.Vector(-5, 5);

    Vector3f transformed[5];
    TransformPoints3x4(m, points, transformed, 5);
    Vector3f directions[5];
    // The 3x3 form leaves the translation out, so it must match MultiplyVector3 rather than the
    // point transform.
    TransformPoints3x3(m, points, directions, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(transformed[i], m.MultiplyPoint3(points[i]));
        EXPECT_EQ(directions[i], m.MultiplyVector3(points[i]));
    }

    // Interleaved records of (position, weight), transformed in place.
    struct Vertex
    {
        Vector3f position;
        float weight;
    } vertices[5];
    for (int i = 0; i < 5; ++i)
        vertices[i] = {points[i], float(i)};
    // The stride steps over the weight after each position. Writing a fourth float per point would
    // overwrite it, which the weight check below would reveal.
    TransformPoints3x4Strided(m, vertices, sizeof(Vertex), vertices, sizeof(Vertex), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(vertices[i].position, transformed[i]);
        EXPECT_EQ(vertices[i].weight, float(i));
    }
    const Vector3f before = points[0];
    TransformPoints3x4(m, points, points, 0); // nothing
    TransformPoints3x4(m, points, points, -3);
    EXPECT_EQ(points[0], before);
}

TEST(MathMatrix, ArrayWithBaseMultipliesBothFactors)
{
    MathRandom random(19);
    const Matrix4x4f base = RandomTRS(random);
    Matrix4x4f a[3], b[3], out[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = RandomTRS(random);
        b[i] = RandomTRS(random);
    }
    MultiplyMatrixArrayWithBase4x4(base, a, b, out, 3);
    // The grouping is part of the expectation: base · (a · b) is equal in exact arithmetic but may
    // round differently.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], (base * a[i]) * b[i]);
    // Saved first, because the next call overwrites the array it reads from.
    const Matrix4x4f a1 = a[1];
    // A null second array drops that factor, leaving base · a[i].
    MultiplyMatrixArrayWithBase4x4(base, a, nullptr, a, 3); // output may be a
    EXPECT_EQ(a[1], base * a1);
}
