/*
 * Turns a traced pixel boundary into a short polygon and supplies the geometry used when it is
 * simplified further. Straightening cuts the trace where its step directions stop fitting one
 * line, refines each piece by farthest-point splitting, and shifts the corners along their
 * normals. The result sets the bounds and becomes the saved starting point of later
 * simplification, so straightening has to come first. Crossing tests, clipping and collinear
 * cleanup work on the current points, and clipping relies on the stored bounds.
 */
#include "Runtime/Core/Geometry/OutlinePath.h"

#include "Runtime/Core/Geometry/OutlineGeometry_Local.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace
{
using namespace OutlineGeometry;

// Step directions between 8-neighbours: 0 = (−1, 0), 1 = (−1, −1), 2 = (0, −1),
// 3 = (1, −1), 4 = (1, 0), 5 = (1, 1), 6 = (0, 1), 7 = (−1, 1).
int StepDirection(const OutlineVertex& from, const OutlineVertex& to)
{
    static const int8_t kDirections[3][3] = {
        // dx = −1, 0, +1
        {1, 2, 3},  // dy = −1
        {0, -1, 4}, // dy = 0
        {7, 6, 5},  // dy = +1
    };
    const int dx = int(to.x - from.x), dy = int(to.y - from.y);
    // A longer jump has no direction and gives −1, as does a zero step; the check also keeps both
    // table indices within 0 … 2.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return -1;
    return kDirections[dy + 1][dx + 1];
}

// Indices (into the traced points) where a run of at most two neighbouring
// step directions ends. The step that breaks a run belongs to neither run;
// the step after it starts the next one.
std::vector<int32_t> FindBreakPoints(const std::vector<OutlineVertex>& p)
{
    const int32_t n = int32_t(p.size());
    // Index 0 always counts as a break, even in the middle of a straight run. A result holding
    // nothing else makes Straighten keep the trace as it is.
    std::vector<int32_t> breaks{0};
    int first = -1;
    unsigned seen = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const int d = StepDirection(p[i], p[(i + 1) % n]);
        if (first < 0)
        {
            first = d;
            seen = d >= 0 ? 1u << d : 0;
            continue;
        }
        // After steps 4, 4, 5 a 6 breaks the run, being two turns away from its first direction. A
        // 3 breaks it too: it neighbours 4, but 4 and 5 already fill the two allowed directions.
        const bool neighbouring = d >= 0 && (d == first || d == (first + 1) % 8 || d == (first + 7) % 8);
        const bool third = d >= 0 && !(seen & (1u << d)) && std::popcount(seen) >= 2;
        if (!neighbouring || third)
        {
            breaks.push_back(i);
            first = -1;
            seen = 0;
            continue;
        }
        seen |= 1u << d;
    }
    return breaks;
}

