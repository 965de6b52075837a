/*
 * Builds the point sets that bound view slices and lights, using homogeneous projection, plane
 * clipping and small linear solves. ClipPolygonByPlane is the shared core:
 * CalculateClippedScreenBounds runs it once per polygon against one plane, while
 * CalculateLightHullPoints chains it over six box planes, feeding the output of one pass to the
 * next. Crossing points come from IntersectSegmentPlane. Corner arrays share the index order of
 * kDeviceCorners, on which the slice, sphere and hull code depend.
 */
#include "Runtime/Core/Math/FrustumGeometry.h"

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <algorithm>

namespace
{
// Entries 0 to 3 circle the z = -1 face and entry k + 4 lies behind entry k. LerpFrustumCorners
// pairs corners by that offset and kFaces uses the same order, so reordering this table breaks
// both.
const float kDeviceCorners[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
};

// The largest count a uint8_t can hold, so the casts that end ClipPolygonByPlane cannot wrap.
constexpr int kMaxOutputPoints = 255;

// The full product with (p, 1), divided by w; (0, 0, 0) when |w| ≤ 1e-7.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f h = m.MultiplyVector4(Vector4f(p, 1.0f));
    if (std::fabs(h.w) > 1e-7f)
        return Vector3f(h.x / h.w, h.y / h.w, h.z / h.w);
    return kVector3fZero;
}

// Ray p + t·direction (t ≥ 0) against the box by slabs; a direction component
// of magnitude ≤ 1e-10 is parallel to that axis. Returns the point to append,
// if any.
bool RayExitPoint(const Vector3f& p, const Vector3f& direction, const MinMaxAABB& box, Vector3f& result)
{
    // The range entry to exit holds the t values inside the slabs handled so far. With p.x = 3,
    // direction.x = -1 and a box from 0 to 10, the x slab gives -7 to 3, so the ray leaves at x =
    // 0.
    float entry = -1e30f, exit = 1e30f;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(direction[i]) <= 1e-10f)
        {
            if (p[i] < box.m_Min[i] || p[i] > box.m_Max[i])
                return false;
            continue;
        }
        float t1 = (box.m_Min[i] - p[i]) / direction[i];
        float t2 = (box.m_Max[i] - p[i]) / direction[i];
        if (t1 > t2)
            std::swap(t1, t2);
        entry = std::max(entry, t1);
        exit = std::min(exit, t2);
        if (entry > exit)
            return false;
    }
    if (exit >= 0.0f)
    {
        result = p + direction * exit;
        return true;
    }
    if (entry >= 0.0f)
    {
        result = p + direction * entry;
        return true;
    }
    return false;
}
} // namespace

void ExtractFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    for (int k = 0; k < 8; ++k)
        corners[k] = ProjectPoint(clipToWorld, Vector3f(kDeviceCorners[k]));
}

void LerpFrustumCorners(const Vector3f in[8], Vector3f out[8], float nearT, float farT)
{
    // The slice is built in a local array so that in and out may be the same array.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = in[i + 4] * nearT + in[i] * (1.0f - nearT);
        result[i + 4] = in[i + 4] * farT + in[i] * (1.0f - farT);
    }
    std::copy(result, result + 8, out);
}

void CalculateFrustumSliceSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& a = corners[0];
    const Vector3f& b = corners[3];
    const Vector3f& c = corners[5];
    const Vector3f& d = corners[7];

    // Corners 5 and 7 are opposite on the far face, so the sphere on their midpoint is tried
    // first. Comparing squared distances leaves one square root, for the accepted sphere.
    Vector3f m = (c + d) / 2.0f;
    float r2 = SqrMagnitude(c - m);
    if (SqrMagnitude(a - m) <= r2 && SqrMagnitude(b - m) <= r2)
    {
        center = m;
        radius = std::sqrt(r2);
        return;
    }
    m = (a + b) / 2.0f;
    r2 = SqrMagnitude(a - m);
    if (SqrMagnitude(c - m) <= r2 && SqrMagnitude(d - m) <= r2)
    {
        center = m;
        radius = std::sqrt(r2);
        return;
    }
    const Vector3f points[4] = {a, b, c, d};
    CircumsphereOf4Points(points, center, radius);
}

