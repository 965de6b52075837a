#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Math/Rectf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct AlphaImage
{
    AlphaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h, Color32(255, 255, 255, 0)) {}
    void Fill(int x, int y, int w, int h, uint8_t alpha)
    {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                pixels[size_t(yy) * width + xx].a = alpha;
    }
    bool Solid(int x, int y) const { return pixels[size_t(y) * width + x].a > 0; }
    int SolidCount() const
    {
        int count = 0;
        for (const Color32& c : pixels)
            count += c.a > 0;
        return count;
    }

    int width, height;
    std::vector<Color32> pixels;
};

// Σ(x·y' − y·x')/2: positive for outer paths, negative for holes.
double SignedArea(const std::vector<OutlineVertex>& points)
{
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineVertex& a = points[i];
        const OutlineVertex& b = points[(i + 1) % points.size()];
        twice += double(a.x) * b.y - double(a.y) * b.x;
    }
    return twice / 2.0;
}

double TriangulatedArea(const std::vector<Vector2f>& v, const std::vector<int32_t>& indices)
{
    double area = 0.0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector2f& a = v[indices[t]];
        const Vector2f& b = v[indices[t + 1]];
        const Vector2f& c = v[indices[t + 2]];
        area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2.0;
    }
    return area;
}

bool InsideTriangles(const std::vector<Vector2f>& v, const std::vector<int32_t>& indices, double x, double y)
{
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector2f& a = v[indices[t]];
        const Vector2f& b = v[indices[t + 1]];
        const Vector2f& c = v[indices[t + 2]];
        const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
            return true;
    }
    return false;
}

std::vector<OutlineVertex> Polygon(std::initializer_list<std::pair<float, float>> corners)
{
    std::vector<OutlineVertex> points;
    for (const auto& [x, y] : corners)
    {
        OutlineVertex v;
        v.x = x;
        v.y = y;
        points.push_back(v);
    }
    return points;
}

// A square ring: opaque pixels [8, 40)² minus the hole [16, 32)², in a 48 × 48
// image.
AlphaImage MakeRing()
{
    AlphaImage image(48, 48);
    image.Fill(8, 8, 32, 32, 255);
    image.Fill(16, 16, 16, 16, 0);
    return image;
}
} // namespace

