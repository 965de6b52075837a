// The recording client's vertex buffers and dynamic chunks on the recording
// null device: mapped streams, mode changes, chunk release rules, the real
// buffer's arrival, and the direct path while the client's thread holds the
// device.

#include "GfxDeviceClientTestFixture.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/Client/ThreadedVBO.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <vector>

namespace
{
// Three vertices: positions in stream 0, colours in stream 1.
struct ThreadedVBOTestData
{
    // The 64 bytes hold positions at 0 to 35 and colours at 48 to 59; the remaining bytes belong
    // to neither stream.
    std::vector<uint8_t> bytes;
    VertexBufferData data;

    ThreadedVBOTestData() : bytes(3 * 12 + 16 + 3 * 4)
    {
        // Values run from 1 to 64, so the 0x7f and 0xab fills used by the tests cannot be mistaken
        // for source data.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i + 1);
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 4};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.streams[1] = {1u << kShaderChannelColor, 48, 0, 4, 0};
        // This points into the struct's own vector, so a copied struct would still refer to the
        // original's bytes.
        data.buffer = bytes.data();
        data.bufferSize = uint32_t(bytes.size());
        data.vertexCount = 3;
    }
};

// Runs each test once per client mode. MakeVBO keeps a single pointer, so a test that called it
// twice would leave the first buffer undeleted.
class ThreadedVBOTest : public GfxDeviceClientTestBase, public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { MakeClient(GetParam()); }
    void TearDown() override
    {
        // The buffer has to go before the client, because its destructor sends the delete through
        // the client.
        if (m_VBO)
            m_Client->DeleteVBO(m_VBO);
        DestroyClient();
    }
    ThreadedVBO& MakeVBO()
    {
        m_VBO = static_cast<ThreadedVBO*>(m_Client->CreateVBO());
        return *m_VBO;
    }

    ThreadedVBO* m_VBO = nullptr;
};

// For tests that need a render thread. It keeps no buffer pointer, so a test that creates a buffer
// deletes it itself.
class ThreadedVBOThreadedTest : public GfxDeviceClientTestBase, public ::testing::Test
{
protected:
    void SetUp() override { MakeClient(1); }
    void TearDown() override { DestroyClient(); }
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Modes, ThreadedVBOTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The mode number becomes part of the test's name: 1 is reported as
                             // RenderThread, 2 as NoRenderThread.
                             return info.param == 1 ? std::string("RenderThread") : std::string("NoRenderThread");
                         });

TEST_P(ThreadedVBOTest, UnmappingAStreamClearsOnlyItsFlag)
{
    ThreadedVBO& vbo = MakeVBO();
    // The modes are set before the data, because SetVertexData is the call that copies the
    // mappable streams.
    vbo.SetStreamMode(0, kStreamModeWritePersist);
    vbo.SetStreamMode(1, kStreamModeWritePersist);
    ThreadedVBOTestData source;
    vbo.SetVertexData(source.data);
    MappedStream first, second;
    ASSERT_TRUE(vbo.MapVertexStream(first, 0));
    ASSERT_TRUE(vbo.MapVertexStream(second, 1));
    // Overwrites the whole position stream, 12 * 3 = 36 bytes, while stream 1 stays mapped and
    // untouched.
    std::memset(first.pointer, 0x7f, first.stride * first.vertexCount);
    vbo.UnmapVertexStream(0);
    EXPECT_FALSE(vbo.IsStreamMapped(0));
    EXPECT_TRUE(vbo.IsStreamMapped(1));
    vbo.UnmapVertexStream(1);
    // Calls may still be waiting in the command stream, so the counts mean something only after
    // the worker has caught up.
    Sync();
    EXPECT_EQ(m_Real->CountCalls("UnmapVertexStream"), 2);
    // The real buffer received the rewritten stream.
    MappedStream real;
    // The real buffer belongs to the render thread's side, so the test takes ownership before
    // touching it and gives it back afterwards.
    m_Client->AcquireThreadOwnership();
    ASSERT_TRUE(vbo.GetRealVBO()->MapVertexStream(real, 0));
    // Byte 5 was 6 in the source, so 0x7f can only have come from the rewritten copy.
    EXPECT_EQ(static_cast<const uint8_t*>(real.pointer)[5], 0x7f);
    vbo.GetRealVBO()->UnmapVertexStream(0);
    m_Client->ReleaseThreadOwnership();
}

