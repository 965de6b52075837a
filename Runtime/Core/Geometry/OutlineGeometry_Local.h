#pragma once
// Small plane-geometry helpers shared by the outline code.

#include "Runtime/Core/Geometry/OutlineVertex.h"

#include <cmath>

namespace OutlineGeometry
{
inline float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

inline float DistanceSquared(const OutlineVertex& a, const OutlineVertex& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Distance from p to the segment a-b: to the nearer end point when the
// projection falls outside the segment.
inline float DistanceToSegment(const OutlineVertex& p, const OutlineVertex& a, const OutlineVertex& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float px = p.x - a.x, py = p.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    const float t = lengthSquared > 0.0f ? (px * dx + py * dy) / lengthSquared : 0.0f;
    if (t <= 0.0f)
        return std::sqrt(px * px + py * py);
    if (t >= 1.0f)
        return std::sqrt(DistanceSquared(p, b));
    const float cx = px - t * dx, cy = py - t * dy;
    return std::sqrt(cx * cx + cy * cy);
}
} // namespace OutlineGeometry
