/*
 * Builds, combines, compares and applies 4×4 transforms stored column by column. Rigid and scaled
 * transforms start from the quaternion's rotation block, then gain a translation, a bottom row
 * and, last, any scale; projections start from zeros and set only the elements they need. Full
 * products go through MultiplyColumns4x4, while the affine product is written out here and skips
 * the bottom row. The packed point transforms forward to the strided loops, which work from a
 * private copy of the matrix.
 */
#include "Runtime/Core/Math/Matrix4x4f.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Matrix4x4f_Multiply.h"

#include <cstring>

namespace
{
// Reads the same by rows or by columns; SetIdentity copies it and IsIdentity compares against it.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The rotation block of a unit quaternion, written into a 4×4 (rows 0 to 2 of
// columns 0 to 2 only).
void WriteRotationBlock(const Quaternionf& q, float* m)
{
    // The formulas hold only for unit length. A quarter turn about z, with z = w = √½, gives m[0]
    // = 1 − 2·0.5 = 0 and m[1] = 2·0.5 = 1, so the x axis lands on y. Row 3 and the translation
    // are left for the caller to fill.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y + w * z);
    m[2] = 2.0f * (x * z - w * y);
    m[4] = 2.0f * (x * y - w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z + w * x);
    m[8] = 2.0f * (x * z + w * y);
    m[9] = 2.0f * (y * z - w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
}

void SetAffineRow3(float* m)
{
    m[3] = 0.0f;
    m[7] = 0.0f;
    m[11] = 0.0f;
    m[15] = 1.0f;
}

} // namespace

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // The size comes from the member array (64 bytes); the parameter is really a pointer, so
    // sizeof data would give the pointer's size.
    std::memcpy(m_Data, data, sizeof m_Data);
}

void Matrix4x4f::SetAxis(int column, const Vector3f& v)
{
    // Row 3 of the column is left alone, so a matrix with unset elements also needs its bottom row
    // written.
    m_Data[column * 4 + 0] = v.x;
    m_Data[column * 4 + 1] = v.y;
    m_Data[column * 4 + 2] = v.z;
}

Vector4f Matrix4x4f::GetColumn(int column) const
{
    const float* c = m_Data + column * 4;
    return Vector4f(c[0], c[1], c[2], c[3]);
}

void Matrix4x4f::SetColumn(int column, const Vector4f& v)
{
    float* c = m_Data + column * 4;
    c[0] = v.x;
    c[1] = v.y;
    c[2] = v.z;
    c[3] = v.w;
}

Vector4f Matrix4x4f::GetRow(int row) const
{
    return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]);
}

