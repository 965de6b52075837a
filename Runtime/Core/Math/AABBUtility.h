#pragma once
// Box queries and box transforms: distance from a point to a box, corners and
// the boxes of transformed boxes. Pure functions; any thread. Outputs may
// alias inputs.
//
// Corner orders used by every caller:
// - bit order (GetAABBCorners): corner k takes +extent on x when bit 0 of k is
//   set, on y for bit 1, on z for bit 2; corner 0 is the minimum, 7 the maximum.
// - ring order (GetMinMaxAABBCorners, also frustum corners): 0 = (min.x, min.y,
//   min.z), 1 = (max.x, min.y, min.z), 2 = (max.x, max.y, min.z), 3 = (min.x,
//   max.y, min.z), then 4 to 7 the same four at max.z.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/MinMaxAABB.h"

class Matrix4x4f;
struct Quaternionf;

// 0 inside or on the surface.
float SqrDistancePointToAABB(const Vector3f& p, const AABB& box);
// The point of the box nearest to p (p itself when inside) and its squared
// distance.
void ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& closest, float& sqrDistance);

void GetAABBCorners(const AABB& box, Vector3f corners[8]);
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);

// Affine m: center transformed as a point, extent by |m|'s upper 3×3.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Rotated about the origin by rotation, then moved by position.
void TransformAABBRotated(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
inline void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                            AABB& out)
{
    TransformAABBRotated(box, position, rotation, out);
}
// The box expressed in the local space of (position, rotation).
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The bounds of the eight bit-order corners transformed by rows 0 to 2 of m
// (no division by w).
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
