// The render worker replaying command streams on the recording null device:
// the same device calls as calling it directly, replies through reply slots
// and semaphores, the capability read-back, fences, and a stream with an
// opcode that carries no command.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/ClientReservedHandles.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One command written with the table's write primitives.
template<class... Values>
void WriteWorkerCommand(GfxCommandWriter& writer, int32_t opcode, const Values&... values)
{
    // The trailing null ends the list and keeps the array from being empty. Only addresses are
    // passed, so the writer goes by the opcode for the sizes: each value must have exactly the
    // width the command expects, which explains the explicit int32_t and uint64_t at the calls.
    const void* pointers[] = {static_cast<const void*>(&values)..., nullptr};
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(writer.WriteCommandValues(opcode, pointers));
}

// The same operation in two forms: as a call on the device and as a command in the stream. The
// name appears in failure messages.
struct WorkerStep
{
    const char* name;
    std::function<void(GfxDevice&)> direct;
    std::function<void(GfxCommandWriter&)> write;
};

// Written as a single value of four consecutive integers.
struct WorkerRect
{
    int32_t x, y, width, height;
};

// The layout of the render target command. The final pad fills up the last eight bytes, so the
// record contains no gaps of unknown content.
struct WorkerTargets
{
    // Addresses of client surfaces, from which the worker finds the real ones. A null entry within
    // the count stands for the back buffer, and so does a null depth.
    ClientDeviceRenderSurface* colors[4];
    ClientDeviceRenderSurface* depth;
    int32_t count, mipLevel, face, pad;
};

class GfxDeviceWorkerTest : public ::testing::Test
{
protected:
    // 4096 bytes are plenty here, as the tests submit and replay only a few commands at a time.
    void SetUp() override { ASSERT_TRUE(m_Stream.Create(StreamRingBuffer::kModeThreaded, 4096)); }

    // The workers are locals of the tests and so are destroyed before the stream and the device
    // they point to.
    StreamRingBuffer m_Stream;
    RecordingNullGfxDevice m_Device;
};
} // namespace