void Matrix4x4f::SetPosition(const Vector3f& p)
{
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentity, sizeof m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    std::memset(m_Data, 0, sizeof m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    // Must follow the rotation, because QuaternionToMatrix4x4 clears the translation.
    SetPosition(p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    SetTR(p, q);
    // Multiplying the columns scales a point before it is rotated. Row 3 is already zero in these
    // columns, and column 3 is skipped so that the translation stays unscaled.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_Data[c * 4 + r] *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    // The conjugate equals the inverse only for a unit quaternion. Translate then carries −p
    // through that rotation: for p = (1, 0, 0) and a quarter turn about z, column 3 becomes (0, 1,
    // 0), and the matrix takes p back to the origin.
    QuaternionToMatrix4x4(Conjugate(q), *this);
    return Translate(-p);
}

Matrix4x4f& Matrix4x4f::SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // With the axes as rows, each output coordinate is the dot product of the input with one axis.
    // For orthonormal axes this is the inverse of the matrix that has them as columns.
    const Vector3f* rows[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r)
    {
        m_Data[0 + r] = rows[r]->x;
        m_Data[4 + r] = rows[r]->y;
        m_Data[8 + r] = rows[r]->z;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    SetAffineRow3(m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetAxesAndPosition(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                           const Vector3f& z)
{
    // The three axes and the position fill rows 0 to 2 and SetAffineRow3 fills the rest, so no
    // prior clearing is needed.
    SetAxis(0, x);
    SetAxis(1, y);
    SetAxis(2, z);
    SetPosition(p);
    SetAffineRow3(m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_Data[c * 4 + r] = m.m_Data[c * 3 + r];
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    SetAffineRow3(m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // The destination is also the left operand (and the right one for m *= m), so
    // MultiplyColumns4x4 must keep supporting an output that aliases its inputs.
    MultiplyColumns4x4(m_Data, b.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Unlike SetTRS this includes row 3, which need not be zero here, for example in a projection.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            m_Data[c * 4 + r] *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only column 3 changes, and each new element reads only its own row, so the update can be
    // done in place. Row 3 is included to keep the result right for projective matrices.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] = m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z + m_Data[12 + r];
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
        {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Expansion along row 0 with 2×2 minors of rows 2 and 3, all in double.
    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = m_Data[i];
    auto e = [&m](int r, int c) { return m[c * 4 + r]; };
    // sij is the minor of rows 2 and 3 in columns i and j, and each is used by two of the terms
    // below. A product of two floats is exact in double, so rounding starts only at the
    // subtraction.
    const double s01 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    const double s02 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double s03 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double s12 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double s13 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double s23 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    // ck is the determinant of rows 1 to 3 without column k; the alternating signs of the
    // expansion are applied in the return expression.
    const double c0 = e(1, 1) * s23 - e(1, 2) * s13 + e(1, 3) * s12;
    const double c1 = e(1, 0) * s23 - e(1, 2) * s03 + e(1, 3) * s02;
    const double c2 = e(1, 0) * s13 - e(1, 1) * s03 + e(1, 3) * s01;
    const double c3 = e(1, 0) * s12 - e(1, 1) * s02 + e(1, 2) * s01;
    return e(0, 0) * c0 - e(0, 1) * c1 + e(0, 2) * c2 - e(0, 3) * c3;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    // The test is negated so that a NaN element, for which every comparison is false, counts as a
    // difference.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - kIdentity[i]) < epsilon))
            return false;
    return true;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    // The product is complete before out is written, so out may be p itself. A NaN w fails the
    // test below and takes the zero path.
    const Vector4f h = MultiplyVector4(Vector4f(p, 1.0f));
    if (std::fabs(h.w) > 1e-7f)
    {
        const float inverseW = 1.0f / h.w;
        out = Vector3f(h.x * inverseW, h.y * inverseW, h.z * inverseW);
        return true;
    }
    out = kVector3fZero;
    return false;
}

Vector4f Matrix4x4f::MultiplyVector4(const Vector4f& v) const
{
    return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                    m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // Halves the angle and converts it to radians: 90 degrees gives π/4 and a cotangent of 1.
    // Regrouping the factors could change the last bits of the result.
    const float angle = fovY * 0.5f / 360.0f * 2.0f * kPI;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must come after SetPerspectiveCotan, which writes the plain cotangent here. With a 90 degree
    // field and aspect 2, x is scaled by 0.5 and y by 1.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    // Element 11 makes w = −z, and the later division by w gives the depth range. For near 1 and
    // far 3 these elements are −2 and −3: z = −1 gives (2 − 3) / 1 = −1, and z = −3 gives (6 − 3)
    // / 3 = 1.
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    // Elements 8 and 9 shift an off-centre window and are zero for a symmetric one. For left −1,
    // right 3 and near 1, elements 0 and 8 are both 0.5, so on the near plane x = 3 maps to 1.5 −
    // 0.5 = 1 and x = −1 maps to −1.
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[8] = (right + left) / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[14] = -(2.0f * zFar) * zNear / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    // Row 3 stays (0, 0, 0, 1), so w is 1 and depth is linear in z. For near 1 and far 3, elements
    // 10 and 14 are −1 and −2, which takes z = −1 to −1 and z = −3 to 1.
    m_Data[0] = 2.0f / (right - left);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

bool Matrix4x4f::operator==(const Matrix4x4f& m) const
{
    for (int i = 0; i < 16; ++i)
        if (m_Data[i] != m.m_Data[i])
            return false;
    return true;
}

void CopyMatrix4x4(const float* source, float* destination)
{
    // memmove allows the two ranges to overlap.
    std::memmove(destination, source, 16 * sizeof(float));
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyColumns4x4(a.m_Data, b.m_Data, out.m_Data);
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyColumns4x4(a.m_Data, b.m_Data, out.m_Data);
    return out;
}

void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* m = a.m_Data;
    const float* n = b.m_Data;
    // Collected in a local buffer because out may be a or b, whose elements are still being read.
    float result[16];
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
            result[j * 4 + r] = m[r] * n[j * 4] + m[4 + r] * n[j * 4 + 1] + m[8 + r] * n[j * 4 + 2];
    // The fourth element of b's last column is taken as 1, so a's translation is added here and
    // nowhere else.
    for (int r = 0; r < 3; ++r)
        result[12 + r] = m[r] * n[12] + m[4 + r] * n[13] + m[8 + r] * n[14] + m[12 + r];
    SetAffineRow3(result);
    std::memcpy(out.m_Data, result, sizeof result);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The first product goes to a local, and each pass writes only out[i], so later entries of
        // a are still intact when out is a. base is read again on every pass and should not lie
        // inside out.
        Matrix4x4f product;
        MultiplyColumns4x4(base.m_Data, a[i].m_Data, product.m_Data);
        if (b)
            MultiplyColumns4x4(product.m_Data, b[i].m_Data, out[i].m_Data);
        else
            out[i] = product;
    }
}

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = source.Get(c, r);
    destination = result;
}

bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    // Negated for the same reason as in IsIdentity: a NaN in either matrix makes them differ.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    return true;
}

int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon)
{
    // Only column lengths are examined, so mirroring and shear go unnoticed: a scale of (−1, 1, 1)
    // is classed as no scale.
    const float sx = Magnitude(m.GetAxis(0));
    const float sy = Magnitude(m.GetAxis(1));
    const float sz = Magnitude(m.GetAxis(2));
    outScale = 1.0f;
    float lo = sx, hi = sx;
    lo = sy < lo ? sy : lo;
    lo = sz < lo ? sz : lo;
    hi = sy > hi ? sy : hi;
    hi = sz > hi ? sz : hi;
    const double e = epsilon;
    if (double(lo) >= 1.0 - e && double(hi) <= 1.0 + e)
        return kMatrixNoScale;
    // Avoids dividing by zero; a matrix whose three axes are all zero therefore counts as
    // non-uniform.
    if (lo == 0.0f)
        return kMatrixNonUniformScale;
    // The tolerance is relative to the smallest length. With the default epsilon, lengths 2, 2 and
    // 2.00001 give about 1.000005 and are uniform with scale 2; 2, 2 and 2.1 give 1.05 and are
    // not.
    const float ratio = hi / lo;
    if (double(ratio) < 1.0 + e)
    {
        outScale = lo;
        return kMatrixUniformScale;
    }
    return kMatrixNonUniformScale;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    float* m = out.m_Data;
    WriteRotationBlock(q, m);
    m[12] = m[13] = m[14] = 0.0f;
    SetAffineRow3(m);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3Strided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4Strided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                               int count)
{
    // The copy keeps the transform constant even if the output overlaps the matrix.
    const Matrix4x4f matrix = m;
    const char* source = static_cast<const char*>(in);
    char* destination = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        // Going through memcpy puts no alignment demand on the strided data. The whole element is
        // read before it is written, so equal strides work in place; reading every 12 bytes and
        // writing every 16 in one buffer would overwrite element 2 while storing element 1.
        std::memcpy(&v, source, sizeof v);
        v = matrix.MultiplyVector3(v);
        std::memcpy(destination, &v, sizeof v);
    }
}

void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                               int count)
{
    const Matrix4x4f matrix = m;
    const char* source = static_cast<const char*>(in);
    char* destination = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, source += inStride, destination += outStride)
    {
        Vector3f v;
        std::memcpy(&v, source, sizeof v);
        // Adds the translation and ignores row 3, so there is no division by w; projections need
        // PerspectiveMultiplyPoint3 instead.
        v = matrix.MultiplyPoint3(v);
        std::memcpy(destination, &v, sizeof v);
    }
}
