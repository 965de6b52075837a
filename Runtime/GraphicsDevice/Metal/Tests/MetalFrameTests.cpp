// The Metal device's creation, capabilities, frame sequence with the shell,
// render passes and render surfaces.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include <gtest/gtest.h>

namespace
{
// Reads one 4-byte pixel as an integer whose lowest byte comes first in memory. Opaque red is
// therefore 0xffff0000 in a BGRA texture and 0xff0000ff in an RGBA one.
uint32_t PixelAt(Mtl::Texture* texture, int x, int y, int level = 0)
{
    uint32_t pixel = 0;
    texture->GetBytes(&pixel, 4, Mtl::Region{{x, y, 0}, {1, 1, 1}}, level);
    return pixel;
}

// Compares the number of live fake objects before and after a test. A shell that is local to the
// test body is already destroyed when TearDown runs, so whatever remains is a leak.
class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { m_LiveBefore = Mtl::LiveObjectCount(); }
    void TearDown() override { EXPECT_EQ(Mtl::LiveObjectCount(), m_LiveBefore) << "fake Metal objects leaked"; }
    size_t m_LiveBefore = 0;
};

// The false argument leaves the shell without a Metal device. Creation then gives null, so callers
// must check Device() before they use it.
TEST_F(MetalDeviceTest, WithoutAMetalDeviceCreationIsNullAndLogsOnlyTheScreenSize)
{
    // Has to exist before the shell, whose constructor already writes the log lines.
    ConsoleCapture console;
    MetalTestShell shell(false);
    EXPECT_EQ(shell.Device(), nullptr);
    EXPECT_EQ(console.Text(), "Init: screen size 64x32\n");
    EXPECT_EQ(Mtl::GetMetalDevice(), nullptr) << "no system device unless a test installs one";
}

// Creation writes the global g_GraphicsCaps, so the values are read from there and not from the
// device.
TEST_F(MetalDeviceTest, CreationFillsTheCapabilities)
{
    ConsoleCapture console;
    MetalTestShell shell;
    ASSERT_NE(shell.Device(), nullptr);
    EXPECT_EQ(console.Text(), "Init: screen size 64x32\nInitializing Metal device caps\n");
    EXPECT_EQ(shell.Device()->GetRenderer(), kGfxRendererMetal);
    EXPECT_FALSE(shell.Device()->UsesGLConventions());
    EXPECT_EQ(g_GraphicsCaps.rendererString, "Test GPU");
    EXPECT_EQ(g_GraphicsCaps.vendorString, "Apple");
    EXPECT_EQ(g_GraphicsCaps.maxTextureSize, 4096);
    EXPECT_EQ(g_GraphicsCaps.maxColorTargets, 4);
    EXPECT_TRUE(g_GraphicsCaps.supportsTextureFormat[30]);
    EXPECT_FALSE(g_GraphicsCaps.supportsTextureFormat[9]);
    EXPECT_TRUE(g_GraphicsCaps.supportsRenderTextureFormat[19]);
    EXPECT_FALSE(g_GraphicsCaps.supportsRenderTextureFormat[7]);
    EXPECT_EQ(std::string(shell.Device()->GetFogBuffer()->label), "FogConstantBuffer");
    EXPECT_EQ(shell.Device()->GetFogBuffer()->Length(), 32768u);
    // Room for four floats, the single (1, 1, 1, 1) that stands in for absent channels.
    EXPECT_EQ(shell.Device()->GetDefaultAttributeBuffer()->Length(), 16u);
}

// Walks through two frames: begin, encode, present, commit and, separately, completion. A command
// buffer is current only from the start of a frame until the shell takes it.
TEST_F(MetalDeviceTest, FrameSequenceWithTheShell)
{
    MetalTestShell shell;
    GfxDeviceMetal& device = *shell.Device();
    shell.BeginFrame();
    Mtl::CommandBuffer* buffer = MetalCurrentCommandBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(shell.startFrameCalls, 1);
    EXPECT_TRUE(device.IsInsideFrame());

    // A second frame start before the buffer was taken keeps it; the same
    // frame number does not announce again.
    shell.BeginFrameAgain();
    EXPECT_EQ(MetalCurrentCommandBuffer(), buffer);
    EXPECT_EQ(Mtl::CountCalls("commandBuffer"), 1);
    device.BeginFrame();
    EXPECT_EQ(shell.startFrameCalls, 1);

    // No target was set, so the clear goes to the back buffer, which is the drawable read below.
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    shell.EndFrame();
    EXPECT_EQ(shell.presentCalls, 1);
    EXPECT_EQ(MetalCurrentCommandBuffer(), nullptr) << "the shell took the buffer";
    EXPECT_EQ(Mtl::CountCalls("presentDrawable:"), 1);
    EXPECT_EQ(Mtl::CountCalls("commit"), 1);
    // Committing does not complete: the fakes finish a buffer only when the test asks, which lets
    // it observe a frame in flight.
    EXPECT_EQ(MetalCompletedFrame(), 0u) << "the frame is still in flight";
    EXPECT_EQ(PixelAt(shell.Drawable(), 5, 5), 0xffff0000u) << "BGRA red in the drawable";

    shell.BeginFrame();
    EXPECT_EQ(shell.startFrameCalls, 2);
    EXPECT_NE(MetalCurrentCommandBuffer(), nullptr);
    shell.EndFrame();
    // Two buffers are committed by now. Completing one finishes the older, so the completed frame
    // is 1; the next call finishes the rest.
    Mtl::CompleteCommittedBuffers(1);
    EXPECT_EQ(MetalCompletedFrame(), 1u);
    Mtl::CompleteCommittedBuffers();
    EXPECT_EQ(MetalCompletedFrame(), 2u);
}

