/*
 * Traces the regions of an alpha mask into outlines and simplifies them. Tracing consumes a
 * working grid: each region found is walked along its boundary and then inverted, which erases it
 * and turns its holes into set cells that a later search finds. An untouched second grid tells
 * outer regions from holes. All paths are collected and straightened first, because the automatic
 * detail depends on their total area and vertex count; only then are they simplified and rounded
 * to whole pixels.
 */
#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"

#include "Runtime/Core/Math/Rectf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Neighbour offsets by direction: 0 = (−1, 0), 1 = (−1, −1), 2 = (0, −1),
// 3 = (1, −1), 4 = (1, 0), 5 = (1, 1), 6 = (0, 1), 7 = (−1, 1).
constexpr int32_t kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int32_t kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int DirectionTo(int32_t dx, int32_t dy)
{
    for (int d = 0; d < 8; ++d)
        if (kStepX[d] == dx && kStepY[d] == dy)
            return d;
    return 0;
}

OutlineVertex Corner(int32_t x, int32_t y)
{
    OutlineVertex v;
    v.x = float(x);
    v.y = float(y);
    return v;
}
} // namespace

bool SpriteOutlineGenerator::FindNextPath(TracedPath& path)
{
    OutlineBitGrid& grid = m_WorkingGrid;
    // A bound on the boundary walk: each (cell, arrival direction) state can
    // occur once before the walk repeats.
    const size_t maxSteps = grid.GetBitCount() * 8 + 8;
    for (;;)
    {
        int32_t startX, startY;
        // Cells before the last start never become set again: the inversion
        // only touches rows of the traced path, right of its first column on
        // its first row.
        if (!grid.FindFirstSet(m_SearchWord, startX, startY))
            return false;
        path.points.clear();
        path.sign = m_OriginalGrid.Get(startX, startY) ? OutlinePath::kOuter : OutlinePath::kHole;

        // Moore-neighbourhood walk around the region, clockwise on screen.
        int64_t twiceArea = 0;
        int32_t previousX = startX - 1, previousY = startY;
        int32_t x = startX, y = startY;
        for (size_t step = 0; step < maxSteps; ++step)
        {
            path.points.push_back(Corner(x, y));
            const int back = DirectionTo(previousX - x, previousY - y);
            int next = -1;
            // Directions are numbered clockwise on screen, so the search turns clockwise from the
            // cell the walk came from. That cell is tried last, at k = 8, which lets the walk turn
            // round at the tip of a one-cell-wide line.
            for (int k = 1; k <= 8; ++k)
            {
                const int d = (back + k) % 8;
                if (grid.Get(x + kStepX[d], y + kStepY[d]))
                {
                    next = d;
                    break;
                }
            }
            if (next < 0)
                break;
            const int32_t nextX = x + kStepX[next], nextY = y + kStepY[next];
            twiceArea += int64_t(x) * nextY - int64_t(y) * nextX;
            if (nextX == startX && nextY == startY)
                break;
            previousX = x;
            previousY = y;
            x = nextX;
            y = nextY;
        }
        // The inversion precedes the area test because a region too small to report must leave the
        // working grid as well, or the next search would meet it again.
        XorPath(path.points);

        const double area = double(twiceArea) / 2.0;
        if (std::fabs(area) < 4.0)
            continue;
        // Holes are walked in the same sense as outer regions, so they are normally the ones
        // reversed here to get negative area.
        if ((path.sign == OutlinePath::kOuter) == (area < 0.0))
            std::reverse(path.points.begin(), path.points.end());
        path.area = float(std::fabs(area));
        return true;
    }
}

