/*
 * Holds a matrix whose fields double as a flat array, and offers three ways to apply it to a
 * vector. Item access checks its index, while At skips the check for the fixed loops of the
 * product. The members that call the engine return new matrices, except SetTRS, which overwrites
 * this one, and Invert, which fills an argument.
 */
#pragma once
// KeltoEngine.Matrix4x4: sixteen float32 elements by columns (index
// row + 4 * column). Products and point transforms run here; inversion,
// transposition, the identity test, TRS and the projections are internal
// calls into the engine math.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
struct Matrix4x4
{
    // The order of these fields is fixed: indexing from m00 and the byte copies to and from the
    // engine type both depend on it.
    KELTO_VALUE_STRUCT(Matrix4x4)
    KELTO_FIELD(public, float, m00);
    KELTO_FIELD(public, float, m10);
    KELTO_FIELD(public, float, m20);
    KELTO_FIELD(public, float, m30);
    KELTO_FIELD(public, float, m01);
    KELTO_FIELD(public, float, m11);
    KELTO_FIELD(public, float, m21);
    KELTO_FIELD(public, float, m31);
    KELTO_FIELD(public, float, m02);
    KELTO_FIELD(public, float, m12);
    KELTO_FIELD(public, float, m22);
    KELTO_FIELD(public, float, m32);
    KELTO_FIELD(public, float, m03);
    KELTO_FIELD(public, float, m13);
    KELTO_FIELD(public, float, m23);
    KELTO_FIELD(public, float, m33);

    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, (Aotrun::Ref<System::String> format));

    // Raise IndexOutOfRangeException outside 0 to 15; row and column are
    // only checked through the index they make.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    // Row 1, column 2 gives index 9, which is m12. Row 5, column 0 gives index 5 and reads m11
    // without raising.
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }
    Vector4 GetColumn(int32_t i) const;
    Vector4 GetRow(int32_t i) const;
    void SetColumn(int32_t i, Vector4 v);
    void SetRow(int32_t i, Vector4 v);

    static Matrix4x4 get_zero() { return Matrix4x4{}; }
    static Matrix4x4 get_identity();
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // The new matrix is complete before it replaces this one.
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static bool Invert(Matrix4x4 in, Matrix4x4& result);
    static Matrix4x4 Transpose(Matrix4x4 m);
    Matrix4x4 get_transpose() const { return Transpose(*this); }
    bool get_isIdentity() const;
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    Vector3 ProjectPoint(Vector3 p) const
    {
        // Divides by the w of the transformed point. With a bottom row of (0, 0, 1, 0) and z = 2,
        // k is 0.5 and the other sums are halved. A w of zero does not raise but gives infinities
        // or NaN.
        const float k = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
        return Vector3((m00 * p.x + m01 * p.y + m02 * p.z + m03) * k, (m10 * p.x + m11 * p.y + m12 * p.z + m13) * k,
                       (m20 * p.x + m21 * p.y + m22 * p.z + m23) * k);
    }
    Vector3 TransformPoint(Vector3 p) const
    {
        // Leaves out the bottom row and the division, so it matches ProjectPoint only where that
        // row is (0, 0, 0, 1).
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }
    Vector3 TransformDirection(Vector3 v) const
    {
        // Leaves out the fourth column, so translation has no effect. Scale still applies: a
        // matrix that doubles x turns (1, 0, 0) into (2, 0, 0).
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                       m20 * v.x + m21 * v.y + m22 * v.z);
    }
    // No check here: the caller must keep row and column within 0 to 3.
    float At(int32_t row, int32_t column) const { return (&m00)[row + column * 4]; }
    float& At(int32_t row, int32_t column) { return (&m00)[row + column * 4]; }
};

inline Matrix4x4 operator*(const Matrix4x4& l, const Matrix4x4& r)
{
    // A separate result keeps both operands intact while they are read, so m = m * m works. It
    // needs no initial value because the loops write all sixteen elements.
    Matrix4x4 result;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            result.At(i, j) = l.At(i, 0) * r.At(0, j) + l.At(i, 1) * r.At(1, j) + l.At(i, 2) * r.At(2, j) +
                              l.At(i, 3) * r.At(3, j);
    return result;
}

inline Vector4 operator*(const Matrix4x4& m, Vector4 v)
{
    // Uses all four columns: w = 1 includes the translation, as in TransformPoint, and w = 0 drops
    // it, as in TransformDirection.
    return Vector4(m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                   m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                   m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                   m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w);
}

// Column by column under the approximate Vector4 ==; != is its negation.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
} // namespace KeltoEngine
