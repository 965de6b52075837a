#pragma once
// One closed outline polygon around an opaque region (or a hole in one) of an
// alpha mask, in pixel-corner coordinates of its image rectangle (x to the
// right, y along increasing rows), and its simplification.
//
// Outer paths ('+') run with positive signed area, Σ(x·y' − y·x')/2 > 0 (in
// image coordinates: clockwise as seen on screen with y down); holes ('-')
// run the other way. Vertex normals point away from the solid side.

#include "Runtime/Core/Geometry/OutlineVertex.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>
#include <vector>

struct OutlineBounds
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

struct OutlinePath
{
    static constexpr int32_t kOuter = '+';
    static constexpr int32_t kHole = '-';

    std::vector<OutlineVertex> points; // the closed polygon, in order
    int32_t width = 0;                 // of the pixel rectangle
    int32_t height = 0;
    int32_t sign = kOuter;
    float area = 0.0f; // absolute enclosed area of the traced outline
    OutlineBounds bounds;
    std::vector<OutlineVertex> originalPoints; // points after straightening
    std::vector<int32_t> dirty;                // vertices awaiting re-evaluation

    bool IsHole() const { return sign == kHole; }

    // Replaces the points with the corners of a traced boundary (unit steps
    // between 8-neighbours, closed): runs of at most two neighbouring step
    // directions become chords refined until every traced point lies within
    // about half a pixel; then every point moves by offset along its normal.
    // Sets bounds and originalPoints. Fewer than 3 points are kept unchanged.
    void Straighten(const std::vector<OutlineVertex>& traced, float offset);

    // Restarts from originalPoints and removes about the fraction detail
    // (clamped to [0, 1]; NaN counts as 0) of the vertices. mode 1: cost-based
    // decimation that never cuts into the shape, then outer paths are clipped
    // to their bounds; any other mode: farthest-point refinement. Paths of at
    // most 4 points keep them.
    void Simplify(int32_t mode, float detail);

    // Drops points within 1e-4 of the segment between their neighbours.
    void RemoveCollinearPoints();

    // --- Steps of the above, public for their tests.
    void UpdateBounds();
    void ComputeVertexNormal(int32_t index);
    void ComputeVertexSign(int32_t index);
    void ComputeRemovalCost(int32_t index);
    void ComputeMovedRemovalCost(int32_t index);
    // Among vertices with cost ≥ 0 the smallest cost + accumulated (the first
    // on ties); −1 when there is none.
    int32_t FindCheapestVertex() const;
    bool RemoveCheapestVertex();
    // True when segment a-b crosses an edge of the path that does not share an
    // end point with it and is not parallel to it.
    bool SegmentCrossesOutline(const Vector2f& a, const Vector2f& b) const;
    // The same, leaving out the skipCount edges that start at point
    // skipFirst (edge k runs from point k to point k + 1).
    bool SegmentCrossesOutline(const Vector2f& a, const Vector2f& b, int32_t skipFirst, int32_t skipCount) const;
    void ClipToBounds();

private:
    void DecimateByCost(int32_t target);
    void RefineFarthestPoints(int32_t target);
};

// Drops nearly collinear points of a closed polygon (see OutlinePath).
void RemoveCollinearPoints(std::vector<OutlineVertex>& points);
