/*
 * Checks the frame statistics, first as a plain structure and then through a device that saves,
 * restores and resets them. Screen memory is worked out from size and bytes per pixel, draw
 * counters add up, and frame times come from a virtual clock, so the expected times are exact and
 * no test has to wait. The counters in the draw part and the frame time are saved and restored
 * together, while screen and memory figures stay outside.
 */
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

TEST(GfxDeviceStats, SetScreenParamsStoresNonNegativeValuesAndSizesTheScreen)
{
    // Holds the six arguments, then the expected total and the values expected to be stored.
    struct Case
    {
        int width, height, backBytes, presentBytes, depthBytes, antiAliasing;
        int64_t screenBytes;
        int storedBack, storedPresent, storedDepth, storedAntiAliasing;
    };
    // The total is pixels times (present + samples * (back + depth)), as only the back and depth
    // buffers are multisampled. The first row gives 786432 * (4 + 4 * 8) = 28311552 bytes, and the
    // third 307200 * (3 + 2 * 2) = 2150400.
    const Case cases[] = {
        // Negative values keep the defaults (4, 4, 4, 0).
        {1024, 768, -1, -1, -1, 4, 1024 * 768 * (4 + 4 * (4 + 4)), 4, 4, 4, 4},
        // No antialiasing counts as one sample.
        {1024, 768, -1, -1, -1, 0, 1024 * 768 * (4 + 1 * (4 + 4)), 4, 4, 4, 0},
        {640, 480, 2, 3, 0, 2, 640 * 480 * (3 + 2 * (2 + 0)), 2, 3, 0, 2},
        {0, 480, 4, 4, 4, 1, 0, 4, 4, 4, 1},
    };
    for (const Case& c : cases)
    {
        GfxDeviceStats stats;
        stats.SetScreenParams(c.width, c.height, c.backBytes, c.presentBytes, c.depthBytes, c.antiAliasing);
        EXPECT_EQ(stats.screenWidth, c.width);
        EXPECT_EQ(stats.screenHeight, c.height);
        EXPECT_EQ(stats.backBytes, c.storedBack);
        EXPECT_EQ(stats.presentBytes, c.storedPresent);
        EXPECT_EQ(stats.depthBytes, c.storedDepth);
        EXPECT_EQ(stats.screenAntiAliasing, c.storedAntiAliasing);
        EXPECT_EQ(stats.screenBytes, c.screenBytes) << c.width << "x" << c.height << " aa " << c.antiAliasing;
    }

    // A later call with negative values keeps what the earlier one stored.
    GfxDeviceStats stats;
    stats.SetScreenParams(10, 10, 2, 2, 2, 2);
    // Any negative value means "keep", not just -1. The total stays 100 * (2 + 2 * 4) = 1000
    // bytes.
    stats.SetScreenParams(10, 10, -1, -5, -1, -1);
    EXPECT_EQ(stats.screenBytes, 10 * 10 * (2 + 2 * (2 + 2)));
}

TEST(GfxDeviceStats, StartsWithTheDefaultScreen)
{
    const GfxDeviceStats stats;
    EXPECT_EQ(stats.screenWidth, 64);
    EXPECT_EQ(stats.screenHeight, 64);
    // 64 * 64 pixels at 4 + 4 + 4 bytes with one sample: 4096 * 12 = 49152, which is 0xc000.
    EXPECT_EQ(stats.screenBytes, 0xc000);
    EXPECT_EQ(stats.draw.drawCalls, 0);
    EXPECT_FALSE(stats.inFrame);
}

TEST(GfxDeviceStats, PrimitiveCountsPerTopology)
{
    struct Case
    {
        int topology;
        int indices;
        int primitives;
    };
    // Left-over indices are dropped, so 14 indices still make 4 triangles. Strips give n - 2
    // triangles or n - 1 lines. Quads count as two triangles each, so 8 indices give 4, and a
    // topology outside the known range gives 0.
    const Case cases[] = {
        {kPrimitiveTriangles, 12, 4},    {kPrimitiveTriangles, 14, 4},   {kPrimitiveTriangleStrip, 10, 8},
        {kPrimitiveQuads, 8, 4},         {kPrimitiveQuads, 10, 4},       {kPrimitiveLines, 7, 3},
        {kPrimitiveLineStrip, 7, 6},     {kPrimitivePoints, 7, 7},       {6, 30, 0},
        {-1, 30, 0},
        // Too short for one primitive: nothing, never a negative count.
        {kPrimitiveTriangleStrip, 1, 0}, {kPrimitiveTriangleStrip, 0, 0}, {kPrimitiveLineStrip, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.indices, c.topology), c.primitives)
            << "topology " << c.topology << ", " << c.indices << " indices";
}

