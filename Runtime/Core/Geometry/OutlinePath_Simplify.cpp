/*
 * Reduces a straightened outline to a requested number of vertices in one of two ways, both
 * starting from the saved points, so repeated calls do not add up. Decimation keeps a removal cost
 * per vertex, drops the cheapest one that causes no crossing, and re-evaluates just the vertices
 * queued as dirty by that removal. Refinement works the other way round: it begins with two
 * far-apart points and adds the farthest point of the largest span until its budget is spent.
 */
#include "Runtime/Core/Geometry/OutlinePath.h"

#include "Runtime/Core/Geometry/OutlineGeometry_Local.h"
#include "Runtime/Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace
{
using namespace OutlineGeometry;

// Within 10 units in the last place of b (same sign).
bool WithinTenUlps(float a, float b)
{
    const int64_t ia = int64_t(FloatAsBits(a) & 0x7FFFFFFFu), ib = int64_t(FloatAsBits(b) & 0x7FFFFFFFu);
    // Neighbouring floats of one sign have consecutive bit patterns, so the integer difference
    // counts the representable steps between them.
    return std::signbit(a) == std::signbit(b) && std::llabs(ia - ib) <= 10;
}

bool IsZeroOrTiny(float value) { return value == 0.0f || (value > 0.0f && WithinTenUlps(value, 0.0f)); }


} // namespace

void OutlinePath::Simplify(int32_t mode, float detail)
{
    points = originalPoints;
    dirty.clear();
    const int32_t count = int32_t(points.size());
    // The comparison is false for NaN, which therefore removes nothing. With 20 points and detail
    // 0.25, keep is 0.75 and the target 15.
    const float keep = 1.0f - (detail >= 0.0f ? std::min(detail, 1.0f) : 0.0f);
    const int32_t target = int32_t(std::floor(float(count) * keep));
    if (mode == 1)
    {
        if (count > 4)
            DecimateByCost(target);
        if (!IsHole())
            ClipToBounds();
    }
    else if (count > 4)
        RefineFarthestPoints(target);
}

void OutlinePath::ComputeVertexSign(int32_t index)
{
    const int32_t n = int32_t(points.size());
    const OutlineVertex& p = points[(index + n - 1) % n];
    OutlineVertex& v = points[index];
    const OutlineVertex& next = points[(index + 1) % n];
    const float h = Cross(next.x - p.x, next.y - p.y, v.x - p.x, v.y - p.y);
    bool inward = h > 0.0f;
    // A vertex exactly on the line from p to next has no bulge; the direction of that line
    // decides, so sign is 1 or −1 in every case and selects one of the two cost functions.
    if (h == 0.0f)
        inward = p.y - next.y == 0.0f ? next.x - p.x < 0.0f : p.y - next.y < 0.0f;
    v.sign = inward ? 1 : -1;
}

void OutlinePath::ComputeRemovalCost(int32_t index)
{
    const int32_t n = int32_t(points.size());
    if (n < 3)
        return;
    const OutlineVertex& p = points[(index + n - 1) % n];
    OutlineVertex& v = points[index];
    const OutlineVertex& next = points[(index + 1) % n];
    // Twice the area that dropping v adds to the shape.
    const float h = Cross(next.x - p.x, next.y - p.y, v.x - p.x, v.y - p.y);
    if (h >= 0.0f)
    {
        v.cost = h;
        v.t = 0.0f;
    }
    else
        v.cost = -1.0f;
}

