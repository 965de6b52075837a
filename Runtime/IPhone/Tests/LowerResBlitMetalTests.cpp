// The present step's reduced-resolution blit on the fake Metal device: a
// frame the shell rendered at half the display's size is drawn through the
// screen manager's blit texture over the whole drawable, and the device's
// targets and state are set up again for what draws after the blit.
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/ImmediateVertexMetal.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/IPhone/Tests/IPhoneTestEnvironment.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
constexpr int kBgra8 = 80;

class LowerResBlitMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LiveBefore = Mtl::LiveObjectCount();
        IPhoneTest::StartObjectModelOnce();
        m_OwnObjectModel = !GetInstanceIDMap();
        if (m_OwnObjectModel)
            ObjectStaticInitialize();
        m_Shell = std::make_unique<MetalTestShell>();
        SetGfxDevice(m_Shell->Device());
        SetScreenManager(KELTO_NEW(ScreenManager, kMemManager)());
        m_Shell->BeginFrame();
    }
    void TearDown() override
    {
        // The screen manager goes first: its blit texture must release the
        // shell's texture from the device.
        SetScreenManager(nullptr);
        m_Frame.reset();
        SetGfxDevice(nullptr);
        m_Shell.reset();
        if (m_OwnObjectModel)
            ObjectStaticCleanup();
        EXPECT_EQ(Mtl::LiveObjectCount(), m_LiveBefore) << "fake Metal objects leaked";
    }

    GfxDeviceMetal& Device() { return *m_Shell->Device(); }

    // The shell's reduced-resolution target: a half-size BGRA texture.
    Mtl::Texture* MakeHalfSizeFrame()
    {
        auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(Mtl::TextureDescriptor::Texture2D(
            kBgra8, MetalTestShell::kWidth / 2, MetalTestShell::kHeight / 2, false));
        m_Frame = Mtl::Strong<Mtl::Texture>::Adopt(m_Shell->MetalDevice()->NewTextureWithDescriptor(*d.get()));
        m_Frame->SetLabel("HalfSizeFrame");
        return m_Frame.get();
    }

    // The display as the shell hands it over for the blit.
    RenderSurfaceHandle Display() { return Device().GetActiveRenderColorSurface(0); }
    void Blit(Mtl::Texture* source, int width, int height)
    {
        EngineBlitTextureMTL(source, width, height, MetalTestShell::kWidth, MetalTestShell::kHeight);
    }

    // The first immediate vertices of the frame.
    const ImmediateVertexMetal* FrameVertices()
    {
        const DynamicRingMetal& ring = static_cast<DynamicMetalVBO*>(Device().GetDynamicVBO())->GetVertexRing();
        const DynamicRingSlotMetal& slot = ring.slots[ring.current];
        return slot.buffer ? static_cast<const ImmediateVertexMetal*>(slot.buffer->Contents()) : nullptr;
    }

    static bool Logged(const std::string& line)
    {
        const std::vector<std::string> log = Mtl::GetCallLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    std::unique_ptr<MetalTestShell> m_Shell;
    Mtl::Strong<Mtl::Texture> m_Frame;
    size_t m_LiveBefore = 0;
    bool m_OwnObjectModel = false;
};
} // namespace

