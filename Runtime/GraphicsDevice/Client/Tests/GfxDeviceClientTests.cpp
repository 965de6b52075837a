// The recording client on the recording null device, with and without a
// render thread: the mirror answered without the stream, frame pacing,
// fences, ownership hand-over, display-list recording and the client-side
// objects.

#include "GfxDeviceClientTestFixture.h"

#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"
#include "Runtime/GraphicsDevice/Threaded/ClientReservedHandles.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"
#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GraphicsDevice/ShaderValues.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace
{
// MakeClient puts this in the services' getGraphicsApiChoice slot, so the device creation it
// starts meets this answer and the factory registered under kGfxRendererNull.
int ClientTestApiChoice()
{
    return 0; // no known API: the null device's renderer code
}

GfxDevice* MakeClientTestRealDevice()
{
    return KELTO_NEW(ClientTestRealDevice, kMemGfxDevice)();
}

// A program whose back-end type is given.
class ClientTestProgram : public GpuProgram
{
public:
    explicit ClientTestProgram(int type) { m_ProgramType = type; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// The program text decides the type: "!!GLES combined" contains "combined" and gives 6, other text
// gives 1. The shader stage test relies on 6 being taken as a program for both stages.
GpuProgram* MakeClientTestProgram(const char* text, GpuProgramCreateOutput&)
{
    return new ClientTestProgram(std::strstr(text, "combined") ? 6 : 1);
}

// A program for both stages, made through the current device.
Shadewright::SubProgram* MakeCombinedSubProgram(ClientTestRealDevice& real)
{
    // GLSL programs are made for the GL ES renderer codes.
    real.SetRenderer(kGfxRendererGLES20);
    // The factory is registered just for the SubProgram constructor below and taken out again
    // right after it, so it cannot leak into later tests. The renderer code set above is not put
    // back: the real device stays on GL ES 2.0 after this returns.
    RegisterGpuProgramFactory(kGfxRendererGLES20, &MakeClientTestProgram);
    ConsoleCapture quiet;
    auto* program = new Shadewright::SubProgram("!!GLES combined", nullptr, nullptr);
    RegisterGpuProgramFactory(kGfxRendererGLES20, nullptr);
    return program;
}
} // namespace

void ClientTestVBO::SetStreamMode(int stream, StreamMode mode)
{
    ++modeChanges;
    RecordingNullVBO::SetStreamMode(stream, mode);
}

void ClientTestVBO::SetDynamicIndices(bool dynamic)
{
    ++modeChanges;
    RecordingNullVBO::SetDynamicIndices(dynamic);
}

void ClientTestRealDevice::UpdateSkinSourceData(GPUSkinningInfo*, const void* vertices, const BoneInfluence*, bool)
{
    // The call carries no length, so a test must set skinSourceSize before it updates the source.
    // Left at 0, nothing is copied. The bytes are copied here so that the test can compare them
    // after the caller's array has changed.
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    skinSource.assign(bytes, bytes + skinSourceSize);
}

namespace
{
// Joins with commas and no trailing one: {4, 5} gives "4,5" and a count of 0 gives an empty text.
std::string ClientTestJoin(const int* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// Prints each byte as an unsigned decimal. Null data gives an empty text whatever the size, so a
// missing payload shows up in the log and is not read.
std::string ClientTestBytes(const void* data, int size)
{
    std::string text;
    for (int i = 0; data && i < size; ++i)
        text += (i ? "," : "") + std::to_string(static_cast<const uint8_t*>(data)[i]);
    return text;
}
} // namespace

void ClientTestRealDevice::SetReservedBufferData(uintptr_t handle, const void* data, int size)
{
    // The handle is logged in decimal: handle 0x77 with bytes 9, 8, 7 becomes
    // "SetBufferData(119:9,8,7)".
    reservedCalls.push_back("SetBufferData(" + std::to_string(handle) + ":" + ClientTestBytes(data, size) + ")");
}

void ClientTestRealDevice::GetReservedBufferData(uintptr_t handle, void* destination, int size)
{
    // Fills the destination with 1, 2, 3 and so on, a pattern the caller can tell from its zeroed
    // array. A size of 4 gives 1,2,3,4; the count wraps to 0 at the 256th byte.
    for (int i = 0; i < size; ++i)
        static_cast<uint8_t*>(destination)[i] = uint8_t(i + 1);
    reservedCalls.push_back("GetBufferData(" + std::to_string(handle) + "," + std::to_string(size) + ")");
}

uintptr_t ClientTestRealDevice::CreateReservedProgram(const void* data, int size)
{
    reservedCalls.push_back("CreateProgram(" + ClientTestBytes(data, size) + ")");
    // The handle follows from the size alone, so expected logs can be written down beforehand: 5
    // bytes of code give 1005. Two programs of equal size would share a handle, so tests that must
    // tell them apart need different sizes.
    return uintptr_t(1000 + size);
}

void ClientTestRealDevice::DestroyReservedProgram(uintptr_t handle)
{
    reservedCalls.push_back("DestroyProgram(" + std::to_string(handle) + ")");
}

void ClientTestRealDevice::CreateReservedBuffers(int count, const int* sizes, uintptr_t* handles)
{
    // Each handle is derived from its own size, 64 giving 2064 and 128 giving 2128, so a log shows
    // whether sizes and handles kept their order on the way through the client.
    for (int i = 0; i < count; ++i)
        handles[i] = uintptr_t(2000 + sizes[i]);
    reservedCalls.push_back("CreateBuffers(" + ClientTestJoin(sizes, count) + ")");
}

void ClientTestRealDevice::DestroyReservedBuffers(int count, const uintptr_t* handles)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(handles[i]);
    reservedCalls.push_back("DestroyBuffers(" + text + ")");
}

void ClientTestRealDevice::SetReservedProgramParams(int count, const uintptr_t* handles, int a, int b,
                                                    const void* data, const int* c, const int* d, const int* e)
{
    // Here count is the length of handles, c, d and e, while b is the byte length of data. With a
    // = 5, one handle 1005, the values 11, 12, 13 and the bytes 42, 43 the line reads
    // "SetParams(5:1005/11/12/13;42,43)".
    std::string text = std::to_string(a) + ":";
    for (int i = 0; i < count; ++i)
        text += std::to_string(handles[i]) + "/" + std::to_string(c[i]) + "/" + std::to_string(d[i]) + "/" +
                std::to_string(e[i]) + ";";
    reservedCalls.push_back("SetParams(" + text + ClientTestBytes(data, b) + ")");
}

void ClientTestRealDevice::SetReservedProgramResources(uintptr_t handle, int countA, const int* a, int countB,
                                                       const int* b)
{
    reservedCalls.push_back("SetResources(" + std::to_string(handle) + ":" + ClientTestJoin(a, countA) + ":" +
                            ClientTestJoin(b, countB) + ")");
}

void ClientTestRealDevice::DispatchReservedProgram(uintptr_t handle, int x, int y, int z)
{
    const int sizes[3] = {x, y, z};
    reservedCalls.push_back("Dispatch(" + std::to_string(handle) + ":" + ClientTestJoin(sizes, 3) + ")");
}

VBO* ClientTestRealDevice::CreateVBO()
{
    auto* vbo = new ClientTestVBO(*this);
    LinkVBO(*vbo);
    return vbo;
}

// Everything device creation looks at must be in place before InitializeGfxDevice: the API choice,
// the null device factory, the client factory and the two overrides. An ASSERT leaves only this
// function, but googletest then skips the test body and still runs TearDown, so DestroyClient has
// to cope with a half-made fixture.
void GfxDeviceClientTestBase::MakeClient(int mode)
{
    // Starts from the services in force and replaces one entry, so the others keep working as
    // before.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.getGraphicsApiChoice = &ClientTestApiChoice;
    m_Services = std::make_unique<ScopedGfxDeviceServices>(services);
    RegisterGfxDeviceFactory(kGfxRendererNull, &MakeClientTestRealDevice);
    RegisterGfxDeviceClient();
    SetGfxThreadingModeForTests(mode);
    SetGfxClientForEveryRendererForTests(true);
    {
        ConsoleCapture quiet;
        ASSERT_TRUE(InitializeGfxDevice());
    }
    m_Client = dynamic_cast<GfxDeviceClient*>(GetGfxDeviceNoCheck());
    ASSERT_NE(m_Client, nullptr) << "device creation made no client";
    // The cast is unchecked. It holds because the factory registered above makes a
    // ClientTestRealDevice; a test that registers another factory must not use m_Real.
    m_Real = static_cast<ClientTestRealDevice*>(m_Client->GetRealDevice());
    ASSERT_EQ(m_Client->IsThreaded(), mode == 1);
}

// Runs after a failed MakeClient too: with no client, just the process-wide settings are put back.
// Those must be undone in either case, or the next test would start with this one's mode and
// factories.
void GfxDeviceClientTestBase::DestroyClient()
{
    if (m_Client)
    {
        // The current device is cleared before the delete, so that nothing can reach the client
        // through the global pointer once it is gone.
        SetGfxDevice(nullptr);
        KELTO_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
        m_Real = nullptr;
    }
    SetGfxThreadingModeForTests(-1);
    SetGfxClientForEveryRendererForTests(false);
    SetGfxDeviceClientFactory(nullptr);
    RegisterGfxDeviceFactory(kGfxRendererNull, nullptr);
    SetClientMode(kGfxClientNone);
    // The services go last, so the client is still destroyed with the ones it was created under.
    m_Services.reset();
}

// In mode 1 the real device's call log is written on the worker's thread, so a test calls this
// before it reads m_Real. Checks that leave it out do so on purpose, to show that the call under
// test has waited by itself.
void GfxDeviceClientTestBase::Sync()
{
    m_Client->FinishRendering();
}

// Each TEST_P on this fixture runs twice, once per mode, with a client of its own made in SetUp.
// Expectations must therefore hold with and without a render thread, or branch on Threaded().
class GfxDeviceClientTest : public GfxDeviceClientTestBase, public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { MakeClient(GetParam()); }
    void TearDown() override { DestroyClient(); }
    bool Threaded() const { return GetParam() == 1; }
};

// For behaviour that exists only with a worker: present signals, the hand-over of the device
// between threads, and fences that a call waits for.
class GfxDeviceClientThreadedTest : public GfxDeviceClientTestBase, public ::testing::Test
{
protected:
    void SetUp() override { MakeClient(1); }
    void TearDown() override { DestroyClient(); }
};

// The lambda gives the two runs readable names in place of 0 and 1. googletest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Modes, GfxDeviceClientTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("RenderThread") : std::string("NoRenderThread");
                         });