void SpriteOutlineGenerator::XorPath(const std::vector<OutlineVertex>& points)
{
    // Even–odd inversion of the traced region against the column of the first
    // point: every row visit of the boundary toggles the cells between that
    // column and the boundary, so cells inside flip once and cells outside
    // twice or never.
    const size_t n = points.size();
    if (n == 0)
        return;
    const int32_t x0 = int32_t(points[0].x);
    float yPrevious = points[n - 1].y;
    float xCurrent = points[0].x;
    size_t i = 0;
    for (;;)
    {
        const float yCurrent = points[i].y;
        size_t j = i + 1;
        for (; j < n && points[j].y == yCurrent; ++j)
        {
            // Within one row the crossing is the rightmost point on the way down and the leftmost
            // on the way up.
            const float x = points[j].x;
            if ((x > xCurrent && yPrevious < yCurrent) || (x < xCurrent && yPrevious > yCurrent))
                xCurrent = x;
        }
        const int32_t row = int32_t(yCurrent), xc = int32_t(xCurrent);
        // The range stops before the larger column: with x0 = 3 and xc = 7 it covers cells 3 … 6,
        // and with xc = x0 it is empty.
        m_WorkingGrid.ToggleRow(row, std::min(xc, x0), std::max(xc, x0) - 1);
        // The boundary only touched this row and went back: not a crossing.
        if (j < n && yPrevious != yCurrent && points[j].y == yPrevious)
            m_WorkingGrid.ToggleRow(row, std::min(xc, x0), std::max(xc, x0) - 1);
        if (j >= n)
            break;
        yPrevious = yCurrent;
        xCurrent = points[j].x;
        i = j;
    }
    // Boundary cells may have been toggled or not, so they are cleared last, whatever their state.
    for (const OutlineVertex& p : points)
        m_WorkingGrid.Clear(int32_t(p.x), int32_t(p.y));
}

float SpriteOutlineGenerator::ComputeAutomaticDetail(float totalArea) const
{
    float vertices = 0.0f;
    // A simple polygon of n points splits into n − 2 triangles, and a hole adds a flat 2.
    for (const OutlinePath& path : m_Paths)
        vertices += path.IsHole() ? 2.0f : float(path.points.size()) - 2.0f;
    if (!(vertices > 0.0f))
        return 0.0f;
    // More area per counted unit lowers the detail and so keeps more vertices. An area of 10000
    // over 10 units gives 1 − 0.407, about 0.59.
    return std::min(std::max(1.0f - 0.00040690103f * totalArea / vertices, 0.0f), 1.0f);
}

void SpriteOutlineGenerator::BuildGrids(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance,
                                        int32_t extrude)
{
    m_OriginalGrid.BuildFromAlpha(pixels, width, height, alphaTolerance, extrude);
    m_WorkingGrid = m_OriginalGrid;
    m_SearchWord = 0;
}

void SpriteOutlineGenerator::Generate(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance,
                                      int32_t holeFlags, int32_t extrude, int32_t mode, float detail, float offset)
{
    m_Paths.clear();
    BuildGrids(pixels, width, height, alphaTolerance, extrude);
    if (m_OriginalGrid.GetBitCount() == 0)
        return;

    const double quarterImage = double(width) * double(height) / 4.0;
    float total = 0.0f;
    TracedPath traced;
    while (FindNextPath(traced))
    {
        const bool hole = traced.sign == OutlinePath::kHole;
        if (hole && !(holeFlags & 1))
            continue;
        // With automatic detail only large holes survive: in a 100 × 80 image those below 2000 are
        // dropped.
        if (hole && detail < 0.0f && traced.area < quarterImage)
            continue;
        OutlinePath& path = m_Paths.emplace_back();
        path.width = width;
        path.height = height;
        path.sign = traced.sign;
        path.area = traced.area;
        path.Straighten(traced.points, offset);
        // Holes are subtracted, so the total approximates the solid area.
        total += hole ? -traced.area : traced.area;
    }

    const float detailUsed = detail < 0.0f ? ComputeAutomaticDetail(total) : detail;
    for (OutlinePath& path : m_Paths)
    {
        path.Simplify(mode, detailUsed);
        for (OutlineVertex& v : path.points)
        {
            // Halves round up, also below zero: 2.5 becomes 3 and −2.5 becomes −2.
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
}

OutlinePath SpriteOutlineGenerator::GetPath(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Paths.size()))
        return OutlinePath();
    OutlinePath path = m_Paths[size_t(index)];
    // Rounding can leave points in line or on top of each other. They are dropped from a copy, so
    // the stored path keeps them.
    path.RemoveCollinearPoints();
    return path;
}

bool GetOutlinesBounds(const std::vector<OutlinePath>& paths, Rectf& out)
{
    if (paths.empty())
        return false;
    // Merges the boxes set during straightening, not the simplified points. With no paths, out
    // stays unchanged.
    OutlineBounds b = paths[0].bounds;
    for (const OutlinePath& path : paths)
    {
        b.minX = std::min(b.minX, path.bounds.minX);
        b.minY = std::min(b.minY, path.bounds.minY);
        b.maxX = std::max(b.maxX, path.bounds.maxX);
        b.maxY = std::max(b.maxY, path.bounds.maxY);
    }
    out = Rectf(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY);
    return true;
}
