#pragma once
// Overlap and ray tests between boxes, spheres, planes, rays, segments and
// triangles. Pure functions; any thread. Ray parameters t count multiples of
// the ray's direction, which need not be unit length.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Sphere.h"

#include <cstdint>

// Strict on every axis: touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Squared distance from the center to the box below radius² (touching does
// not intersect).
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// False as soon as the box lies wholly on the negative side of one of the
// first count planes; a box touching a plane from behind passes.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
// IntersectAABBPlanes over the six planes of a frustum.
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// The same test over the planes whose bit is set in mask (bit i = plane i);
// mask 0 is always true.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Slab test. On success tNear (negative when the origin is inside) and tFar
// are written; false when the box is missed or lies behind the origin.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear);
// Möller–Trumbore; both windings hit; a ray in the triangle's plane
// (|det| < 1e-6) misses. t is written on a hit only.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// t is written unless the ray is parallel to the plane (|r·n| < 1e-6); the
// result is t > 0, so a plane behind the origin writes a negative t and
// returns false.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// The crossing point of the segment p0–p1 with the plane; false when the
// segment is parallel to the plane or does not reach it.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& point);
// How far p lies behind the plane it is least far behind (over the planes it
// is behind); 0 when it is on the positive side of all or count ≤ 0.
float MinDistanceBehindPlanes(const Vector3f& p, const Plane* planes, int count);