TEST_P(GfxDeviceClientTest, MirrorAnswersReadBacksAndSkipsCallsWithoutEffect)
{
    GfxDeviceClient& client = *m_Client;
    EXPECT_FALSE(client.IsScissorEnabled()) << "the scissor state starts invalid, which is not on";
    client.SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
    RectInt scissor;
    client.GetScissorRect(scissor);
    // 1 + 2 + 3 + 4 = 10: the rectangle is still there after DisableScissor, which turns off the
    // test but keeps the values.
    EXPECT_EQ(scissor.x + scissor.y + scissor.width + scissor.height, 10);

    client.SetViewport(5, 6, 7, 8);
    RectInt viewport;
    client.GetViewport(viewport);
    EXPECT_EQ(viewport.width, 7);

    // The two matrices move along different axes, so the product must show 3 in element 12 and 5
    // in element 13. A result that left out either matrix would fail one of the two checks.
    Matrix4x4f view = Matrix4x4f::Identity();
    view[12] = 3.0f;
    Matrix4x4f world = Matrix4x4f::Identity();
    world[13] = 5.0f;
    client.SetViewMatrix(view);
    client.SetWorldMatrix(world);
    Matrix4x4f worldView;
    client.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView[12], 3.0f);
    EXPECT_EQ(worldView[13], 5.0f);

    // Light indices run from 0 to 7: light 8 is dropped before the stream and 7 goes through. The
    // mirror's last colour slot is saved first, to check that the dropped light has not changed
    // it.
    const Vector4f lightBefore = client.GetBuiltinParamValues().vectors[kShaderVecLightColor0 + 7];
    VertexLightRecord light{};
    // Setting the value already in force has no effect, so the client writes no command for it.
    client.SetFlipProjectionY(client.GetFlipProjectionY());
    client.SetLight(8, light);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("SetFlipProjectionY"), 0);
    EXPECT_EQ(m_Real->CountCalls("SetLight"), 0);
    EXPECT_EQ(std::memcmp(&lightBefore, &client.GetBuiltinParamValues().vectors[kShaderVecLightColor0 + 7],
                          sizeof(Vector4f)),
              0);
    client.SetLight(7, light);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("SetLight"), 1);
    EXPECT_EQ(m_Real->CountCalls("SetScissorRect"), 1);
}