TEST_F(GfxDeviceWorkerTest, ReplayMakesTheSameCallsAsCallingTheDeviceDirectly)
{
    // Client objects the worker fills while the stream plays.
    static ClientDeviceBlendState s_Blend;
    static ClientDeviceDepthState s_Depth;
    // Static like the two states, so that the writing lambdas can use it without capturing it; its
    // address is what travels in the stream.
    static ClientDeviceRenderSurface* s_Surface;
    // Statics keep their contents when the test is repeated in one process, so the objects are
    // emptied before they are described.
    s_Blend = {};
    s_Blend.description.srcBlend = kBlendSrcAlpha;
    s_Blend.description.dstBlend = kBlendOneMinusSrcAlpha;
    s_Depth = {};
    s_Depth.description.depthFunc = kFuncLEqual;
    s_Surface = new ClientDeviceRenderSurface();
    // The direct calls need handles of their own. The create steps fill these in and later steps
    // use them, which is why they are captured by reference.
    const GfxBlendState* directBlend = nullptr;
    const GfxDepthState* directDepth = nullptr;
    RenderSurfaceHandle directSurface;

    Matrix4x4f world;
    world.SetIdentity();
    // A single value off the diagonal, which would give itself away if the matrix were transposed
    // on its way through the stream.
    world.Get(0, 3) = 2.5f;
    const ColorRGBA color(0.25f, 0.5f, 0.75f, 1.0f);
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    // The order matters: a step may use what an earlier one created, and the surface is destroyed
    // only after the back buffer has replaced it as the target.
    const std::vector<WorkerStep> steps = {
        {"InvalidateState", [](GfxDevice& d) { d.InvalidateState(); },
         [](GfxCommandWriter& w) { w.WriteCommand(kGfxCmdInvalidateState); }},
        {"CreateBlendState", [&](GfxDevice& d) { directBlend = d.CreateBlendState(s_Blend.description); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdCreateBlendState, reinterpret_cast<uint64_t>(&s_Blend)); }},
        {"SetBlendState", [&](GfxDevice& d) { d.SetBlendState(directBlend, 0.5f); },
         [](GfxCommandWriter& w) {
             // The stream names the client's object, not the device's state. The worker looks up
             // the real state that the create command stored in it, so creation must have been
             // replayed first.
             WriteWorkerCommand(w, kGfxCmdSetBlendState, reinterpret_cast<uint64_t>(&s_Blend), 0.5f);
         }},
        {"SetBlendStateNone", [](GfxDevice& d) { d.SetBlendState(nullptr, 0.25f); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetBlendState, uint64_t(0), 0.25f); }},
        {"CreateDepthState", [&](GfxDevice& d) { directDepth = d.CreateDepthState(s_Depth.description); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdCreateDepthState, reinterpret_cast<uint64_t>(&s_Depth)); }},
        {"SetDepthState", [&](GfxDevice& d) { d.SetDepthState(directDepth); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetDepthState, reinterpret_cast<uint64_t>(&s_Depth)); }},
        {"SetWorldMatrix", [&](GfxDevice& d) { d.SetWorldMatrix(world); },
         [&](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetWorldMatrix, world); }},
        {"SetViewport", [](GfxDevice& d) { d.SetViewport(1, 2, 30, 40); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetViewport, WorkerRect{1, 2, 30, 40}); }},
        {"SetScissorRect", [](GfxDevice& d) { d.SetScissorRect(3, 4, 5, 6); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetScissorRect, WorkerRect{3, 4, 5, 6}); }},
        {"SetColor", [&](GfxDevice& d) { d.SetColor(color); },
         [&](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdSetColor, color); }},
        {"UploadTexture2D",
         [&](GfxDevice& d) {
             // Two by two pixels in 16 bytes, which is 4 bytes per pixel.
             d.UploadTexture2D(TextureID(77), kTexDim2D, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
         },
         [&](GfxCommandWriter& w) {
             // Eight bytes for the texture and ten integers, 48 bytes without a gap. The order
             // differs from the call only in the leading names, but it has to be the one the
             // worker reads.
             struct
             {
                 uint64_t texture;
                 int32_t dimension, dataSize, width, height, format, mipCount, flags, skip, usage, colorSpace;
             } record = {77, kTexDim2D, 16, 2, 2, 4, 1, 0, 0, 0, 0};
             WriteWorkerCommand(w, kGfxCmdUploadTexture2D, record);
             // The pixels follow the record. The worker learns their length from dataSize, so the
             // two must agree on 16.
             w.WriteBufferData(pixels, 16);
         }},
        {"SetTexture", [](GfxDevice& d) { d.SetTexture(kShaderFragment, 1, 1, TextureID(77), kTexDim2D, 0.5f); },
         [](GfxCommandWriter& w) {
             // The pad after three integers puts the 64-bit texture at offset 16, where it is
             // aligned.
             struct
             {
                 int32_t stage, unit, sampler, pad;
                 uint64_t texture;
                 int32_t dimension;
                 float bias;
             } record = {kShaderFragment, 1, 1, 0, 77, kTexDim2D, 0.5f};
             WriteWorkerCommand(w, kGfxCmdSetTexture, record);
         }},
        {"SetTextureName", [](GfxDevice& d) { d.SetTextureName(TextureID(77), "_MainTex"); },
         [](GfxCommandWriter& w) { w.WriteSetTextureName(77, "_MainTex"); }},
        {"CreateRenderColorSurface",
         [&](GfxDevice& d) {
             directSurface = d.CreateRenderColorSurface(TextureID(90), 8, 4, 1, 0, kTexDim2D, 0, 0);
         },
         [](GfxCommandWriter& w) {
             // Eight bytes and eight 4-byte fields including the pad, 40 in all, so the record
             // ends on a multiple of eight.
             struct
             {
                 uint64_t texture;
                 int32_t width, height, samples, fifth, dimension, format;
                 uint32_t flags;
                 int32_t pad;
             } record = {90, 8, 4, 1, 0, kTexDim2D, 0, 0, 0};
             // The client surface goes first, as a value of its own: it is where the worker keeps
             // the surface it creates, for the later target and destroy commands.
             WriteWorkerCommand(w, kGfxCmdCreateRenderColorSurface, reinterpret_cast<uint64_t>(s_Surface), record);
         }},
        {"SetRenderTargets",
         [&](GfxDevice& d) {
             // The direct call has to name the back buffer's depth surface, where the stream only
             // carries null.
             RenderSurfaceHandle colors[1] = {directSurface};
             d.SetRenderTargets(1, colors, d.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
         },
         [](GfxCommandWriter& w) {
             WriteWorkerCommand(w, kGfxCmdSetRenderTargets,
                                WorkerTargets{{s_Surface, nullptr, nullptr, nullptr}, nullptr, 1, 0, kCubeFaceUnknown, 0});
         }},
        {"Clear", [&](GfxDevice& d) { d.Clear(7, color, 1.0f, 3); },
         [&](GfxCommandWriter& w) {
             struct
             {
                 uint32_t flags;
                 ColorRGBA color;
                 float depth;
                 int32_t stencil;
             } record = {7, color, 1.0f, 3};
             WriteWorkerCommand(w, kGfxCmdClear, record);
         }},
        {"ImmediateBegin", [](GfxDevice& d) { d.ImmediateBegin(kPrimitiveTriangles); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdImmediateBegin, int32_t(kPrimitiveTriangles)); }},
        {"ImmediateVertex", [](GfxDevice& d) { d.ImmediateVertex(1, 2, 3); },
         [](GfxCommandWriter& w) {
             const float v[3] = {1, 2, 3};
             WriteWorkerCommand(w, kGfxCmdImmediateVertex, v);
         }},
        {"ImmediateEnd", [](GfxDevice& d) { d.ImmediateEnd(); },
         [](GfxCommandWriter& w) { w.WriteCommand(kGfxCmdImmediateEnd); }},
        {"SetRenderTargetsBackBuffer",
         [](GfxDevice& d) {
             // Spells out for the direct call what a count of 1 with a null colour means in the
             // stream.
             RenderSurfaceHandle colors[1] = {d.GetBackBufferColorSurface()};
             d.SetRenderTargets(1, colors, d.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
         },
         [](GfxCommandWriter& w) {
             WriteWorkerCommand(w, kGfxCmdSetRenderTargets,
                                WorkerTargets{{nullptr, nullptr, nullptr, nullptr}, nullptr, 1, 0, kCubeFaceUnknown, 0});
         }},
        {"DestroyRenderSurface", [&](GfxDevice& d) { d.DestroyRenderSurface(directSurface); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdDestroyRenderSurface, reinterpret_cast<uint64_t>(s_Surface)); }},
        {"ReservedFourIntOp", [](GfxDevice& d) { d.ReservedFourIntOp(1, 2, 3, 4); },
         [](GfxCommandWriter& w) {
             // In the stream three of the numbers are 64 bits wide although the direct call takes
             // plain values. The casts follow the stream's layout; a wrong width would shift
             // everything after it.
             WriteWorkerCommand(w, kGfxCmdReservedFourIntOp, uint64_t(1), uint64_t(2), uint64_t(3), int32_t(4));
         }},
        {"ReservedTripleOpB", [](GfxDevice& d) { d.ReservedTripleOpB(1, 2, 3); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdReservedTripleOpB, int32_t(1), uint64_t(2), int32_t(3)); }},
        {"DeleteTexture", [](GfxDevice& d) { d.DeleteTexture(TextureID(77)); },
         [](GfxCommandWriter& w) { WriteWorkerCommand(w, kGfxCmdDeleteTexture, uint64_t(77)); }},
    };

    // A second device takes the direct calls, so each has a call list of its own to compare.
    RecordingNullGfxDevice direct;
    for (const WorkerStep& step : steps)
        step.direct(direct);

    GfxDeviceWorker worker(4, &m_Stream);
    // With false the worker starts no thread, and each RunCommand replays one command on the
    // calling thread. That keeps the test in step and free of races.
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    for (const WorkerStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.write(writer);
        // Has to come before RunCommand: writer and reader share this thread, so nobody else could
        // hand over the data while the reader waits for it.
        writer.Submit();
        ASSERT_TRUE(worker.RunCommand());
    }
    // Comparing the whole text finds calls that are missing, added, out of order or made with
    // other arguments.
    EXPECT_EQ(direct.GetCallsText(), m_Device.GetCallsText());
    // Makes sure that the lists didn't match merely because both were empty.
    EXPECT_GE(m_Device.CountCalls("SetRenderTargets"), 2);
    // The surface made through the stream must also have been destroyed through it.
    EXPECT_EQ(0u, m_Device.GetLiveSurfaceCount());
}