TEST(OutlineBitGrid, ReadsOutsideAsClearAndTogglesRowsAcrossWords)
{
    OutlineBitGrid grid;
    grid.Reset(70, 3);
    EXPECT_EQ(grid.GetWordCount(), 4u); // 210 bits
    grid.Set(-1, 0);
    grid.Set(70, 0);
    grid.Set(0, 3);
    EXPECT_EQ(grid.CountSet(), 0u);
    EXPECT_FALSE(grid.Get(-1, 0));

    std::mt19937 random(3);
    std::vector<uint8_t> expected(210, 0);
    for (int i = 0; i < 200; ++i)
    {
        const int y = int(random() % 5) - 1, a = int(random() % 90) - 10, b = int(random() % 90) - 10;
        grid.ToggleRow(y, a, b);
        if (y >= 0 && y < 3)
            for (int x = std::max(a, 0); x <= std::min(b, 69); ++x)
                expected[size_t(y) * 70 + x] ^= 1;
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(grid.Get(x, y), expected[size_t(y) * 70 + x] != 0) << x << ", " << y;
    // Bits past the last cell stay clear.
    EXPECT_EQ(grid.GetWords()[3] >> (210 - 192), 0u);
}

TEST(OutlineBitGrid, DilatesByCityBlockDistanceWithinTheGrid)
{
    OutlineBitGrid grid;
    grid.Reset(9, 9);
    grid.Set(4, 4);
    grid.Set(0, 0);
    grid.Dilate(2);
    // A diamond of 13 cells around (4, 4) and the 6 cells of one in the corner.
    EXPECT_EQ(grid.CountSet(), 13u + 6u);
    EXPECT_TRUE(grid.Get(4, 2) && grid.Get(6, 4) && grid.Get(5, 5) && grid.Get(2, 0) && grid.Get(1, 1));
    EXPECT_FALSE(grid.Get(6, 5) || grid.Get(2, 1) || grid.Get(3, 0));
}

TEST(OutlineBitGrid, EverySolidPixelSetsItsFourCorners)
{
    AlphaImage image(5, 4);
    image.Fill(1, 1, 2, 1, 200);
    image.Fill(4, 3, 1, 1, 10); // at the tolerance: not solid
    OutlineBitGrid grid;
    grid.BuildFromAlpha(image.pixels.data(), 5, 4, 10, 0);
    EXPECT_EQ(grid.GetWidth(), 6);
    EXPECT_EQ(grid.GetHeight(), 5);
    EXPECT_EQ(grid.CountSet(), 6u);
    for (int x = 1; x <= 3; ++x)
        EXPECT_TRUE(grid.Get(x, 1) && grid.Get(x, 2));
}

TEST(SpriteOutlineGenerator, EmptyAndTinyImagesGiveNoPaths)
{
    SpriteOutlineGenerator generator;
    AlphaImage clear(16, 16);
    generator.Generate(clear.pixels.data(), 16, 16, 0, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 0);

    Rectf rect(1, 2, 3, 4);
    EXPECT_FALSE(GetOutlinesBounds(generator.GetPaths(), rect));
    EXPECT_EQ(rect, Rectf(1, 2, 3, 4));
    std::vector<Vector2f> vertices(2, Vector2f(7, 7));
    std::vector<int32_t> indices(5, 9);
    TriangulateOutlines(generator, vertices, indices);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 5u);

    // Without dilation a single pixel traces an area of 1: dropped. A 2 × 2
    // block traces exactly 4: kept.
    AlphaImage single(8, 8);
    single.Fill(3, 3, 1, 1, 255);
    generator.Generate(single.pixels.data(), 8, 8, 0, 1, 0, 2, 0.0f, 0.0f);
    EXPECT_EQ(generator.GetPathCount(), 0);
    single.Fill(3, 3, 2, 2, 255);
    generator.Generate(single.pixels.data(), 8, 8, 0, 1, 0, 2, 0.0f, 0.0f);
    ASSERT_EQ(generator.GetPathCount(), 1);
    EXPECT_EQ(generator.GetPaths()[0].area, 4.0f);
    EXPECT_EQ(SignedArea(generator.GetPaths()[0].points), 4.0);

    generator.Generate(nullptr, 8, 8, 0, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 0);
    generator.Generate(single.pixels.data(), 0, 8, 0, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 0);
    generator.Generate(single.pixels.data(), 0x7FFFFFFF, 1, 0, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 0);
}

TEST(SpriteOutlineGenerator, TracingARegionInvertsItIntoItsHoles)
{
    // Extrude 1 grows the ring by one pixel on each side (without its
    // corners) and narrows the hole to [17, 31)². After the outer path is
    // traced, the hole shows in the working grid as the corner cells that no
    // solid pixel touches: [18, 30]², 13² cells, none of them in the original.
    const AlphaImage image = MakeRing();
    SpriteOutlineGenerator generator;
    generator.BuildGrids(image.pixels.data(), 48, 48, 0, 1);
    SpriteOutlineGenerator::TracedPath outer, hole, none;
    ASSERT_TRUE(generator.FindNextPath(outer));
    EXPECT_EQ(outer.sign, '+');
    // The grown square [7, 41]² less four corner triangles of ½.
    EXPECT_EQ(outer.area, 34.0f * 34.0f - 2.0f);
    EXPECT_GT(SignedArea(outer.points), 0.0);

    const OutlineBitGrid& working = generator.GetWorkingGrid();
    EXPECT_EQ(working.CountSet(), 13u * 13u);
    for (int y = 18; y <= 30; ++y)
        for (int x = 18; x <= 30; ++x)
            ASSERT_TRUE(working.Get(x, y) && !generator.GetOriginalGrid().Get(x, y)) << x << ", " << y;

    ASSERT_TRUE(generator.FindNextPath(hole));
    EXPECT_EQ(hole.sign, '-');
    EXPECT_EQ(hole.area, 12.0f * 12.0f);
    EXPECT_LT(SignedArea(hole.points), 0.0); // runs the other way
    EXPECT_EQ(working.CountSet(), 0u);
    EXPECT_FALSE(generator.FindNextPath(none));
}