TEST_P(ThreadedVBOTest, AnUnchangedModeOrIndexFlagSendsNothing)
{
    ThreadedVBO& vbo = MakeVBO();
    vbo.SetStreamMode(0, kStreamModeDynamic);
    vbo.SetStreamMode(0, kStreamModeDynamic);
    vbo.SetDynamicIndices(true);
    vbo.SetDynamicIndices(true);
    // Stream 9 is out of range and has to be dropped before its mode is looked up or sent.
    vbo.SetStreamMode(9, kStreamModeDynamic);
    Sync();
    // Five calls leave two changes: the first mode for stream 0 and the first index flag.
    EXPECT_EQ(static_cast<ClientTestVBO*>(vbo.GetRealVBO())->modeChanges, 2);
    EXPECT_EQ(vbo.GetRealVBO()->GetStreamMode(0), kStreamModeDynamic);
    EXPECT_TRUE(vbo.GetRealVBO()->GetDynamicIndices());
}

TEST_P(ThreadedVBOTest, DrawsReachTheRealBufferWithTheirIndices)
{
    ThreadedVBO& vbo = MakeVBO();
    ThreadedVBOTestData source;
    vbo.SetVertexData(source.data);
    const uint16_t indices[] = {0, 1, 2, 2, 1, 0};
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 6;
    vbo.SetIndexData(indexData);
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Uses the indices stored by SetIndexData, while the next draw brings its own batch; the two
    // must not overwrite each other.
    vbo.Draw(channels, 0, 6, kPrimitiveTriangles, 0, 3);
    const uint16_t batch[] = {2, 1, 0};
    vbo.DrawWithIndices(channels, batch, 3, kPrimitiveTriangles, 0, 3, 3);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("SetVertexData"), 1);
    // The draw with its own indices is counted under another name, so one Draw is expected from
    // the two calls.
    EXPECT_EQ(m_Real->CountCalls("Draw"), 1);
    auto* real = static_cast<ClientTestVBO*>(vbo.GetRealVBO());
    EXPECT_EQ(real->GetIndices(), std::vector<uint16_t>(indices, indices + 6));
    EXPECT_EQ(real->GetLastDrawnIndices(), std::vector<uint16_t>(batch, batch + 3));
    EXPECT_EQ(vbo.GetVertexDataSize(), source.data.bufferSize);
    // Six 16-bit indices take 12 bytes.
    EXPECT_EQ(vbo.GetIndexDataSize(), 12u);
}