TEST_F(GfxDeviceWorkerTest, SynchronousCommandsAnswerThroughTheirReplySlots)
{
    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    // Makes the null device report success, so the reply to expect is 1.
    m_Device.SetReadbackResult(true);

    uint8_t pixels[4] = {};
    // Neither 0 nor 1, so an answer that was never written can't pass for a real one.
    uint8_t readbackResult = 0xEE;
    // Carries the addresses of the pixels and of the result byte, both on this stack. They have to
    // stay alive until the reply has arrived.
    struct
    {
        int32_t x, y, width, height;
        uint8_t* destination;
        uint8_t* result;
    } readback = {0, 0, 1, 1, pixels, &readbackResult};
    WriteWorkerCommand(writer, kGfxCmdReadbackPixels, readback);
    writer.Submit();
    ASSERT_TRUE(worker.RunCommand());
    // Each synchronous command signals once and each signal is collected once. A skipped wait
    // would leave a signal behind and let the next wait return too early.
    worker.WaitForReply();
    EXPECT_EQ(1, readbackResult);

    uint8_t invalidResult = 0xEE;
    WriteWorkerCommand(writer, kGfxCmdHandleInvalidState, reinterpret_cast<uint64_t>(&invalidResult));
    // Two synchronous commands in one submission: they are still run and answered one by one.
    writer.WriteCommand(kGfxCmdFinishRendering);
    writer.Submit();
    ASSERT_TRUE(worker.RunCommand());
    worker.WaitForReply();
    EXPECT_EQ(1, invalidResult); // the null device is always valid
    ASSERT_TRUE(worker.RunCommand());
    worker.WaitForReply();
    EXPECT_EQ(1, m_Device.CountCalls("FinishRendering"));

    int32_t pair[2] = {0, 0};
    // The pad after five integers brings the result pointer to offset 32, aligned to eight bytes.
    struct
    {
        uint64_t first;
        int32_t arguments[5], pad;
        int32_t* result;
    } query = {1, {2, 3, 4, 5, 6}, 0, pair};
    WriteWorkerCommand(writer, kGfxCmdQueryReservedTexturePair, query);
    writer.Submit();
    ASSERT_TRUE(worker.RunCommand());
    worker.WaitForReply();
    EXPECT_EQ(1, pair[0]); // the base device's answer
    EXPECT_EQ(1, pair[1]);
}

