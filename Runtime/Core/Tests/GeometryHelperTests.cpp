/*
 * Checks an index pool that counts up from 1 and reuses released indices last in, first out, and
 * an integer rectangle intersection driven by a table of cases.
 */
#include "Runtime/Core/Geometry/IndexPool.h"
#include "Runtime/Core/Geometry/RectInt.h"

#include <gtest/gtest.h>

TEST(IndexPool, HandsOutFromOneAndReusesLastReleasedFirst)
{
    IndexPool pool;
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(pool.Allocate(), 2u);
    EXPECT_EQ(pool.Allocate(), 3u);
    pool.Release(2);
    pool.Release(1);
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(pool.Allocate(), 2u);
    // Both released indices are in use again, so the pool goes on after 3.
    EXPECT_EQ(pool.Allocate(), 4u);
}

TEST(RectInt, IntersectionCases)
{
    // Right and bottom edges are exclusive: {0,0,4,4} ends at x = 4, where {4,0,2,2} starts, so
    // they only touch. In the last row 2147483600 + 40 = 2147483640 still fits a 32-bit int.
    struct Case
    {
        RectInt a, b;
        bool overlaps;
        RectInt expected;
    } cases[] = {
        {{0, 0, 4, 4}, {3, 3, 4, 4}, true, {3, 3, 1, 1}},
        {{0, 0, 4, 4}, {4, 0, 2, 2}, false, {}},
        {{0, 0, 4, 4}, {1, 1, 0, 2}, false, {}},
        {{0, 0, 0, 4}, {0, 0, 4, 4}, false, {}},
        {{0, 0, 8, 8}, {-2, -2, 4, 4}, true, {0, 0, 2, 2}},
        {{0, 0, 8, 8}, {2, 3, 2, 2}, true, {2, 3, 2, 2}},
        {{0, 0, 8, 8}, {20, 20, 4, 4}, false, {}},
        {{2147483600, 0, 40, 1}, {2147483610, 0, 30, 1}, true, {2147483610, 0, 30, 1}},
    };
    for (const Case& c : cases)
    {
        RectInt out{-9, -9, -9, -9};
        EXPECT_EQ(IntersectRectInt(c.a, c.b, out), c.overlaps);
        if (c.overlaps)
        {
            EXPECT_EQ(out.x, c.expected.x);
            EXPECT_EQ(out.y, c.expected.y);
            EXPECT_EQ(out.width, c.expected.width);
            EXPECT_EQ(out.height, c.expected.height);
        }
    }
}
