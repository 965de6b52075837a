/*
 * Fills, multiplies, transposes and inverts 3×3 matrices stored as three consecutive columns of
 * floats. Inversion borrows the 4×4 code: the matrix is embedded in a 4×4 identity, inverted there
 * and copied back through FromMatrix4x4, and InvertTranspose then flips that result in place.
 */
#include "Runtime/Core/Math/Matrix3x3f.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstring>

void Matrix3x3f::SetColumn(int column, const Vector3f& v)
{
    m_Data[column * 3 + 0] = v.x;
    m_Data[column * 3 + 1] = v.y;
    m_Data[column * 3 + 2] = v.z;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    std::memset(m_Data, 0, sizeof m_Data);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            Get(r, col) = (*rows[r])[col];
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_Data[c * 3 + r] = m.m_Data[c * 4 + r];
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // The product is built in a separate matrix before it is assigned, so m *= m works.
    return *this = *this * b;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Visits only the pairs above the diagonal; visiting all nine elements would swap each pair
    // twice and undo the transpose.
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c)
        {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f embedded;
    // With 1 in the corner and zeros beside it, the upper-left block of the inverse is the inverse
    // of this matrix.
    embedded.SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            embedded.m_Data[c * 4 + r] = m_Data[c * 3 + r];
    Matrix4x4f inverse;
    const bool success = InvertMatrix4x4General(embedded, inverse);
    // Runs on failure too, so a caller that needs the old values of a singular matrix must keep a
    // copy.
    FromMatrix4x4(inverse);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

bool Matrix3x3f::operator==(const Matrix3x3f& m) const
{
    // Exact comparison: −0 equals +0, and a NaN makes a matrix unequal even to itself.
    for (int i = 0; i < 9; ++i)
        if (m_Data[i] != m.m_Data[i])
            return false;
    return true;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}
