// The two 4×4 inverses. Both follow a fixed operation order (results are
// compared bit for bit), and both write zeros when they fail, so callers that
// ignore the flag carry on with a zero matrix rather than garbage. The SSE
// paths do, lane by lane, exactly the operations of the scalar paths.
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
template<int kLane>
inline float Lane(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane)));
}

// One working row of the augmented system: columns 0 to 3 and 4 to 7.
struct Row
{
    __m128 left, right;
};

// rk −= f·r0 on the left half (lanes below the pivot column end up unused)
// and, on the right half, only where r0 is non-zero: a zero entry must leave
// rk exactly as it is (even when f is not finite or rk holds −0).
inline void EliminateRow(Row& rk, const Row& r0, float f)
{
    const __m128 factor = _mm_set1_ps(f);
    rk.left = _mm_sub_ps(rk.left, _mm_mul_ps(factor, r0.left));
    const __m128 updated = _mm_sub_ps(rk.right, _mm_mul_ps(factor, r0.right));
    const __m128 nonZero = _mm_cmpneq_ps(r0.right, _mm_setzero_ps());
    rk.right = _mm_or_ps(_mm_and_ps(nonZero, updated), _mm_andnot_ps(nonZero, rk.right));
}
#else
inline void EliminateRow(float* rk, const float* r0, float f, int first)
{
    for (int c = first; c < 4; ++c)
        rk[c] -= f * r0[c];
    for (int c = 4; c < 8; ++c)
        if (r0[c] != 0.0f)
            rk[c] -= f * r0[c];
}
#endif
} // namespace