TEST_P(GfxDeviceClientTest, OldFenceLogsAndReturnsAtOnce)
{
    ConsoleCapture console;
    // This is the number the next InsertCPUFence will hand out, so no command in the stream
    // carries it yet. With a render thread the wait must log and return, since blocking on it
    // could not end.
    const uint32_t next = m_Client->GetNextCPUFence();
    m_Client->WaitOnCPUFence(next);
    if (!Threaded())
    {
        EXPECT_EQ(next, 0u) << "without a render thread there are no fences";
        EXPECT_EQ(console.WriteCount(), 0u);
        return;
    }
    EXPECT_TRUE(console.Contains("CPU fence is invalid or very old!"));
    const uint32_t fence = m_Client->InsertCPUFence();
    EXPECT_EQ(fence, next);
    m_Client->WaitOnCPUFence(fence);
    // The difference is 0 just when the last fence the worker passed is this one. Subtracting the
    // unsigned counters keeps the comparison right across a wrap of the count.
    EXPECT_EQ(static_cast<int32_t>(m_Client->GetWorker()->GetReachedFence() - fence), 0);
}

TEST_P(GfxDeviceClientTest, EndRecordingAfterAnUploadAnswersFalseButTheUploadHappened)
{
    const uint8_t pixels[16] = {1, 2, 3, 4};
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetColor(ColorRGBA(1, 0, 0, 1));
    // 2 by 2 pixels of 4 bytes are the 16 bytes of the array. An upload cannot be replayed from a
    // list, so it makes the recording fail, but it is carried out all the same.
    m_Client->UploadTexture2D(TextureID(77), kTexDim2D, pixels, sizeof(pixels), 2, 2, 4, 1, 1, 0, 0, 0);
    // A made-up address that must not be followed. It is there so that the null check below proves
    // EndRecording wrote the pointer on failure and did not just leave it alone.
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(m_Client->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("UploadTexture2D"), 1);
    // The colour was set before the upload spoiled the list and still arrives exactly once: a
    // failed recording loses no commands and repeats none.
    EXPECT_EQ(m_Real->CountCalls("SetColor"), 1);
    EXPECT_FALSE(m_Client->IsRecording());
}

TEST_P(GfxDeviceClientTest, RecordedListReplaysEachTimeItIsCalled)
{
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetViewport(0, 0, 4, 4);
    m_Client->DisableFog();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    m_Client->CallDisplayList(list);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("SetViewport"), 2) << "the list runs at its end and at its call";
    // The mirror has to follow what a list does to the state, or later read-backs on the client
    // would answer with the fog from before it.
    EXPECT_EQ(m_Client->GetMirroredFog().mode, kFogDisabled);
    // A successful EndRecording gives the caller a reference, which the caller must release.
    list->Release();
}