TEST_F(GfxDeviceWorkerTest, CapabilityReadBackFillsTheValuesBehindTheStrings)
{
    // The capabilities are global. The test changes two limits that it can recognise and puts the
    // whole record back at the end.
    GraphicsCaps saved = g_GraphicsCaps;
    g_GraphicsCaps.maxTextureSize = 4096;
    g_GraphicsCaps.maxColorTargets = 3;
    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);

    // The client offers this many bytes for the answer and announces the number in the command.
    constexpr uint32_t kChunk = 1024;
    writer.WriteCommand(kGfxCmdReadCapabilities);
    writer.WriteValue<uint32_t>(kChunk);
    // Four bytes for the length of the answer plus the chunk, rounded up to a multiple of four:
    // (1024 + 7) & ~3 = 1028.
    const uint32_t slotSize = (kChunk + 7) & ~3u;
    // The slot lies inside the stream itself, right behind the command. The worker writes its
    // answer there in place and the client reads it from the same memory.
    auto* slot = static_cast<uint8_t*>(m_Stream.GetWriteDataPointer(slotSize, 4));
    ASSERT_NE(nullptr, slot);
    // Minus one means "no answer yet", as a real length is never negative.
    const int32_t unanswered = -1;
    std::memcpy(slot, &unanswered, 4);
    writer.Submit();
    ASSERT_TRUE(worker.RunCommand());

    int32_t answered = 0;
    std::memcpy(&answered, slot, 4);
    GraphicsCaps received; // the client's own record, strings kept
    received.rendererString = "client";
    // Only the part from this field to the end travels as raw bytes. The strings lie before it,
    // and copying those bytewise would leave two records owning the same memory.
    const size_t start = offsetof(GraphicsCaps, shaderCapabilityLevel);
    // The whole remainder has to arrive in this one answer, so it must fit into the 1024 bytes
    // offered.
    ASSERT_EQ(static_cast<int32_t>(sizeof(GraphicsCaps) - start), answered);
    std::memcpy(reinterpret_cast<uint8_t*>(&received) + start, slot + 4, answered);
    EXPECT_EQ(4096, received.maxTextureSize);
    EXPECT_EQ(3, received.maxColorTargets);
    EXPECT_EQ("client", received.rendererString);
    g_GraphicsCaps = saved;
}

TEST_F(GfxDeviceWorkerTest, WaitForFenceComparesAcrossWrapAround)
{
    GfxDeviceWorker worker(4, &m_Stream);
    // With true the worker has a thread of its own, which replays commands as soon as they are
    // submitted; the test must not call RunCommand then.
    worker.Start(&m_Device, true);
    GfxCommandWriter writer(m_Stream);
    // Two steps before the 32-bit counter wraps round to zero.
    worker.SetReachedFence(0xFFFFFFFEu);
    // Equal and behind return at once, also across the wrap.
    worker.WaitForFence(0xFFFFFFFEu);
    // 0xFFFFFFFE - 0x7FFFFFFF = 0x7FFFFFFF, the largest distance that is still positive as a
    // signed number and so counts as already reached. A plain comparison would give the same
    // answer here, but not for the wait on fence 1 below.
    worker.WaitForFence(0x7FFFFFFFu);
    for (int i = 0; i < 3; ++i)
        writer.WriteCommand(kGfxCmdInsertCPUFence);
    writer.Submit();
    worker.WaitForFence(1u); // two wraps ahead: 0xFFFFFFFF, 0, 1
    EXPECT_EQ(1u, worker.GetReachedFence());
    // The quit and its reply end the thread's work on the stream before worker, writer and stream
    // go out of scope.
    writer.WriteCommand(kGfxCmdQuit);
    writer.Submit();
    worker.WaitForReply();
}

