/*
 * Checks the vertices that DrawImmediateShape emits for its two shapes, 1 for the sphere and 0 for
 * the cube, and that other numbers draw nothing. A recording device is extended to keep each
 * vertex as floats while the base class still logs the calls, so a test can check both geometry
 * and call order.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Keeps the exact vertex values the base shapes emit.
class ShapeDevice : public RecordingNullGfxDevice
{
public:
    // Must forward to the base class, or the vertices would be missing from the call log.
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back({x, y, z});
        RecordingNullGfxDevice::ImmediateVertex(x, y, z);
    }
    std::vector<std::array<float, 3>> vertices;
};

float Length(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
} // namespace

TEST(ImmediateShapes, SphereIsADodecahedronOf108Vertices)
{
    ShapeDevice device;
    device.DrawImmediateShape(1, 0, 0, 0, 1);
    // A dodecahedron has 12 five-sided faces; each is cut into 3 triangles of 3 vertices, and 12 *
    // 3 * 3 = 108.
    ASSERT_EQ(device.vertices.size(), 108u);
    EXPECT_FLOAT_EQ(device.vertices[0][0], 0.607f * 1.258408f);
    EXPECT_FLOAT_EQ(device.vertices[0][1], 0.0f);
    EXPECT_FLOAT_EQ(device.vertices[0][2], 0.795f * 1.258408f);
    const std::vector<std::string>& calls = device.GetCalls();
    EXPECT_EQ(calls[0], "ImmediateBegin(0)");
    EXPECT_EQ(calls[1], "ImmediateNormal(0, 0, 0)");
    EXPECT_EQ(calls.back(), "ImmediateEnd()");
    EXPECT_EQ(device.CountCalls("ImmediateNormal"), 1) << "one normal for the whole shape";
    // Every corner lies on the circumscribed sphere; the fans start at p.
    for (const auto& v : device.vertices)
        EXPECT_NEAR(Length(v), 1.258408f, 0.002f);
    // The first face's three triangles start at vertices 0, 3 and 6, all on the same corner.
    EXPECT_EQ(device.vertices[3], device.vertices[0]);
    EXPECT_EQ(device.vertices[6], device.vertices[0]);

    // Centre and size move and scale it.
    ShapeDevice moved;
    moved.DrawImmediateShape(1, 5, -2, 1, 0.5f);
    // The offset is scaled before the centre is added: 0.5 * 1.258408 * 0.607 is about 0.382, so x
    // is about 5.382.
    EXPECT_FLOAT_EQ(moved.vertices[0][0], 5 + 0.5f * 1.258408f * 0.607f);
    EXPECT_FLOAT_EQ(moved.vertices[0][1], -2.0f);
}

TEST(ImmediateShapes, CubeIsSixQuadsOfTheGivenSize)
{
    ShapeDevice device;
    device.DrawImmediateShape(0, 1, 2, 3, 0.5f);
    ASSERT_EQ(device.vertices.size(), 24u);
    EXPECT_EQ(device.GetCalls()[0], "ImmediateBegin(2)");
    // The size is half an edge: centre (1, 2, 3) with 0.5 gives (1 + 0.5, 2 - 0.5, 3 - 0.5).
    EXPECT_EQ(device.vertices[0], (std::array<float, 3>{1.5f, 1.5f, 2.5f}));
    EXPECT_EQ(device.vertices[23], (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    for (const auto& v : device.vertices)
    {
        // Exact comparison works because these values have exact binary forms.
        EXPECT_EQ(std::fabs(v[0] - 1), 0.5f);
        EXPECT_EQ(std::fabs(v[1] - 2), 0.5f);
        EXPECT_EQ(std::fabs(v[2] - 3), 0.5f);
    }
}

// The empty log shows that the shape is rejected before ImmediateBegin is called.
TEST(ImmediateShapes, UnknownShapeLogsAndDrawsNothing)
{
    ShapeDevice device;
    ConsoleCapture console;
    device.DrawImmediateShape(2, 0, 0, 0, 1);
    device.DrawImmediateShape(-1, 0, 0, 0, 1);
    EXPECT_EQ(console.Count("Unknown ImmediateShape"), 2);
    EXPECT_TRUE(device.GetCalls().empty());
}