TEST_P(GfxDeviceClientTest, ShaderStagesFollowTheRecordingContext)
{
    Shadewright::SubProgram* combined = MakeCombinedSubProgram(*m_Real);
    ASSERT_NE(combined->GetGpuProgram(), nullptr);

    // Only the vertex stage is filled. The fragment stage reported active below comes from the
    // type of the combined program, not from this array.
    Shadewright::SubProgram* stages[kShaderTypeCount] = {};
    stages[kShaderVertex] = combined;
    m_Client->SetShadersMainThread(stages, nullptr);
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderFragment)) << "a combined program fills both stages";
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderGeometry));
    EXPECT_FALSE(m_Client->IsPositionRequiredForAnyTexGen());

    // A list that binds nothing leaves the outer stages alone.
    ASSERT_TRUE(m_Client->BeginRecording());
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex)) << "recording starts from the outer stages";
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    list->Release();
    EXPECT_TRUE(m_Client->IsShaderActive(kShaderVertex));

    // One that binds no program takes them away, outside as well.
    ASSERT_TRUE(m_Client->BeginRecording());
    // Null in each stage is a binding too, the binding of no program. That differs from the list
    // above, which made no binding and so left the stages as they were.
    const Shadewright::SubProgram* none[kShaderTypeCount] = {};
    m_Client->SetShadersMainThread(const_cast<Shadewright::SubProgram* const*>(none), nullptr);
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderVertex));
    ASSERT_TRUE(m_Client->EndRecording(&list));
    list->Release();
    EXPECT_FALSE(m_Client->IsShaderActive(kShaderVertex));
    Sync();
    // One binding was made outside the lists and one inside the last of them, so at least two must
    // have reached the device.
    EXPECT_GE(m_Real->CountCalls("SetShadersThreadable"), 2);
    // Deleted after Sync, when the worker has performed the commands that name the program.
    delete combined;
}

TEST_F(GfxDeviceClientThreadedTest, TwoPresentsWithoutBeginFrameSignalOnceAndWaitOnce)
{
    GfxDeviceClient& client = *m_Client;
    // Signals pair with BeginFrame. The first present gives signal 1 and the second, with no
    // BeginFrame before it, gives none: two frames presented, one signal. The next full frame
    // claims that signal and its present raises the count to 2, with three presents in all.
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    Sync();
    EXPECT_EQ(m_Client->GetWorker()->GetPresentedFrame(), 2);
    EXPECT_EQ(m_Client->GetWorker()->GetPresentSignals(), 1u) << "the second present carries signal 0";
    client.BeginFrame(); // claims the one signal; a second wait would block
    client.EndFrame();
    client.PresentFrame();
    Sync();
    EXPECT_EQ(m_Client->GetWorker()->GetPresentSignals(), 2u);
    EXPECT_EQ(m_Real->CountCalls("PresentFrame"), 3);
}

TEST_F(GfxDeviceClientThreadedTest, NestedOwnershipHandsTheDeviceOverOnTheOuterPairOnly)
{
    GfxDeviceClient& client = *m_Client;
    const Thread::ThreadID self = Thread::GetCurrentThreadID();
    EXPECT_NE(GetRenderThreadID(), self) << "the worker owns the device after creation";
    client.AcquireThreadOwnership();
    EXPECT_EQ(GetRenderThreadID(), self);
    EXPECT_FALSE(client.IsSerializing());
    client.AcquireThreadOwnership();
    client.SetViewport(0, 0, 2, 2); // straight to the real device
    // No Sync is needed: while this thread owns the device the call goes to it directly, past the
    // stream, and is in the log when it returns.
    EXPECT_EQ(m_Real->CountCalls("SetViewport"), 1);
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing()) << "the inner release keeps the device";
    EXPECT_EQ(GetRenderThreadID(), self);
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    EXPECT_NE(GetRenderThreadID(), self) << "the worker took the device back";
}

TEST_F(GfxDeviceClientThreadedTest, UpdateSkinSourceDataReturnsOnceTheWorkerHasReadTheData)
{
    GPUSkinningInfo* skin = m_Client->CreateGPUSkinningInfo();
    ASSERT_NE(skin, nullptr);
    std::vector<uint8_t> source(64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 3);
    // Set before the update, because the device's copy reads this size when it runs on the worker.
    m_Real->skinSourceSize = source.size();
    m_Client->UpdateSkinSourceData(skin, source.data(), nullptr, true);
    // The next fence minus one is the last one handed out. A difference of 0 means the worker has
    // passed it by the time the update returns, without help from Sync.
    EXPECT_EQ(static_cast<int32_t>(m_Client->GetWorker()->GetReachedFence() - (m_Client->GetNextCPUFence() - 1)), 0)
        << "the call returned before the worker passed its fence";
    // The expected bytes are copied before the source is zeroed. A worker that read the caller's
    // memory late would have kept zeros, and the comparison would fail.
    const std::vector<uint8_t> expected = source;
    std::fill(source.begin(), source.end(), 0); // the caller moves on
    Sync();
    EXPECT_EQ(m_Real->skinSource, expected);
    m_Client->DeleteGPUSkinningInfo(skin);
}

TEST_P(GfxDeviceClientTest, EqualStateDescriptionsShareOneObjectAndOneCreation)
{
    GfxBlendDesc desc;
    desc.srcBlend = kBlendSrcAlpha;
    GfxBlendState* first = m_Client->CreateBlendState(desc);
    GfxBlendState* second = m_Client->CreateBlendState(desc);
    EXPECT_EQ(first, second);
    // One changed field makes a new description. Three creations on the client thus lead to two
    // objects, and to two creations on the real device.
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    EXPECT_NE(m_Client->CreateBlendState(desc), first);
    m_Client->SetBlendState(first, 0.5f);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("CreateBlendState"), 2);
    EXPECT_EQ(m_Real->CountCalls("SetBlendState"), 1);
}