// Beginning a frame opens no encoder; the first clear or draw does. An empty frame therefore has
// nothing to end, but must still be presented.
TEST_F(MetalDeviceTest, PresentWithoutAnOpenEncoderStillPresentsAndInvalidates)
{
    MetalTestShell shell;
    shell.BeginFrame();
    EXPECT_FALSE(MetalIsEncoding());
    shell.EndFrame();
    EXPECT_EQ(shell.presentCalls, 1);
    EXPECT_EQ(Mtl::CountCalls("endEncoding"), 0);
}

// Adds a shell with a device for the whole test and helpers for surfaces and targets. Surfaces put
// into the list are destroyed in TearDown.
class MetalPassTest : public MetalDeviceTest
{
protected:
    // The empty TextureID leaves the surface unregistered as a texture. Format 0 gives BGRA pixels
    // and format 7 RGBA, which decides the expected values in the tests.
    RenderSurfaceHandle MakeColor(int width, int height, int samples = 1, uint32_t flags = 0, int format = 0)
    {
        return shell.Device()->CreateRenderColorSurface(TextureID(), width, height, samples, 1, kTexDim2D, format,
                                                        flags);
    }
    RenderSurfaceHandle MakeDepth(int width, int height, int depthFormat = 2)
    {
        return shell.Device()->CreateRenderDepthSurface(TextureID(), width, height, 1, kTexDim2D, depthFormat, 0);
    }
    // The cast holds only for handles made by the Metal device, and the handle must not be empty
    // since the result is dereferenced.
    static RenderSurfaceMetal& Record(RenderSurfaceHandle h) { return *static_cast<RenderSurfaceMetal*>(h.object); }
    void Target(RenderSurfaceHandle color, RenderSurfaceHandle depth = RenderSurfaceHandle(), int level = 0)
    {
        shell.Device()->SetRenderTargets(1, &color, depth, level, CubemapFace(0));
    }
    // Runs while the shell member is still alive, because destroying a surface needs the device.
    void TearDown() override
    {
        for (RenderSurfaceHandle& s : surfaces)
            shell.Device()->DestroyRenderSurface(s);
    }

    MetalTestShell shell;
    std::vector<RenderSurfaceHandle> surfaces;
};

// Before a pass is open a clear costs no draw: it becomes the load action. Once the encoder exists
// its load actions are fixed, so a further clear has to draw a quad through the shell.
TEST_F(MetalPassTest, ClearBeforeAnyDrawIsALoadActionAndASecondClearDrawsAQuad)
{
    shell.BeginFrame();
    RenderSurfaceHandle color = surfaces.emplace_back(MakeColor(8, 8));
    // Setting a target opens no encoder yet; the clear below does.
    Target(color);
    Mtl::ClearCallLog();
    shell.Device()->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    // Load 2 is clear and store 1 is store in Metal's numbering.
    EXPECT_EQ(Mtl::CountCalls("colorAttachment[0] texture:yes level:0 slice:0 load:2 store:1"), 1);
    EXPECT_EQ(PixelAt(Record(color).texture.get(), 7, 7), 0xff0000ffu) << "BGRA blue";
    EXPECT_TRUE(shell.clearQuads.empty());

    shell.Device()->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    ASSERT_EQ(shell.clearQuads.size(), 1u);
    EXPECT_EQ(shell.clearQuads[0].first, uint32_t(kGfxClearColor));
    EXPECT_EQ(Mtl::CountCalls("renderCommandEncoderWithDescriptor:"), 1) << "still the same pass";
    shell.EndFrame();
}

