/*
 * Converts rotations between Euler angles, quaternions and 3x3 matrices, interpolates them, and
 * builds rotations and perpendicular axes from vectors. The matrix is the meeting point:
 * QuaternionToEuler, LookRotationToQuaternion and FromToQuaternion each fill a local matrix, then
 * hand it to MatrixToEuler or Matrix3x3ToQuaternion. Elements are addressed as (row, column) and
 * rotate column vectors. Nothing is kept between calls.
 */
#include "Runtime/Core/Math/Rotations.h"

namespace
{
// Wraps an angle into [0, 2π) with a tolerance of 1e-4 on both ends.
float MakePositive(float angle)
{
    // One added or removed turn is enough because the callers pass asin and atan2 results, which
    // lie in [-π, π]: -π/2 becomes 4.712389, while -0.00005 stays as it is.
    if (angle < -1e-4f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
} // namespace

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float hx = euler.x / 2.0f, hy = euler.y / 2.0f, hz = euler.z / 2.0f;
    const Quaternionf qX(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qY(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qZ(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    return (qY * qX) * qZ;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // For qY·qX·qZ this element is -sin(x). The other elements read in this branch carry a factor
    // cos(x), positive for asin's range, which cancels inside atan2; near ±1 it vanishes and y and
    // z can't be separated.
    const float m12 = m.Get(1, 2);
    if (m12 < 0.999f && m12 > -0.999f)
    {
        euler.x = MakePositive(std::asin(-m12));
        euler.y = MakePositive(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = MakePositive(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // Here x is -π/2, stored as 3π/2, and only y + z can be recovered; in the other branch x is
    // π/2 and it is y - z. All of it goes into y.
    if (m12 >= 0.999f)
    {
        euler.x = 4.712389f;
        euler.y = MakePositive(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    }
    else
    {
        euler.x = 1.5707964f;
        euler.y = MakePositive(std::atan2(m.Get(0, 1), m.Get(0, 0)));
    }
    euler.z = 0.0f;
    return false;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    out.Get(1, 0) = 2.0f * (x * y + w * z);
    out.Get(2, 0) = 2.0f * (x * z - w * y);
    out.Get(0, 1) = 2.0f * (x * y - w * z);
    out.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    out.Get(2, 1) = 2.0f * (y * z + w * x);
    out.Get(0, 2) = 2.0f * (x * z + w * y);
    out.Get(1, 2) = 2.0f * (y * z - w * x);
    out.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // The trace of a unit quaternion's matrix is 4w² - 1, so s is 2w and r is 1 / (4w).
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        out.w = s / 2.0f;
        const float r = 0.5f / s;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * r;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * r;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * r;
    }
    else
    {
        // With w small, the largest diagonal element picks the component to divide by. The cyclic
        // order i, j, k keeps the signs of the differences right. A half turn about y, diagonal
        // (-1, 1, -1), gives i = 1, s = 2 and the quaternion (0, 1, 0, 0).
        static const int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        out[i] = s / 2.0f;
        const float r = 0.5f / s;
        out.w = (m.Get(k, j) - m.Get(j, k)) * r;
        out[j] = (m.Get(j, i) + m.Get(i, j)) * r;
        out[k] = (m.Get(k, i) + m.Get(i, k)) * r;
    }
    out = out / Magnitude(out);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    // q and -q are the same rotation, so flipping b when the dot product is negative selects the
    // shorter arc.
    if (d < 0.0f)
    {
        d = -d;
        target = -b;
    }
    // Below 0.95 the sine of the angle stays above 0.31, so the division is well conditioned;
    // closer inputs take the linear path, which must renormalize because a chord cuts inside the
    // arc.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        const float sinT = std::sin(t * angle);
        const float sinOneMinusT = std::sin((1.0f - t) * angle);
        return (target * sinT + a * sinOneMinusT) / sinAngle;
    }
    const Quaternionf lerped = a + (target - a) * t;
    return lerped / Magnitude(lerped);
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value treats q and -q as equal, which keeps the result within [0, π]; the cap
    // stops rounding above 1 from making acos return NaN.
    const float d = std::fabs(Dot(a, b));
    return 2.0f * std::acos(d < 1.0f ? d : 1.0f);
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float length = Magnitude(forward);
    if (length < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f f = forward / length;
    Vector3f right = Cross(up, f);
    const float rightLength = Magnitude(right);
    // The quotient is used only after rightLength passes the next test. That length also scales
    // with up, so a zero up ends in the identity too.
    right = right / rightLength;
    if (rightLength < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f u = Cross(f, right);
    if (std::fabs(SqrMagnitude(u) - 1.0f) >= 1e-6f)
        return false;
    out.SetColumn(0, right);
    out.SetColumn(1, u);
    out.SetColumn(2, f);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    // The identity written on some failures lands in the local m, which is why out keeps its old
    // value.
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    Matrix3x3ToQuaternion(m, out);
    return true;
}

void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out)
{
    const float e = Dot(from, to);
    if (double(e) > 0.999999)
    {
        out.SetIdentity();
        return;
    }
    if (double(e) < -0.999999)
    {
        Vector3f left(0.0f, from.z, -from.y);
        if (double(SqrMagnitude(left)) < 1e-6)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                out.Get(r, c) = 2.0f * up[r] * up[c] - (r == c ? 1.0f : 0.0f);
        return;
    }
    const Vector3f v = Cross(from, to);
    // For unit inputs h equals 1 / (1 + e), and the matrix is e·I + h·v·vᵀ plus the cross-product
    // matrix of v. The early returns keep v away from zero length here.
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z;
    const float hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    out.Get(0, 0) = e + hvx * v.x;
    out.Get(0, 1) = hvxy - v.z;
    out.Get(0, 2) = hvxz + v.y;
    out.Get(1, 0) = hvxy + v.z;
    out.Get(1, 1) = e + h * v.y * v.y;
    out.Get(1, 2) = hvyz - v.x;
    out.Get(2, 0) = hvxz - v.y;
    out.Get(2, 1) = hvyz + v.x;
    out.Get(2, 2) = e + hvz * v.z;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 1e-5f || toLength < 1e-5f)
        return kQuaternionfIdentity;
    Matrix3x3f m;
    FromToRotationMatrix(from / fromLength, to / toLength, m);
    Quaternionf q;
    Matrix3x3ToQuaternion(m, q);
    return q;
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent)
{
    const float normalLength = Magnitude(normal);
    if (normalLength > 1e-5f)
        normal = normal / normalLength;
    else
        normal = Vector3f(1.0f, 0.0f, 0.0f);
    // The projection is only correct with a unit normal, so normal is settled first. Normal (0, 0,
    // 2) and tangent (1, 0, 3) become (0, 0, 1) and (1, 0, 0).
    tangent = tangent - normal * Dot(normal, tangent);
    const float tangentLength = Magnitude(tangent);
    if (tangentLength < 1e-5f)
        tangent = OrthoNormalVector(normal);
    else
        tangent = tangent / tangentLength;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // The threshold is 1/√2: for a unit n, whichever pair of components is chosen has a squared
    // sum of at least about one half, so the root is not near zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) < 1e-5f)
            c[i] = 0.0f;
    const Vector3f a = Abs(c);
    int dominant;
    if (a.y > a.x)
        dominant = a.z > a.y ? 2 : 1;
    else
        dominant = a.z > a.x ? 2 : 0;
    const float m = a[dominant];
    if (m == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    const int other0 = (dominant + 1) % 3, other1 = (dominant + 2) % 3;
    // Dividing by the largest magnitude keeps both ratios within [-1, 1], so their squares can't
    // overflow. For (3, 0, -4), m is 4, q0 is 0.75 and k is 0.8, giving (0.6, 0, -0.8) and
    // invLength 0.2.
    const float q0 = c[other0] / m, q1 = c[other1] / m;
    const float k = float(1.0 / std::sqrt(double(q0) * double(q0) + double(q1) * double(q1) + 1.0));
    Vector3f result;
    result[dominant] = c[dominant] < 0.0f ? -k : k;
    result[other0] = q0 * k;
    result[other1] = q1 * k;
    invLength = k / m;
    return result;
}
