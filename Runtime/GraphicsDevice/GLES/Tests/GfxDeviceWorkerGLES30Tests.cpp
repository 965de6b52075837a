// The render worker's thread driving the OpenGL ES 3.0 device: the context
// moves to "KeltoGfxDeviceWorker", the stream is replayed there, and the
// pixels equal those of the same calls made directly.

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// Both callbacks below work from this pointer because they receive no arguments. The test sets it
// before the worker starts and clears it once the context is back.
GlesContext* s_WorkerTestContext = nullptr;
// Atomic because the plugin event callback writes it on the worker's thread while the test reads
// it on the main thread.
std::atomic<bool> s_WorkerEventOnNamedThread{false};

void AcquireWorkerTestContext()
{
    GlesContext::SetCurrent(s_WorkerTestContext);
}

void ReleaseWorkerTestContext()
{
    GlesContext::SetCurrent(nullptr);
}

void RecordWorkerEventThread(int)
{
    // Only the first 15 characters can match, so the name read back has to be "KeltoGfxDeviceW".
    // The zeroed buffer leaves an empty name, and so a false result, if the lookup writes nothing.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    // The kernel keeps 15 characters of a thread name.
    s_WorkerEventOnNamedThread.store(std::string("KeltoGfxDeviceWorker").compare(0, 15, name) == 0);
}

// The writer is handed a bare address, so the order and types of these fields have to agree with
// what the clear command reads from the stream.
struct WorkerClear
{
    uint32_t flags;
    ColorRGBA color;
    float depth;
    int32_t stencil;
};

struct WorkerRectValue
{
    int32_t x, y, width, height;
};

// Clear everything to one colour, then a scissored corner to another.
void DrawWorkerScene(GfxDevice& device)
{
    device.SetViewport(0, 0, 16, 16);
    device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.SetScissorRect(2, 3, 5, 4);
    device.Clear(kGfxClearColor, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    // Without this the scissor would stay on, and the full clear the test makes after the direct
    // run would change only the 5 by 4 corner.
    device.DisableScissor();
    device.IssuePluginEvent(7);
}

// Has to stay in step with DrawWorkerScene, call for call and value for value, since the test
// compares the pixels of the two.
void WriteWorkerScene(GfxCommandWriter& writer)
{
    const WorkerRectValue viewport = {0, 0, 16, 16};
    const WorkerRectValue scissor = {2, 3, 5, 4};
    const WorkerClear all = {kGfxClearAll, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0};
    const WorkerClear corner = {kGfxClearColor, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0};
    const int32_t event = 7;
    const void* v[1];
    v[0] = &viewport;
    writer.WriteCommandValues(kGfxCmdSetViewport, v);
    v[0] = &all;
    writer.WriteCommandValues(kGfxCmdClear, v);
    v[0] = &scissor;
    writer.WriteCommandValues(kGfxCmdSetScissorRect, v);
    v[0] = &corner;
    writer.WriteCommandValues(kGfxCmdClear, v);
    writer.WriteCommand(kGfxCmdDisableScissor);
    v[0] = &event;
    writer.WriteCommandValues(kGfxCmdIssuePluginEvent, v);
    writer.WriteCommand(kGfxCmdFinishRendering);
    writer.Submit();
}

} // namespace

class GfxDeviceWorkerGLES30Test : public GfxDeviceGLES30Test
{
protected:
    std::vector<int> ReadAll()
    {
        // Four ints a pixel, row by row from y 0, so pixel (x, y) starts at (y * kDisplaySize + x)
        // * 4.
        std::vector<int> pixels;
        for (int y = 0; y < kDisplaySize; ++y)
            for (int x = 0; x < kDisplaySize; ++x)
                for (int channel : ReadPixel(x, y))
                    pixels.push_back(channel);
        return pixels;
    }
};

TEST_F(GfxDeviceWorkerGLES30Test, WorkerThreadDrawsTheSamePixelsAsADirectRun)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    DrawWorkerScene(device);
    device.FinishRendering();
    const std::vector<int> direct = ReadAll();
    // Compares red values: pixel (0, 0) lies in the blue clear, and pixel (2, 3), at index (3 * 16
    // + 2) * 4 = 200, is the scissor's first corner.
    ASSERT_NE(direct[0], direct[(3 * kDisplaySize + 2) * 4]) << "the scene draws two colours";

    // Wipes the direct run's picture, so that equal pixels at the end can only come from the
    // worker's replay.
    device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.FinishRendering();
    ASSERT_NE(direct, ReadAll());

    s_WorkerTestContext = m_Context.get();
    s_WorkerEventOnNamedThread = false;
    GfxDeviceServices services = GetGfxDeviceServices();
    services.acquireGraphicsContext = &AcquireWorkerTestContext;
    services.releaseGraphicsContext = &ReleaseWorkerTestContext;
    services.sendPluginRenderEvent = &RecordWorkerEventThread;
    ScopedGfxDeviceServices scoped(services);

    StreamRingBuffer stream;
    ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeThreaded, kGfxDefaultRingSize));
    {
        // The inner scope ends the worker before the final checks, while the stream it points to
        // is still alive.
        GfxDeviceWorker worker(4, &stream);
        worker.Start(&device, true);
        EXPECT_EQ(nullptr, GlesContext::GetCurrent()) << "the context did not leave the main thread";
        GfxCommandWriter writer(stream);
        WriteWorkerScene(writer);
        // One reply is awaited after the scene and another after the quit command, so the drawing
        // is done before the worker is told to stop.
        worker.WaitForReply();
        writer.WriteCommand(kGfxCmdQuit);
        writer.Submit();
        worker.WaitForReply();
        EXPECT_FALSE(worker.IsStreamBroken());
    }
    EXPECT_TRUE(s_WorkerEventOnNamedThread.load()) << "the commands did not run on KeltoGfxDeviceWorker";
    // Fatal on failure, because ReadAll reads through the context current on this thread.
    ASSERT_EQ(m_Context.get(), GlesContext::GetCurrent()) << "the context did not come back";
    EXPECT_EQ(direct, ReadAll());
    s_WorkerTestContext = nullptr;
}