TEST_F(GfxDeviceWorkerTest, UnknownOpcodeLogsOnceStopsTheStreamAndAnswersWaits)
{
    // Set up before the worker's thread exists, so the message can't be missed.
    ConsoleCapture console;
    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, true);
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCmdBeginFrame);
    // Has no command behind it. A reader can't know how long such a command would be, so it can't
    // find the next one and has to stop.
    writer.WriteCommand(10002);
    writer.WriteCommand(kGfxCmdEndFrame); // never reached
    writer.WriteCommand(kGfxCmdFinishRendering);
    writer.Submit();
    worker.WaitForReply(); // must not hang
    // The flag is set on the worker's thread, so the test polls for it instead of reading it once.
    ASSERT_TRUE(WaitFor([&] { return worker.IsStreamBroken(); })) << "the worker never stopped the stream";
    // On a broken stream no reply, fence or frame will come any more. These waits must return all
    // the same, or the client would hang for good.
    worker.WaitForReply();
    worker.WaitForFence(5);
    worker.WaitForPresent(0);
    // The message names the opcode before the bad one as well, here the begin of the frame, and
    // the commands behind it don't produce further messages.
    EXPECT_EQ(1, console.Count("Gfx command not handled: 10002 (Last command: 10073)"));
    writer.WriteCommand(kGfxCmdQuit);
    writer.Submit();
    worker.WaitForReply();
}

// The caller's vertex and index memory may change as soon as the call
// returns: the worker must draw what was given at the time of the call.
TEST_F(GfxDeviceWorkerTest, BatchingReplaysCopiesOfTheCallersMemory)
{
    // Three floats and nothing else, so the stride is 12 bytes.
    struct BatchVertex
    {
        float position[3];
    };
    // One bit per shader channel; only the position is used.
    constexpr uint32_t kMask = 1u << kShaderChannelVertex;
    std::vector<BatchVertex> vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}};
    // Two triangles sharing an edge, drawn from four vertices.
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    VertexBufferData source;
    source.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // The source only points at the vector's memory. That is the very memory overwritten later, so
    // a pointer kept in the stream would be noticed.
    source.streams[0] = {kMask, 0, 0, sizeof(BatchVertex), 0};
    source.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    source.bufferSize = uint32_t(vertices.size() * sizeof(BatchVertex));
    source.vertexCount = uint32_t(vertices.size());
    // The last field is a set of topologies, hence the shift.
    const IndexBufferData indexData{indices.data(), uint32_t(indices.size()), 1u << kPrimitiveTriangles};
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    Matrix4x4f moved;
    moved.SetIdentity();
    // Moves the mesh along x, so that the drawn vertices differ from the source and a transform
    // lost on the way shows.
    moved.Get(0, 3) = 5.0f;

    RecordingNullGfxDevice direct;
    // Room for 16 vertices and 16 indices; the mesh and the loose vertices together need 8 and 12.
    ASSERT_TRUE(direct.BeginDynamicBatching(bindings, kMask, 16, 16, kPrimitiveTriangles));
    direct.DynamicBatchMesh(moved, source, 0, 4, indexData, 0, 6);
    direct.DynamicBatchVertices(moved, vertices.data(), 4, indices.data(), 6, 0);
    direct.EndDynamicBatching(0);

    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    // Has to match the layout the worker reads. The two pads stand where the compiler would
    // otherwise leave gaps before and after the 64-bit capacities.
    struct
    {
        ChannelBindings channels;
        uint32_t mask, pad;
        uint64_t vertexCapacity, indexCapacity;
        int32_t topology, pad2;
    } begin = {bindings, kMask, 0, 16, 16, kPrimitiveTriangles, 0};
    WriteWorkerCommand(writer, kGfxCmdBeginDynamicBatching, begin);
    // This writer and the next copy vertices and indices into the stream, so the caller's memory
    // is no longer needed once they return.
    WriteDynamicBatchMesh(writer, moved, source, 0, 4, indexData, 0, 6);
    // Needs the size in bytes, 4 * 12 = 48, on top of the count, because loose vertices come
    // without a layout from which it could be worked out.
    WriteDynamicBatchVertices(writer, moved, vertices.data(), source.bufferSize, 4, indices.data(), 6, 0);
    WriteWorkerCommand(writer, kGfxCmdEndDynamicBatching, int32_t(0));
    writer.Submit();
    // The caller reuses its memory before the worker gets to the commands.
    for (BatchVertex& vertex : vertices)
        vertex.position[1] = 99.0f;
    // Every index becomes 3, so triangles read from this memory would collapse to a point.
    std::fill(indices.begin(), indices.end(), uint16_t(3));

    // Begin, mesh, vertices and end: four commands, one call each.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(worker.RunCommand()) << "command " << i;
    EXPECT_EQ(direct.GetCallsText(), m_Device.GetCallsText());
    // The contents of the dynamic buffer are compared as well, so that stale or changed vertex
    // data can't hide behind matching calls.
    EXPECT_EQ(direct.GetNullDynamicVBO().GetDrawnVertices(), m_Device.GetNullDynamicVBO().GetDrawnVertices());
    EXPECT_EQ(direct.GetNullDynamicVBO().GetDrawnIndices(), m_Device.GetNullDynamicVBO().GetDrawnIndices());
    // Two empty buffers would be equal too, so something must really have been drawn.
    EXPECT_FALSE(m_Device.GetNullDynamicVBO().GetDrawnIndices().empty());
}

