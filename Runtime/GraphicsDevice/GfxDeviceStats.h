#pragma once
// Frame statistics of a graphics device. They feed the profiling display and
// the memory accounting and never change rendering. Renderers and back ends
// add to the draw part while a frame is drawn; the device owns reset, timing
// and save/restore (GfxDevice slots ResetFrameStats ... RestoreDrawStats).
// Main thread (or the render thread that owns the device).

#include <cstdint>

// The counters reset every frame, in record order.
struct GfxDrawStats
{
    int32_t renderTargetSwitches = 0;
    int32_t vertexUploads = 0;
    int32_t vertexUploadBytes = 0;
    int32_t indexUploads = 0;
    int32_t indexUploadBytes = 0;
    int32_t reservedCounter = 0; // not written on this platform
    // One draw adds (1, triangles, triangles, vertices) to these four.
    int32_t drawCalls = 0;
    int32_t triangles = 0;
    int32_t primitives = 0;
    int32_t vertices = 0;
    // One batch adds (1, meshes in it, triangles, vertices) to these four.
    int32_t batches = 0;
    int32_t batchedDrawCalls = 0;
    int32_t batchedTriangles = 0;
    int32_t batchedVertices = 0;
    int64_t drawTime = 0;  // machine ticks spent inside draw calls
    int64_t batchTime = 0; // machine ticks spent building batches
    int64_t reservedTime = 0;
    int32_t coreCounter = 0; // the rendering core's count (shadow casters drawn)
    int64_t reservedCoreValue = 0;
    int64_t coreTime = 0; // machine ticks the rendering core adds (clears)
};

class GfxDeviceStats
{
public:
    GfxDeviceStats() = default;
    virtual ~GfxDeviceStats() = default;

    // Stores width and height; each of the other four only when it is 0 or
    // more (a negative value keeps the stored one). Then screenBytes :=
    // width x height x (presentBytes + samples x (backBytes + depthBytes)),
    // samples being the stored antialiasing value, or 1 when that is 0.
    virtual void SetScreenParams(int width, int height, int backBytes, int presentBytes, int depthBytes,
                                 int antiAliasing);

    // Inline: every draw of every device counts itself.
    void AddDrawCall(int triangles, int vertices)
    {
        draw.drawCalls += 1;
        draw.triangles += triangles;
        draw.primitives += triangles;
        draw.vertices += vertices;
    }
    void AddBatch(int meshes, int triangles, int vertices);

    // Zeroes the draw part.
    void ResetDrawStats();
    // Zeroes what a recording client counts itself: coreCounter, the reserved
    // value before coreTime, coreTime and frameTime.
    void ResetClientStats();
    // inFrame := true; frameStartTime := the time since start-up.
    void BeginFrameStats();
    // inFrame := false; frameTime += now - frameStartTime.
    void EndFrameStats();
    // The same end for frames replayed on a render thread: adds to
    // clientFrameTime instead.
    void EndClientFrameStats();
    // Copies the draw part, frameTime and clientFrameTime from source.
    void CopyDrawStats(const GfxDeviceStats& source);

    GfxDrawStats draw;
    int32_t screenWidth = 64;
    int32_t screenHeight = 64;
    int32_t presentBytes = 4; // bytes per pixel of the presented buffer
    int32_t backBytes = 4;    // of the drawing buffer
    int32_t depthBytes = 4;   // of the depth buffer
    int32_t screenAntiAliasing = 0;
    int64_t screenBytes = 0xc000;
    // Bytes of all render textures in existence; render textures add on
    // create and subtract on release.
    int64_t renderTextureBytes = 0;
    // GPU skinning: each GPU-skinned mesh adds 1 to the first counter and its
    // vertex count to the other three. Never reset by the device.
    int32_t skinningCounters[4] = {0, 0, 0, 0};
    double frameStartTime = 0;
    float frameTime = 0;       // accumulated seconds
    float clientFrameTime = 0; // accumulated seconds measured on the render thread
    bool inFrame = false;
};

// Primitives drawn by indexCount indices of a topology (integer division):
// triangles n / 3, strip n - 2, quads n / 4 x 2, lines n / 2, line strip
// n - 1, points n, anything else 0. Never negative.
int GetPrimitiveCount(int indexCount, int topology);