TEST_P(GfxDeviceClientTest, RenderTargetsKeepCountSlotsAndCheckSizes)
{
    GfxDeviceClient& client = *m_Client;
    RenderSurfaceHandle colors[2] = {
        client.CreateRenderColorSurface(TextureID(20), 256, 256, 1, 0, kTexDim2D, 0, 0),
        client.CreateRenderColorSurface(TextureID(21), 256, 256, 1, 0, kTexDim2D, 0, 0)};
    // At 512 by 512 this depth surface does not match the 256 by 256 colours, which sets off the
    // size message below. The other depth surface matches and must stay silent.
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(TextureID(22), 512, 512, 1, kTexDim2D, 2, 0);
    RenderSurfaceHandle depthSame = client.CreateRenderDepthSurface(TextureID(23), 256, 256, 1, kTexDim2D, 2, 0);
    {
        ConsoleCapture console;
        client.SetRenderTargets(2, colors, depthSame, 0, kCubeFaceUnknown);
        EXPECT_EQ(console.WriteCount(), 0u);
        EXPECT_EQ(client.GetActiveRenderColorSurface(1), colors[1]);
        // With a count of 2, slots 2 and 3 must read as invalid and not keep an earlier surface.
        // The call with a count of 0 further down checks the same for all four slots.
        EXPECT_FALSE(client.GetActiveRenderColorSurface(2).IsValid());
        EXPECT_FALSE(client.GetActiveRenderColorSurface(3).IsValid());

        client.SetRenderTargets(1, colors, depth, 0, kCubeFaceUnknown);
        EXPECT_TRUE(console.Contains("Dimensions of color surface does not match dimensions of depth surface"));
        console.Clear();
        const RenderSurfaceHandle backBuffer = client.GetBackBufferColorSurface();
        client.SetRenderTargets(1, &backBuffer, depth, 0, kCubeFaceUnknown);
        EXPECT_EQ(console.WriteCount(), 0u) << "a back-buffer colour record is not compared";
        client.SetRenderTargets(0, nullptr, depth, 0, kCubeFaceUnknown);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(client.GetActiveRenderColorSurface(i).IsValid());
    }
    RenderSurfaceHandle none;
    // Destroying an invalid handle must send nothing: the real device sees four destructions
    // below, one for each surface created here.
    client.DestroyRenderSurface(none);
    for (RenderSurfaceHandle* surface : {&colors[0], &colors[1], &depth, &depthSame})
    {
        client.DestroyRenderSurface(*surface);
        // The handle is taken by reference and cleared, so the caller cannot go on using the
        // destroyed surface.
        EXPECT_FALSE(surface->IsValid());
    }
    Sync();
    EXPECT_EQ(m_Real->CountCalls("DestroyRenderSurface"), 4);
    EXPECT_EQ(m_Real->GetLiveSurfaceCount(), 0u);
}

TEST_P(GfxDeviceClientTest, CombinersAboveTheUnitLimitAnswerNullAndWriteNothing)
{
    // One stage more than the limit: if maxTexUnits were 8, the 9 stages would be refused and the
    // 8 of the second call accepted. The count of 1 below shows that the refused call wrote no
    // command.
    std::vector<Shadewright::TextureStage> stages(size_t(g_GraphicsCaps.maxTexUnits) + 1);
    EXPECT_EQ(m_Client->CreateTextureCombiners(int(stages.size()), stages.data(), nullptr, false, false), nullptr);
    TextureCombinersHandle fits =
        m_Client->CreateTextureCombiners(int(stages.size()) - 1, stages.data(), nullptr, false, false);
    ASSERT_NE(fits, nullptr);
    m_Client->DeleteTextureCombiners(fits);
    EXPECT_EQ(fits, nullptr);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("CreateTextureCombiners"), 1);
    EXPECT_EQ(m_Real->CountCalls("DeleteTextureCombiners"), 1);
}

TEST_P(GfxDeviceClientTest, MaterialPropertiesReachTheRealDevice)
{
    PropertyBlockEntry entries[2];
    entries[0].name = 5;
    entries[1].name = 9;
    // The second entry starts at values[1], behind the first entry's value. Entries and floats
    // travel as two arrays, so both must arrive whole and in order for the offset to stay right.
    entries[1].columns = 4;
    entries[1].offset = 1;
    const float values[5] = {0.5f, 1, 2, 3, 4};
    m_Client->SetMaterialProperties({entries, 2, values, 5});
    Sync();
    size_t entryCount = 0;
    size_t valueCount = 0;
    const PropertyBlockEntry* got = m_Real->GetPendingPropertyEntries(entryCount);
    const float* gotValues = m_Real->GetPendingPropertyValues(valueCount);
    ASSERT_EQ(entryCount, 2u);
    ASSERT_EQ(valueCount, 5u);
    EXPECT_EQ(got[1].name, 9);
    EXPECT_EQ(got[1].offset, 1);
    EXPECT_EQ(std::vector<float>(gotValues, gotValues + 5), std::vector<float>(values, values + 5));
}

namespace
{
// At file scope because the service is a plain function pointer with no context: the test changes
// the colour here and the callback sees it.
float s_ClientTestGlobalColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

const float* ClientTestGlobalVector(const Shadewright::PropertySheet*, int, int& source)
{
    source = 1; // the global sheet
    return s_ClientTestGlobalColor;
}
} // namespace

