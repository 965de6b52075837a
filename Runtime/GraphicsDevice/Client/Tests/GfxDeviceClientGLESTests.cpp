// The recording client in front of each GL ES device, made through device
// creation's threading-mode override: the same frames drawn through the
// render thread and straight on the calling thread give the same pixels, and
// the GL context moves between the threads when ownership is handed over.

#include "Runtime/GraphicsDevice/GLES/Tests/GlesDeviceTestFixture.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/Client/GfxDeviceClient.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
// The service callbacks installed by CreateTestDevice are plain function pointers and can't carry
// a fixture, so the context and API number they need sit in file-level variables. The context is
// borrowed from m_Context. Both must be set before InitializeGfxDevice runs.
GlesContext* s_ClientGLESContext = nullptr;
int s_ClientGLESApi = 0;

// A GL context is current per thread and on one thread at a time, so this binds it to whichever
// thread makes the call; the release callback has to run on the old thread before the new one
// acquires.
void AcquireClientGLESContext()
{
    GlesContext::SetCurrent(s_ClientGLESContext);
}

void ReleaseClientGLESContext()
{
    GlesContext::SetCurrent(nullptr);
}

int ClientGLESApiChoice()
{
    return s_ClientGLESApi;
}

void SetClientGLESColor(GfxDevice& device, float r, float g, float b)
{
    device.SetColor(ColorRGBA(r, g, b, 1.0f));
}

// One frame: clears, an immediate triangle, a vertex buffer drawn twice (the
// second time with a blend state), a dynamic chunk and a scissored clear.
void DrawClientGLESFrame(GfxDevice& device, VBO& vbo, float shade)
{
    device.BeginFrame();
    device.SetViewport(0, 0, 16, 16);
    // Every entry is null, so no shader programs are set and the look comes from the combiners,
    // colour and matrices set below.
    Shadewright::SubProgram* const none[kShaderTypeCount] = {};
    device.SetShadersMainThread(none, nullptr);
    TextureCombinersHandle combiners = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    device.SetTextureCombiners(combiners, nullptr);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.SetProjectionMatrix(Matrix4x4f::Identity());
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    GfxDepthDesc depth;
    // With depth always passing and never written, overlaps are decided by draw order alone.
    depth.depthFunc = kFuncAlways;
    depth.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendDesc()), 0.0f);
    // Blue follows shade, which is 0, 0.25 and then 0.5 over the three frames, so a stale earlier
    // frame would not match the last one.
    device.Clear(kGfxClearAll, ColorRGBA(0.0f, 0.0f, shade, 1.0f), 1.0f, 0);

    SetClientGLESColor(device, 1.0f, 0.5f, 0.0f);
    device.ImmediateBegin(kPrimitiveTriangles);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateVertex(1, -1, 0);
    device.ImmediateVertex(-1, 1, 0);
    device.ImmediateEnd();

    ChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    SetClientGLESColor(device, 0.0f, 1.0f, shade);
    vbo.Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    GfxBlendDesc add;
    add.srcBlend = kBlendOne;
    add.dstBlend = kBlendOne;
    device.SetBlendState(device.CreateBlendState(add), 0.0f);
    Matrix4x4f shift = Matrix4x4f::Identity();
    // Element 12 is the x translation: the quad spanning x -1 to 0 moves to -0.5 to 0.5. Half of
    // it then adds onto the first draw, giving (0.25, 1, shade), and half lands on the triangle
    // and the clear.
    shift[12] = 0.5f;
    device.SetWorldMatrix(shift);
    SetClientGLESColor(device, 0.25f, 0.0f, 0.0f);
    vbo.Draw(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    // The shift and the additive blend have to be undone here, or the chunk below would be moved
    // and mixed with what lies under it.
    device.SetWorldMatrix(Matrix4x4f::Identity());
    device.SetBlendState(device.CreateBlendState(GfxBlendDesc()), 0.0f);

    DynamicVBO& dynamic = *device.GetDynamicVBO();
    void* written = nullptr;
    if (dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kDrawQuads, &written, nullptr))
    {
        // Four corners in order round the quad, three floats each, 48 bytes in all. The chunk is
        // released with 4 vertices and no indices before it is drawn.
        const float quad[] = {0.25f, -1, 0, 1, -1, 0, 1, -0.25f, 0, 0.25f, -0.25f, 0};
        std::memcpy(written, quad, sizeof(quad));
        dynamic.ReleaseChunk(4, 0);
        SetClientGLESColor(device, 0.5f, 0.0f, 1.0f);
        dynamic.DrawChunk(channels);
    }

    device.SetScissorRect(12, 12, 3, 3);
    device.Clear(kGfxClearColor, ColorRGBA(1.0f, 1.0f, shade, 1.0f), 1.0f, 0);
    // Left on, the scissor would confine the next frame's full clear to this 3 by 3 square.
    device.DisableScissor();
    device.DeleteTextureCombiners(combiners);
    device.EndFrame();
}

class GfxDeviceClientGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    // The base teardown goes first, while the overrides and the context pointer are still in
    // place. ForgetOverrides may already have run at the end of RenderFrames, so it has to bear
    // being repeated; after an early return there, this is the call that cleans up.
    void TearDown() override
    {
        GlesDeviceTest::TearDown();
        ForgetOverrides();
    }

    GfxDevice* CreateTestDevice(int api) override
    {
        RegisterGfxDeviceGLES20();
        RegisterGfxDeviceGLES30();
        RegisterGfxDeviceClient();
        s_ClientGLESContext = m_Context.get();
        s_ClientGLESApi = api;
        // Starts from the current services and replaces three callbacks, leaving the rest as they
        // were.
        GfxDeviceServices services = GetGfxDeviceServices();
        services.getGraphicsApiChoice = &ClientGLESApiChoice;
        services.acquireGraphicsContext = &AcquireClientGLESContext;
        services.releaseGraphicsContext = &ReleaseClientGLESContext;
        // The new scope is built before the assignment destroys an old one, so m_Services must be
        // empty here; ForgetOverrides sees to that between two runs in one test.
        m_Services = std::make_unique<ScopedGfxDeviceServices>(services);
        SetGfxThreadingModeForTests(m_ClientMode);
        SetGfxClientForEveryRendererForTests(true);
        if (!InitializeGfxDevice())
            return nullptr;
        // A device that is not the client yields null, so the comparison can't quietly run without
        // the recording layer.
        auto* client = dynamic_cast<GfxDeviceClient*>(GetGfxDeviceNoCheck());
        if (!client)
            return nullptr;
        // The display surfaces are made on this thread, as the shell makes
        // them: it holds the context until the test hands it over.
        client->AcquireThreadOwnership();
        return client;
    }

    void ForgetOverrides()
    {
        SetGfxThreadingModeForTests(-1);
        SetGfxClientForEveryRendererForTests(false);
        SetGfxDeviceClientFactory(nullptr);
        SetClientMode(kGfxClientNone);
        m_Services.reset();
        s_ClientGLESContext = nullptr;
    }

    // Three frames drawn through a client of mode (1 with a render thread, 2
    // without); the pixels of the last one.
    std::vector<uint8_t> RenderFrames(int mode)
    {
        // CreateTestDevice reads the mode, so it is set before the device is started.
        m_ClientMode = mode;
        std::vector<uint8_t> pixels;
        GfxDevice* device = StartDevice(GetParam());
        if (!device)
            return pixels;
        auto& client = static_cast<GfxDeviceClient&>(*device);
        EXPECT_EQ(client.IsThreaded(), mode == 1);
        if (mode == 1)
        {
            // Ownership is given up before the buffer is created, so creation, drawing and
            // readback all happen with the context off this thread. In mode 2 this thread simply
            // keeps it.
            client.ReleaseThreadOwnership();
            EXPECT_EQ(GlesContext::GetCurrent(), nullptr) << "the context did not leave the main thread";
        }
        VBO* vbo = client.CreateVBO();
        const float positions[] = {-1, -1, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0};
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        VertexBufferData data;
        // Stream 0, offset 0, three floats; the 12 in the stream below is the byte stride of one
        // position.
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.buffer = reinterpret_cast<const uint8_t*>(positions);
        data.bufferSize = sizeof(positions);
        data.vertexCount = 4;
        vbo->SetVertexData(data);
        IndexBufferData indexData;
        indexData.indices = indices;
        indexData.count = 6;
        vbo->SetIndexData(indexData);

        for (int frame = 0; frame < 3; ++frame)
        {
            DrawClientGLESFrame(client, *vbo, 0.25f * float(frame));
            // The last frame is not presented, because the back buffer's contents can't be relied
            // on after a swap and the readback needs them.
            if (frame < 2)
                client.PresentFrame();
        }
        pixels.resize(size_t(kDisplaySize) * kDisplaySize * 4);
        EXPECT_TRUE(client.ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, pixels.data()));
        client.DeleteVBO(vbo);
        if (mode == 1)
        {
            // The context returns to this thread before StopDevice, and the overrides are dropped
            // only after the device has stopped.
            client.AcquireThreadOwnership();
            EXPECT_EQ(GlesContext::GetCurrent(), m_Context.get()) << "the context did not come back";
        }
        StopDevice();
        ForgetOverrides();
        return pixels;
    }

    int m_ClientMode = 1;
    std::unique_ptr<ScopedGfxDeviceServices> m_Services;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Apis, GfxDeviceClientGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? std::string("GLES20") : std::string("GLES30");
                         });

TEST_P(GfxDeviceClientGLESTest, RenderThreadDrawsTheSamePixelsAsTheDirectPath)
{
    ConsoleCapture console;
    const std::vector<uint8_t> direct = RenderFrames(2);
    if (HasFatalFailure() || IsSkipped() || direct.empty())
        return;
    // Guards against two blank images comparing equal. Red, green and blue are packed into one
    // integer and alpha is left out; for example, red 255 with green 128 gives 0x80FF.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < direct.size(); i += 4)
        colours.insert(uint32_t(direct[i]) | uint32_t(direct[i + 1]) << 8 | uint32_t(direct[i + 2]) << 16);
    EXPECT_GE(colours.size(), 5u) << "the frame should show the clear, the triangle, both draws, the chunk and "
                                     "the scissored clear";

    const std::vector<uint8_t> threaded = RenderFrames(1);
    // Compares size and every byte, alpha included, with no tolerance.
    EXPECT_EQ(direct, threaded);
    EXPECT_FALSE(console.Contains("Gfx command not handled")) << console.Text();
}
