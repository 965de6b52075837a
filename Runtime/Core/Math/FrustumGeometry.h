#pragma once
// Geometry of the shadow and light code: frustum corners and slices, bounding
// spheres of slices, spot light pyramids, convex polygon clipping, the light
// scissor rectangle and the point cloud of a frustum slice clipped to the
// scene box. Corners use the ring order of AABBUtility.h (0 to 3 on the near
// plane, 4 to 7 on the far plane). Pure functions; any thread; nothing
// allocates except the growth of the output list of CalculateLightHullPoints.

#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Plane.h"

#include <cstdint>
#include <vector>

class Matrix4x4f;

// Corner k is clipToWorld applied to the k-th normalized-device corner
// ((±1, ±1, ±1) in ring order), divided by w; (0, 0, 0) when |w| ≤ 1e-7.
void ExtractFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// The slice between the fractions nearT and farT of the depth range.
void LerpFrustumCorners(const Vector3f in[8], Vector3f out[8], float nearT, float farT);
// A sphere around a slice: the sphere on one of the two diagonals (corners
// 5–7 or 0–3) when it holds the other two, else the circumsphere of 0, 3, 5, 7.
void CalculateFrustumSliceSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// Circumsphere by Cramer's rule in double precision. Coplanar points give a
// non-finite result.
void CircumsphereOf4Points(const Vector3f points[4], Vector3f& center, float& radius);
// Point 0 is the apex (lightToWorld's translation); points 1 to 4 the corners
// of the base at distance range, whose half side is range / cotHalfAngle.
void GetSpotLightPyramidPoints(const Matrix4x4f& lightToWorld, Vector3f points[5], float range,
                               float cotHalfAngle);

// One Sutherland–Hodgman pass: keeps the part of the polygon on the positive
// side of the plane (points with Dot(n, p) + d ≥ 0). Fewer than three input
// points give nothing. Every crossing point is also appended to capPoints at
// capCount (which grows), so that clipping a closed polyhedron face by face
// collects the new face on the plane. outPoints must hold count + 1 points and
// capPoints capCount + count points; each list stops growing at 255 points.
// Returns outCount > 0.
bool ClipPolygonByPlane(int count, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                        Vector3f* outPoints, uint8_t& capCount, Vector3f* capPoints);

// The normalized-device bounds of polygons (sizes in polygonSizes, points
// consecutive) after clipping each by clipPlane and projecting with
// viewProjection: bounds grows by every projected point, then its x and y are
// clamped to [−1, 1]. Works in fixed scratch space: at most 64 polygons and
// 128 clipped points are used; the rest are ignored.
void CalculateClippedScreenBounds(const Vector3f* points, const uint8_t* polygonSizes, int polygonCount,
                                  const Plane& clipPlane, const Matrix4x4f& viewProjection, MinMaxAABB& bounds);

// Clips the six faces of a frustum slice to sceneBox and appends every point
// left, each followed by the point where a ray from it against lightDirection
// leaves the box. Output is unchanged when nothing is left. Works in fixed
// scratch space of 256 points per pass; polygons that would not fit are
// dropped.
void CalculateLightHullPoints(const Vector3f sliceCorners[8], const Vector3f& lightDirection,
                              const MinMaxAABB& sceneBox, std::vector<Vector3f>& outPoints);