// Takes three chunks in turn on one dynamic buffer. The call counts are cumulative, so a refused
// chunk shows up as a count that does not move.
TEST_F(ThreadedVBOThreadedTest, ChunksWithoutTheirIndicesOrVerticesAreNotSentNorDrawn)
{
    DynamicVBO* dynamic = m_Client->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);
    auto& chunks = static_cast<ThreadedDynamicVBO&>(*dynamic);
    const uint32_t mask = 1u << kShaderChannelVertex;
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;

    // Indices asked for, none written.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    std::memset(vertices, 1, 4 * 12);
    // Four vertices were written, but indices were requested and 0 are released, which makes the
    // whole chunk invalid.
    chunks.ReleaseChunk(4, 0);
    EXPECT_FALSE(chunks.IsChunkValid());
    chunks.DrawChunk(channels);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("GetChunk"), 0);
    EXPECT_EQ(m_Real->CountCalls("DrawChunk"), 0);

    // No indices asked for: sent and drawn.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, nullptr));
    std::vector<uint8_t> written(4 * 12);
    // The largest value is 3 * 47 = 141, so the pattern fits a byte without wrapping and each
    // position has its own value.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = uint8_t(3 * i);
    std::memcpy(vertices, written.data(), written.size());
    chunks.ReleaseChunk(4, 0);
    EXPECT_TRUE(chunks.IsChunkValid());
    chunks.DrawChunk(channels);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("GetChunk"), 1);
    EXPECT_EQ(m_Real->CountCalls("DrawChunk"), 1);
    EXPECT_EQ(m_Real->GetNullDynamicVBO().GetDrawnVertices(), written);

    // No vertices: the next draw does nothing.
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // The chunk before this one was valid. Releasing 0 vertices must clear that state, or the next
    // draw would repeat the old chunk.
    chunks.ReleaseChunk(0, 0);
    chunks.DrawChunk(channels);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("GetChunk"), 1);
    EXPECT_EQ(m_Real->CountCalls("DrawChunk"), 1);
}

TEST_F(ThreadedVBOThreadedTest, ABufferMadeOnTheRenderThreadServesTheDirectPath)
{
    auto* vbo = static_cast<ThreadedVBO*>(m_Client->CreateVBO());
    ThreadedVBOTestData source;
    // From here until the release, calls go straight to the real device instead of into the
    // command stream.
    m_Client->AcquireThreadOwnership();
    ASSERT_NE(vbo->GetRealVBO(), nullptr) << "the hand-over comes after the worker made the buffer";
    vbo->SetVertexData(source.data);
    ChannelBindings channels;
    vbo->Draw(channels, 0, 0, kPrimitiveTriangles, 0, 3);
    // No Sync is needed before these counts, since the calls were made directly on this thread.
    EXPECT_EQ(m_Real->CountCalls("SetVertexData"), 1);
    EXPECT_EQ(m_Real->CountCalls("Draw"), 1);
    m_Client->ReleaseThreadOwnership();
    // Deletion goes through the command stream in threaded mode, so the count is read after a
    // Sync.
    m_Client->DeleteVBO(vbo);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("DeleteVBO"), 1);
}

// A client that records as with a render thread but has none: the worker
// catches up only when the client waits, so the real buffer's arrival shows.
TEST(ThreadedVBOWorkerOptionTest, MemorySizeIsZeroUntilTheWorkerMadeTheBuffer)
{
    GfxDeviceServices services = GetGfxDeviceServices();
    ScopedGfxDeviceServices scoped(services);
    // The client creates its real device through this factory, so the test's recording device
    // stands behind it.
    RegisterGfxDeviceFactory(kGfxRendererNull, []() -> GfxDevice* {
        return KELTO_NEW(ClientTestRealDevice, kMemGfxDevice)();
    });
    GfxDevice* device = nullptr;
    {
        // The capture lasts just for the creation call, inside this block.
        ConsoleCapture quiet;
        device = CreateGfxDeviceClient(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateWorkerOption, 0);
    }
    auto* client = dynamic_cast<GfxDeviceClient*>(device);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->GetWorker()->IsRunningThread());
    auto* vbo = static_cast<ThreadedVBO*>(client->CreateVBO());
    vbo->SetStreamMode(0, kStreamModeWritePersist);
    ThreadedVBOTestData source;
    vbo->SetVertexData(source.data);
    // The create and data commands are recorded but not yet performed, so the cell still holds
    // null and the size is 0.
    EXPECT_EQ(vbo->GetGpuMemorySize(), 0u);
    // Waiting makes the worker perform the recorded commands, which fills the cell.
    client->FinishRendering();
    EXPECT_GT(vbo->GetGpuMemorySize(), 0u);
    // The buffer's destructor writes to the client, so the buffer is deleted first.
    client->DeleteVBO(vbo);
    KELTO_DELETE(client, kMemGfxDevice);
    // Factory and client mode are global state; both are reset so that later tests do not inherit
    // them.
    RegisterGfxDeviceFactory(kGfxRendererNull, nullptr);
    SetClientMode(kGfxClientNone);
}

