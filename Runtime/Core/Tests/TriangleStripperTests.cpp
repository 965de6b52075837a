/*
 * Checks that triangle lists turned into strips still draw the same triangles with the same
 * winding, and that the radix sorter orders signed keys stably. Strips and lists are both reduced
 * to sorted lists of canonical triangles, so the comparison does not depend on where the stripper
 * starts or in which order it visits the mesh. Generated grids supply the larger inputs, and fixed
 * small cases pin the exact strip output.
 */
#include "Runtime/Core/Geometry/RadixSorter.h"
#include "Runtime/Core/Geometry/TriangleStripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Rotation that keeps the winding but starts at the smallest index.
Triangle Canonical(Triangle t)
{
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// Sorting makes the result independent of triangle order, and duplicates are kept, so a triangle
// drawn twice would show up as a difference.
std::vector<Triangle> TrianglesOfList(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical({list[i], list[i + 1], list[i + 2]}));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// What a strip draws: every odd triangle is wound the other way round, and
// triangles with a repeated index draw nothing.
std::vector<Triangle> TrianglesOfStrip(const std::vector<uint32_t>& strip)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < strip.size(); ++i)
    {
        // For the strip 3, 2, 1, 0 the first triangle is 3, 2, 1; the second is odd and its first
        // two indices swap, giving 1, 2, 0, which is 0, 1, 2 after rotation.
        Triangle t = (i & 1) ? Triangle{strip[i + 1], strip[i], strip[i + 2]}
                             : Triangle{strip[i], strip[i + 1], strip[i + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        triangles.push_back(Canonical(t));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// A w x h grid of quads, two triangles each, some quads split the other way.
std::vector<uint32_t> GridMesh(uint32_t w, uint32_t h, uint32_t seed)
{
    // A fixed seed gives the same mesh on every run.
    std::mt19937 random(seed);
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            // Vertices are numbered row by row with w + 1 to a row. For w = 2, the quad at x = 1,
            // y = 1 has a = 4, b = 5, c = 7 and d = 8.
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + (w + 1), d = c + 1;
            // The quad is split along b-c or along a-d; both choices keep the same winding.
            if (random() & 1)
                indices.insert(indices.end(), {a, c, b, b, c, d});
            else
                indices.insert(indices.end(), {a, c, d, a, d, b});
        }
    return indices;
}
} // namespace

TEST(TriangleStripper, SmallCasesGiveTheDocumentedStrips)
{
    struct Case
    {
        std::vector<uint32_t> list;
        // In the third case the triangles share no edge and are joined by repeated indices that
        // draw nothing. The extra 5 makes the second triangle start at position 6; at an odd
        // position it would be drawn with its winding reversed.
        std::vector<uint32_t> strip;
    } cases[] = {
        {{0, 1, 2}, {2, 0, 1}},
        {{0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {{0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> strip;
        ASSERT_TRUE(StripifyTriangles(c.list.data(), uint32_t(c.list.size()), strip));
        EXPECT_EQ(strip, c.strip);
    }
}

TEST(TriangleStripper, StripDrawsExactlyTheInputWithItsWinding)
{
    for (uint32_t seed = 1; seed <= 5; ++seed)
    {
        const std::vector<uint32_t> mesh = GridMesh(7 + seed, 5 + 2 * seed, seed);
        std::vector<uint32_t> strip;
        ASSERT_TRUE(StripifyTriangles(mesh.data(), uint32_t(mesh.size()), strip));
        EXPECT_EQ(TrianglesOfStrip(strip), TrianglesOfList(mesh)) << "seed " << seed;
    }
}

TEST(TriangleStripper, SixteenBitInputMatchesThirtyTwoBit)
{
    // A 6 x 6 grid has 49 vertices, so each index fits in 16 bits.
    const std::vector<uint32_t> mesh = GridMesh(6, 6, 9);
    const std::vector<uint16_t> mesh16(mesh.begin(), mesh.end());
    TriangleStripper a, b;
    TriangleStripResult ra, rb;
    ASSERT_TRUE(a.Init(uint32_t(mesh.size() / 3), nullptr, mesh.data()) && a.Compute(ra));
    ASSERT_TRUE(b.Init(uint32_t(mesh.size() / 3), mesh16.data(), nullptr) && b.Compute(rb));
    // The lengths must agree first, because the comparison below reads ra's length from rb as
    // well.
    ASSERT_EQ(ra.lengths[0], rb.lengths[0]);
    EXPECT_TRUE(std::equal(ra.indices, ra.indices + ra.lengths[0], rb.indices));
}

TEST(TriangleStripper, FailuresAreReportedThroughResults)
{
    const std::vector<uint32_t> fan = {0, 1, 2, 1, 0, 3, 0, 1, 4}; // edge 0-1 shared three times
    // The 42 is a marker that shows whether a failed call wrote to the output.
    std::vector<uint32_t> strip = {42};
    EXPECT_FALSE(StripifyTriangles(fan.data(), uint32_t(fan.size()), strip));
    EXPECT_FALSE(StripifyTriangles(fan.data(), 0, strip));
    EXPECT_EQ(strip, std::vector<uint32_t>{42}); // caller's output untouched

    TriangleStripper uninitialised;
    TriangleStripResult result;
    EXPECT_FALSE(uninitialised.Compute(result));
}

TEST(RadixSorter, ChainedSignedSortsOrderByLastKeyThenEarlier)
{
    std::mt19937 random(3);
    const uint32_t n = 2000;
    std::vector<uint32_t> major(n), minor(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        major[i] = uint32_t(int32_t(random() % 21) - 10); // negatives included
        minor[i] = random() % 1000;
    }
    RadixSorter sorter;
    // The less important key is sorted first. The second sort keeps the order of equal major keys,
    // so ties stay sorted by minor. The ranks are positions in the input, not sorted values.
    const uint32_t* ranks = sorter.Sort(minor.data(), n, true).Sort(major.data(), n, true).GetRanks();
    std::vector<uint32_t> expected(n);
    for (uint32_t i = 0; i < n; ++i)
        expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return std::make_pair(int32_t(major[a]), minor[a]) < std::make_pair(int32_t(major[b]), minor[b]);
    });
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), ranks));
}
