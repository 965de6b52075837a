/*
 * Checks the small conversion and geometry helpers and the module pointer slots. The helpers work
 * on plain structs defined here, and the colour and bounds helpers return their results through
 * reference arguments. The tests share no fixture; the last one writes to global slots and sets
 * them back to null.
 */
#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/RaycastSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct TestVector3
{
    float x, y, z;
};
struct TestColor
{
    float r, g, b, a;
};
struct TestColor32
{
    uint8_t r, g, b, a;
};
using TestSegment = BasicRaycastSegment<TestVector3>;
} // namespace

TEST(LowerCase, ChangesOnlyAsciiCapitals)
{
    EXPECT_EQ(ToLower("Assets/Textures/HERO.png"), "assets/textures/hero.png");
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', which catches a range that is one too
    // wide; the UTF-8 bytes of the umlauts must pass unchanged.
    EXPECT_EQ(ToLower("\xC3\x84pfel-\xC3\x9C@[Z]"), "\xC3\x84pfel-\xC3\x9C@[z]");
    EXPECT_EQ(ToLower(""), "");
    const std::string original = "KEEP";
    EXPECT_EQ(ToLower(original), "keep");
    EXPECT_EQ(original, "KEEP");
}

TEST(ColorPacking, ChannelsClampRoundAndTruncate)
{
    struct Case
    {
        float value;
        uint8_t expected;
    };
    // Results fit scaling by 255, adding a half and cutting off: 0.5 gives 127.5 and so 128, 0.998
    // gives 254.49 and so 254. NaN has to be caught by the clamp, since converting it to an
    // integer is undefined.
    const Case cases[] = {{0.5f, 128}, {-1.0f, 0}, {2.0f, 255}, {1.0f, 255}, {0.998f, 254},
                          {0.999f, 255}, {0.001f, 0}, {0.0f, 0}, {-0.0f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255}};
    for (const Case& c : cases)
        EXPECT_EQ(ColorChannelToByte(c.value), c.expected) << c.value;

    TestColor32 packed{};
    ConvertColorToColor32(TestColor{0.5f, -1.0f, 2.0f, 1.0f}, packed);
    EXPECT_EQ(packed.r, 128);
    EXPECT_EQ(packed.g, 0);
    EXPECT_EQ(packed.b, 255);
    EXPECT_EQ(packed.a, 255);
}

TEST(RaycastSegments, BoundsCoverEveryEndPoint)
{
    TestVector3 min{}, max{};
    // The third member is an end point, not a direction: as a direction it would make max.x 1 + 3
    // = 4.
    const TestSegment one{0, {1, 5, -2}, {3, 0, 4}};
    RaycastSegmentBounds(&one, 1, min, max);
    EXPECT_EQ(min.x, 1.0f);
    EXPECT_EQ(min.y, 0.0f);
    EXPECT_EQ(min.z, -2.0f);
    EXPECT_EQ(max.x, 3.0f);
    EXPECT_EQ(max.y, 5.0f);
    EXPECT_EQ(max.z, 4.0f);

    const TestSegment two[] = {one, {0, {-7, 1, 1}, {0, 9, 1}}};
    RaycastSegmentBounds(two, 2, min, max);
    EXPECT_EQ(min.x, -7.0f);
    EXPECT_EQ(max.y, 9.0f);

    // Without segments the box stays inverted, from +infinity to -infinity.
    RaycastSegmentBounds<TestVector3>(nullptr, 0, min, max);
    EXPECT_TRUE(std::isinf(min.x) && min.x > 0);
    EXPECT_TRUE(std::isinf(max.z) && max.z < 0);
}

TEST(RaycastSegments, BoxTestCountsTouchingFaces)
{
    // Segment box: centre (1, 0, 0), half extents (1, 0, 0).
    const TestSegment segment{0, {0, 0, 0}, {2, 0, 0}};
    // Along x the segment covers 0 to 2, the first box 4 to 6 and the second 2 to 4, so only the
    // second shares a face with it.
    const TestVector3 centers[] = {{5, 0, 0}, {3, 0, 0}};
    const TestVector3 extents[] = {{1, 1, 1}, {1, 1, 1}};
    EXPECT_FALSE(SegmentBoxTouchesAny(segment, centers, extents, 1)); // gap of 1
    EXPECT_TRUE(SegmentBoxTouchesAny(segment, centers, extents, 2));  // touches at x = 2
    EXPECT_FALSE(SegmentBoxTouchesAny(segment, centers, extents, 0));
    // x and z overlap, but this box covers y from 0.5 to 2.5 and the segment lies at y = 0: one
    // separated axis is enough for a miss.
    const TestVector3 above[] = {{1, 1.5f, 0}};
    const TestVector3 small[] = {{1, 1, 1}};
    EXPECT_FALSE(SegmentBoxTouchesAny(segment, above, small, 1));
}

TEST(ModuleInterfaceSlots, HoldWhatWasSetNullIncluded)
{
    EXPECT_EQ(GetAudioModule(), nullptr);
    EXPECT_EQ(GetPhysicsModule(), nullptr);
    int fake = 0;
    // The address of an int only serves as a non-null value to compare; nothing here calls through
    // it.
    SetAudioModule(reinterpret_cast<IAudio*>(&fake));
    SetRaycastInterface(reinterpret_cast<IRaycast*>(&fake));
    EXPECT_EQ(GetAudioModule(), reinterpret_cast<IAudio*>(&fake));
    EXPECT_EQ(GetRaycastInterface(), reinterpret_cast<IRaycast*>(&fake));
    EXPECT_EQ(GetAnimationModule(), nullptr);
    // Reset before fake goes out of scope, or the slots would keep a dangling address.
    SetAudioModule(nullptr);
    SetRaycastInterface(nullptr);
    EXPECT_EQ(GetAudioModule(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
}
