#pragma once
// The record of one segment of a batched raycast, and two helpers of the
// raycast service's interface. Written over the vector type so that this
// layer does not depend on the math library: the raycast interface uses
// BasicRaycastSegment<Vector3f>. Vector3 needs float members x, y, z.

#include <cstddef>
#include <cstdint>
#include <limits>

template<class Vector3>
struct BasicRaycastSegment
{
    int32_t reserved; // not read by these helpers
    Vector3 start;
    Vector3 end;
};

// Widens (min, max), starting from (+inf, -inf) per axis, by both end points
// of every segment. An empty list gives the start values.
template<class Vector3>
void RaycastSegmentBounds(const BasicRaycastSegment<Vector3>* segments, size_t count, Vector3& outMin,
                          Vector3& outMax)
{
    const float infinity = std::numeric_limits<float>::infinity();
    outMin.x = outMin.y = outMin.z = infinity;
    outMax.x = outMax.y = outMax.z = -infinity;
    const auto widen = [&](const Vector3& point) {
        outMin.x = point.x < outMin.x ? point.x : outMin.x;
        outMin.y = point.y < outMin.y ? point.y : outMin.y;
        outMin.z = point.z < outMin.z ? point.z : outMin.z;
        outMax.x = point.x > outMax.x ? point.x : outMax.x;
        outMax.y = point.y > outMax.y ? point.y : outMax.y;
        outMax.z = point.z > outMax.z ? point.z : outMax.z;
    };
    for (size_t i = 0; i < count; ++i)
    {
        widen(segments[i].start);
        widen(segments[i].end);
    }
}

// True at the first box (centre, half extents) that overlaps or touches the
// segment's own box on every axis; false when none does or count is 0.
template<class Vector3>
bool SegmentBoxTouchesAny(const BasicRaycastSegment<Vector3>& segment, const Vector3* centers,
                          const Vector3* halfExtents, size_t count)
{
    const auto axis = [](float start, float end, float& center, float& extent) {
        const float delta = end - start;
        center = start + delta / 2.0f;
        extent = (delta < 0.0f ? -delta : delta) / 2.0f;
    };
    float cx, cy, cz, ex, ey, ez;
    axis(segment.start.x, segment.end.x, cx, ex);
    axis(segment.start.y, segment.end.y, cy, ey);
    axis(segment.start.z, segment.end.z, cz, ez);
    const auto touches = [](float center, float extent, float boxCenter, float boxExtent) {
        const float distance = center - boxCenter;
        return (distance < 0.0f ? -distance : distance) <= extent + boxExtent;
    };
    for (size_t i = 0; i < count; ++i)
    {
        if (touches(cx, ex, centers[i].x, halfExtents[i].x) && touches(cy, ey, centers[i].y, halfExtents[i].y) &&
            touches(cz, ez, centers[i].z, halfExtents[i].z))
            return true;
    }
    return false;
}