// Setting the current targets again must not end the pass, as every new pass costs a store and a
// load. A new frame has a new command buffer, so its first pass needs a new encoder even for the
// back buffer.
TEST_F(MetalPassTest, SameTargetsKeepTheEncoderAndPresentForcesANewPass)
{
    shell.BeginFrame();
    RenderSurfaceHandle color = surfaces.emplace_back(MakeColor(8, 8));
    Target(color);
    // Opens the encoder without drawing, so there is a running pass that the repeated call could
    // break.
    MetalEnsureRenderPass();
    const int switches = shell.Device()->GetFrameStats().draw.renderTargetSwitches;
    Target(color);
    EXPECT_TRUE(MetalIsEncoding());
    EXPECT_EQ(shell.Device()->GetFrameStats().draw.renderTargetSwitches, switches);

    shell.EndFrame();
    shell.BeginFrame();
    RenderSurfaceHandle back = shell.Device()->GetBackBufferColorSurface();
    shell.Device()->SetRenderTargets(1, &back, shell.Device()->GetBackBufferDepthSurface(), 0, CubemapFace(0));
    Mtl::ClearCallLog();
    MetalEnsureRenderPass();
    EXPECT_EQ(Mtl::CountCalls("renderCommandEncoderWithDescriptor:"), 1);
    shell.EndFrame();
}

// A discard is used up by one pass: the first on the surface has load 0, don't care, and the
// second load 1, which keeps what the first one stored.
TEST_F(MetalPassTest, DiscardedSurfaceSkipsLoadingAtTheNextPassOnly)
{
    shell.BeginFrame();
    RenderSurfaceHandle a = surfaces.emplace_back(MakeColor(8, 8));
    RenderSurfaceHandle b = surfaces.emplace_back(MakeColor(8, 8));
    shell.Device()->DiscardContents(a);
    const char* passes[] = {"load:0", "load:1"};
    for (const char* expected : passes)
    {
        Target(a);
        Mtl::ClearCallLog();
        MetalEnsureRenderPass();
        EXPECT_EQ(Mtl::CountCalls((std::string("colorAttachment[0] texture:yes level:0 slice:0 ") + expected).c_str()),
                  1)
            << expected;
        // Switching away ends the pass on a. Without it the next Target(a) would keep the encoder
        // and no second load action would be logged.
        Target(b);
    }
    shell.EndFrame();
}

