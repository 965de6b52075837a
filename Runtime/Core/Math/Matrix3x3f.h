#pragma once
// 3×3 float matrix, column-major: element (row r, column c) is m_Data[c·3 + r].
// Acts on column vectors; in-place products post-multiply (this := this·b).
// A plain value type: default construction leaves the elements unset.

#include "Runtime/Core/Math/Vector3f.h"

class Matrix4x4f;
struct Quaternionf;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }
    Vector3f GetColumn(int column) const { return Vector3f(m_Data + column * 3); }
    void SetColumn(int column, const Vector3f& v);

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Diagonal (s.x, s.y, s.z).
    Matrix3x3f& SetScale(const Vector3f& s);
    // Rows 0, 1, 2 = a, b, c.
    Matrix3x3f& SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // The upper-left 3×3 block (elements 0, 1, 2, 4, 5, 6, 8, 9, 10).
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);

    // this := this·b.
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& Transpose();
    // Inverts in place through the general 4×4 inverse. A singular matrix
    // becomes the zero matrix and the result is false.
    bool Invert();
    // Invert, then Transpose (the normal matrix); returns Invert's flag.
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    // The transpose times v.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    bool operator==(const Matrix3x3f& m) const;
    bool operator!=(const Matrix3x3f& m) const { return !(*this == m); }

    static Matrix3x3f Identity() { return Matrix3x3f().SetIdentity(); }
};

// a·b.
Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
// The matrix whose rows are a, b and c.
inline Matrix3x3f Matrix3x3FromRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Matrix3x3f().SetAxesAsRows(a, b, c);
}

static_assert(sizeof(Matrix3x3f) == 36);
static_assert(std::is_trivial_v<Matrix3x3f> && std::is_standard_layout_v<Matrix3x3f>);