TEST_P(GfxDeviceClientTest, RecordedGlobalColourFollowsLaterChanges)
{
    GfxDeviceServices services = GetGfxDeviceServices();
    services.getVectorValue = &ClientTestGlobalVector;
    // Laid over the services the fixture installed. As a local it is undone before TearDown drops
    // those, so the two are unwound in reverse order.
    ScopedGfxDeviceServices scoped(services);
    // Set again at the start because the first mode's run leaves 0.125 behind, and the second run
    // would then see no change of colour.
    s_ClientTestGlobalColor[0] = 0.25f;
    ASSERT_TRUE(m_Client->BeginRecording());
    // Records a reference to property 42, not its present value, so the colour is looked up anew
    // each time the list runs.
    m_Client->RecordSetColor(Shadewright::VectorValue::Property(42), nullptr);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list));
    // The list's first run must be over before the global changes, or it too could show the new
    // value.
    Sync();
    s_ClientTestGlobalColor[0] = 0.125f;
    m_Client->CallDisplayList(list);
    Sync();
    const std::vector<std::string>& calls = m_Real->GetCalls();
    std::vector<std::string> colors;
    // A match at position 0 means the line begins with "SetColor(". The open bracket keeps out
    // calls whose names merely start the same way.
    for (const std::string& call : calls)
        if (call.rfind("SetColor(", 0) == 0)
            colors.push_back(call);
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_NE(colors[0], colors[1]) << "the second call did not pick up the global colour's change";
    list->Release();
}

TEST_F(GfxDeviceClientThreadedTest, DestroyGpuProgramWaitsUntilTheWorkerIsPastEarlierCommands)
{
    m_Client->SetViewport(0, 0, 1, 1);
    // The program is handed over to the client; the test does not delete it.
    m_Client->DestroyGpuProgram(new ClientTestProgram(1));
    EXPECT_EQ(static_cast<int32_t>(m_Client->GetWorker()->GetReachedFence() - (m_Client->GetNextCPUFence() - 1)), 0)
        << "the program went before the worker had passed the commands written before it";
    // Read without a Sync: the wait inside DestroyGpuProgram must already have carried the
    // viewport through.
    EXPECT_EQ(m_Real->CountCalls("SetViewport"), 1);
}

TEST_P(GfxDeviceClientTest, ReservedOperationsKeepTheStreamInStep)
{
    ConsoleCapture console;
    // Each operation writes its own number of arguments. If the worker read too few or too many,
    // the next command would start in the wrong place, so the viewport at the end must still
    // arrive and no unknown command may be logged.
    m_Client->CopyReservedBufferValue(1, 2, 3);
    m_Client->ReservedIntOpA(4, 5);
    m_Client->ReservedIntOpB(6, 7);
    m_Client->ReservedNoArgOp();
    m_Client->ReservedFourIntOp(1, 2, 3, 4);
    m_Client->ReservedPointerOp(8);
    m_Client->ReservedTripleOpA(1, 2, 3);
    m_Client->ReservedTripleOpB(4, 5, 6);
    m_Client->SetViewport(1, 2, 3, 4);
    Sync();
    EXPECT_EQ(m_Real->CountCalls("SetViewport"), 1);
    EXPECT_FALSE(console.Contains("Gfx command not handled")) << console.Text();
}

TEST_P(GfxDeviceClientTest, ReservedProgramsAndBuffersReachTheDeviceWithTheirPayloadsAndHandles)
{
    ConsoleCapture console;
    const uint8_t code[5] = {1, 2, 3, 4, 5};
    const uintptr_t program = m_Client->CreateReservedProgram(code, 5);
    ASSERT_NE(program, 0u);
    const int sizes[2] = {64, 128};
    uintptr_t buffers[2] = {};
    m_Client->CreateReservedBuffers(2, sizes, buffers);
    const uint8_t payload[3] = {9, 8, 7};
    // 0x77, 0x66 and 0x55 were not created by the client and reach the device unchanged, as 119,
    // 102 and 85. The handles from the create calls are client records and are turned into the
    // device's own, such as 1005.
    m_Client->SetReservedBufferData(0x77, payload, 3);
    const int c[1] = {11}, d[1] = {12}, e[1] = {13};
    const uint8_t values[2] = {42, 43};
    m_Client->SetReservedProgramParams(1, &program, 5, 2, values, c, d, e);
    const int resourcesA[2] = {4, 5}, resourcesB[1] = {6};
    m_Client->SetReservedProgramResources(0x55, 2, resourcesA, 1, resourcesB);
    m_Client->DispatchReservedProgram(program, 1, 2, 3);
    uint8_t readBack[4] = {};
    m_Client->GetReservedBufferData(0x66, readBack, 4);
    // There is no Sync before this check: a read-back fills the caller's memory, so the call
    // itself has to wait for the device.
    EXPECT_EQ(ClientTestBytes(readBack, 4), "1,2,3,4") << "the read-back returns once the device has answered";
    Sync();
    // The record gets its real handle when the creation is performed, so this is read after Sync
    // and before the buffers are destroyed. The second size, 128, gives 2128.
    EXPECT_EQ(reinterpret_cast<const ClientHandleRecord*>(buffers[1])->realHandle, 2128u);
    m_Client->DestroyReservedBuffers(2, buffers);
    m_Client->DestroyReservedProgram(program);
    m_Client->SetViewport(1, 2, 3, 4);
    Sync();

    std::string calls;
    for (const std::string& call : m_Real->reservedCalls)
        calls += call + "\n";
    EXPECT_EQ(calls, "CreateProgram(1,2,3,4,5)\n"
                     "CreateBuffers(64,128)\n"
                     "SetBufferData(119:9,8,7)\n"
                     "SetParams(5:1005/11/12/13;42,43)\n"
                     "SetResources(85:4,5:6)\n"
                     "Dispatch(1005:1,2,3)\n"
                     "GetBufferData(102,4)\n"
                     "DestroyBuffers(2064,2128)\n"
                     "DestroyProgram(1005)\n");
    EXPECT_EQ(m_Real->CountCalls("SetViewport"), 1) << "the stream stays in step behind them";
    EXPECT_FALSE(console.Contains("Gfx command not handled")) << console.Text();
}

