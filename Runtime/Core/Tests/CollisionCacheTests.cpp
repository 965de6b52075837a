/*
 * Checks the cache in two layers: how a position, direction and cell size become a 64-bit key, and
 * how values are stored and found under such keys. Nearby queries are meant to share an entry, so
 * the tests choose points just inside and just outside a cell and directions with the same or
 * another main axis. The last tests cover growth, special key values and positions beyond the
 * integer range.
 */
#include "Runtime/Core/Geometry/CollisionCache.h"
#include "Runtime/Core/Utilities/Hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// All six numbers derive from the arguments, so a mixed-up or partly copied value is noticed.
CollisionCacheValue MakeValue(float f, int32_t i) { return {{f, f + 1, f + 2, f + 3}, {i, -i}}; }

bool SameValue(const CollisionCacheValue& a, const CollisionCacheValue& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(CollisionCache, DirectionCodes)
{
    // The code is twice the axis of largest magnitude, plus 1 unless that component is positive.
    // Ties go to the earlier axis: (0, 1, 1) gives 2 for y and (-2, 2, 0) gives 1 for x. The zero
    // vector falls to x and, not being positive, gives 1.
    const struct
    {
        Vector3f direction;
        int code;
    } cases[] = {
        {{1, 0, 0}, 0},    {{-1, 0, 0}, 1},   {{0.9f, 0.5f, 0}, 0}, {{0, 0, 0}, 1},   {{0, 2, 1}, 2},
        {{0, -2, 1}, 3},   {{0, 1, 1}, 2},    {{0.1f, 0, 3}, 4},    {{0, 0, -3}, 5},  {{-2, 2, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollisionCache::GetDirectionCode(c.direction), c.code)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
}

TEST(CollisionCache, KeyIsTheHashOfTheCellXoredWithTheDirectionCode)
{
    // Cell of (−0.5, 9, 2.5) with size 2: floor(−0.25), floor(9 / 8), floor(1.25).
    const int32_t cell[3] = {-1, 1, 1};
    const uint64_t hash = MurmurHash64(cell, 12, 0xDEADBEEF186726FEull);
    // The direction points along negative z, which is code 5.
    EXPECT_EQ(CollisionCache::ComputeKey(Vector3f(-0.5f, 9.0f, 2.5f), Vector3f(0, 0, -1), 2.0f), hash ^ 5u);
}

TEST(CollisionCache, CellsAreFourTimesAsTallAsWide)
{
    const Vector3f up(0, 1, 0);
    // With size 1 a cell is 4 high, so y = 0.1 and y = 3.9 share cell 0 while 4.1 is in cell 1.
    // The last check, z = -0.5, needs rounding down to -1; cutting towards zero would merge it
    // with cell 0.
    const uint64_t low = CollisionCache::ComputeKey(Vector3f(0.5f, 0.1f, 0.5f), up, 1.0f);
    EXPECT_EQ(CollisionCache::ComputeKey(Vector3f(0.5f, 3.9f, 0.5f), up, 1.0f), low);
    EXPECT_NE(CollisionCache::ComputeKey(Vector3f(0.5f, 4.1f, 0.5f), up, 1.0f), low);
    EXPECT_NE(CollisionCache::ComputeKey(Vector3f(1.5f, 0.1f, 0.5f), up, 1.0f), low);
    EXPECT_NE(CollisionCache::ComputeKey(Vector3f(0.5f, 0.1f, -0.5f), up, 1.0f), low);
}

TEST(CollisionCache, SharesEntriesByCellAndAxisDirection)
{
    CollisionCache cache;
    const CollisionCacheValue first = MakeValue(1.5f, 7);
    EXPECT_TRUE(cache.Insert(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), first, 1.0f));

    CollisionCacheValue out = MakeValue(-9, -9);
    // Another point of cell (0, 0, 0), with a direction that still leans mostly to positive x,
    // must find the same entry.
    ASSERT_TRUE(cache.Lookup(Vector3f(0.8f, 3.0f, 0.9f), Vector3f(0.9f, 0.5f, 0), out, 1.0f));
    EXPECT_TRUE(SameValue(out, first));

    const CollisionCacheValue untouched = MakeValue(-9, -9);
    out = untouched;
    // A miss must leave out alone, both for the opposite direction and for the next cell in x.
    EXPECT_FALSE(cache.Lookup(Vector3f(0.8f, 3.0f, 0.9f), Vector3f(-1, 0, 0), out, 1.0f));
    EXPECT_FALSE(cache.Lookup(Vector3f(1.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), out, 1.0f));
    EXPECT_TRUE(SameValue(out, untouched));

    // A second insert under the same key replaces the value.
    const CollisionCacheValue second = MakeValue(-4.25f, 3);
    cache.Insert(Vector3f(0.9f, 0.9f, 0.9f), Vector3f(2, 1, 1), second, 1.0f);
    EXPECT_EQ(cache.Size(), 1u);
    ASSERT_TRUE(cache.Lookup(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), out, 1.0f));
    EXPECT_TRUE(SameValue(out, second));
}

TEST(CollisionCache, KeepsManyEntriesThroughGrowthAndClear)
{
    CollisionCache cache;
    // Gives 5000 different cells, 50 along x by 100 along y, where a step of 4 is exactly one cell
    // height.
    for (int i = 0; i < 5000; ++i)
        cache.Insert(Vector3f(float(i % 50), float(i / 50) * 4.0f, 0.5f), Vector3f(0, 0, i % 2 ? 1.0f : -1.0f),
                     MakeValue(float(i), i), 1.0f);
    EXPECT_EQ(cache.Size(), 5000u);
    for (int i = 0; i < 5000; ++i)
    {
        CollisionCacheValue out;
        // Asks from elsewhere in the same cell. For i = 123 the entry went in at (23, 8, 0.5) and
        // is sought at (23.5, 11, 0), both in cell (23, 2, 0).
        ASSERT_TRUE(cache.Lookup(Vector3f(float(i % 50) + 0.5f, float(i / 50) * 4.0f + 3.0f, 0.0f),
                                 Vector3f(0, 0.5f, i % 2 ? 1.0f : -1.0f), out, 1.0f));
        ASSERT_TRUE(SameValue(out, MakeValue(float(i), i))) << i;
    }
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    CollisionCacheValue out;
    // This is the entry of i = 0, which was found before the clear.
    EXPECT_FALSE(cache.Lookup(Vector3f(0, 0, 0.5f), Vector3f(0, 0, -1), out, 1.0f));
}

TEST(CollisionCache, EveryKeyValueIsStorable)
{
    // The map reserves one key for empty buckets; that key must still work.
    CollisionCache cache;
    // Covers both ends of the key range, the neighbour of the upper end and the top bit alone. The
    // values differ too: keys 0 and 0x8000000000000000 share the float part but have 0 and
    // 0x800000 as integers.
    for (const uint64_t key : {0ull, ~0ull, ~0ull - 1, 0x8000000000000000ull})
    {
        CollisionCacheValue out;
        // Must miss before the insert, which also shows that the key is not confused with an
        // earlier one.
        EXPECT_FALSE(cache.LookupKey(key, out));
        cache.InsertKey(key, MakeValue(float(key & 0xFF), int32_t(key >> 40)));
        ASSERT_TRUE(cache.LookupKey(key, out));
        EXPECT_TRUE(SameValue(out, MakeValue(float(key & 0xFF), int32_t(key >> 40))));
    }
    EXPECT_EQ(cache.Size(), 4u);
}

TEST(CollisionCache, NonFiniteAndHugePositionsGiveStableKeys)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f d(1, 0, 0);
    const uint64_t a = CollisionCache::ComputeKey(Vector3f(nan, 1e30f, -1e30f), d, 1.0f);
    // Different huge coordinates of the same sign must end in the same cell, and NaN must give the
    // same cell each time.
    EXPECT_EQ(CollisionCache::ComputeKey(Vector3f(nan, 2e30f, -5e35f), d, 1.0f), a);
    // With cell size 0 every quotient of these positive coordinates is infinite, so both positions
    // share one key.
    EXPECT_EQ(CollisionCache::ComputeKey(Vector3f(1, 2, 3), d, 0.0f), CollisionCache::ComputeKey(Vector3f(4, 5, 6), d, 0.0f));
}
