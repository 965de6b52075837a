/*
 * Gives checked access to the elements, builds simple matrices, forwards the heavier math to the
 * engine and supplies equality, hash and text. Row and column access goes through get_Item and
 * set_Item, which end in one index check over the sixteen floats starting at m00. Engine calls
 * receive addresses of managed matrices, and FromEngine copies a returned matrix back. Equality
 * and hash work column by column.
 */
#include "ScriptingApi/Math/Matrix4x4.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

// Counts through the fields in declared order, so index 4 is m01, the top of the second column.
float Matrix4x4::get_Item(int32_t index) const { return CheckedComponent(&m00, index, 16, "Invalid matrix index!"); }

void Matrix4x4::set_Item(int32_t index, float value) { CheckedComponent(&m00, index, 16, "Invalid matrix index!") = value; }

Vector4 Matrix4x4::GetColumn(int32_t i) const
{
    // Column 2 reads the neighbouring indices 8 to 11.
    return Vector4(get_Item(0, i), get_Item(1, i), get_Item(2, i), get_Item(3, i));
}

Vector4 Matrix4x4::GetRow(int32_t i) const
{
    // Row 1 reads indices 1, 5, 9 and 13, four apart because storage is by columns.
    return Vector4(get_Item(i, 0), get_Item(i, 1), get_Item(i, 2), get_Item(i, 3));
}

void Matrix4x4::SetColumn(int32_t i, Vector4 v)
{
    // A bad column already raises here, before anything is written: column 4 makes index 16.
    set_Item(0, i, v.x);
    set_Item(1, i, v.y);
    set_Item(2, i, v.z);
    set_Item(3, i, v.w);
}

void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    // The writes run in column order. Row 4 makes indices 4, 8, 12 and 16, so it raises at the
    // last write, after three elements have changed.
    set_Item(i, 0, v.x);
    set_Item(i, 1, v.y);
    set_Item(i, 2, v.z);
    set_Item(i, 3, v.w);
}

Matrix4x4 Matrix4x4::get_identity()
{
    // Starts from zeros, so only the diagonal needs setting.
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s)
{
    Matrix4x4 m{};
    m.m00 = s.x;
    m.m11 = s.y;
    m.m22 = s.z;
    // Keeps w unchanged, so a scale of (2, 3, 4) takes the point (1, 1, 1) to (2, 3, 4).
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    // The parameters are local copies that live through the call, so their addresses can be handed
    // over.
    return FromEngine(KELTO_ICALL(Matrix4x4f (*)(const Vector3f*, const Quaternionf*, const Vector3f*),
                                  "KeltoEngine.Matrix4x4::INTERNAL_CALL_TRS(KeltoEngine.Vector3&,"
                                  "KeltoEngine.Quaternion&,KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&position), AsEngine<Quaternionf>(&rotation), AsEngine<Vector3f>(&scale)));
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    return FromEngine(KELTO_ICALL(Matrix4x4f (*)(const Matrix4x4f*),
                                  "KeltoEngine.Matrix4x4::INTERNAL_CALL_Inverse(KeltoEngine.Matrix4x4&)")(
        AsEngine<Matrix4x4f>(&m)));
}

bool Matrix4x4::Invert(Matrix4x4 in, Matrix4x4& result)
{
    // The engine writes through result and its bool is returned as it is. Since in is a copy, the
    // caller may pass the same matrix for both.
    return KELTO_ICALL(bool (*)(const Matrix4x4f*, Matrix4x4f*),
                       "KeltoEngine.Matrix4x4::INTERNAL_CALL_Invert(KeltoEngine.Matrix4x4&,KeltoEngine.Matrix4x4&)")(
        AsEngine<Matrix4x4f>(&in), AsEngine<Matrix4x4f>(&result));
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    return FromEngine(KELTO_ICALL(Matrix4x4f (*)(const Matrix4x4f*),
                                  "KeltoEngine.Matrix4x4::INTERNAL_CALL_Transpose(KeltoEngine.Matrix4x4&)")(
        AsEngine<Matrix4x4f>(&m)));
}

bool Matrix4x4::get_isIdentity() const
{
    // An instance call: the matrix itself is passed by address without a copy.
    return KELTO_ICALL(bool (*)(const Matrix4x4f*), "KeltoEngine.Matrix4x4::get_isIdentity()")(
        AsEngine<Matrix4x4f>(this));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Plain floats need no layout view, so only the returned matrix is converted.
    return FromEngine(KELTO_ICALL(Matrix4x4f (*)(float, float, float, float, float, float),
                                  "KeltoEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,"
                                  "System.Single,System.Single,System.Single)")(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    return FromEngine(KELTO_ICALL(Matrix4x4f (*)(float, float, float, float),
                                  "KeltoEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,"
                                  "System.Single)")(fov, aspect, zNear, zFar));
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b)
{
    // Stops at the first column that differs.
    for (int32_t i = 0; i < 4; ++i)
        if (!(a.GetColumn(i) == b.GetColumn(i)))
            return false;
    return true;
}

bool Matrix4x4::Equals(Ref<System::Object> other)
{
    if (!Is<Matrix4x4>(other))
        return false;
    const Matrix4x4 o = Unbox<Matrix4x4>(other.Get());
    // Exact, unlike ==, so two matrices that differ by a tiny rounding error can be == and still
    // not Equals.
    for (int32_t i = 0; i < 4; ++i)
        if (!GetColumn(i).ExactlyEquals(o.GetColumn(i)))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode()
{
    // Each column is shifted differently, so swapping columns normally changes the hash. Column
    // hashes 1, 1, 8 and 8 give 1 ^ 4 ^ 2 ^ 4 = 3. The right shifts keep the sign of a negative
    // hash.
    return GetColumn(0).HashCode() ^ (GetColumn(1).HashCode() << 2) ^ (GetColumn(2).HashCode() >> 2) ^
           (GetColumn(3).HashCode() >> 1);
}

Ref<System::String> Matrix4x4::ToString()
{
    // Values are listed row by row, across the storage order, so the text reads like a written
    // matrix. The last row also ends in a newline.
    return FormatFloats("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                        "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                        {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33});
}

Ref<System::String> Matrix4x4::ToString(Ref<System::String> format)
{
    // The placeholders carry no format because each number is turned into text with the caller's
    // format first.
    return FormatFloats("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n", format,
                        {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Matrix4x4, "KeltoEngine", "KeltoEngine", "Matrix4x4") {}
