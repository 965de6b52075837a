/*
 * Keeps a graphics device's running statistics and converts index counts to primitive counts.
 * Batches and frame times accumulate by addition until a reset zeroes them, and the screen's
 * memory is recomputed from the stored sizes. Both frame-end methods measure from the one start
 * time that BeginFrameStats stores, so a begin has to come before either of them.
 */
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"

#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

void GfxDeviceStats::SetScreenParams(int width, int height, int inBackBytes, int inPresentBytes, int inDepthBytes,
                                     int antiAliasing)
{
    screenWidth = width;
    screenHeight = height;
    if (inBackBytes >= 0)
        backBytes = inBackBytes;
    if (inPresentBytes >= 0)
        presentBytes = inPresentBytes;
    if (inDepthBytes >= 0)
        depthBytes = inDepthBytes;
    if (antiAliasing >= 0)
        screenAntiAliasing = antiAliasing;
    const int64_t samples = screenAntiAliasing == 0 ? 1 : screenAntiAliasing;
    // The width is widened first so that the product is formed in 64 bits. With the default 64 x
    // 64 screen, 4 bytes in each buffer and no antialiasing this gives 4096 x (4 + 1 x 8) = 49152;
    // with 4 samples it is 4096 x (4 + 4 x 8) = 147456.
    screenBytes = int64_t(width) * height * (presentBytes + samples * (int64_t(backBytes) + depthBytes));
}

void GfxDeviceStats::AddBatch(int meshes, int triangles, int vertices)
{
    draw.batches += 1;
    draw.batchedDrawCalls += meshes;
    draw.batchedTriangles += triangles;
    draw.batchedVertices += vertices;
}

void GfxDeviceStats::ResetDrawStats()
{
    draw = GfxDrawStats();
}

void GfxDeviceStats::ResetClientStats()
{
    draw.coreCounter = 0;
    draw.reservedCoreValue = 0;
    draw.coreTime = 0;
    frameTime = 0;
}

void GfxDeviceStats::BeginFrameStats()
{
    inFrame = true;
    frameStartTime = GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrameStats()
{
    inFrame = false;
    frameTime += float(GetTimeSinceStartup() - frameStartTime);
}

void GfxDeviceStats::EndClientFrameStats()
{
    inFrame = false;
    clientFrameTime += float(GetTimeSinceStartup() - frameStartTime);
}

void GfxDeviceStats::CopyDrawStats(const GfxDeviceStats& source)
{
    draw = source.draw;
    frameTime = source.frameTime;
    clientFrameTime = source.clientFrameTime;
}

int GetPrimitiveCount(int indexCount, int topology)
{
    int count = 0;
    switch (topology)
    {
    case kPrimitiveTriangles:
        count = indexCount / 3;
        break;
    case kPrimitiveTriangleStrip:
        count = indexCount - 2;
        break;
    case kPrimitiveQuads:
        // Dividing first drops an incomplete quad: 10 indices give 10 / 4 x 2 = 4 triangles, not
        // 5.
        count = indexCount / 4 * 2;
        break;
    case kPrimitiveLines:
        count = indexCount / 2;
        break;
    case kPrimitiveLineStrip:
        count = indexCount - 1;
        break;
    case kPrimitivePoints:
        count = indexCount;
        break;
    default:
        break;
    }
    // A strip or line strip shorter than one primitive draws nothing.
    return count > 0 ? count : 0;
}