double CrossDouble(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Appends the refined points of the chord first → last (cyclic indices into
// p), ending with last: the farthest point from the chord splits it while its
// deviation exceeds half a pixel along the chord's major axis.
void SplitSegment(const std::vector<OutlineVertex>& p, int32_t first, int32_t last, std::vector<OutlineVertex>& kept)
{
    const int32_t n = int32_t(p.size());
    struct Span
    {
        int32_t first, last;
    };
    std::vector<Span> stack{{first, last}};
    while (!stack.empty())
    {
        const Span span = stack.back();
        stack.pop_back();
        int32_t farthest = -1;
        if (span.last != span.first && span.last != (span.first + 1) % n)
        {
            const OutlineVertex& a = p[span.first];
            const double dx = double(p[span.last].x) - a.x, dy = double(p[span.last].y) - a.y;
            double best = -1.0;
            for (int32_t k = span.first;; k = (k + 1) % n)
            {
                const double value = std::fabs(CrossDouble(dx, dy, double(p[k].x) - a.x, double(p[k].y) - a.y));
                if (value > best)
                {
                    best = value;
                    farthest = k;
                }
                if (k == span.last)
                    break;
            }
            // The cross product divided by the larger of |dx| and |dy| is the deviation across the
            // major axis; scaling the limit avoids the division. For the chord (0, 0) → (4, 2) the
            // point (1, 1) gives |4·1 − 2·1| = 2 ≤ 0.5 · 4, so the chord stays whole. Coinciding
            // ends give 0 ≤ 0 and also stop.
            if (best <= 0.5 * std::max(std::fabs(dx), std::fabs(dy)))
                farthest = -1;
        }
        if (farthest < 0)
        {
            // A span stores only its end, because its start is the end of the span before it; no
            // corner is doubled.
            kept.push_back(p[span.last]);
            continue;
        }
        // first → farthest is emitted before farthest → last.
        stack.push_back({farthest, span.last});
        stack.push_back({span.first, farthest});
    }
}

Vector2f Perpendicular(float x, float y) { return Vector2f(-y, x); }

Vector2f UnitPerpendicular(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 1e-5f ? Perpendicular(x, y) / length : Vector2f(0.0f, 0.0f);
}


bool SamePoint(const OutlineVertex& v, const Vector2f& p) { return v.x == p.x && v.y == p.y; }

OutlineVertex MakeVertex(float x, float y)
{
    OutlineVertex v;
    v.x = x;
    v.y = y;
    return v;
}

// One Sutherland–Hodgman pass. axis 0 clips x, 1 clips y; keepAbove keeps
// coordinates ≥ limit, else ≤ limit (points on the side count as inside).
void ClipAgainst(std::vector<OutlineVertex>& points, int axis, float limit, bool keepAbove)
{
    const size_t n = points.size();
    if (n == 0)
        return;
    auto inside = [&](const OutlineVertex& v) {
        const float c = axis == 0 ? v.x : v.y;
        return keepAbove ? c >= limit : c <= limit;
    };
    // Crossing from the inside point along the edge's slope.
    auto crossing = [&](const OutlineVertex& in, const OutlineVertex& out) {
        // The two points lie on different sides of the limit, so the x difference cannot be 0 for
        // axis 0. For axis 1 a vertical edge gives an infinite slope, and the crossing keeps its
        // x.
        const float m = (out.y - in.y) / (out.x - in.x);
        if (axis == 0)
            return MakeVertex(limit, in.y + m * (limit - in.x));
        if (std::isinf(m) || std::isnan(m))
            return MakeVertex(in.x, limit);
        return MakeVertex(in.x + (limit - in.y) / m, limit);
    };
    std::vector<OutlineVertex> result;
    result.reserve(n + 4);
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& current = points[i];
        const OutlineVertex& previous = points[(i + n - 1) % n];
        if (inside(current))
        {
            if (!inside(previous))
                result.push_back(crossing(current, previous));
            result.push_back(current);
        }
        else if (inside(previous))
            result.push_back(crossing(previous, current));
    }
    points.swap(result);
}
} // namespace

void OutlinePath::Straighten(const std::vector<OutlineVertex>& traced, float offset)
{
    dirty.clear();
    const std::vector<int32_t> breaks =
        traced.size() < 3 ? std::vector<int32_t>() : FindBreakPoints(traced);
    if (breaks.size() < 2) // too short, or not a closed boundary of unit steps
    {
        points = traced;
    }
    else
    {
        std::vector<OutlineVertex> kept;
        for (size_t i = 0; i < breaks.size(); ++i)
            SplitSegment(traced, breaks[i], breaks[(i + 1) % breaks.size()], kept);
        points.swap(kept);

        // Normals depend on the neighbours' positions, so all of them are computed before the
        // first point moves.
        for (int32_t i = 0; i < int32_t(points.size()); ++i)
            ComputeVertexNormal(i);
        for (OutlineVertex& v : points)
        {
            v.x += v.nx * offset;
            v.y += v.ny * offset;
        }
    }
    UpdateBounds();
    originalPoints = points;
}

void OutlinePath::ComputeVertexNormal(int32_t index)
{
    const int32_t n = int32_t(points.size());
    if (n == 0)
        return;
    const OutlineVertex& p = points[(index + n - 1) % n];
    OutlineVertex& v = points[index];
    const OutlineVertex& next = points[(index + 1) % n];
    // Both edges are turned the same way, towards the side away from the solid. In the square (0,
    // 0), (1, 0), (1, 1), (0, 1) the corner (1, 0) gets (0, −1) and (1, 0), hence a normal of
    // about (0.71, −0.71). Where the outline doubles back the two cancel, and the zero normal
    // leaves the point unmoved.
    const Vector2f q1 = UnitPerpendicular(p.x - v.x, p.y - v.y);
    const Vector2f q2 = UnitPerpendicular(v.x - next.x, v.y - next.y);
    const Vector2f sum = q1 + q2;
    const float length = Magnitude(sum);
    const Vector2f normal = length > 1e-5f ? sum / length : Vector2f(0.0f, 0.0f);
    v.nx = normal.x;
    v.ny = normal.y;
}

