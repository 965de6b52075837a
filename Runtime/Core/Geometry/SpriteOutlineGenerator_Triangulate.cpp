/*
 * Feeds closed outlines to libtess2 as contours and turns the triangles it returns into an indexed
 * mesh. Each path is copied, stripped of collinear points and tessellated together with the
 * others, so that winding can tell holes from filled areas. Triangle corners then pass through a
 * welder that hands out shared indices, and snapping to integers comes last, once the welder has
 * finished comparing positions.
 */
#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"

#include <tesselator.h>

#include <cmath>
#include <unordered_map>

namespace
{
// Output vertices bucketed by their integer cell, so that finding an earlier
// vertex within 1e-5 looks only at the neighbouring cells.
class VertexWelder
{
public:
    explicit VertexWelder(std::vector<Vector2f>& vertices) : m_Vertices(vertices) {}

    // Two points within 1e-5 can straddle a cell border: 2.999995 lies in cell 2 and 3.000001 in
    // cell 3. Looking one cell to each side finds such a match; a miss appends the point to both
    // the vector and the buckets.
    int32_t Add(float x, float y)
    {
        const int64_t cx = int64_t(std::floor(x)), cy = int64_t(std::floor(y));
        int32_t found = -1;
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                const auto range = m_Cells.equal_range(Key(cx + dx, cy + dy));
                for (auto it = range.first; it != range.second; ++it)
                {
                    const Vector2f& v = m_Vertices[size_t(it->second)];
                    // The first (lowest-numbered) match wins.
                    if (std::fabs(v.x - x) <= 1e-5f && std::fabs(v.y - y) <= 1e-5f &&
                        (found < 0 || it->second < found))
                        found = it->second;
                }
            }
        if (found >= 0)
            return found;
        const int32_t index = int32_t(m_Vertices.size());
        m_Vertices.emplace_back(x, y);
        m_Cells.emplace(Key(cx, cy), index);
        return index;
    }

private:
    // Cells that happen to share a key only cost extra comparisons, since Add tests the real
    // coordinates.
    static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(x) << 32) ^ uint64_t(uint32_t(y)); }

    std::vector<Vector2f>& m_Vertices;
    std::unordered_multimap<uint64_t, int32_t> m_Cells;
};
} // namespace

void TriangulateOutlines(const SpriteOutlineGenerator& generator, std::vector<Vector2f>& vertices,
                         std::vector<int32_t>& indices)
{
    TriangulateOutlines(generator.GetPaths(), vertices, indices);
}

void TriangulateOutlines(const std::vector<OutlinePath>& paths, std::vector<Vector2f>& vertices,
                         std::vector<int32_t>& indices)
{
    if (paths.empty())
        return;
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return;

    for (const OutlinePath& path : paths)
    {
        // A copy, because the removal edits in place and the paths are const. libtess2 copies the
        // contour, so the points may die with the iteration.
        std::vector<OutlineVertex> points = path.points;
        RemoveCollinearPoints(points);
        if (!points.empty())
            tessAddContour(tess, 2, &points[0].x, int(sizeof(OutlineVertex)), int(points.size()));
    }

    if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
    {
        const TESSreal* coordinates = tessGetVertices(tess);
        const TESSindex* elements = tessGetElements(tess);
        const int triangleCount = tessGetElementCount(tess);
        VertexWelder welder(vertices);
        for (int t = 0; t < triangleCount; ++t)
        {
            const TESSindex* triangle = elements + t * 3;
            if (triangle[0] == TESS_UNDEF || triangle[1] == TESS_UNDEF || triangle[2] == TESS_UNDEF)
                continue;
            for (int k = 0; k < 3; ++k)
                indices.push_back(welder.Add(coordinates[triangle[k] * 2], coordinates[triangle[k] * 2 + 1]));
        }
        // Snapping inside the loop above would break welding: a corner stored as 2 would no longer
        // match a second 2.3. Halves go up, so 2.5 becomes 3 and -2.5 becomes -2.
        for (Vector2f& v : vertices)
        {
            v.x = std::floor(v.x + 0.5f);
            v.y = std::floor(v.y + 0.5f);
        }
    }
    tessDeleteTess(tess);
}