TEST(SpriteOutlineGenerator, RingTriangulatesToTheGrownRingArea)
{
    // With extrude 1 and offset 1 (the sprite code's settings), detail 0 in
    // mode 2 keeps every straightened corner, so the result follows exactly:
    // - outer: the traced octagon (square [7, 41]² with corners cut by legs
    //   of 1) moves out by 1 along its vertex normals; after snapping it is
    //   the square [6, 42]² with corners cut by legs of 2: 36² − 4·2 = 1288;
    // - hole: traced through the centres of its free corner cells, [18, 30]²,
    //   then moved 1 into the hole along the diagonals (0.71 snaps to 1):
    //   [19, 29]², 100.
    // The mask's own area is 32² − 16² = 768: the mesh is the mask grown by 2
    // on the outside and by 3 into the hole.
    const AlphaImage image = MakeRing();
    SpriteOutlineGenerator generator;
    generator.Generate(image.pixels.data(), 48, 48, 0, 1, 1, 2, 0.0f, 1.0f);
    ASSERT_EQ(generator.GetPathCount(), 2);
    const OutlinePath& outer = generator.GetPaths()[0];
    const OutlinePath& hole = generator.GetPaths()[1];
    EXPECT_EQ(outer.points.size(), 8u);
    EXPECT_EQ(SignedArea(outer.points), 1288.0);
    EXPECT_EQ(SignedArea(hole.points), -100.0);

    std::vector<Vector2f> vertices;
    std::vector<int32_t> indices;
    TriangulateOutlines(generator, vertices, indices);
    EXPECT_EQ(vertices.size(), 12u); // 8 outer corners, 4 hole corners
    EXPECT_EQ(TriangulatedArea(vertices, indices), 1288.0 - 100.0);
    EXPECT_FALSE(InsideTriangles(vertices, indices, 24.0, 24.0));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_TRUE(!image.Solid(x, y) || InsideTriangles(vertices, indices, x + 0.5, y + 0.5)) << x << ", " << y;

    // Cost-based decimation may only grow the mesh; its outlines keep their
    // windings and the triangulation is exactly outer minus hole.
    SpriteOutlineGenerator decimated;
    decimated.Generate(image.pixels.data(), 48, 48, 0, 1, 1, 1, 0.0f, 1.0f);
    ASSERT_EQ(decimated.GetPathCount(), 2);
    const double decimatedOuter = SignedArea(decimated.GetPaths()[0].points);
    const double decimatedHole = SignedArea(decimated.GetPaths()[1].points);
    EXPECT_GE(decimatedOuter, 1288.0);
    EXPECT_LT(decimatedHole, 0.0);
    EXPECT_GE(decimatedHole, -100.0);
    std::vector<Vector2f> decimatedVertices;
    std::vector<int32_t> decimatedIndices;
    TriangulateOutlines(decimated, decimatedVertices, decimatedIndices);
    EXPECT_EQ(TriangulatedArea(decimatedVertices, decimatedIndices), decimatedOuter + decimatedHole);

    Rectf bounds;
    ASSERT_TRUE(GetOutlinesBounds(generator.GetPaths(), bounds));
    // Bounds are taken before snapping: the octagon's extreme points after the
    // offset lie 0.92 beyond the traced square [7, 41]².
    EXPECT_NEAR(bounds.x, 6.076f, 1e-3f);
    EXPECT_NEAR(bounds.width, 41.924f - 6.076f, 1e-3f);
}