void CircumsphereOf4Points(const Vector3f points[4], Vector3f& center, float& radius)
{
    // Rows (2·p, 1) · (c, k) = |p|².
    Matrix4x4f a;
    float rhs[4];
    for (int i = 0; i < 4; ++i)
    {
        // Expanding |p - c|² = r² gives 2·p·c + k = |p|² with k = r² - |c|², which is linear in c
        // and k. The radius is recovered at the end as the root of |c|² + k.
        a.Get(i, 0) = 2.0f * points[i].x;
        a.Get(i, 1) = 2.0f * points[i].y;
        a.Get(i, 2) = 2.0f * points[i].z;
        a.Get(i, 3) = 1.0f;
        rhs[i] = SqrMagnitude(points[i]);
    }
    const double det = a.GetDeterminant();
    double solution[4];
    for (int column = 0; column < 4; ++column)
    {
        Matrix4x4f replaced = a;
        for (int i = 0; i < 4; ++i)
            replaced.Get(i, column) = rhs[i];
        solution[column] = replaced.GetDeterminant() / det;
    }
    center = Vector3f(float(solution[0]), float(solution[1]), float(solution[2]));
    radius = std::sqrt(SqrMagnitude(center) + float(solution[3]));
}

void GetSpotLightPyramidPoints(const Matrix4x4f& lightToWorld, Vector3f points[5], float range, float cotHalfAngle)
{
    // The cotangent is depth over half side, so range 10 and cotHalfAngle 2 give h = 5.
    const float h = range / cotHalfAngle;
    points[0] = lightToWorld.GetPosition();
    points[1] = lightToWorld.MultiplyPoint3(Vector3f(-h, -h, range));
    points[2] = lightToWorld.MultiplyPoint3(Vector3f(h, -h, range));
    points[3] = lightToWorld.MultiplyPoint3(Vector3f(h, h, range));
    points[4] = lightToWorld.MultiplyPoint3(Vector3f(-h, h, range));
}

bool ClipPolygonByPlane(int count, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                        Vector3f* outPoints, uint8_t& capCount, Vector3f* capPoints)
{
    outCount = 0;
    if (count < 3)
        return false;
    int emitted = 0;
    int caps = capCount;
    auto emit = [&](const Vector3f& p) {
        if (emitted < kMaxOutputPoints)
            outPoints[emitted++] = p;
    };
    // The crossing goes to both the clipped polygon and the cap list. IntersectSegmentPlane finds
    // nothing when the plane distances of the two ends differ by less than 1e-6, and then neither
    // list gets a point.
    auto emitCrossing = [&](const Vector3f& from, const Vector3f& to) {
        Vector3f crossing;
        if (!IntersectSegmentPlane(from, to, plane, crossing))
            return;
        emit(crossing);
        if (caps < kMaxOutputPoints)
            capPoints[caps++] = crossing;
    };
    // The side of a vertex is carried over to the next edge; a distance of exactly 0 counts as
    // inside.
    bool inside = plane.GetDistanceToPoint(points[0]) >= 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& from = points[k];
        const Vector3f& to = points[k + 1 < count ? k + 1 : 0];
        const bool nextInside = plane.GetDistanceToPoint(to) >= 0.0f;
        // An edge emits its end point, not its start, so a kept vertex comes from its incoming
        // edge. A triangle with A and B inside and C outside gives B, the crossing on BC, the
        // crossing on CA, then A: four points, two of them also caps.
        if (inside && nextInside)
            emit(to);
        else if (inside)
            emitCrossing(from, to);
        else if (nextInside)
        {
            emitCrossing(from, to);
            emit(to);
        }
        inside = nextInside;
    }
    outCount = uint8_t(emitted);
    capCount = uint8_t(caps);
    return emitted > 0;
}