namespace
{
// Ignores the skinning inputs and fills the destination with one value, so a finished job is
// recognised by its bytes.
void FillThreadedVBOSkinJob(SkinMeshInfo* job)
{
    std::memset(job->destination, 0xab, size_t(job->destinationStride) * size_t(job->vertexCount));
}
} // namespace

TEST_P(ThreadedVBOTest, SkinningJobsFillTheRealBufferAndTheCallersMemoryByTheBracketsEnd)
{
    GfxDeviceServices services = GetGfxDeviceServices();
    services.skinMeshJob = &FillThreadedVBOSkinJob;
    ScopedGfxDeviceServices scoped(services);
    ThreadedVBO& vbo = MakeVBO();
    vbo.SetStreamMode(0, kStreamModeWritePersist);
    ThreadedVBOTestData source;
    vbo.SetVertexData(source.data);

    // No destination is set here: the buffer handed to SkinMesh supplies it. The second job names
    // the caller's memory instead and passes no buffer.
    SkinMeshInfo intoBuffer{};
    intoBuffer.vertexCount = 3;
    intoBuffer.destinationStride = 12;
    std::vector<uint8_t> callerMemory(2 * 12);
    SkinMeshInfo intoCaller = intoBuffer;
    intoCaller.vertexCount = 2;
    intoCaller.destination = callerMemory.data();

    m_Client->BeginSkinning(2);
    EXPECT_TRUE(m_Client->SkinMesh(intoBuffer, &vbo));
    EXPECT_TRUE(m_Client->SkinMesh(intoCaller, nullptr));
    m_Client->EndSkinning();
    // Checked without a Sync on purpose: the caller's 24 bytes must be complete when EndSkinning
    // returns.
    EXPECT_EQ(callerMemory, std::vector<uint8_t>(callerMemory.size(), 0xab)) << "the bracket ended before its job";
    Sync();
    m_Client->AcquireThreadOwnership();
    MappedStream real;
    ASSERT_TRUE(vbo.GetRealVBO()->MapVertexStream(real, 0));
    // Index 35 is the last of the stream's 3 * 12 = 36 bytes, so the job covered the full range.
    EXPECT_EQ(static_cast<const uint8_t*>(real.pointer)[35], 0xab);
    vbo.GetRealVBO()->UnmapVertexStream(0);
    m_Client->ReleaseThreadOwnership();
}

TEST_P(ThreadedVBOTest, BufferCommandsReplayFromARecordedList)
{
    ThreadedVBO& vbo = MakeVBO();
    ThreadedVBOTestData source;
    vbo.SetVertexData(source.data);
    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Both draws fall between BeginRecording and EndRecording, so the list holds one of each.
    ASSERT_TRUE(m_Client->BeginRecording());
    const uint16_t batch[] = {0, 2, 1};
    vbo.DrawWithIndices(channels, batch, 3, kPrimitiveTriangles, 0, 3, 3);
    vbo.Draw(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    m_Client->CallDisplayList(list);
    m_Client->CallDisplayList(list);
    Sync();
    // The list is called twice, yet three of each draw are expected, so the draws also have to run
    // once outside those two calls.
    EXPECT_EQ(m_Real->CountCalls("Draw"), 3);
    EXPECT_EQ(m_Real->CountCalls("DrawWithIndices"), 3);
    EXPECT_EQ(static_cast<ClientTestVBO*>(vbo.GetRealVBO())->GetLastDrawnIndices(),
              std::vector<uint16_t>(batch, batch + 3));
    // Released after the Sync, when both replays have been performed.
    list->Release();
}