TEST(SpriteOutlineGenerator, HolesAreKeptOnlyWhenAskedAndLargeEnoughForAutomaticDetail)
{
    const AlphaImage ring = MakeRing();
    SpriteOutlineGenerator generator;
    generator.Generate(ring.pixels.data(), 48, 48, 0, 0, 1, 2, 0.0f, 1.0f);
    ASSERT_EQ(generator.GetPathCount(), 1);
    EXPECT_EQ(generator.GetPaths()[0].sign, '+');

    // Automatic detail drops holes under a quarter of the image (576): the
    // traced hole of 144 goes, a wide ring's hole of 28² = 784 stays.
    generator.Generate(ring.pixels.data(), 48, 48, 0, 1, 1, 2, -1.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 1);
    AlphaImage wide(48, 48);
    wide.Fill(2, 2, 44, 44, 255);
    wide.Fill(8, 8, 32, 32, 0);
    generator.Generate(wide.pixels.data(), 48, 48, 0, 1, 1, 2, -1.0f, 1.0f);
    ASSERT_EQ(generator.GetPathCount(), 2);
    EXPECT_EQ(generator.GetPaths()[1].area, 784.0f);
}

TEST(SpriteOutlineGenerator, AutomaticDetailFollowsAreaPerVertex)
{
    const AlphaImage ring = MakeRing();
    SpriteOutlineGenerator generator;
    generator.Generate(ring.pixels.data(), 48, 48, 0, 1, 1, 2, 0.0f, 1.0f);
    // s = (8 − 2) + 2 = 8 vertices; detail = 1 − 0.00040690103 · total / 8.
    EXPECT_FLOAT_EQ(generator.ComputeAutomaticDetail(1010.0f), 1.0f - 0.00040690103f * 1010.0f / 8.0f);
    EXPECT_EQ(generator.ComputeAutomaticDetail(1e9f), 0.0f);
    EXPECT_EQ(generator.ComputeAutomaticDetail(-1e9f), 1.0f);
}

TEST(SpriteOutlineGenerator, CostDecimationWithDetailZeroStillRemovesOneVertex)
{
    // A 12-gon of radius 20 in outer orientation (positive signed area).
    OutlinePath path;
    path.width = path.height = 64;
    path.bounds = {0, 0, 64, 64};
    for (int i = 0; i < 12; ++i)
    {
        OutlineVertex v;
        v.x = std::round(32.0f + 20.0f * std::cos(float(i) * 0.5235988f));
        v.y = std::round(32.0f + 20.0f * std::sin(float(i) * 0.5235988f));
        path.originalPoints.push_back(v);
    }
    const double original = SignedArea(path.originalPoints);
    ASSERT_GT(original, 0.0);

    path.Simplify(1, 0.0f);
    EXPECT_EQ(path.points.size(), 11u);
    // Removals never cut into the shape.
    EXPECT_GT(SignedArea(path.points), original);
    path.Simplify(1, 0.25f); // target 9: limit − 1 = 8 vertices
    EXPECT_EQ(path.points.size(), 8u);
    EXPECT_GT(SignedArea(path.points), original);
    // Down to a hexagon the neighbours of every vertex turn their normals more
    // than 90° apart, and moving them out no longer meets: removal stops.
    path.Simplify(1, 1.0f);
    EXPECT_EQ(path.points.size(), 6u);
    EXPECT_GT(SignedArea(path.points), original);

    // Four points or fewer are kept as they are.
    path.originalPoints.resize(4);
    path.Simplify(1, 1.0f);
    EXPECT_EQ(path.points.size(), 4u);
}