namespace
{
struct WorkerVertex
{
    float position[3];
};

// Three vertices in stream 0, mappable.
VertexBufferData WorkerVertexData(const std::vector<WorkerVertex>& vertices)
{
    // Only points into the given vector, which has to live until the data has been taken over.
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0] = {1u << kShaderChannelVertex, 0, 0, sizeof(WorkerVertex), 0};
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = uint32_t(vertices.size() * sizeof(WorkerVertex));
    data.vertexCount = uint32_t(vertices.size());
    return data;
}

// Returns a copy of stream 0, or nothing when mapping fails, so a failure shows up as a mismatch
// and not as a crash.
std::vector<uint8_t> MappedBytes(VBO& vbo)
{
    MappedStream mapped;
    if (!vbo.MapVertexStream(mapped, 0))
        return {};
    const auto* bytes = static_cast<const uint8_t*>(mapped.pointer);
    // Copied before the stream is unmapped, because the pointer is good only while it is mapped.
    std::vector<uint8_t> copy(bytes, bytes + mapped.stride * mapped.vertexCount);
    vbo.UnmapVertexStream(0);
    return copy;
}
} // namespace

namespace
{
// The job is a plain function that gets nothing but the skinning record, so it leaves what it saw
// in these file-level variables.
std::vector<uint8_t> s_SkinJobSource;
std::vector<int32_t> s_SkinJobInfluences;

// Stands in for the meshes' skinning: copies the source and notes what the
// job read.
void WorkerTestSkinJob(SkinMeshInfo* job)
{
    const auto* source = static_cast<const uint8_t*>(job->source);
    s_SkinJobSource.assign(source, source + job->sourceStride * job->vertexCount);
    const auto* influences = static_cast<const int32_t*>(job->boneInfluences);
    // Taking one integer per vertex is right only for one bone per vertex, which is how the test
    // sets up its record.
    s_SkinJobInfluences.assign(influences, influences + job->vertexCount);
    // Copies without skinning anything, so the bytes in the destination have to equal the source.
    std::memcpy(job->destination, job->source, size_t(job->sourceStride) * job->vertexCount);
}
} // namespace

// A skinning job runs on the render thread after the caller has moved on: it
// must read the vertices and influences as they were at the call.
TEST_F(GfxDeviceWorkerTest, SkinningJobsReadCopiesOfTheCallersMemory)
{
    // Emptied first, so a job that never ran can't pass on what an earlier run left behind.
    s_SkinJobSource.clear();
    s_SkinJobInfluences.clear();
    // Starts from the services now installed and changes two of them: the test's job does the
    // skinning, and the release function is taken out.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.skinMeshJob = &WorkerTestSkinJob;
    services.releaseSkinJob = nullptr;
    ScopedGfxDeviceServices scoped(services);

    std::vector<WorkerVertex> vertices = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
    // Kept for the comparison, because the working copy is overwritten before the job runs.
    const std::vector<WorkerVertex> original = vertices;
    std::vector<int32_t> influences = {0, 1, 2};
    SkinMeshInfo skin;
    std::memset(&skin, 0, sizeof(skin));
    skin.bonesPerVertex = 1;
    skin.boneInfluences = influences.data();
    skin.source = vertices.data();
    skin.sourceStride = sizeof(WorkerVertex);
    skin.destinationStride = sizeof(WorkerVertex);
    skin.vertexCount = 3;

    VBO* vbo = m_Device.CreateVBO();
    // The stream has to be dynamic, as the job's result is written into it and read back through a
    // mapping.
    vbo->SetStreamMode(0, kStreamModeDynamic);
    // The buffer starts with zeros, so finding the source's bytes in it proves that the job wrote
    // them.
    const std::vector<WorkerVertex> zero(3, WorkerVertex{{0, 0, 0}});
    vbo->SetVertexData(WorkerVertexData(zero));
    ThreadedVBOCell cell{vbo}; // the real-VBO cell of a threaded buffer

    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    WriteWorkerCommand(writer, kGfxCmdBeginSkinning, int32_t(1));
    // Passes the address of the cell and not the buffer's. The worker takes the real buffer from
    // the cell when it replays the command.
    WriteSkinMesh(writer, skin, reinterpret_cast<void**>(&cell));
    writer.WriteCommand(kGfxCmdEndSkinning);
    writer.Submit();
    // Changed after submission and before replay, the moment at which a command holding plain
    // pointers would pick up the wrong data.
    for (WorkerVertex& vertex : vertices)
        vertex.position[0] = 99.0f;
    std::fill(influences.begin(), influences.end(), 42);

    // Begin, the mesh and the end. All three are replayed before the results are read, since the
    // job has to be finished by then.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(worker.RunCommand()) << "command " << i;
    const auto* originalBytes = reinterpret_cast<const uint8_t*>(original.data());
    // Three vertices of 12 bytes make 36.
    EXPECT_EQ(std::vector<uint8_t>(originalBytes, originalBytes + 36), s_SkinJobSource);
    EXPECT_EQ(std::vector<int32_t>({0, 1, 2}), s_SkinJobInfluences);
    EXPECT_EQ(s_SkinJobSource, MappedBytes(*vbo)) << "the job did not write into the real buffer";
    m_Device.DeleteVBO(vbo);
}

