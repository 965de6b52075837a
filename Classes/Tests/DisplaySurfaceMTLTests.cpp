// The shell's Metal display surfaces over the Metal device on the fake
// Metal layer: what the engine renders into for each configuration, the
// frame numbering and the completion reports.

#include "Classes/DisplaySurfaceMTL.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/ShellKit/View.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/Metal/RenderSurfaceMetal.h"
#include "Runtime/IPhone/EngineInterface.h"

#include <gtest/gtest.h>

namespace
{
// Runs the shell's Metal display code together with the engine's Metal graphics device, on a fake
// device and layer that log their calls. The fixture connects the two through hooks, which capture
// nothing and so reach the display under test through this pointer. A test configures the display,
// runs one or more frames that clear to a colour, and then looks at the drawable's pixels, the
// call log or the completed frame number. The GPU finishes a command buffer only when a test tells
// it to.
KeltoDisplaySurfaceMTL* s_Display = nullptr;

// Reads the one pixel at (1, 1) as a 32-bit value. A single sample is enough, since a frame is one
// flat colour.
uint32_t PixelOf(Mtl::Texture* texture)
{
    uint32_t pixel = 0;
    texture->GetBytes(&pixel, 4, Mtl::Region{{1, 1, 0}, {1, 1, 1}}, 0);
    return pixel;
}

class MetalDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device());
        m_View = std::make_unique<ShellKit::View>(ShellKit::Rect{{0, 0}, {16, 8}});
        m_Layer = std::make_unique<Mtl::MetalLayer>(*m_View);
        display.layer = m_Layer.get();
        display.device = m_Device;
        display.commandQueue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
        s_Display = &display;
        MetalShellHooks hooks;
        hooks.getDevice = [] { return s_Display->device.get(); };
        hooks.getCommandQueue = [] { return s_Display->commandQueue.get(); };
        hooks.startFrameRendering = [] { StartDisplayFrameRenderingMTL(s_Display); };
        // Presenting takes two steps in a fixed order: the finished picture has to reach the
        // drawable before the drawable is handed over for showing.
        hooks.presentFrame = [] {
            PreparePresentMTL(s_Display);
            PresentMTL(s_Display);
        };
        // The hooks go in before the graphics device is created, as they are its way to the Metal
        // device and queue.
        SetMetalShellHooks(hooks);
        m_Gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(m_Gfx, nullptr);
    }
    void TearDown() override
    {
        // The engine's buffers go while the graphics device still exists. Committed work is
        // completed next, and the display pointer is cleared last because the hooks read it.
        DestroyEngineRenderBuffersMTL(&display);
        KELTO_DELETE(static_cast<GfxDevice*>(m_Gfx), kMemGfxDevice);
        Mtl::CompleteCommittedBuffers();
        SetMetalShellHooks(MetalShellHooks());
        s_Display = nullptr;
    }

    // Builds the surfaces in the order they depend on each other, the engine's buffers last since
    // they wrap the others. forceTarget asks for a separate target even when it has the size of
    // the screen. A failed ASSERT leaves only this function, not the test that called it.
    void Configure(uint32_t targetW, uint32_t targetH, int samples, bool forceTarget = false)
    {
        display.systemW = 16;
        display.systemH = 8;
        display.targetW = targetW;
        display.targetH = targetH;
        display.msaaSamples = samples;
        display.useCVTextureCache = forceTarget;
        ASSERT_TRUE(CreateSystemRenderingSurfaceMTL(&display));
        ASSERT_TRUE(CreateRenderingSurfaceMTL(&display));
        ASSERT_TRUE(CreateSharedDepthbufferMTL(&display));
        CreateEngineRenderBuffersMTL(&display);
    }

    // One frame that clears the back buffer to colour; returns the drawable
    // texture presented (null when none was).
    Mtl::Strong<Mtl::Texture> Frame(const ColorRGBA& color)
    {
        StartFrameRenderingMTL(&display);
        m_Gfx->BeginFrame();
        m_Gfx->Clear(kGfxClearColor, color, 1.0f, 0);
        m_Gfx->PresentFrame();
        m_Gfx->EndFrame();
        // Taken before the display ends its frame, which lets go of the drawable; the strong
        // reference keeps the texture readable for the caller.
        Mtl::Strong<Mtl::Texture> presented = display.systemColorRB;
        EndDisplayFrameRenderingMTL(&display);
        EndFrameRenderingMTL();
        return presented;
    }

    KeltoDisplaySurfaceMTL display;
    GfxDeviceMetal* m_Gfx = nullptr;
    Mtl::Strong<Mtl::Device> m_Device;
    std::unique_ptr<ShellKit::View> m_View;
    std::unique_ptr<Mtl::MetalLayer> m_Layer;
};