TEST_F(LowerResBlitMetalTest, AHalfSizeFrameIsDrawnThroughTheBlitTextureOverTheWholeDrawableRightWayUp)
{
    const int halfW = MetalTestShell::kWidth / 2, halfH = MetalTestShell::kHeight / 2;
    Mtl::Texture* frame = MakeHalfSizeFrame();
    Mtl::ClearCallLog();
    Blit(frame, halfW, halfH);

    LowerResBlitTexture* blit = GetScreenManager()->GetLowerResBlitTexture();
    EXPECT_EQ(blit->GetImageWidth(), halfW);
    EXPECT_EQ(blit->GetImageHeight(), halfH);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / halfW);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), -1.0f / halfH) << "Metal frames are stored top row first";
    EXPECT_EQ(Device().GetNativeTexture(blit->GetTextureID()), frame);

    // One quad sampling the frame, over the whole drawable, cleared first.
    EXPECT_TRUE(Logged("setFragmentTexture: HalfSizeFrame atIndex: 0"));
    EXPECT_TRUE(Logged("setViewport: 0 0 64 32 0 1"));
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 6"), 1);
    EXPECT_EQ(Mtl::CountCalls("copyFromTexture"), 0);
    EXPECT_EQ(Mtl::CountCalls("colorAttachment[0] texture:yes level:0 slice:0 load:2 "), 1)
        << "the drawable is cleared before the quad";

    // The quad covers the unit square the blit projects onto the viewport,
    // and its top display edge (y = 1) samples the frame's first row (v = 0).
    const ImmediateVertexMetal* v = FrameVertices();
    ASSERT_NE(v, nullptr);
    float minX = 1, maxX = 0, minY = 1, maxY = 0;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].texCoords[0][0], v[i].position[0]);
        EXPECT_FLOAT_EQ(v[i].texCoords[0][1], 1.0f - v[i].position[1]);
        minX = std::min(minX, v[i].position[0]), maxX = std::max(maxX, v[i].position[0]);
        minY = std::min(minY, v[i].position[1]), maxY = std::max(maxY, v[i].position[1]);
    }
    EXPECT_EQ(minX, 0.0f);
    EXPECT_EQ(maxX, 1.0f);
    EXPECT_EQ(minY, 0.0f);
    EXPECT_EQ(maxY, 1.0f);

    m_Shell->EndFrame();
    const TextureID id = blit->GetTextureID();
    SetScreenManager(nullptr);
    EXPECT_EQ(Device().GetNativeTexture(id), nullptr) << "the shell's texture is released with the blit texture";
    EXPECT_EQ(FindNativeTexture(id), 0u);
}

// Both kinds of blit end the device's encoder behind its back: the next draw
// must open a pass on the display again, loading what the blit left, and
// set its whole state on the new encoder.
TEST_F(LowerResBlitMetalTest, ADrawAfterTheBlitIsEncodedOnTheDisplayWithItsFullState)
{
    struct Case
    {
        const char* name;
        int width, height;
        const char* blitCall;
    };
    const Case cases[] = {
        {"scaled quad", MetalTestShell::kWidth / 2, MetalTestShell::kHeight / 2, "drawIndexedPrimitives:"},
        {"same-size copy", MetalTestShell::kWidth, MetalTestShell::kHeight, "copyFromTexture"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(
            Mtl::TextureDescriptor::Texture2D(kBgra8, c.width, c.height, false));
        auto frame = Mtl::Strong<Mtl::Texture>::Adopt(m_Shell->MetalDevice()->NewTextureWithDescriptor(*d.get()));
        const RenderSurfaceHandle display = Display();
        ASSERT_TRUE(display.IsValid());
        // Cached state from before the blit: a pipeline and a viewport.
        Device().SetViewport(2, 3, 20, 10);
        Device().ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            Device().ImmediateVertex(float(i), 0, 0);
        Device().ImmediateEnd();

        Mtl::ClearCallLog();
        Blit(frame.get(), c.width, c.height);
        EXPECT_EQ(Mtl::CountCalls(c.blitCall), 1);
        EXPECT_EQ(Device().GetActiveRenderColorSurface(0).object, display.object) << "the display stays the target";
        RectInt viewport;
        Device().GetViewport(viewport);
        EXPECT_EQ(viewport.x, 2);
        EXPECT_EQ(viewport.width, 20);

        Mtl::ClearCallLog();
        Device().ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            Device().ImmediateVertex(float(i), 1, 0);
        Device().ImmediateEnd();
        EXPECT_EQ(Mtl::CountCalls("renderCommandEncoderWithDescriptor:"), 1);
        EXPECT_EQ(Device().GetActiveRenderColorSurface(0).object, display.object);
        EXPECT_EQ(Mtl::CountCalls("colorAttachment[0] texture:yes level:0 slice:0 load:1 "), 1)
            << "the pass loads the display the blit wrote";
        EXPECT_TRUE(Logged("setViewport: 2 3 20 10 0 1"));
        EXPECT_EQ(Mtl::CountCalls("setRenderPipelineState:"), 1);
        EXPECT_EQ(Mtl::CountCalls("setDepthStencilState:"), 1);
        EXPECT_EQ(Mtl::CountCalls("drawPrimitives: 3 vertexStart: 0 vertexCount: 3"), 1);
    }
}