// The render thread's frame is timed into clientFrameTime, and the client
// reads the counters of the last synchronised frame without losing its own.
TEST_F(GfxDeviceWorkerTest, FrameStatisticsReachTheClientThroughSynchronize)
{
    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    writer.WriteCommand(kGfxCmdBeginFrameStats);
    // Triangles, vertices and draw calls, in the order of the device's AddBatchingStats.
    const int32_t counts[3] = {12, 30, 4};
    WriteWorkerCommand(writer, kGfxCmdAddBatchingStats, counts);
    writer.WriteCommand(kGfxCmdEndFrameStats);
    // Comes after the end of the frame, so the published copy includes the frame's time.
    writer.WriteCommand(kGfxCmdSynchronizeStats);
    writer.Submit();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(worker.RunCommand()) << "command " << i;
    EXPECT_FALSE(m_Device.GetFrameStats().inFrame);
    // A replayed frame is timed into clientFrameTime, and frameTime stays untouched.
    EXPECT_EQ(0.0f, m_Device.GetFrameStats().frameTime) << "the worker's frame is the client frame";

    GfxDeviceStats client;
    // Two values that belong to the client, set so that the test can see whether the merge
    // overwrites them.
    client.draw.coreCounter = 5;
    client.screenWidth = 7;
    // Takes over the batch counters and the render thread's time, and leaves the client's core
    // counter and screen size as they were.
    worker.GetLastFrameStats(client);
    EXPECT_EQ(1, client.draw.batches);
    EXPECT_EQ(4, client.draw.batchedDrawCalls);
    EXPECT_EQ(12, client.draw.batchedTriangles);
    EXPECT_EQ(m_Device.GetFrameStats().clientFrameTime, client.clientFrameTime);
    EXPECT_EQ(5, client.draw.coreCounter);
    EXPECT_EQ(7, client.screenWidth);
}

