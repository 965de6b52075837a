#pragma once
// Turns the alpha channel of an RGBA image rectangle into simplified closed
// outlines (around opaque regions, optionally with their holes) and, on
// request, into a triangle mesh covering them. Sprites use it for tight render
// meshes and outline polygons. Coordinates are pixel corners of the rectangle:
// a w × h image spans (0, 0) … (w, h), x to the right, y along increasing
// rows. Nothing is reported: empty or degenerate input simply gives no paths.
// Not thread-safe; one generator per thread.

#include "Runtime/Core/Geometry/OutlineBitGrid.h"
#include "Runtime/Core/Geometry/OutlinePath.h"

#include <cstdint>
#include <vector>

struct Rectf;

class SpriteOutlineGenerator
{
public:
    // Replaces the paths. pixels: width × height RGBA32 values in row order
    // (null, or a size ≤ 0 or above 65536, gives no paths). A pixel is solid
    // when its alpha is greater than alphaTolerance. Bit 0 of holeFlags keeps
    // holes. extrude:
    // pixels of city-block dilation of the solid mask (the sprite code passes
    // 1 … 32; 0 dilates nothing). mode 1: cost-based decimation, any other
    // value: farthest-point refinement. detail in [0, 1]: the fraction of
    // vertices to remove; negative: chosen from the outlines' area per vertex,
    // and holes smaller than a quarter of the image are dropped. offset:
    // outward displacement of the outlines in pixels (the sprite code passes
    // 1). Every final point lies on an integer coordinate.
    void Generate(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance, int32_t holeFlags,
                  int32_t extrude, int32_t mode, float detail, float offset);

    int32_t GetPathCount() const { return int32_t(m_Paths.size()); }
    const std::vector<OutlinePath>& GetPaths() const { return m_Paths; }
    // A copy of path index with nearly collinear points removed; an empty
    // path for an index out of range.
    OutlinePath GetPath(int32_t index) const;

    // --- Steps of Generate, public for their tests.
    struct TracedPath
    {
        std::vector<OutlineVertex> points; // integer corners, unit steps, closed
        int32_t sign = OutlinePath::kOuter;
        float area = 0.0f; // absolute
    };
    // Builds the original and working corner grids (see
    // OutlineBitGrid::BuildFromAlpha) and restarts the path search.
    void BuildGrids(const Color32* pixels, int32_t width, int32_t height, int32_t alphaTolerance, int32_t extrude);
    // Traces the next region of the working grid and removes it from the grid
    // (holes inside it appear as set cells). Paths of area under 4 are
    // skipped. False when the grid is empty.
    bool FindNextPath(TracedPath& path);
    // Detail from the outlines' total signed area (outer minus holes) per
    // vertex, in [0, 1].
    float ComputeAutomaticDetail(float totalArea) const;

    const OutlineBitGrid& GetOriginalGrid() const { return m_OriginalGrid; }
    const OutlineBitGrid& GetWorkingGrid() const { return m_WorkingGrid; }

private:
    void XorPath(const std::vector<OutlineVertex>& points);

    std::vector<OutlinePath> m_Paths;
    OutlineBitGrid m_OriginalGrid;
    OutlineBitGrid m_WorkingGrid;
    size_t m_SearchWord = 0;
};

// The rectangle spanning the bounds of every path: x, y the smallest minima,
// width and height up to the largest maxima. False (out untouched) without
// paths.
bool GetOutlinesBounds(const std::vector<OutlinePath>& paths, Rectf& out);

// Triangulates the generator's paths (collinear points removed) with the
// non-zero winding rule, so holes stay open: appends each triangle's three
// vertex indices; vertices within 1e-5 of an earlier one are shared; every
// vertex is snapped to integer coordinates. Both outputs are cleared first;
// with no paths both stay untouched.
void TriangulateOutlines(const SpriteOutlineGenerator& generator, std::vector<Vector2f>& vertices,
                         std::vector<int32_t>& indices);
// The same for any set of paths.
void TriangulateOutlines(const std::vector<OutlinePath>& paths, std::vector<Vector2f>& vertices,
                         std::vector<int32_t>& indices);