TEST_F(MetalDisplayTest, EachConfigurationEndsInTheDrawable)
{
    struct Case
    {
        const char* name;
        uint32_t targetW, targetH;
        int samples;
        bool forceTarget;
        bool hasTarget, hasAA, hasSystemBuffers;
    } cases[] = {
        {"straight into the drawable", 16, 8, 0, false, false, false, false},
        {"multisampled, resolved into the drawable", 16, 8, 4, false, false, true, false},
        {"multisampled into a target copied onto the drawable", 16, 8, 4, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // The same display is configured again for each case without a teardown, so this also
        // covers the change from one arrangement to the next.
        Configure(c.targetW, c.targetH, c.samples, c.forceTarget);
        EXPECT_EQ(bool(display.targetColorRT), c.hasTarget) << c.name;
        EXPECT_EQ(bool(display.targetAAColorRT), c.hasAA) << c.name;
        EXPECT_EQ(display.systemColorBuffer != nullptr, c.hasSystemBuffers) << c.name;
        EXPECT_EQ(display.systemDepthBuffer != nullptr, c.hasSystemBuffers) << c.name;
        Mtl::ClearCallLog();
        Mtl::Strong<Mtl::Texture> drawable = Frame(ColorRGBA(0, 1, 0, 1));
        ASSERT_TRUE(drawable) << c.name;
        // The value is opaque green, which reads the same whether the bytes are ordered RGBA or
        // BGRA.
        EXPECT_EQ(PixelOf(drawable.get()), 0xff00ff00u) << c.name << ": the frame's colour reached the drawable";
        EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 1) << c.name;
        EXPECT_FALSE(display.drawable) << "no drawable is held between frames";
    }
}

TEST_F(MetalDisplayTest, FramesAreNumberedAndReportedAsTheGpuCompletesThem)
{
    Configure(16, 8, 0);
    // The counter runs on between tests, so the expected numbers are taken relative to it: if it
    // stands at 4, the two frames are 5 and 6.
    const int32_t first = GetMetalFrameCounter() + 1;
    Frame(ColorRGBA(1, 0, 0, 1));
    Frame(ColorRGBA(0, 0, 1, 1));
    EXPECT_EQ(Mtl::CommittedBufferCount(), 2u);
    // Both frames are committed but none is finished, and a frame is reported only on completion.
    // Each call below finishes one buffer, oldest first.
    EXPECT_EQ(MetalCompletedFrame(), 0u);
    Mtl::CompleteCommittedBuffers(1);
    EXPECT_EQ(MetalCompletedFrame(), uint32_t(first));
    Mtl::CompleteCommittedBuffers(1);
    EXPECT_EQ(MetalCompletedFrame(), uint32_t(first + 1));
}

TEST_F(MetalDisplayTest, WithoutADrawableNothingIsPresentedAndTheNextFrameTriesAgain)
{
    Configure(16, 8, 0);
    // A limit of 0 makes the layer hand out no drawable, and -1 lifts the limit again.
    m_Layer->SetDrawableLimit(0);
    Mtl::ClearCallLog();
    EXPECT_FALSE(Frame(ColorRGBA(1, 0, 0, 1)));
    EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 0);
    m_Layer->SetDrawableLimit(-1);
    EXPECT_TRUE(Frame(ColorRGBA(1, 0, 0, 1)));
    EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 1);
    // The log spans both frames, so two requests mean one per frame: the failed one is not
    // repeated within its frame, and the next frame asks afresh.
    EXPECT_EQ(Mtl::CountCalls("nextDrawable"), 2);
}
TEST_F(MetalDisplayTest, ATargetOfAnotherSizeIsDrawnScaledOverTheDrawable)
{
    // An 8x4 target on the 16x8 drawable has to be stretched, which a plain texture copy cannot
    // do.
    Configure(8, 4, 0, true);
    ASSERT_TRUE(display.targetColorRT);
    Mtl::ClearCallLog();
    Mtl::Strong<Mtl::Texture> drawable = Frame(ColorRGBA(0, 1, 0, 1));
    ASSERT_TRUE(drawable);
    EXPECT_EQ(Mtl::CountCalls("copyFromTexture"), 0) << "sizes differ: no copy";
    // Six indices make the two triangles of the quad, with the target bound as its only fragment
    // texture.
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 6"), 1) << "one textured quad";
    EXPECT_EQ(Mtl::CountCalls("setFragmentTexture:"), 1);
    EXPECT_EQ(PixelOf(drawable.get()), 0u) << "cleared to (0, 0, 0, 0) before the quad (the fake draws nothing)";
    EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 1);
}

TEST_F(MetalDisplayTest, TheShellGivesTheDeviceItsScreenSizeAndQueue)
{
    // Static because the lambda below captures nothing; it is reset at the end, since the queue it
    // points to goes with the test.
    static Mtl::CommandQueue* s_Queue = nullptr;
    Mtl::Strong<Mtl::CommandQueue> queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    s_Queue = queue.get();
    // Installing the services fills in the matching hooks, and passing null for both takes them
    // out again, so callers have to test a hook before using it.
    EngineSetMetalDisplayServices([](int* width, int* height) { *width = 20, *height = 10; },
                                  [] { return static_cast<void*>(s_Queue); });
    int width = 0, height = 0;
    ASSERT_TRUE(GetMetalShellHooks().getScreenSize);
    GetMetalShellHooks().getScreenSize(width, height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);
    ASSERT_TRUE(GetMetalShellHooks().getCommandQueue);
    EXPECT_EQ(GetMetalShellHooks().getCommandQueue(), s_Queue);
    EngineSetMetalDisplayServices(nullptr, nullptr);
    EXPECT_FALSE(GetMetalShellHooks().getScreenSize);
    s_Queue = nullptr;
}
} // namespace