TEST_P(GfxDeviceClientTest, ReservedHandleObjectsRecordedInAListFailItButAreMadeOnce)
{
    const uint8_t code[2] = {1, 2};
    const int sizes[1] = {8};
    uintptr_t program = 0;
    uintptr_t buffer = 0;
    // Each of these cannot be replayed: the list fails and runs once.
    const std::function<void()> steps[] = {
        [&] { program = m_Client->CreateReservedProgram(code, 2); },
        [&] { m_Client->CreateReservedBuffers(1, sizes, &buffer); },
        [&] { m_Client->DestroyReservedBuffers(1, &buffer); },
        [&] { m_Client->DestroyReservedProgram(program); },
    };
    for (const auto& step : steps)
    {
        ASSERT_TRUE(m_Client->BeginRecording());
        step();
        ThreadedDisplayList* list = nullptr;
        EXPECT_FALSE(m_Client->EndRecording(&list));
        if (list)
            list->Release();
        // Outside recording, after the second step, the program made in a failed list is used. It
        // arrives as 1002, from 1000 plus 2 bytes of code, so its handle works although its list
        // does not.
        if (&step == &steps[1])
            m_Client->DispatchReservedProgram(program, 1, 1, 1);
    }
    Sync();
    std::string calls;
    for (const std::string& call : m_Real->reservedCalls)
        calls += call + "\n";
    EXPECT_EQ(calls, "CreateProgram(1,2)\nCreateBuffers(8)\nDispatch(1002:1,1,1)\nDestroyBuffers(2008)\n"
                     "DestroyProgram(1002)\n");
}