TEST(SpriteOutlineGenerator, MovedRemovalIsNotRefusedByTheEdgesItReplaces)
{
    // The removed vertex lies on the segment between its moved neighbours, so
    // checking that segment against the edges it replaces finds a "crossing"
    // at the vertex about half the time, on rounding alone. Here that refused
    // every vertex of this convex heptagon.
    OutlinePath path;
    path.width = path.height = 200;
    path.bounds = {0, 0, 200, 200};
    path.originalPoints = Polygon({{127, 100}, {115, 119}, {95, 120}, {75, 112}, {80, 91}, {96, 80}, {113, 84}});
    path.Simplify(1, 0.0f);
    EXPECT_EQ(path.points.size(), 6u);
    EXPECT_GT(SignedArea(path.points), SignedArea(path.originalPoints));
}

TEST(SpriteOutlineGenerator, FarthestPointRefinementKeepsTheTargetCount)
{
    OutlinePath path;
    path.width = path.height = 64;
    path.originalPoints = Polygon({{10, 10}, {20, 9}, {30, 10}, {31, 20}, {30, 30}, {20, 31}, {10, 30}, {9, 20}});
    const struct
    {
        float detail;
        size_t count;
    } cases[] = {{0.0f, 8}, {0.25f, 6}, {0.5f, 4}, {1.0f, 4}, {-3.0f, 8}};
    for (const auto& c : cases)
    {
        path.Simplify(2, c.detail);
        EXPECT_EQ(path.points.size(), c.count) << c.detail;
    }
    // Kept points stay in their original order: the extremes first found.
    path.Simplify(2, 1.0f);
    EXPECT_EQ(path.points[0].x, 10.0f);
    EXPECT_EQ(path.points[0].y, 10.0f);
}

TEST(OutlinePath, MovedRemovalPutsTheVertexOnTheMovedNeighboursLine)
{
    OutlinePath path;
    path.width = path.height = 100;
    path.points = Polygon({{0, 0}, {10, 0}, {20, -2}, {30, 0}, {40, 0}, {40, 40}, {0, 40}});
    for (int32_t i = 0; i < 7; ++i)
    {
        path.ComputeVertexNormal(i);
        path.ComputeVertexSign(i);
    }
    EXPECT_EQ(path.points[2].sign, -1); // bulges outward
    EXPECT_EQ(path.points[1].sign, 1);  // bulges inward
    path.ComputeMovedRemovalCost(2);
    const OutlineVertex& p = path.points[1];
    const OutlineVertex& v = path.points[2];
    const OutlineVertex& n = path.points[3];
    ASSERT_GE(v.cost, 0.0f);
    ASSERT_GT(v.t, 0.0f);
    const float px = p.x + v.t * p.nx, py = p.y + v.t * p.ny;
    const float nx = n.x + v.t * n.nx, ny = n.y + v.t * n.ny;
    EXPECT_NEAR((nx - px) * (v.y - py) - (ny - py) * (v.x - px), 0.0f, 1e-3f);

    path.ComputeRemovalCost(1);
    EXPECT_EQ(path.points[1].cost, 20.0f); // twice the triangle (0,0) (10,0) (20,−2)
}

TEST(OutlinePath, SegmentCrossingIgnoresSharedEndsAndParallelEdges)
{
    OutlinePath path;
    path.points = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(path.SegmentCrossesOutline(Vector2f(5, -5), Vector2f(5, 5)));
    EXPECT_FALSE(path.SegmentCrossesOutline(Vector2f(2, 2), Vector2f(8, 8)));
    EXPECT_FALSE(path.SegmentCrossesOutline(Vector2f(0, 0), Vector2f(10, 10))); // shares corners
    EXPECT_FALSE(path.SegmentCrossesOutline(Vector2f(2, 0), Vector2f(8, 0)));   // parallel
    EXPECT_TRUE(path.SegmentCrossesOutline(Vector2f(-5, 0), Vector2f(15, 0)));  // through two corners
    EXPECT_TRUE(path.SegmentCrossesOutline(Vector2f(10, 5), Vector2f(12, 5)));  // touches an edge
}