void OutlinePath::UpdateBounds()
{
    // The maxima start from the smallest normal float, as the sprite code
    // has always done; the clamps below make the difference moot.
    OutlineBounds b{3.4028235e38f, 3.4028235e38f, 1.1754944e-38f, 1.1754944e-38f};
    for (const OutlineVertex& v : points)
    {
        b.minX = std::min(b.minX, v.x);
        b.minY = std::min(b.minY, v.y);
        b.maxX = std::max(b.maxX, v.x);
        b.maxY = std::max(b.maxY, v.y);
    }
    // The offset can push points outside the pixel rectangle, but the box stays within it. Without
    // points the minima end at width and height and the maxima near 0.
    const float w = float(width), h = float(height);
    b.minX = std::min(std::max(b.minX, 0.0f), w);
    b.minY = std::min(std::max(b.minY, 0.0f), h);
    b.maxX = std::min(std::max(b.maxX, 0.0f), w);
    b.maxY = std::min(std::max(b.maxY, 0.0f), h);
    bounds = b;
}

bool OutlinePath::SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const
{
    return SegmentCrossesOutline(a, b, 0, 0);
}

bool OutlinePath::SegmentCrossesOutline(const Vector2f& a, const Vector2f& b, int32_t skipFirst,
                                        int32_t skipCount) const
{
    const size_t n = points.size();
    const float sx = b.x - a.x, sy = b.y - a.y;
    for (size_t k = 0; k < n; ++k)
    {
        // Cyclic distance from skipFirst to edge k: with 10 points, skipFirst 8 and skipCount 4,
        // the edges 8, 9, 0 and 1 are left out.
        if ((int64_t(k) - skipFirst + int64_t(n)) % int64_t(n) < skipCount)
            continue;
        const OutlineVertex& e0 = points[k];
        const OutlineVertex& e1 = points[(k + 1) % n];
        if (SamePoint(e0, a) || SamePoint(e0, b) || SamePoint(e1, a) || SamePoint(e1, b))
            continue;
        const float ex = e1.x - e0.x, ey = e1.y - e0.y;
        if (std::fabs(ex * sy - ey * sx) < 1e-5f)
            continue;
        const double denominator = CrossDouble(ex, ey, sx, sy);
        const double wx = double(a.x) - e0.x, wy = double(a.y) - e0.y;
        // Where the two lines meet, as fractions of the edge and of a-b. Both ranges include their
        // ends, so touching counts as crossing.
        const double onEdge = CrossDouble(wx, wy, sx, sy) / denominator;
        const double onSegment = CrossDouble(wx, wy, ex, ey) / denominator;
        if (onEdge >= 0.0 && onEdge <= 1.0 && onSegment >= 0.0 && onSegment <= 1.0)
            return true;
    }
    return false;
}

void OutlinePath::ClipToBounds()
{
    ClipAgainst(points, 0, bounds.minX, true);
    ClipAgainst(points, 0, bounds.maxX, false);
    ClipAgainst(points, 1, bounds.minY, true);
    ClipAgainst(points, 1, bounds.maxY, false);
}

// The :: is needed because the unqualified name would find this member, which takes no argument.
void OutlinePath::RemoveCollinearPoints() { ::RemoveCollinearPoints(points); }

void RemoveCollinearPoints(std::vector<OutlineVertex>& points)
{
    constexpr float kTolerance = 1e-4f;
    for (bool removed = true; removed;)
    {
        removed = false;
        // The first and last points are left to the checks below. After an erase i stays, as the
        // next point has moved into its place; another round follows because the neighbours now
        // have different segments.
        for (size_t i = 1; i + 1 < points.size();)
        {
            if (DistanceToSegment(points[i], points[i - 1], points[i + 1]) <= kTolerance)
            {
                points.erase(points.begin() + ptrdiff_t(i));
                removed = true;
            }
            else
                ++i;
        }
    }
    // The end points have neighbours across the closing edge. The size checks stop the removal at
    // two points.
    if (points.size() >= 3 && DistanceToSegment(points[0], points.back(), points[1]) <= kTolerance)
        points.erase(points.begin());
    if (points.size() >= 3 && DistanceToSegment(points.back(), points[points.size() - 2], points[0]) <= kTolerance)
        points.pop_back();
}
