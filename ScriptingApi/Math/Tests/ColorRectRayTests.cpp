/*
 * Pins the edge behaviour of colours, rectangles, rays and planes, mostly through small tables of
 * inputs and expected results. The tests share no mutable state and can run in any order. Those
 * that box values need the scripting runtime, which the global test environment starts before the
 * first test.
 */
#include "ScriptingApi/Math/Tests/MathTestValues.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Rect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KeltoEngine;
using Aotrun::BoxValue;

namespace
{

TEST(Color32, ConversionTruncatesAndRoundTrips)
{
    // Channels are clamped, scaled by 255 and truncated: 0.999 gives 254.745 and so 254, 0.5 gives
    // 127.5 and so 127, while -0.2 and 1.7 end at 0 and 255.
    const Color32 c = Color(0.999f, 0.5f, -0.2f, 1.7f);
    EXPECT_EQ(c.r, 254);
    EXPECT_EQ(c.g, 127);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
    // Truncation would lose a whole step if byte to float and back landed slightly under the
    // integer, so every byte value is tried.
    for (int value = 0; value < 256; ++value)
    {
        const auto byte = static_cast<uint8_t>(value);
        const Color32 back = Color(Color32(byte, byte, byte, byte));
        ASSERT_EQ(back.r, byte);
    }
    static_assert(sizeof(Color32) == 4 && sizeof(Color) == 16 && sizeof(Rect) == 16);
}

TEST(Color, EqualityLerpAndScale)
{
    struct Case
    {
        Color a, b;
        bool equalOp, notEqualOp, equals;
    };
    // Operators are tolerant and Equals is exact, so a tiny alpha difference separates them in the
    // first row. With NaN both == and != are false, so != is not the negation of ==, yet Equals
    // holds.
    const Case cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 0.999999f}, true, false, false},
        {{1, 1, 1, 1}, {1, 1, 1.0001f, 1}, false, true, false},
        {{kNaN, 1, 1, 1}, {kNaN, 1, 1, 1}, false, false, true},
        {{0, 0.5f, 1, 1}, {0, 0.5f, 1, 1}, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.b.b);
        EXPECT_EQ(c.a == c.b, c.equalOp);
        EXPECT_EQ(c.a != c.b, c.notEqualOp);
        EXPECT_EQ(BoxValue(c.a)->Equals(BoxValue(c.b)), c.equals);
    }
    const Color from(0, 0, 0, 0), to(1, 0.5f, 0.25f, 1);
    // Lerp clamps its factor: 2 acts as 1 and -1 as 0.
    EXPECT_EQ(Color::Lerp(from, to, 2).a, 1.0f);
    EXPECT_EQ(Color::Lerp(from, to, -1).g, 0.0f);
    EXPECT_EQ(Color::Lerp(from, to, 0.5f).a, 0.5f);
    // Scaling includes alpha.
    EXPECT_EQ((to * 0.5f).a, 0.5f);
    Color white = Color::get_white();
    EXPECT_EQ(white.GetHashCode(), Vector4(1, 1, 1, 1).HashCode());
    EXPECT_EQ(Color::get_yellow().g, 235.0f / 255.0f);
}

TEST(Rect, HalfOpenContainmentAndExactEquality)
{
    const Rect r(0, 0, 10, 10);
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {{{0, 0}, true}, {{9.99f, 5}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-0.001f, 5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_TRUE(r.Contains(Vector3(5, 5, -100)));
    EXPECT_FALSE(Rect(10, 10, -10, -10).Contains(Vector2(5, 5)));

    const Rect reversed = Rect::MinMaxRect(5, 5, 0, 0);
    EXPECT_EQ(reversed.get_x(), 5.0f);
    EXPECT_EQ(reversed.get_width(), -5.0f);
    EXPECT_EQ(reversed.get_height(), -5.0f);

    // The height differs by one float step above 1, which is enough for inequality.
    EXPECT_FALSE(Rect(0, 0, 1, 1) == Rect(0, 0, 1, 1.0000001f));
    Rect nan(kNaN, 0, 1, 1);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan.Equals(BoxValue(nan)));
    Rect hashed(1, 2, 3, 4);
    EXPECT_EQ(hashed.GetHashCode(), FloatBits(1) ^ (FloatBits(3) << 2) ^ (FloatBits(2) >> 2) ^ (FloatBits(4) >> 1));
}

TEST(RayPlane, ConstructionAndRaycast)
{
    const Ray ray({1, 2, 3}, {0, 0, 10});
    EXPECT_EQ(ray.get_direction(), Vector3(0, 0, 1));
    const Vector3 point = ray.GetPoint(2);
    EXPECT_TRUE(point.x == 1 && point.y == 2 && point.z == 5);
    // A length of 1e-6 is too short to normalise, so the direction is zero and GetPoint stays at
    // the origin for any finite distance.
    const Ray tiny({1, 2, 3}, {0, 0, 1e-6f});
    const Vector3 stays = tiny.GetPoint(100);
    EXPECT_TRUE(stays.x == 1 && stays.y == 2 && stays.z == 3);

    // The normal is scaled to (0, 1, 0) before the distance is taken, giving -3 rather than -6.
    const Plane lifted({0, 2, 0}, {0, 3, 0});
    EXPECT_EQ(lifted.get_normal().y, 1.0f);
    EXPECT_EQ(lifted.get_distance(), -3.0f);

    struct Case
    {
        Vector3 origin, direction;
        bool hit;
        float enter;
    };
    // With b = -5, a downward ray gives -5 / -1 = 5 and an upward one -5 / 1 = -5, behind the
    // origin. The last ray starts on the plane: its distance is 0, which does not count as a hit.
    const Case cases[] = {{{0, 5, 0}, {0, -1, 0}, true, 5},
                          {{0, 5, 0}, {0, 1, 0}, false, -5},
                          {{0, 5, 0}, {1, 0, 0}, false, 0},
                          {{0, 0, 0}, {0, 1, 0}, false, 0}};
    const Plane ground({0, 1, 0}, {0, 0, 0});
    for (const Case& c : cases)
    {
        // No case expects 99, so a Raycast that left enter alone would fail.
        float enter = 99;
        EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit) << c.direction.y;
        EXPECT_EQ(enter, c.enter);
    }
}
} // namespace