void CalculateClippedScreenBounds(const Vector3f* points, const uint8_t* polygonSizes, int polygonCount,
                                  const Plane& clipPlane, const Matrix4x4f& viewProjection, MinMaxAABB& bounds)
{
    constexpr int kMaxPolygons = 64;
    constexpr int kMaxPoints = 128;
    Vector3f clipped[kMaxPoints];
    Vector3f crossings[kMaxPoints];
    uint8_t clippedSizes[kMaxPolygons];
    int clippedPolygons = 0;
    int used = 0;
    for (int i = 0; i < polygonCount; ++i)
    {
        const int size = polygonSizes[i];
        const Vector3f* polygon = points;
        // Advance before the capacity test, so that a skipped polygon does not shift the points of
        // those after it.
        points += size;
        if (clippedPolygons == kMaxPolygons || used + size + 1 > kMaxPoints)
            continue;
        uint8_t outCount = 0, capCount = 0;
        ClipPolygonByPlane(size, polygon, clipPlane, outCount, clipped + used, capCount, crossings);
        clippedSizes[clippedPolygons++] = outCount;
        used += outCount;
    }

    int index = 0;
    for (int i = 0; i < clippedPolygons; ++i)
        for (int k = 0; k < clippedSizes[i]; ++k, ++index)
            bounds.Encapsulate(ProjectPoint(viewProjection, clipped[index]));

    // Only x and y are clamped; z keeps its projected range. Bounds wholly off one side come out
    // inverted: x from 2 to 3 becomes min 2 and max 1.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

void CalculateLightHullPoints(const Vector3f sliceCorners[8], const Vector3f& lightDirection,
                              const MinMaxAABB& sceneBox, std::vector<Vector3f>& outPoints)
{
    constexpr int kMaxPoints = 256;
    constexpr int kMaxPolygons = 128;
    const Vector3f& lo = sceneBox.m_Min;
    const Vector3f& hi = sceneBox.m_Max;
    // The normals point into the box, so the non-negative side that clipping keeps is the inside.
    // With lo.y = 2, a point at y = 5 has distance 3.
    const Plane boxPlanes[6] = {
        Plane(0, 1, 0, -lo.y), Plane(0, -1, 0, hi.y), Plane(1, 0, 0, -lo.x),
        Plane(-1, 0, 0, hi.x), Plane(0, 0, 1, -lo.z), Plane(0, 0, -1, hi.z),
    };
    static const int kFaces[6][4] = {
        {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
    };

    // Two buffers alternate as source and target, because a clipped polygon can be longer than its
    // source and would overwrite input not yet read.
    Vector3f pointBuffers[2][kMaxPoints];
    uint8_t sizeBuffers[2][kMaxPolygons];
    Vector3f caps[kMaxPoints];

    int current = 0;
    int polygonCount = 6;
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
            pointBuffers[0][f * 4 + k] = sliceCorners[kFaces[f][k]];
        sizeBuffers[0][f] = 4;
    }

    for (int p = 0; p < 6; ++p)
    {
        const int next = 1 - current;
        int nextPolygons = 0;
        int nextPoints = 0;
        uint8_t capCount = 0;
        const Vector3f* polygon = pointBuffers[current];
        for (int i = 0; i < polygonCount; ++i)
        {
            const int size = sizeBuffers[current][i];
            const Vector3f* source = polygon;
            polygon += size;
            // Drop what would not fit the scratch space.
            if (nextPolygons == kMaxPolygons || nextPoints + size + 1 > kMaxPoints ||
                capCount + size > kMaxPoints - 1)
                continue;
            uint8_t outCount = 0;
            if (ClipPolygonByPlane(size, source, boxPlanes[p], outCount, pointBuffers[next] + nextPoints, capCount,
                                   caps))
            {
                sizeBuffers[next][nextPolygons++] = outCount;
                nextPoints += outCount;
            }
        }
        // Cutting leaves the hull open at this plane, so the crossings become a new polygon for
        // the later planes to cut. After the last plane nothing clips it any more, and its points
        // are already part of the kept faces.
        if (p < 5 && capCount > 0 && nextPolygons < kMaxPolygons && nextPoints + capCount <= kMaxPoints)
        {
            std::copy(caps, caps + capCount, pointBuffers[next] + nextPoints);
            sizeBuffers[next][nextPolygons++] = capCount;
            nextPoints += capCount;
        }
        current = next;
        polygonCount = nextPolygons;
    }

    int total = 0;
    for (int i = 0; i < polygonCount; ++i)
        total += sizeBuffers[current][i];
    if (total == 0)
        return;

    // A point adds itself and at most one exit point. Points shared by several faces are not
    // merged, so the list can hold duplicates.
    outPoints.reserve(outPoints.size() + size_t(total) * 2);
    const Vector3f rayDirection = -lightDirection;
    for (int i = 0; i < total; ++i)
    {
        const Vector3f& point = pointBuffers[current][i];
        outPoints.push_back(point);
        Vector3f exitPoint;
        if (RayExitPoint(point, rayDirection, sceneBox, exitPoint))
            outPoints.push_back(exitPoint);
    }
}
