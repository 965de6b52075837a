#pragma once
// 4×4 float matrix, column-major: element (row r, column c) is m_Data[c·4 + r],
// translation in elements 12, 13, 14. Acts on column vectors (p' = M·p); every
// in-place operation post-multiplies (M := M·X), so products compose right to
// left. "Affine" operations read rows 0 to 2 only and write row 3 as
// (0, 0, 0, 1). Angles are radians except SetPerspective's field of view.
// Projections map view space (looking down −z) to depth −1 (near) … +1 (far).
// A plain value type: default construction leaves the elements unset; the
// layout is shared with the scripting value type.

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector4f.h"

class Matrix3x3f;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // Column c, rows 0 to 2 (the image of axis c, scaled) and back.
    Vector3f GetAxis(int column) const { return Vector3f(m_Data + column * 4); }
    void SetAxis(int column, const Vector3f& v);
    Vector4f GetColumn(int column) const;
    void SetColumn(int column, const Vector4f& v);
    Vector4f GetRow(int row) const;
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p);

    // --- Construction: each overwrites all 16 elements.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Diagonal (s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // Identity with column 3 = (t, 1).
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // T(p)·R(q); q is expected to be unit length.
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    // T(p)·R(q)·S(s).
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    // R(q⁻¹)·T(−p), the inverse of SetTR for a unit q.
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);
    // Rows 0, 1, 2 of the upper 3×3 = a, b, c; zero translation; affine.
    Matrix4x4f& SetAxesAsRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Columns 0, 1, 2 = x, y, z; column 3 = p; affine.
    Matrix4x4f& SetAxesAndPosition(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Upper 3×3 = m; zero translation; affine.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);

    // --- In-place modification (post-multiplying).
    // this := this·b (full 4×4 product).
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    // this := this·S(s): columns 0, 1, 2 (all four rows) times s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // this := this·T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    // --- Queries.
    // Cofactor expansion with every product formed in double precision.
    double GetDeterminant() const;
    // Every element differs from the identity's by less than epsilon.
    bool IsIdentity(float epsilon = 1e-5f) const;

    // Rows 0 to 2 times (p, 1): the affine transform of a point.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Upper 3×3 times v: a direction (no translation).
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // The full product with (p, 1), divided by w. Returns false (and writes
    // (0, 0, 0)) when |w| ≤ 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;
    Vector4f MultiplyVector4(const Vector4f& v) const;

    // --- Projections: each overwrites all 16 elements. Degenerate arguments
    // (near = far, left = right, aspect 0, fovY 0) give infinities.
    // fovY: vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    // cotangent: of half the vertical field of view; no aspect.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    // Note the order: top before bottom (the reverse of SetOrtho).
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    bool operator==(const Matrix4x4f& m) const;
    bool operator!=(const Matrix4x4f& m) const { return !(*this == m); }

    static Matrix4x4f Identity() { return Matrix4x4f().SetIdentity(); }
};

static_assert(sizeof(Matrix4x4f) == 64);
static_assert(std::is_trivial_v<Matrix4x4f> && std::is_standard_layout_v<Matrix4x4f>);

// --- Products, inverses and tests. Outputs may alias inputs unless stated.

void CopyMatrix4x4(const float* source, float* destination);
inline void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination) { destination = source; }
// out := a·b, one result column at a time as the sum of a's four columns
// scaled by the elements of b's column.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);
// out := a·b from rows 0 to 2 of both; row 3 of out := (0, 0, 0, 1).
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out[i] := base·a[i]·b[i] (b[i] taken as identity when b is null); out may be a.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);
void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);

// Full inverse by Gauss–Jordan elimination with partial pivoting. A singular
// matrix (a zero pivot) writes 16 zeros and returns false.
bool InvertMatrix4x4General(const Matrix4x4f& in, Matrix4x4f& out);
// Inverse of an affine matrix (row 3 of the input is ignored). A squared
// determinant of the upper 3×3 below 1e-25 writes 16 zeros and returns false.
bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out);

// All 16 element differences below epsilon in magnitude.
bool CompareMatricesApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = 1e-5f);

enum MatrixScaleClass : int
{
    kMatrixNoScale = 0,
    kMatrixUniformScale = 1,
    kMatrixNonUniformScale = 2,
};
// Classifies the lengths of columns 0 to 2: 0 when all are within epsilon of 1,
// 1 (outScale := the smallest length) when uniform within epsilon, else 2.
// outScale is 1 unless the result is 1.
int ClassifyMatrixScale(const Matrix4x4f& m, float& outScale, float epsilon = 1e-5f);

// The affine rotation matrix of a unit quaternion, zero translation.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// --- Batch transforms of Vector3f arrays. count < 1 does nothing; in and out
// may be the same array when the strides are equal. Strides are in bytes.
// Upper 3×3 times each element (directions).
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Rows 0 to 2 times (p, 1) for each element (points).
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                               int count);
void TransformPoints3x4Strided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                               int count);