void OutlinePath::ComputeMovedRemovalCost(int32_t index)
{
    const int32_t n = int32_t(points.size());
    if (n <= 4)
        return;
    const OutlineVertex& p2 = points[(index + n - 2) % n];
    const OutlineVertex& p = points[(index + n - 1) % n];
    OutlineVertex& v = points[index];
    const OutlineVertex& next = points[(index + 1) % n];
    const OutlineVertex& n2 = points[(index + 2) % n];

    // Dropping v must not cut into the shape: p and next move out along their
    // normals by t until v lies on the line between them.
    const float k = p.nx * next.nx + p.ny * next.ny;
    // Neighbour normals at a right angle or wider, or practically parallel, rule out the moved
    // removal.
    if (k < 0.0f || IsZeroOrTiny(k) || WithinTenUlps(k, 1.0f))
    {
        v.cost = -1.0f;
        return;
    }
    // The condition that v lies on the moved line is e·t² − f·t + g = 0. With p (0, 1), v (1, 0),
    // next (2, 1) and normals (−0.6, −0.8) and (0.6, −0.8), e = −0.96, f = 0.4 and g = 2. The
    // roots are about −1.67 and 1.25, and t = 1.25 lifts both neighbours to y = 0.
    const float e = p.ny * next.nx - next.ny * p.nx;
    const float f = p.ny * (p.x - next.x) - (p.y - next.y) * p.nx + (next.nx - p.nx) * (v.y - p.y) -
                    (next.ny - p.ny) * (v.x - p.x);
    const float g = (p.x - next.x) * (v.y - p.y) - (p.y - next.y) * (v.x - p.x);
    float t;
    if (std::fabs(e) < 1e-5f)
    {
        if (std::fabs(f) <= 1e-5f)
        {
            v.cost = -1.0f;
            return;
        }
        t = g / f;
    }
    else
    {
        const float discriminant = f * f - 4.0f * e * g;
        if (discriminant < 0.0f)
        {
            v.cost = -1.0f;
            return;
        }
        const float root = std::sqrt(discriminant);
        const float t1 = (f + root) * 0.5f / e, t2 = (f - root) * 0.5f / e;
        // Of two positive roots the smaller moves the neighbours least; otherwise the larger is
        // the only one that can be usable. A negative or NaN result is rejected below.
        t = t1 > 0.0f && t2 > 0.0f ? std::min(t1, t2) : std::max(t1, t2);
    }
    if (!(t >= 0.0f))
    {
        v.cost = -1.0f;
        return;
    }
    const float px = p.x + t * p.nx, py = p.y + t * p.ny;
    const float nx = next.x + t * next.nx, ny = next.y + t * next.ny;
    // Twice the area gained, as four triangles: one on each side of v, and one along each outer
    // edge from p2 and to n2. A negative sum makes the vertex not removable.
    v.cost = Cross(nx - v.x, ny - v.y, next.x - v.x, next.y - v.y) + Cross(v.x - px, v.y - py, p.x - px, p.y - py) +
             Cross(px - p2.x, py - p2.y, p.x - p2.x, p.y - p2.y) + Cross(n2.x - nx, n2.y - ny, next.x - nx, next.y - ny);
    v.t = t;
}

int32_t OutlinePath::FindCheapestVertex() const
{
    int32_t best = -1;
    float bestCost = 0.0f;
    for (int32_t i = 0; i < int32_t(points.size()); ++i)
    {
        const OutlineVertex& v = points[i];
        if (!(v.cost >= 0.0f))
            continue;
        // Cost absorbed earlier counts too, so removals spread along the outline instead of eating
        // away one stretch.
        const float total = v.cost + v.accumulated;
        if (best < 0 || total < bestCost)
        {
            best = i;
            bestCost = total;
        }
    }
    return best;
}

bool OutlinePath::RemoveCheapestVertex()
{
    const int32_t n = int32_t(points.size());
    if (n < 5)
        return false;
    // Each rejected candidate gets cost −1 and drops out of the search, so after at most n
    // rejections none is left and the search returns −1.
    for (int32_t attempt = 0; attempt <= n; ++attempt)
    {
        const int32_t index = FindCheapestVertex();
        if (index < 0)
            return false;
        const int32_t i2 = (index + n - 2) % n, i1 = (index + n - 1) % n;
        const int32_t j1 = (index + 1) % n, j2 = (index + 2) % n;
        OutlineVertex& v = points[index];
        OutlineVertex& p = points[i1];
        OutlineVertex& next = points[j1];
        if (v.sign == -1)
        {
            const Vector2f movedP(p.x + v.t * p.nx, p.y + v.t * p.ny);
            const Vector2f movedN(next.x + v.t * next.nx, next.y + v.t * next.ny);
            const Vector2f p2(points[i2].x, points[i2].y), n2(points[j2].x, points[j2].y);
            // The four edges from P2 to N2 are the ones being replaced: V lies on
            // P′N′ by construction, so testing against them would reject the
            // move on rounding alone.
            if (SegmentCrossesOutline(p2, movedP, i2, 4) || SegmentCrossesOutline(movedP, movedN, i2, 4) ||
                SegmentCrossesOutline(movedN, n2, i2, 4))
            {
                v.cost = -1.0f;
                continue;
            }
            p.x = movedP.x;
            p.y = movedP.y;
            next.x = movedN.x;
            next.y = movedN.y;
            p.accumulated += v.cost;
            next.accumulated += v.cost;
            // Moving p and next also changes the edges at their outer neighbours, so four vertices
            // need new values; the plain removal below needs two.
            dirty.insert(dirty.end(), {i2, i1, j1, j2});
        }
        else
        {
            // No skip range is needed: the edges around v each have p or next as an end point and
            // are passed over anyway.
            if (SegmentCrossesOutline(Vector2f(p.x, p.y), Vector2f(next.x, next.y)))
            {
                v.cost = -1.0f;
                continue;
            }
            p.accumulated += v.cost;
            next.accumulated += v.cost;
            dirty.insert(dirty.end(), {i1, j1});
        }
        points.erase(points.begin() + index);
        // Removing index 3 turns the queued neighbours 4 and 5 into 3 and 4.
        for (int32_t& d : dirty)
            if (d > index)
                --d;
        return true;
    }
    return false;
}

