/*
 * Measures distances from points to boxes, lists box corners and computes the axis-aligned box
 * around a transformed box. The transforms move the center as a point and multiply the extent by
 * the absolute values of the matrix, which gives the enclosing box without visiting corners;
 * TransformAABBByCorners takes the longer way through all eight. Results are written to the output
 * only after the input fields they depend on have been read, which is what lets both be the same
 * box.
 */
#include "Runtime/Core/Math/AABBUtility.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rotations.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// |R|·extent for a 3×3 rotation block.
Vector3f RotateExtent(const AABB& box, const Matrix3x3f& r)
{
    // Absolute values make each axis add its full reach: a 45° turn about z takes extent (1, 1, 1)
    // to about (1.414, 1.414, 1).
    Vector3f newExtent;
    for (int i = 0; i < 3; ++i)
        newExtent[i] = std::fabs(r.Get(i, 0)) * box.m_Extent.x + std::fabs(r.Get(i, 1)) * box.m_Extent.y +
                       std::fabs(r.Get(i, 2)) * box.m_Extent.z;
    return newExtent;
}
} // namespace

// Sums the squared overshoot per axis; axes within the box add nothing. With center 0 and extent
// 1, the point (3, 0, -2) gives 4 + 0 + 1 = 5.
float SqrDistancePointToAABB(const Vector3f& p, const AABB& box)
{
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = p[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
            sqrDistance += (d + e) * (d + e);
        else if (d > e)
            sqrDistance += (d - e) * (d - e);
    }
    return sqrDistance;
}

void ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    Vector3f clamped;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = p[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
        {
            sum += (d + e) * (d + e);
            d = -e;
        }
        else if (d > e)
        {
            sum += (d - e) * (d - e);
            d = e;
        }
        // Still relative to the center, which is added back at the end.
        clamped[i] = d;
    }
    // Returning p itself avoids the rounding of subtracting the center and adding it again.
    if (sum == 0.0f)
    {
        closest = p;
        sqrDistance = 0.0f;
        return;
    }
    closest = box.m_Center + clamped;
    sqrDistance = sum;
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int k = 0; k < 8; ++k)
        corners[k] = Vector3f(k & 1 ? c.x + e.x : c.x - e.x, k & 2 ? c.y + e.y : c.y - e.y,
                              k & 4 ? c.z + e.z : c.z - e.z);
}

// Compared with GetAABBCorners, corners 2 and 3 are swapped, and so are 6 and 7, so an index from
// one order must not be used with the other.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    corners[0] = Vector3f(lo.x, lo.y, lo.z);
    corners[1] = Vector3f(hi.x, lo.y, lo.z);
    corners[2] = Vector3f(hi.x, hi.y, lo.z);
    corners[3] = Vector3f(lo.x, hi.y, lo.z);
    corners[4] = Vector3f(lo.x, lo.y, hi.z);
    corners[5] = Vector3f(hi.x, lo.y, hi.z);
    corners[6] = Vector3f(hi.x, hi.y, hi.z);
    corners[7] = Vector3f(lo.x, hi.y, hi.z);
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
#if defined(__SSE2__)
    // The same per-axis products and sums as below, one column at a time.
    const __m128 c0 = _mm_loadu_ps(m.m_Data + 0), c1 = _mm_loadu_ps(m.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(m.m_Data + 8), c3 = _mm_loadu_ps(m.m_Data + 12);
    // Only the sign bit is set in -0.0f, so andnot with it yields absolute values.
    const __m128 signBits = _mm_set1_ps(-0.0f);
    const Vector3f& p = box.m_Center;
    const Vector3f& e = box.m_Extent;
    __m128 center = _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p.x)), _mm_mul_ps(c1, _mm_set1_ps(p.y)));
    // The translation column c3 moves the center only; an extent is a size and takes no offset.
    center = _mm_add_ps(_mm_add_ps(center, _mm_mul_ps(c2, _mm_set1_ps(p.z))), c3);
    __m128 extent = _mm_add_ps(_mm_mul_ps(_mm_andnot_ps(signBits, c0), _mm_set1_ps(e.x)),
                               _mm_mul_ps(_mm_andnot_ps(signBits, c1), _mm_set1_ps(e.y)));
    extent = _mm_add_ps(extent, _mm_mul_ps(_mm_andnot_ps(signBits, c2), _mm_set1_ps(e.z)));
    // p and e refer into box, which may be out, so both results are complete before out is
    // written. The fourth lane of each is dropped.
    alignas(16) float lanes[8];
    _mm_store_ps(lanes, center);
    _mm_store_ps(lanes + 4, extent);
    out.m_Center = Vector3f(lanes[0], lanes[1], lanes[2]);
    out.m_Extent = Vector3f(lanes[4], lanes[5], lanes[6]);
#else
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(m.Get(i, 0)) * box.m_Extent.x + std::fabs(m.Get(i, 1)) * box.m_Extent.y +
                    std::fabs(m.Get(i, 2)) * box.m_Extent.z;
    out.m_Center = center;
    out.m_Extent = extent;
#endif
}

void TransformAABBRotated(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    // Kept in a local so that out is not touched while box is still being read.
    const Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = RotateExtent(box, r);
    out.m_Center = center;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // For a unit quaternion the conjugate is the inverse. The position is subtracted before
    // rotating, undoing TransformAABBRotated in reverse order.
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    const Vector3f center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = RotateExtent(box, r);
    out.m_Center = center;
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    // Starting from the inverted infinite box, the first corner sets both bounds.
    Vector3f lo = kVector3fInfinity, hi = -kVector3fInfinity;
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = m.MultiplyPoint3(corner);
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    out.m_Center = (hi + lo) / 2.0f;
    out.m_Extent = (hi - lo) / 2.0f;
}