// Commands whose length depends on counts and sizes inside them: each one
// read must leave the reader on the next command, and the handle cells and
// records the worker frees must be freed (the address sanitizer's leak check).
TEST_F(GfxDeviceWorkerTest, CountedAndStreamedCommandsKeepTheStreamInStep)
{
    GfxDeviceWorker worker(4, &m_Stream);
    worker.Start(&m_Device, false);
    GfxCommandWriter writer(m_Stream);
    // The client side of a handle that doesn't exist yet. The stream carries the cell's address,
    // the create command fills it, and the destroy command frees it, so the test doesn't.
    uintptr_t* program = CreateClientHandleCell();
    // Each is freed by the destroy command near the end of the list and must not be used after it.
    ClientHandleRecord* buffers[2] = {CreateClientHandleRecord(16), CreateClientHandleRecord(32)};
    const uint8_t payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint8_t readBack[4] = {};
    // Addresses travel as 64-bit values whatever the size of a pointer on the platform.
    const auto address = [](const void* pointer) { return uint64_t(reinterpret_cast<uintptr_t>(pointer)); };

    // The order counts: the program is created before it is used and destroyed last. The loop
    // below also relies on the read-back being at index 3.
    const std::vector<std::function<void()>> commands = {
        [&] {
            // Two entries and 20 floats. The first entry uses 4 floats from offset 0 and the
            // second 4 * 4 = 16 from offset 4.
            const int32_t counts[2] = {2, 20};
            PropertyBlockEntry entries[2];
            entries[0] = {5, 1, 4, 0, 0, 1, 0};
            entries[1] = {6, 4, 4, 0, 0, 1, 4};
            std::vector<float> values(20, 0.5f);
            WriteWorkerCommand(writer, kGfxCmdSetMaterialProperties, counts);
            // The arrays follow the counts directly, entries first, each aligned to four bytes.
            writer.WriteArray(entries, 2, sizeof(PropertyBlockEntry), 4);
            writer.WriteArray(values.data(), 20, sizeof(float), 4);
        },
        [&] {
            // Ten bytes aren't a multiple of four, so this also checks that reader and writer skip
            // the same padding after the payload.
            const int32_t record[8] = {77, 0, 1, 2, 3, 10, 0, 0}; // texture, a, b, c, size, seventh
            WriteWorkerCommand(writer, kGfxCmdUploadReservedTextureBlock, record);
            writer.WriteBufferData(payload, 10);
        },
        [&] {
            WriteWorkerCommand(writer, kGfxCmdSetReservedBufferData, uint64_t(3), uint64_t(10));
            // Streaming data is written by another function than the buffer data above, so its
            // size and padding need a check of their own.
            writer.WriteStreamingData(payload, 10);
        },
        [&] { WriteWorkerCommand(writer, kGfxCmdGetReservedBufferData, uint64_t(3), uint64_t(4), address(readBack)); },
        [&] {
            // An odd length of 7, again to test the padding.
            WriteWorkerCommand(writer, kGfxCmdCreateReservedProgram, address(program), uint64_t(7));
            writer.WriteStreamingData(payload, 7);
        },
        [&] {
            // The count comes first and tells the worker how many addresses to read.
            WriteWorkerCommand(writer, kGfxCmdCreateReservedBuffers, int32_t(2));
            for (ClientHandleRecord* record : buffers)
                writer.WriteValue(address(record));
        },
        [&] {
            // The 2 is the number of entries, and each entry is an address followed by three
            // integers. After them comes one shared block of five bytes with its size in front.
            WriteWorkerCommand(writer, kGfxCmdSetReservedProgramParams, int32_t(2), int32_t(9));
            for (int i = 0; i < 2; ++i)
            {
                writer.WriteValue(address(program));
                for (int32_t value : {1, 2, 3})
                    writer.WriteValue(value);
            }
            writer.WriteValue(uint64_t(5));
            writer.WriteStreamingData(payload, 5);
        },
        [&] {
            // Four lists, each with its own count in front. The third is empty: its count is all
            // there is, and the reader must go straight on to the next count.
            writer.WriteCommand(kGfxCmdSetReservedProgramResources);
            writer.WriteValue(int32_t(1)); // (address, int32)
            writer.WriteValue(address(program));
            writer.WriteValue(int32_t(4));
            writer.WriteValue(int32_t(2)); // (uint32)
            writer.WriteValue(uint32_t(5));
            writer.WriteValue(uint32_t(6));
            writer.WriteValue(int32_t(0)); // (address, int32)
            writer.WriteValue(int32_t(1)); // (address, address, int32)
            writer.WriteValue(address(program));
            writer.WriteValue(address(program));
            writer.WriteValue(int32_t(7));
        },
        [&] {
            // Uses the handle that the create command has put into the cell.
            WriteWorkerCommand(writer, kGfxCmdDispatchReservedProgram, address(program), int32_t(1), int32_t(2),
                               int32_t(3));
        },
        [&] {
            WriteWorkerCommand(writer, kGfxCmdDestroyReservedBuffers, int32_t(2));
            for (ClientHandleRecord* record : buffers)
                writer.WriteValue(address(record));
        },
        [&] { WriteWorkerCommand(writer, kGfxCmdDestroyReservedProgram, address(program)); },
    };
    for (size_t i = 0; i < commands.size(); ++i)
    {
        SCOPED_TRACE(i);
        commands[i]();
        // A marker behind each command, with the command's index as x. If the worker read too
        // little or too much, it would take the wrong bytes for the next opcode and this viewport
        // would never arrive.
        WriteWorkerCommand(writer, kGfxCmdSetViewport, WorkerRect{int32_t(i), 0, 1, 1});
        writer.Submit();
        ASSERT_TRUE(worker.RunCommand());
        // Index 3 is the read-back, the one synchronous command in the list. Its reply is
        // collected here so that it doesn't stay behind.
        if (i == 3)
            worker.WaitForReply();
        ASSERT_TRUE(worker.RunCommand()) << "the command's tail was not read whole";
        // The x value ties the call to this round, so a viewport left over from the round before
        // can't satisfy the check.
        EXPECT_EQ("SetViewport(" + std::to_string(i) + ", 0, 1, 1)", m_Device.GetCalls().back());
    }
}