TEST(OutlinePath, ClipsToItsBoundsSideBySide)
{
    OutlinePath path;
    path.points = Polygon({{-4, 5}, {5, -4}, {14, 5}, {5, 14}});
    path.bounds = {0, 0, 10, 10};
    path.ClipToBounds();
    // The diamond cut by the square [0, 10]²: an octagon of area 100 − 4·½.
    EXPECT_EQ(path.points.size(), 8u);
    EXPECT_NEAR(SignedArea(path.points), 98.0, 1e-4);
    // A vertical edge crossing a horizontal side.
    path.points = Polygon({{2, -5}, {8, -5}, {8, 5}, {2, 5}});
    path.ClipToBounds();
    EXPECT_NEAR(SignedArea(path.points), 30.0, 1e-4);
}

TEST(OutlinePath, RemovesCollinearPointsIncludingTheEnds)
{
    const struct
    {
        std::vector<OutlineVertex> points;
        size_t remaining;
    } cases[] = {
        {Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}), 4},
        {Polygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 4},  // first point on an edge
        {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}), 4},  // last point on an edge
        {Polygon({{0, 0}, {10, 0.00005f}, {20, 0}, {20, 5}}), 3},    // within 1e-4
        {Polygon({{0, 0}, {10, 0.001f}, {20, 0}, {20, 5}}), 4},
        {Polygon({{0, 0}, {1, 0}, {2, 0}}), 2},
    };
    for (const auto& c : cases)
    {
        std::vector<OutlineVertex> points = c.points;
        RemoveCollinearPoints(points);
        EXPECT_EQ(points.size(), c.remaining);
    }
}

TEST(TriangulateOutlines, OutlinesSharingACornerShareItsVertex)
{
    OutlinePath a, b;
    a.points = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    b.points = Polygon({{4, 4}, {8, 4}, {8, 8}, {4, 8}});
    std::vector<Vector2f> vertices;
    std::vector<int32_t> indices{1, 2, 3};
    TriangulateOutlines(std::vector<OutlinePath>{a, b}, vertices, indices);
    EXPECT_EQ(vertices.size(), 7u);
    EXPECT_EQ(indices.size(), 12u);
    EXPECT_EQ(TriangulatedArea(vertices, indices), 32.0);
    int shared = 0;
    for (const Vector2f& v : vertices)
        shared += v == Vector2f(4, 4);
    EXPECT_EQ(shared, 1);
}

TEST(SpriteOutlineGenerator, RandomMasksAreCoveredByCostDecimatedMeshes)
{
    // Cost-based decimation only grows the shape and extrude 1 with offset 1
    // leaves more than the half pixel that snapping may take back, so every
    // solid pixel's centre stays inside the triangulation.
    std::mt19937 random(77);
    SpriteOutlineGenerator generator;
    for (int round = 0; round < 12; ++round)
    {
        const int w = 20 + int(random() % 20), h = 20 + int(random() % 20);
        AlphaImage image(w, h);
        for (int blob = 0; blob < 6; ++blob)
            image.Fill(int(random() % (w - 6)), int(random() % (h - 6)), 1 + int(random() % 6), 1 + int(random() % 6),
                       uint8_t(random() % 256));
        const float detail = round % 3 == 0 ? -1.0f : float(random() % 100) / 100.0f;
        generator.Generate(image.pixels.data(), w, h, 0, 1, 1, 1, detail, 1.0f);
        std::vector<Vector2f> vertices;
        std::vector<int32_t> indices;
        TriangulateOutlines(generator, vertices, indices);
        for (const OutlinePath& path : generator.GetPaths())
            for (const OutlineVertex& v : path.points)
                ASSERT_TRUE(v.x == std::floor(v.x) && v.y == std::floor(v.y));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_TRUE(!image.Solid(x, y) || InsideTriangles(vertices, indices, x + 0.5, y + 0.5))
                    << "round " << round << " pixel " << x << ", " << y;
        // Farthest-point refinement runs on the same masks without faults.
        generator.Generate(image.pixels.data(), w, h, 0, 1, 1, 2, detail, 1.0f);
        TriangulateOutlines(generator, vertices, indices);
    }
}