#if defined(__SSE2__)
bool InvertMatrix4x4General(const Matrix4x4f& in, Matrix4x4f& out)
{
    __m128 c0 = _mm_loadu_ps(in.m_Data + 0), c1 = _mm_loadu_ps(in.m_Data + 4);
    __m128 c2 = _mm_loadu_ps(in.m_Data + 8), c3 = _mm_loadu_ps(in.m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3); // now the rows
    Row r0{c0, _mm_setr_ps(1, 0, 0, 0)};
    Row r1{c1, _mm_setr_ps(0, 1, 0, 0)};
    Row r2{c2, _mm_setr_ps(0, 0, 1, 0)};
    Row r3{c3, _mm_setr_ps(0, 0, 0, 1)};

    // Column 0. Swaps only on strictly greater magnitudes: ties keep the lower row.
    if (std::fabs(Lane<0>(r3.left)) > std::fabs(Lane<0>(r2.left)))
        std::swap(r3, r2);
    if (std::fabs(Lane<0>(r2.left)) > std::fabs(Lane<0>(r1.left)))
        std::swap(r2, r1);
    if (std::fabs(Lane<0>(r1.left)) > std::fabs(Lane<0>(r0.left)))
        std::swap(r1, r0);
    const float p0 = Lane<0>(r0.left);
    if (p0 == 0.0f)
        goto singular;
    EliminateRow(r1, r0, Lane<0>(r1.left) / p0);
    EliminateRow(r2, r0, Lane<0>(r2.left) / p0);
    EliminateRow(r3, r0, Lane<0>(r3.left) / p0);

    // Column 1.
    if (std::fabs(Lane<1>(r3.left)) > std::fabs(Lane<1>(r2.left)))
        std::swap(r3, r2);
    if (std::fabs(Lane<1>(r2.left)) > std::fabs(Lane<1>(r1.left)))
        std::swap(r2, r1);
    {
        const float p1 = Lane<1>(r1.left);
        if (p1 == 0.0f)
            goto singular;
        EliminateRow(r2, r1, Lane<1>(r2.left) / p1);
        EliminateRow(r3, r1, Lane<1>(r3.left) / p1);
    }

    // Column 2: column 3 and all four right-hand columns, unconditionally.
    if (std::fabs(Lane<2>(r3.left)) > std::fabs(Lane<2>(r2.left)))
        std::swap(r3, r2);
    {
        const float p2 = Lane<2>(r2.left);
        if (p2 == 0.0f)
            goto singular;
        const __m128 m3 = _mm_set1_ps(Lane<2>(r3.left) / p2);
        r3.left = _mm_sub_ps(r3.left, _mm_mul_ps(m3, r2.left));
        r3.right = _mm_sub_ps(r3.right, _mm_mul_ps(m3, r2.right));
    }
    if (Lane<3>(r3.left) == 0.0f)
        goto singular;

    // Back substitution on the right-hand side, each division done as a
    // multiplication by the reciprocal.
    {
        alignas(16) float l0[4], l1[4], l2[4], l3[4];
        _mm_store_ps(l0, r0.left);
        _mm_store_ps(l1, r1.left);
        _mm_store_ps(l2, r2.left);
        _mm_store_ps(l3, r3.left);
        const __m128 s3 = _mm_set1_ps(1.0f / l3[3]);
        const __m128 s2 = _mm_set1_ps(1.0f / l2[2]);
        const __m128 s1 = _mm_set1_ps(1.0f / l1[1]);
        const __m128 s0 = _mm_set1_ps(1.0f / l0[0]);
        const __m128 x3 = _mm_mul_ps(r3.right, s3);
        const __m128 x2 = _mm_mul_ps(_mm_sub_ps(r2.right, _mm_mul_ps(_mm_set1_ps(l2[3]), x3)), s2);
        __m128 x1 = _mm_sub_ps(r1.right, _mm_mul_ps(_mm_set1_ps(l1[3]), x3));
        x1 = _mm_mul_ps(_mm_sub_ps(x1, _mm_mul_ps(_mm_set1_ps(l1[2]), x2)), s1);
        __m128 x0 = _mm_sub_ps(r0.right, _mm_mul_ps(_mm_set1_ps(l0[3]), x3));
        x0 = _mm_sub_ps(x0, _mm_mul_ps(_mm_set1_ps(l0[2]), x2));
        x0 = _mm_mul_ps(_mm_sub_ps(x0, _mm_mul_ps(_mm_set1_ps(l0[1]), x1)), s0);
        // x0 … x3 are the rows of the inverse.
        __m128 o0 = x0, o1 = x1, o2 = x2, o3 = x3;
        _MM_TRANSPOSE4_PS(o0, o1, o2, o3);
        _mm_storeu_ps(out.m_Data + 0, o0);
        _mm_storeu_ps(out.m_Data + 4, o1);
        _mm_storeu_ps(out.m_Data + 8, o2);
        _mm_storeu_ps(out.m_Data + 12, o3);
    }
    return true;

singular:
    out.SetZero();
    return false;
}
#else
bool InvertMatrix4x4General(const Matrix4x4f& in, Matrix4x4f& out)
{
    float work[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
            work[i][c] = in.Get(i, c);
        for (int c = 0; c < 4; ++c)
            work[i][4 + c] = i == c ? 1.0f : 0.0f;
    }
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];

    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    if (r0[0] == 0.0f)
        goto singular;
    {
        const float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        EliminateRow(r1, r0, m1, 1);
        EliminateRow(r2, r0, m2, 1);
        EliminateRow(r3, r0, m3, 1);
    }

    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        goto singular;
    {
        const float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        EliminateRow(r2, r1, m2, 2);
        EliminateRow(r3, r1, m3, 2);
    }

    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        goto singular;
    {
        const float m3 = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c)
            r3[c] -= m3 * r2[c];
    }

    if (r3[3] == 0.0f)
        goto singular;

    {
        const float s3 = 1.0f / r3[3];
        for (int c = 4; c < 8; ++c)
            r3[c] = r3[c] * s3;

        const float m23 = r2[3];
        const float s2 = 1.0f / r2[2];
        for (int c = 4; c < 8; ++c)
            r2[c] = (r2[c] - m23 * r3[c]) * s2;

        const float m13 = r1[3], m12 = r1[2];
        const float s1 = 1.0f / r1[1];
        for (int c = 4; c < 8; ++c)
            r1[c] = (r1[c] - m13 * r3[c] - m12 * r2[c]) * s1;

        const float m03 = r0[3], m02 = r0[2], m01 = r0[1];
        const float s0 = 1.0f / r0[0];
        for (int c = 4; c < 8; ++c)
            r0[c] = (r0[c] - m03 * r3[c] - m02 * r2[c] - m01 * r1[c]) * s0;
    }

    {
        const float* rows[4] = {r0, r1, r2, r3};
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c)
                out.Get(i, c) = rows[i][4 + c];
    }
    return true;

