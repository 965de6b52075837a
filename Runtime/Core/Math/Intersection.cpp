/*
 * Tests boxes, rays, segments and points against one another and against planes, without shared
 * state. BoxOutsidePlane is the common step of the plane list, frustum and masked tests, which
 * accept a box unless one single plane rejects it; a box outside near a corner of the volume can
 * therefore still pass. The ray and segment tests solve for a parameter along the line and check
 * its range.
 */
#include "Runtime/Core/Math/Intersection.h"

#include "Runtime/Core/Math/AABBUtility.h"

#include <algorithm>

namespace
{
inline bool BoxOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.m_Normal;
    // Adding the extent projected on the normal gives the distance of the box's farthest corner
    // along it. For normal (1, 0, 0), distance 0, centre x = -5 and extent 2 this is -3, so the
    // whole box is behind.
    return Dot(n, box.m_Center) + plane.m_Distance + Dot(Abs(n), box.m_Extent) < 0.0f;
}
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // The negated comparison makes a NaN count as no overlap; boxes that only touch fail too.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return SqrDistancePointToAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    int i = 0;
    // The bit is 64 bits wide so that it can pass a mask with bit 31 set; a 32-bit one would wrap
    // to 0 and the loop would not end.
    for (uint64_t bit = 1; bit <= mask; bit <<= 1, ++i)
        if ((mask & bit) && BoxOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar)
{
    const Vector3f o = box.m_Center - ray.m_Origin;
    float nearT = -kInfinity;
    float farT = kInfinity;
    for (int i = 0; i < 3; ++i)
    {
        // A zero component gives an infinite inverse; with the origin strictly between the two
        // faces, the axis then leaves the range unchanged.
        const float inverse = 1.0f / ray.m_Direction[i];
        const float t1 = inverse * (o[i] + box.m_Extent[i]);
        const float t2 = inverse * (o[i] - box.m_Extent[i]);
        if (t1 < t2)
        {
            farT = std::min(farT, t2);
            nearT = std::max(nearT, t1);
        }
        else
        {
            farT = std::min(farT, t1);
            nearT = std::max(nearT, t2);
        }
        // Only a box wholly behind the origin is rejected here, so an origin inside the box gives
        // a negative nearT.
        if (farT < nearT || farT < 0.0f)
            return false;
    }
    tNear = nearT;
    tFar = farT;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, tNear, tFar);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f q = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, q);
    // A tiny determinant means a ray nearly parallel to the triangle, or a degenerate triangle.
    // Its sign is ignored, so both faces can be hit.
    if (std::fabs(det) < 1e-6f)
        return false;
    const float inverseDet = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, q) * inverseDet;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f k = Cross(s, e1);
    const float v = Dot(ray.m_Direction, k) * inverseDet;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, k) * inverseDet;
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float denominator = Dot(ray.m_Direction, plane.m_Normal);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    // Here t is written even when the result is false because the plane lies behind or at the
    // origin.
    t = (-Dot(plane.m_Normal, ray.m_Origin) - plane.m_Distance) / denominator;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point)
{
    const Vector3f direction = p1 - p0;
    const float denominator = Dot(direction, plane.m_Normal);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = (-Dot(p0, plane.m_Normal) - plane.m_Distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = p0 + direction * t;
    return true;
}

float MinDistanceBehindPlanes(const Vector3f& p, const Plane* planes, int count)
{
    bool behindAny = false;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float s = planes[i].GetDistanceToPoint(p);
        // Among negative distances the largest is the nearest plane: -3, -1 and 2 give -1,
        // returned as 1.
        if (s < 0.0f && (!behindAny || s > largest))
        {
            largest = s;
            behindAny = true;
        }
    }
    return behindAny ? -largest : 0.0f;
}