// Store 2 is multisample resolve. It is chosen even when the record says the contents are not
// needed, since the resolve texture gets its pixels only that way.
TEST_F(MetalPassTest, MultisampledSurfaceStoresWithResolveEvenWhenNotNeeded)
{
    shell.BeginFrame();
    RenderSurfaceHandle msaa = surfaces.emplace_back(MakeColor(8, 8, 4));
    ASSERT_TRUE(Record(msaa).resolveTexture);
    Record(msaa).storeAction = kSurfaceStoreNotNeeded;
    Target(msaa);
    Mtl::ClearCallLog();
    shell.Device()->Clear(kGfxClearColor, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
    EXPECT_EQ(Mtl::CountCalls("colorAttachment[0] texture:yes level:0 slice:0 load:2 store:2 resolve:yes"), 1);
    // The resolve happens when the pass ends, so the texture is read only after this call.
    MetalEndEncoding();
    EXPECT_EQ(PixelAt(Record(msaa).resolveTexture.get(), 3, 3), 0xffffffffu) << "resolved at the end of the pass";
    shell.EndFrame();
}

// One clear sets the load actions of both attachments, each with its own value.
TEST_F(MetalPassTest, DepthWithStencilGetsBothAttachmentsAndClears)
{
    shell.BeginFrame();
    RenderSurfaceHandle color = surfaces.emplace_back(MakeColor(8, 8));
    RenderSurfaceHandle depth = surfaces.emplace_back(MakeDepth(8, 8, 2));
    // A depth surface keeps its stencil texture in the resolveTexture member.
    ASSERT_TRUE(Record(depth).resolveTexture) << "depth format 2 has a stencil texture";
    Target(color, depth);
    Mtl::ClearCallLog();
    shell.Device()->Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 0.25f, 7);
    EXPECT_EQ(Mtl::CountCalls("depthAttachment load:2 store:1 clear:0.25"), 1);
    EXPECT_EQ(Mtl::CountCalls("stencilAttachment load:2 store:1 clear:7"), 1);
    float depthValue = 0;
    // The depth texture stores 32-bit floats, and 0.25 is exact in binary, so the comparison needs
    // no tolerance.
    Record(depth).texture->GetBytes(&depthValue, 4, Mtl::Region{{1, 1, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(depthValue, 0.25f);
    shell.EndFrame();
}

// A viewport set for one target must not carry over to another. Level 1 of a 32x16 surface is
// 16x8, and that is the size expected here.
TEST_F(MetalPassTest, ViewportAndScissorResetToTheTargetLevelOnEveryChange)
{
    shell.BeginFrame();
    RenderSurfaceHandle big = surfaces.emplace_back(MakeColor(32, 16, 1, kSurfaceCreateMipmap));
    RenderSurfaceHandle small = surfaces.emplace_back(MakeColor(8, 8));
    Target(big);
    shell.Device()->SetViewport(1, 2, 3, 4);
    Target(small);
    // The surface is the first one again but at another level, and the viewport of 1 2 3 4 must
    // not come back.
    Target(big, RenderSurfaceHandle(), 1);
    Mtl::ClearCallLog();
    // The reset state is sent to the encoder when the pass opens.
    MetalEnsureRenderPass();
    EXPECT_EQ(Mtl::CountCalls("setViewport: 0 0 16 8 0 1"), 1);
    EXPECT_EQ(Mtl::CountCalls("setScissorRect: 0 0 16 8"), 1);
    shell.Device()->DisableScissor();
    EXPECT_EQ(Mtl::CountCalls("setScissorRect: 0 0 32 16"), 1) << "DisableScissor uses level 0's size";
    shell.EndFrame();
}

// A 4x4 texture has levels of 4, 2 and 1 pixels, so level 2 is the last. It stays zero while the
// pass is open and is filled once the pass ends.
TEST_F(MetalPassTest, AutoMipmappedSurfaceRegeneratesAtTheEndOfThePass)
{
    shell.BeginFrame();
    RenderSurfaceHandle color =
        surfaces.emplace_back(MakeColor(4, 4, 1, kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips, 7));
    Target(color);
    shell.Device()->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(PixelAt(Record(color).texture.get(), 0, 0, 2), 0u);
    // Mipmaps are generated by a separate encoder, and a command buffer allows one open encoder at
    // a time, so the render pass has to end first.
    MetalEndEncoding();
    EXPECT_EQ(PixelAt(Record(color).texture.get(), 0, 0, 2), 0xff0000ffu) << "RGBA red in the last level";
    shell.EndFrame();
}

// The records are made without the device and have no textures. Freeing one must also clear it
// from the active targets, or the device would keep a dangling pointer.
TEST_F(MetalPassTest, AFreedShellRecordIsNoLongerATarget)
{
    RenderSurfaceMetal* color = InitSurfaceRecordMetal(nullptr, true, TextureID(), MetalSurfaceSize{8, 8, 1, true}, 0);
    RenderSurfaceMetal* depth = AllocNoStorageSurfaceMetal(nullptr, false, MetalSurfaceSize{8, 8, 1, true});
    RenderSurfaceHandle colorHandle(color);
    shell.Device()->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(depth), 0, CubemapFace(0));
    FreeSurfaceRecordMetal(color);
    FreeSurfaceRecordMetal(depth);
    EXPECT_FALSE(shell.Device()->GetActiveRenderColorSurface(0).IsValid());
    EXPECT_FALSE(shell.Device()->GetActiveRenderDepthSurface().IsValid());
    // The target size comes from the bound surfaces, so it drops to 0 when they are gone.
    EXPECT_EQ(shell.Device()->GetCurrentTargetWidth(), 0);
}

// The texture id maps to the surface's texture for as long as the surface lives. Destroying the
// surface clears the handle and the mapping, so the same id can serve the next surface.
TEST_F(MetalPassTest, SurfacesWithATextureIdRegisterAndUnregisterIt)
{
    const TextureID id = shell.Device()->CreateTextureID();
    RenderSurfaceHandle color =
        shell.Device()->CreateRenderColorSurface(id, 4, 4, 1, 1, kTexDim2D, 0, 0);
    EXPECT_EQ(shell.Device()->GetNativeTexture(id), Record(color).texture.get());
    shell.Device()->DestroyRenderSurface(color);
    EXPECT_FALSE(color.IsValid());
    EXPECT_EQ(shell.Device()->GetNativeTexture(id), nullptr);
    // A surface that is never used gets a record without a texture; its handle still has to be
    // destroyed.
    RenderSurfaceHandle none = shell.Device()->CreateRenderColorSurface(id, 4, 4, 1, 1, kTexDim2D, 0,
                                                                        kSurfaceCreateNeverUsed);
    EXPECT_FALSE(Record(none).texture);
    shell.Device()->DestroyRenderSurface(none);
}
} // namespace