void OutlinePath::DecimateByCost(int32_t target)
{
    const int32_t limit = std::max(target, 5);
    dirty.clear();
    for (int32_t i = 0; i < int32_t(points.size()); ++i)
        dirty.push_back(i);
    for (;;)
    {
        for (int32_t i : dirty)
        {
            ComputeVertexNormal(i);
            ComputeVertexSign(i);
        }
        // A separate pass, because the moved cost reads the normals of both neighbours, which may
        // be dirty themselves.
        for (int32_t i : dirty)
        {
            if (points[i].sign == 1)
                ComputeRemovalCost(i);
            else
                ComputeMovedRemovalCost(i);
        }
        dirty.clear();
        // The size is taken before the removal, so one more vertex goes once the limit is reached:
        // with target 8 the loop normally ends at 7, and with a target of 5 or less at 4.
        const int32_t before = int32_t(points.size());
        if (!RemoveCheapestVertex() || before <= limit)
            break;
    }
    dirty.clear();
}

void OutlinePath::RefineFarthestPoints(int32_t target)
{
    const std::vector<OutlineVertex>& p = originalPoints;
    const int32_t n = int32_t(p.size());
    auto farthestFrom = [&](int32_t from) {
        int32_t best = 0;
        float bestDistance = -1.0f;
        for (int32_t k = 0; k < n; ++k)
        {
            const float d = DistanceSquared(p[from], p[k]);
            if (d >= bestDistance)
            {
                best = k;
                bestDistance = d;
            }
        }
        return best;
    };
    const int32_t c = farthestFrom(0);
    const int32_t d = farthestFrom(c);
    if (c == d)
        return;

    // A span covers the points first … last − 1 (cyclically); larger spans
    // leave the queue first, equal ones in the order they entered it.
    struct Span
    {
        int32_t first, last, farthest, size;
        uint32_t order;
    };
    // The queue's top is the element that ranks behind no other, so true means that a has to wait
    // for b.
    auto later = [](const Span& a, const Span& b) {
        return a.size != b.size ? a.size < b.size : a.order > b.order;
    };
    std::priority_queue<Span, std::vector<Span>, decltype(later)> queue(later);
    uint32_t order = 0;
    auto push = [&](int32_t first, int32_t last) {
        const int32_t size = (last - first + n) % n;
        // A span of one point holds only its (kept) first point.
        if (size < 2)
            return;
        int32_t farthest = first;
        float best = -1.0f;
        for (int32_t k = first; k != last; k = (k + 1) % n)
        {
            const float distance = DistanceToSegment(p[k], p[first], p[last]);
            // With ≥ an inner point replaces first even at distance 0, so the split point is never
            // an end of the span and both halves are shorter.
            if (distance >= best)
            {
                best = distance;
                farthest = k;
            }
        }
        queue.push(Span{first, last, farthest, size, order++});
    };

    std::vector<uint8_t> kept(size_t(n), 0);
    kept[size_t(c)] = kept[size_t(d)] = 1;
    push(c, d);
    push(d, c);
    // The two starting points are already kept. Target 8 leaves a budget of 6 and gives 8 points;
    // targets below 5 give 4.
    int32_t budget = target < 5 ? 2 : target - 2;
    while (!queue.empty())
    {
        const Span span = queue.top();
        queue.pop();
        kept[size_t(span.farthest)] = 1;
        if (budget == 1)
            break;
        --budget;
        push(span.first, span.farthest);
        push(span.farthest, span.last);
    }
    points.clear();
    for (int32_t k = 0; k < n; ++k)
        if (kept[size_t(k)])
            points.push_back(p[k]);
}
