// The two 4×4 inverses. Both follow a fixed operation order (results are
// compared bit for bit), and both write zeros when they fail, so callers that
// ignore the flag carry on with a zero matrix rather than garbage.
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstring>
#include <utility>

namespace
{
// rk -= f·r0 for columns first..3 and, on the right-hand side, only where
// r0 is non-zero: a zero entry must leave rk exactly as it is (even when f is
// not finite or rk holds −0).
inline void EliminateRow(float* rk, const float* r0, float f, int first)
{
    for (int c = first; c < 4; ++c)
        rk[c] -= f * r0[c];
    for (int c = 4; c < 8; ++c)
        if (r0[c] != 0.0f)
            rk[c] -= f * r0[c];
}
} // namespace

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

    // Column 0.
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

    // Column 1.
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

    // Column 2.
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

    // Back substitution on the right-hand side, each division done as a
    // multiplication by the reciprocal.
    {
        const float s3 = 1.0f / r3[3];
        for (int c = 4; c < 8; ++c)
            r3[c] *= s3;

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

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Viewed as m[column][row] this is the classic row-vector layout of an
    // affine matrix, whose inverse is written the same way.
    float m[4][4];
    std::memcpy(m, in.m_Data, sizeof m);

    float positive = 0.0f, negative = 0.0f;
    auto accumulate = [&](float term) {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    };
    accumulate(m[0][0] * m[1][1] * m[2][2]);
    accumulate(m[0][1] * m[1][2] * m[2][0]);
    accumulate(m[0][2] * m[1][0] * m[2][1]);
    accumulate(-m[0][2] * m[1][1] * m[2][0]);
    accumulate(-m[0][1] * m[1][0] * m[2][2]);
    accumulate(-m[0][0] * m[1][2] * m[2][1]);
    const float det = positive + negative;

    const float detSquared = det * det;
    if (double(detSquared) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float inverseDet = 1.0f / det;
    float r[4][4];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inverseDet;
    r[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) * inverseDet;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inverseDet;
    r[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * inverseDet;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inverseDet;
    r[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * inverseDet;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inverseDet;
    r[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * inverseDet;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inverseDet;
    r[3][0] = -(m[3][0] * r[0][0] + m[3][1] * r[1][0] + m[3][2] * r[2][0]);
    r[3][1] = -(m[3][0] * r[0][1] + m[3][1] * r[1][1] + m[3][2] * r[2][1]);
    r[3][2] = -(m[3][0] * r[0][2] + m[3][1] * r[1][2] + m[3][2] * r[2][2]);
    r[0][3] = r[1][3] = r[2][3] = 0.0f;
    r[3][3] = 1.0f;
    std::memcpy(out.m_Data, r, sizeof r);
    return true;
}
