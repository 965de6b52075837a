// WeldVertices against a naive quadratic reference, on hand-made and random
// meshes, and its refusals of input 16-bit indices cannot describe.
#include "Runtime/Managers/WeldVertices.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Welded
{
    bool merged = false;
    std::vector<Vector3f> positions;
    std::vector<uint16_t> triangles;
    std::vector<uint16_t> remap;
};

// Each vertex goes to the first earlier kept vertex with equal coordinates,
// else it is kept; the kept ones stay in input order.
Welded NaiveWeld(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles)
{
    Welded result;
    result.triangles = triangles;
    for (const Vector3f& position : positions)
    {
        size_t match = 0;
        while (match < result.positions.size() && !(result.positions[match] == position))
            ++match;
        if (match == result.positions.size())
            result.positions.push_back(position);
        result.remap.push_back(static_cast<uint16_t>(match));
    }
    result.merged = result.positions.size() != positions.size();
    if (result.merged)
    {
        for (uint16_t& index : result.triangles)
            index = result.remap[index];
    }
    else
    {
        result.positions = positions;
    }
    return result;
}

Welded Weld(std::vector<Vector3f> positions, std::vector<uint16_t> triangles)
{
    Welded result;
    result.merged = WeldVertices(positions, triangles, result.remap);
    result.positions = std::move(positions);
    result.triangles = std::move(triangles);
    return result;
}

// Bitwise, so that NaN and -0 compare as what they are.
bool SameBits(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3f)) == 0);
}

void ExpectLikeReference(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles)
{
    const Welded expected = NaiveWeld(positions, triangles);
    const Welded actual = Weld(positions, triangles);
    EXPECT_EQ(actual.merged, expected.merged);
    EXPECT_TRUE(SameBits(actual.positions, expected.positions));
    EXPECT_EQ(actual.triangles, expected.triangles);
    EXPECT_EQ(actual.remap, expected.remap);
}
} // namespace

TEST(WeldVertices, HandMadeCases)
{
    Welded empty = Weld({}, {});
    EXPECT_FALSE(empty.merged);
    EXPECT_TRUE(empty.remap.empty());

    // Four vertices, the last a copy of the second.
    const std::vector<Vector3f> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    Welded welded = Weld(quad, {0, 1, 2, 2, 3, 0});
    EXPECT_TRUE(welded.merged);
    EXPECT_EQ(welded.positions.size(), 3u);
    EXPECT_EQ(welded.remap, (std::vector<uint16_t>{0, 1, 2, 1}));
    EXPECT_EQ(welded.triangles, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0}));

    // Nothing to merge: identity remap, nothing else changes.
    Welded distinct = Weld({{0, 0, 0}, {0, 0, 1}}, {1, 0, 1});
    EXPECT_FALSE(distinct.merged);
    EXPECT_EQ(distinct.remap, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(distinct.triangles, (std::vector<uint16_t>{1, 0, 1}));

    // 0 and -0 are equal positions; NaN never matches anything.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectLikeReference({{0.0f, 1, 2}, {-0.0f, 1, 2}, {nan, 0, 0}, {nan, 0, 0}, {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}},
                        {0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(Weld({{0.0f, 1, 2}, {-0.0f, 1, 2}}, {}).merged);
    EXPECT_FALSE(Weld({{nan, 0, 0}, {nan, 0, 0}}, {}).merged);
}

TEST(WeldVertices, RandomMeshesMatchTheNaiveReference)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round)
    {
        // Few distinct coordinate values make many duplicates; large
        // counts cross bucket sizes and hash collisions.
        const size_t count = round < 150 ? random() % 64 : 1000 + random() % 3000;
        const int values = 1 + static_cast<int>(random() % 6);
        std::vector<Vector3f> positions;
        for (size_t i = 0; i < count; ++i)
            positions.push_back(Vector3f(static_cast<float>(random() % values) * 0.5f,
                                         static_cast<float>(random() % values) - 2.0f,
                                         static_cast<float>(random() % values) * 1e6f));
        std::vector<uint16_t> triangles;
        for (size_t i = 0; count > 0 && i < count * 3; ++i)
            triangles.push_back(static_cast<uint16_t>(random() % count));
        ExpectLikeReference(positions, triangles);
        if (HasFailure())
            return;
    }
}

TEST(WeldVertices, RefusesWhatSixteenBitIndicesCannotDescribe)
{
    std::vector<uint16_t> remap = {7};
    std::vector<Vector3f> positions = {{0, 0, 0}, {0, 0, 0}};
    std::vector<uint16_t> triangles = {0, 1, 2}; // 2 is outside the positions
    EXPECT_FALSE(WeldVertices(positions, triangles, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(triangles, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_TRUE(remap.empty());

    std::vector<Vector3f> many(65537, Vector3f(1, 2, 3));
    triangles = {0};
    EXPECT_FALSE(WeldVertices(many, triangles, remap));
    EXPECT_EQ(many.size(), 65537u);
    // 65536 vertices are fine: all merge into one.
    many.resize(65536);
    triangles = {65535, 0};
    EXPECT_TRUE(WeldVertices(many, triangles, remap));
    EXPECT_EQ(many.size(), 1u);
    EXPECT_EQ(triangles, (std::vector<uint16_t>{0, 0}));
}