singular:
    out.SetZero();
    return false;
}
#endif

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Columns a0, a1, a2 of the upper 3×3 (element (r, c) is a_c[r]) and the
    // translation t.
    const float* m = in.m_Data;
    const float a00 = m[0], a01 = m[1], a02 = m[2];
    const float a10 = m[4], a11 = m[5], a12 = m[6];
    const float a20 = m[8], a21 = m[9], a22 = m[10];

    // The six signed triple products, non-negative and negative ones summed
    // apart in this order. Each term goes to one sum and +0 to the other: the
    // same bits as branching on its sign, without data-dependent branches.
    float terms[6];
    terms[0] = a00 * a11 * a22;
    terms[1] = a01 * a12 * a20;
    terms[2] = a02 * a10 * a21;
    terms[3] = -a02 * a11 * a20;
    terms[4] = -a01 * a10 * a22;
    terms[5] = -a00 * a12 * a21;
    float positive = 0.0f, negative = 0.0f;
    for (float term : terms)
    {
        const uint32_t bits = FloatAsBits(term);
        const uint32_t negativeMask = 0u - uint32_t(term < 0.0f);
        positive += BitsAsFloat(bits & ~negativeMask);
        negative += BitsAsFloat(bits & negativeMask);
    }
    const float det = positive + negative;

    const float detSquared = det * det;
    if (double(detSquared) < 1e-25)
    {
        out.SetZero();
        return false;
    }
    const float inverseDet = 1.0f / det;

    // Row k of the inverse is (a_{k+1} × a_{k+2}) / det.
#if defined(__SSE2__)
    const __m128 c0 = _mm_setr_ps(a00, a01, a02, 0.0f);
    const __m128 c1 = _mm_setr_ps(a10, a11, a12, 0.0f);
    const __m128 c2 = _mm_setr_ps(a20, a21, a22, 0.0f);
    auto cross = [](__m128 a, __m128 b) {
        const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
        const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
        const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
        return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
    };
    const __m128 scale = _mm_set1_ps(inverseDet);
    __m128 row0 = _mm_mul_ps(cross(c1, c2), scale);
    __m128 row1 = _mm_mul_ps(cross(c2, c0), scale);
    __m128 row2 = _mm_mul_ps(cross(c0, c1), scale);
    __m128 row3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(row0, row1, row2, row3); // now columns 0, 1, 2 (row 3 zero)
    const __m128 translation = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(row0, _mm_set1_ps(m[12])), _mm_mul_ps(row1, _mm_set1_ps(m[13]))),
        _mm_mul_ps(row2, _mm_set1_ps(m[14])));
    const __m128 negated = _mm_xor_ps(translation, _mm_set1_ps(-0.0f));
    _mm_storeu_ps(out.m_Data + 0, row0);
    _mm_storeu_ps(out.m_Data + 4, row1);
    _mm_storeu_ps(out.m_Data + 8, row2);
    _mm_storeu_ps(out.m_Data + 12, negated);
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
#else
    const float c[3][3] = {{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}};
    float r[3][3]; // r[k] = row k of the inverse
    for (int k = 0; k < 3; ++k)
    {
        const float* a = c[(k + 1) % 3];
        const float* b = c[(k + 2) % 3];
        r[k][0] = (a[1] * b[2] - a[2] * b[1]) * inverseDet;
        r[k][1] = (a[2] * b[0] - a[0] * b[2]) * inverseDet;
        r[k][2] = (a[0] * b[1] - a[1] * b[0]) * inverseDet;
    }
    float result[16];
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
            result[col * 4 + row] = r[row][col];
        result[col * 4 + 3] = 0.0f;
    }
    for (int row = 0; row < 3; ++row)
        result[12 + row] = -(r[row][0] * m[12] + r[row][1] * m[13] + r[row][2] * m[14]);
    result[15] = 1.0f;
    std::memcpy(out.m_Data, result, sizeof result);
#endif
    return true;
}