TEST_P(GfxDeviceClientTest, CurrentTargetFormatIsAnsweredFromTheMirror)
{
    GfxDeviceClient& client = *m_Client;
    EXPECT_EQ(client.GetCurrentTargetFormat(), 0) << "only the GL ES 2.0 renderer names a format";
    // Changed on the real device directly, and the client's answer changes with it at once,
    // without a command in the stream.
    m_Real->SetRenderer(kGfxRendererGLES20);
    EXPECT_EQ(client.GetCurrentTargetFormat(), 7) << "the back buffer has the display's format";
    RenderSurfaceHandle color = client.CreateRenderColorSurface(TextureID(30), 64, 64, 1, 0, kTexDim2D, 3, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(TextureID(31), 64, 64, 1, kTexDim2D, 2, 0);
    client.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    EXPECT_EQ(client.GetCurrentTargetFormat(), 3) << "the client surface's own format";
    const RenderSurfaceHandle backBuffer = client.GetBackBufferColorSurface();
    // The back buffers are bound again before the surfaces are destroyed, so neither is a current
    // target when it goes.
    client.SetRenderTargets(1, &backBuffer, client.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    EXPECT_EQ(client.GetCurrentTargetFormat(), 7);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    Sync();
}

TEST_F(GfxDeviceClientThreadedTest, SubProgramIsDeletedThroughTheClientBehindAFence)
{
    Shadewright::SubProgram* program = MakeCombinedSubProgram(*m_Real);
    ASSERT_NE(program->GetGpuProgram(), nullptr);
    Sync();
    m_Client->SetViewport(0, 0, 1, 1);
    // Remembered to prove that the deletion inserts a fence of its own. Without this check the
    // comparison below could pass on an older fence that the worker had already reached.
    const uint32_t before = m_Client->GetNextCPUFence();
    delete program;
    EXPECT_NE(m_Client->GetNextCPUFence(), before) << "the deletion inserted no fence";
    EXPECT_EQ(static_cast<int32_t>(m_Client->GetWorker()->GetReachedFence() - (m_Client->GetNextCPUFence() - 1)), 0)
        << "the program went before the worker had passed the commands written before it";
    // The deletion waits only for its fence, and the parameters' destruction may still be in the
    // stream behind it.
    Sync();
    EXPECT_EQ(m_Real->CountCalls("DestroyGpuProgramParameters"), 1) << "the parameters go through the worker";
}

namespace
{
// The party that reads a client's ring placed in memory it handed over:
// waits until the client has published its request, joins the ring and
// answers the capability request with answer's values.
void ClientTestAnswerCapabilities(uint8_t* memory, uint32_t size, const GraphicsCaps& answer, int32_t& opcode)
{
    // The position block the client publishes through is the second one in the memory. It must be
    // zero at the start, since any other value is taken as a published request. The acquire load
    // makes the request's bytes visible along with the position.
    auto* written = reinterpret_cast<StreamRingBuffer::StreamPosition*>(memory + sizeof(StreamRingBuffer::StreamPosition));
    while (__atomic_load_n(&written->publishedPosition, __ATOMIC_ACQUIRE) == 0)
        std::this_thread::yield();
    StreamRingBuffer ring;
    ASSERT_TRUE(ring.AttachInMemory(size, memory));
    GfxCommandReader reader(ring);
    opcode = reader.ReadCommand();
    const uint32_t chunk = reader.ReadValue<uint32_t>();
    // The slot is a 4-byte count followed by the chunk rounded up to 4 bytes. A chunk of 10 gives
    // 17 with the low two bits cleared, 16, which is 4 + 12; a chunk of 8 gives 12.
    auto* slot = static_cast<uint8_t*>(const_cast<void*>(reader.ReadValue((chunk + 7u) & ~3u, 4)));
    ASSERT_NE(slot, nullptr);
    const size_t start = offsetof(GraphicsCaps, shaderCapabilityLevel);
    // The answer starts at shaderCapabilityLevel, behind the strings, and is cut to the chunk so
    // that it cannot run past the slot.
    const auto bytes = static_cast<int32_t>(std::min<size_t>(sizeof(GraphicsCaps) - start, chunk));
    std::memcpy(slot + 4, reinterpret_cast<const uint8_t*>(&answer) + start, size_t(bytes));
    // The count is stored last, with release order, because it tells the client the answer is
    // there. Written before the copy, it could let the client read values that have not arrived.
    __atomic_store_n(reinterpret_cast<int32_t*>(slot), bytes, __ATOMIC_RELEASE);
    reader.Release();
}
} // namespace

TEST(GfxDeviceClientCapabilities, ClientInHandedOverMemoryReadsTheValuesBehindTheStringsFromItsReader)
{
    // Creating the client overwrites the global capabilities, so they are saved here and put back
    // at the end for the tests that follow.
    const GraphicsCaps saved = g_GraphicsCaps;
    GraphicsCaps answer = g_GraphicsCaps;
    answer.rendererString = "not sent";
    answer.maxTextureSize = 4097;
    answer.maxRenderTextureSize = 777;
    // Inverted, not set to a fixed value, so that the answer differs from the client's own
    // whatever this machine started with.
    answer.hasBlendMinMax = !answer.hasBlendMinMax;
    answer.supportsRenderTextureFormat[2] = !answer.supportsRenderTextureFormat[2];

    constexpr uint32_t kRingBytes = 64 * 1024;
    // Elements of 8 bytes keep the position blocks aligned for atomic access, and the zeros are
    // what the reading side waits on. 64 KiB make 8192 elements.
    std::vector<uint64_t> memory(kRingBytes / 8, 0);
    auto* bytes = reinterpret_cast<uint8_t*>(memory.data());
    int32_t opcode = 0;
    // Started before the client is made: the constructor waits for the capability answer, so on a
    // single thread the two would block each other.
    std::thread reader([&] { ClientTestAnswerCapabilities(bytes, kRingBytes, answer, opcode); });
    auto* client = KELTO_NEW(GfxDeviceClient, kMemGfxDevice)(true, true, kRingBytes, bytes);
    // Joined before opcode is read, since the reading thread writes it.
    reader.join();

    EXPECT_EQ(opcode, kGfxCmdReadCapabilities);
    EXPECT_EQ(g_GraphicsCaps.rendererString, saved.rendererString) << "the strings stay the client's own";
    EXPECT_EQ(g_GraphicsCaps.maxTextureSize, 4097);
    EXPECT_EQ(g_GraphicsCaps.maxRenderTextureSize, 777);
    const size_t start = offsetof(GraphicsCaps, shaderCapabilityLevel);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&g_GraphicsCaps) + start,
                          reinterpret_cast<const uint8_t*>(&answer) + start, sizeof(GraphicsCaps) - start),
              0)
        << "every value behind the five strings arrives";
    KELTO_DELETE(client, kMemGfxDevice);
    g_GraphicsCaps = saved;
}

TEST_P(GfxDeviceClientTest, InvalidDeviceIsRecoveredOutsideTheFrameAndTheFrameGoesOn)
{
    EXPECT_TRUE(m_Client->HandleInvalidState()) << "a valid device needs nothing";
    m_Client->BeginFrame();
    Sync();
    // Drops the first BeginFrame from the log, after Sync has made sure it is in there. The one
    // found below can then only come from the recovery.
    m_Real->ClearCalls();
    m_Real->SetValidState(false);
    EXPECT_TRUE(m_Client->HandleInvalidState());
    EXPECT_TRUE(m_Client->IsInsideFrame());
    m_Real->SetValidState(true);
    m_Client->EndFrame();
    Sync();
    const std::string calls = m_Real->GetCallsText();
    const size_t end = calls.find("EndFrame()");
    const size_t begin = calls.find("BeginFrame()");
    ASSERT_NE(end, std::string::npos) << calls;
    ASSERT_NE(begin, std::string::npos) << calls;
    // The search finds the first EndFrame. The test's own EndFrame comes after the recovery, so if
    // the recovery had not ended the frame, the first one would stand behind BeginFrame and this
    // would fail.
    EXPECT_LT(end, begin) << "the frame is ended before the recovery and begun again after it";
}