TEST(GfxDeviceStats, DrawsAndBatchesAddTheirLanes)
{
    GfxDeviceStats stats;
    // Takes primitives first and vertices second. The two calls give 14 and 34, and the first sum
    // goes into both the triangle and the primitive counter.
    stats.AddDrawCall(12, 30);
    stats.AddDrawCall(2, 4);
    // A batch has counters of its own and leaves the plain draw call count at 2.
    stats.AddBatch(5, 100, 300);
    EXPECT_EQ(stats.draw.drawCalls, 2);
    EXPECT_EQ(stats.draw.triangles, 14);
    EXPECT_EQ(stats.draw.primitives, 14);
    EXPECT_EQ(stats.draw.vertices, 34);
    EXPECT_EQ(stats.draw.batches, 1);
    EXPECT_EQ(stats.draw.batchedDrawCalls, 5);
    EXPECT_EQ(stats.draw.batchedTriangles, 100);
    EXPECT_EQ(stats.draw.batchedVertices, 300);

    RecordingNullGfxDevice device;
    // The argument order differs from AddBatch: triangles, vertices, then draw calls.
    device.AddBatchingStats(40, 120, 3);
    const GfxDrawStats& draw = device.GetFrameStats().draw;
    EXPECT_EQ(draw.batches, 1);
    EXPECT_EQ(draw.batchedDrawCalls, 3);
    EXPECT_EQ(draw.batchedTriangles, 40);
    EXPECT_EQ(draw.batchedVertices, 120);
}

TEST(GfxDeviceStats, FrameTimesFollowTheInstalledClock)
{
    VirtualClock clock;
    // Moves off zero first, so that the recorded start time can't be confused with an unset one.
    clock.Advance(10.0);
    ScopedMonotonicClock installed(clock);

    GfxDeviceStats stats;
    stats.BeginFrameStats();
    EXPECT_TRUE(stats.inFrame);
    EXPECT_EQ(stats.frameStartTime, 10.0);
    clock.Advance(0.25);
    stats.EndFrameStats();
    EXPECT_FALSE(stats.inFrame);
    EXPECT_FLOAT_EQ(stats.frameTime, 0.25f);

    // A replayed frame adds to the render thread's time only.
    stats.BeginFrameStats();
    clock.Advance(0.5);
    // Closes the same kind of frame as EndFrameStats but puts the half second into
    // clientFrameTime, so frameTime keeps its 0.25.
    stats.EndClientFrameStats();
    EXPECT_FALSE(stats.inFrame);
    EXPECT_FLOAT_EQ(stats.frameTime, 0.25f);
    EXPECT_FLOAT_EQ(stats.clientFrameTime, 0.5f);

    // The client's partial reset clears only what it counts itself.
    stats.draw.coreCounter = 3;
    stats.draw.coreTime = 7;
    stats.draw.drawCalls = 9;
    // Clears the two core values and frameTime; the draw calls and clientFrameTime survive.
    stats.ResetClientStats();
    EXPECT_EQ(stats.draw.coreCounter, 0);
    EXPECT_EQ(stats.draw.coreTime, 0);
    EXPECT_EQ(stats.frameTime, 0.0f);
    EXPECT_EQ(stats.draw.drawCalls, 9);
    EXPECT_FLOAT_EQ(stats.clientFrameTime, 0.5f);
}

TEST(GfxDeviceStats, DeviceSavesRestoresAndResetsTheDrawPart)
{
    VirtualClock clock;
    ScopedMonotonicClock installed(clock);
    RecordingNullGfxDevice device;
    // A reference to the device's own statistics, so changes made here are what the device saves
    // and restores.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.SetScreenParams(320, 200, -1, -1, -1, 0);
    stats.AddDrawCall(10, 20);
    stats.draw.renderTargetSwitches = 2;
    stats.draw.coreTime = 99;
    device.BeginFrameStats();
    clock.Advance(1.0);
    device.EndFrameStats();

    // The copy holds one draw call, two target switches and a frame time of one second. Everything
    // after it up to the restore is meant to be undone, apart from the texture bytes.
    device.SaveDrawStats();
    stats.AddDrawCall(5, 5);
    stats.draw.renderTargetSwitches = 7;
    device.BeginFrameStats();
    clock.Advance(2.0);
    device.EndFrameStats();
    stats.renderTextureBytes = 4096; // not part of what is saved

    device.RestoreDrawStats();
    EXPECT_EQ(stats.draw.drawCalls, 1);
    EXPECT_EQ(stats.draw.triangles, 10);
    EXPECT_EQ(stats.draw.renderTargetSwitches, 2);
    EXPECT_EQ(stats.draw.coreTime, 99);
    EXPECT_FLOAT_EQ(stats.frameTime, 1.0f);
    EXPECT_EQ(stats.renderTextureBytes, 4096);
    // Restoring leaves the saved copy as it was.
    EXPECT_EQ(device.GetSavedStats().draw.drawCalls, 1);
    EXPECT_EQ(device.GetSavedStats().draw.renderTargetSwitches, 2);
    EXPECT_FLOAT_EQ(device.GetSavedStats().frameTime, 1.0f);

    // Clears the draw part only. The frame time is saved with it but not reset with it, so it is
    // still one second.
    device.ResetFrameStats();
    EXPECT_EQ(stats.draw.drawCalls, 0);
    EXPECT_EQ(stats.draw.coreTime, 0);
    EXPECT_EQ(stats.screenWidth, 320); // outside the draw part
    EXPECT_FLOAT_EQ(stats.frameTime, 1.0f);
}
