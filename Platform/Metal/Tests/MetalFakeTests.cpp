/*
 * Checks the fake Metal objects through the calls a renderer would make: device, textures, passes,
 * blits, command buffers, libraries, pipelines and drawables. Each test gets a fresh device and an
 * empty call log from the fixture, which also compares the number of live objects before and
 * after, so a reference left over in a test body fails that test. Work takes effect at different
 * moments, and the tests pin these down: clears when the encoder is made, resolves when it ends,
 * presentation on commit, completion handlers when the test asks for them.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/ShellKit/View.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
class MetalFakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Mtl::ClearCallLog();
        // Counted before the device is made, so the device itself must be gone again by TearDown.
        m_LiveBefore = Mtl::LiveObjectCount();
        m_Device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device());
    }
    void TearDown() override
    {
        // Buffers still committed are completed first and the device is released next; counting
        // earlier would report objects that are merely in use.
        Mtl::CompleteCommittedBuffers();
        m_Device.reset();
        EXPECT_EQ(Mtl::LiveObjectCount(), m_LiveBefore) << "fake objects leaked";
    }

    // Returns an empty handle when the device refuses the descriptor, which the limits test relies
    // on. The descriptor is released on return, so the texture must not depend on it.
    Mtl::Strong<Mtl::Texture> MakeTexture(int format, int width, int height, int levels = 1)
    {
        Mtl::Strong<Mtl::TextureDescriptor> d = Mtl::Strong<Mtl::TextureDescriptor>::Adopt(new Mtl::TextureDescriptor());
        d->pixelFormat = format;
        d->width = width;
        d->height = height;
        d->mipmapLevelCount = levels;
        return Mtl::Strong<Mtl::Texture>::Adopt(m_Device->NewTextureWithDescriptor(*d.get()));
    }

    Mtl::Strong<Mtl::Device> m_Device;
    size_t m_LiveBefore = 0;
};

TEST_F(MetalFakeTest, NoSystemDeviceUnlessInstalled)
{
    EXPECT_EQ(Mtl::GetMetalDevice(), nullptr);
    Mtl::SetMetalDevice(m_Device.get());
    EXPECT_EQ(Mtl::GetMetalDevice(), m_Device.get());
    // The installed device is global and would carry over into later tests, where the first
    // expectation here needs none.
    Mtl::SetMetalDevice(nullptr);
    EXPECT_EQ(Mtl::GetMetalDevice(), nullptr);
}

TEST_F(MetalFakeTest, ClassesAreFoundByNameAndMakeTheirObjects)
{
    const Mtl::Class* c = Mtl::ClassNamed("MTLRenderPassDescriptor");
    ASSERT_NE(c, nullptr);
    Mtl::Object* made = c->make();
    EXPECT_STREQ(made->GetClassName(), "MTLRenderPassDescriptor");
    // make returns a plain pointer, so the reference is given back by hand; otherwise the leak
    // check in TearDown fails.
    made->Release();
    EXPECT_EQ(Mtl::ClassNamed("MTLNoSuchThing"), nullptr);
}

TEST_F(MetalFakeTest, TextureRegionsRoundTripAndRefuseOutsideWrites)
{
    auto texture = MakeTexture(70, 8, 4, 2);
    ASSERT_TRUE(texture);
    const uint32_t pixels[2 * 2] = {0x11223344, 0x55667788, 0x99aabbcc, 0xddeeff00};
    // Two pixels of 4 bytes make a source row of 8 bytes, while the level's own rows are 32 bytes
    // long; an origin away from 0 shows that both steps are kept apart.
    texture->ReplaceRegion({{3, 1, 0}, {2, 2, 1}}, 0, 0, pixels, 8, 0);
    uint32_t back[4] = {};
    texture->GetBytes(back, 8, {{3, 1, 0}, {2, 2, 1}}, 0);
    EXPECT_EQ(std::memcmp(back, pixels, sizeof(pixels)), 0);
    uint32_t untouched = 0x12345678;
    texture->GetBytes(&untouched, 4, {{0, 0, 1}, {1, 1, 1}}, 0); // a 2D texture has no depth slice 1
    EXPECT_EQ(untouched, 0x12345678u);

    texture->ReplaceRegion({{7, 0, 0}, {2, 1, 1}}, 0, 0, pixels, 0, 0); // one column too wide
    texture->ReplaceRegion({{0, 0, 0}, {1, 1, 1}}, 2, 0, pixels, 0, 0); // no level 2
    // The two refusals are 7 + 2 = 9 columns against a width of 8, and level 2 where only 0 and 1
    // exist. The refused read above adds none.
    EXPECT_EQ(Mtl::CountCalls("replaceRegion refused"), 2);
}

TEST_F(MetalFakeTest, TexturesOutsideTheLimitsAreNotMade)
{
    struct Case
    {
        // In order: zero width, too great a width, an unknown format, and one level too many,
        // since 4x4 ends at 1x1 after 3 levels.
        int format, width, height, levels;
    } cases[] = {{70, 0, 4, 1}, {70, 20000, 4, 1}, {0, 4, 4, 1}, {70, 4, 4, 4}};
    for (const Case& c : cases)
        EXPECT_FALSE(MakeTexture(c.format, c.width, c.height, c.levels)) << c.format << " " << c.width;
    EXPECT_TRUE(MakeTexture(70, 4, 4, 3));
}

TEST_F(MetalFakeTest, PassClearsOnLoadAndResolvesOnEnd)
{
    auto target = MakeTexture(80, 4, 4);
    auto resolve = MakeTexture(80, 4, 4);
    auto pass = Mtl::Strong<Mtl::RenderPassDescriptor>::Adopt(new Mtl::RenderPassDescriptor());
    pass->colorAttachments[0] = Mtl::Strong<Mtl::RenderPassColorAttachmentDescriptor>::Adopt(
        new Mtl::RenderPassColorAttachmentDescriptor());
    pass->colorAttachments[0]->texture = target;
    pass->colorAttachments[0]->resolveTexture = resolve;
    pass->colorAttachments[0]->loadAction = Mtl::kLoadActionClear;
    pass->colorAttachments[0]->storeAction = Mtl::kStoreActionMultisampleResolve;
    pass->colorAttachments[0]->clearColor = {1.0, 0.5, 0.0, 1.0};

    auto queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(queue->MakeCommandBuffer());
    auto encoder = Mtl::Strong<Mtl::RenderCommandEncoder>::Adopt(buffer->RenderCommandEncoderWithDescriptor(pass.get()));
    // Nothing is drawn or committed, so the clear must already have happened when the encoder was
    // made.
    uint8_t pixel[4];
    target->GetBytes(pixel, 4, {{2, 3, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(pixel[0], 0); // B
    // 0.5 * 255 = 127.5, which is expected to round up to 128.
    EXPECT_EQ(pixel[1], 128); // G
    EXPECT_EQ(pixel[2], 255); // R
    EXPECT_EQ(pixel[3], 255);
    resolve->GetBytes(pixel, 4, {{2, 3, 0}, {1, 1, 1}}, 0);
    // Texture storage starts zeroed, so a red of 0 means that nothing has been copied yet.
    EXPECT_EQ(pixel[2], 0) << "resolved before the pass ended";
    encoder->EndEncoding();
    resolve->GetBytes(pixel, 4, {{2, 3, 0}, {1, 1, 1}}, 0);
    EXPECT_EQ(pixel[2], 255);
}

TEST_F(MetalFakeTest, MipmapsAreBoxFiltered)
{
    auto texture = MakeTexture(10, 2, 2, 2);
    const uint8_t level0[4] = {0, 100, 200, 100};
    texture->ReplaceRegion({{0, 0, 0}, {2, 2, 1}}, 0, 0, level0, 0, 0);
    auto queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(queue->MakeCommandBuffer());
    auto blit = Mtl::Strong<Mtl::BlitCommandEncoder>::Adopt(buffer->MakeBlitCommandEncoder());
    // The result is read without ending the encoder or committing, so the levels must be made
    // during this call.
    blit->GenerateMipmapsForTexture(texture.get());
    uint8_t top = 0;
    texture->GetBytes(&top, 1, {{0, 0, 0}, {1, 1, 1}}, 1);
    // (0 + 100 + 200 + 100 + 2) / 4 = 100 in whole numbers.
    EXPECT_EQ(top, 100);
}

TEST_F(MetalFakeTest, CommittedBuffersCompleteOnlyWhenTheTestSaysSoOnAnotherThread)
{
    auto queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    std::atomic<int> completed{0};
    std::thread::id handlerThread;
    for (int frame = 1; frame <= 2; ++frame)
    {
        auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(queue->MakeCommandBuffer());
        // frame is captured by value because it changes with the loop. The rest is captured by
        // reference, so both handlers must run before this test returns; TearDown would be too
        // late.
        buffer->AddCompletedHandler([&, frame](Mtl::CommandBuffer*) {
            handlerThread = std::this_thread::get_id();
            completed.store(frame);
        });
        buffer->Commit();
    }
    EXPECT_EQ(Mtl::CommittedBufferCount(), 2u);
    EXPECT_EQ(completed.load(), 0);
    // Completes the older buffer alone. The call must wait for the handler's thread, since
    // handlerThread is a plain variable read right after it.
    Mtl::CompleteCommittedBuffers(1);
    EXPECT_EQ(completed.load(), 1);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    Mtl::CompleteCommittedBuffers();
    EXPECT_EQ(completed.load(), 2);
}

TEST_F(MetalFakeTest, LibrariesFindDefinedEntryPointsOnly)
{
    Mtl::Error error;
    auto library = Mtl::Strong<Mtl::Library>::Adopt(
        m_Device->NewLibraryWithSource("vertex float4 xlatMtlMain (uint v [[vertex_id]]) { return 0; }", &error));
    ASSERT_TRUE(library);
    auto found = Mtl::Strong<Mtl::Function>::Adopt(library->NewFunctionWithName("xlatMtlMain"));
    EXPECT_TRUE(found);
    // A mere prefix of a defined name must not match.
    EXPECT_EQ(library->NewFunctionWithName("xlatMtl"), nullptr);
    EXPECT_EQ(m_Device->NewLibraryWithSource("#error no", &error), nullptr);
    EXPECT_FALSE(error.localizedFailureReason.empty());
}

TEST_F(MetalFakeTest, PipelinesWithoutFunctionsFailWithAReason)
{
    auto d = Mtl::Strong<Mtl::RenderPipelineDescriptor>::Adopt(new Mtl::RenderPipelineDescriptor());
    Mtl::Error error;
    EXPECT_EQ(m_Device->NewRenderPipelineStateWithDescriptor(*d.get(), &error), nullptr);
    // The text is compared exactly, so rewording the message in the fake breaks this test.
    EXPECT_EQ(error.localizedFailureReason, "vertexFunction must not be nil");
    d->vertexFunction = Mtl::Strong<Mtl::Function>::Adopt(new Mtl::Function("v"));
    d->fragmentFunction = Mtl::Strong<Mtl::Function>::Adopt(new Mtl::Function("f"));
    auto state = Mtl::Strong<Mtl::RenderPipelineState>::Adopt(m_Device->NewRenderPipelineStateWithDescriptor(*d.get(), &error));
    EXPECT_TRUE(state);
}

TEST_F(MetalFakeTest, CommittedDrawablesAreShownOnTheirLayer)
{
    ShellKit::View view(ShellKit::Rect{{0, 0}, {2, 1}});
    Mtl::MetalLayer layer(view);
    layer.device = m_Device.get();
    auto drawable = Mtl::Strong<Mtl::Drawable>::Adopt(layer.NextDrawable());
    ASSERT_TRUE(drawable);
    // Two pixels in blue, green, red, alpha order; the presented frame has red and blue swapped
    // and alpha unchanged, so 1, 2, 3, 255 becomes 3, 2, 1, 255.
    const uint8_t bgra[8] = {1, 2, 3, 255, 10, 20, 30, 40};
    drawable->GetTexture()->ReplaceRegion(Mtl::Region{{0, 0, 0}, {2, 1, 1}}, 0, 0, bgra, 0, 0);
    auto queue = Mtl::Strong<Mtl::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    auto buffer = Mtl::Strong<Mtl::CommandBuffer>::Adopt(queue->MakeCommandBuffer());
    buffer->PresentDrawable(drawable.get());
    EXPECT_EQ(layer.GetPresentedFrameCount(), 0u) << "shown when committed";
    buffer->Commit();
    ASSERT_EQ(layer.GetPresentedFrameCount(), 1u);
    const ShellKit::FrameImage& frame = layer.GetLastPresentedFrame();
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(frame.height, 1);
    EXPECT_EQ(frame.rgba, (std::vector<uint8_t>{3, 2, 1, 255, 30, 20, 10, 40}));
    // Completes the buffer while the layer and view still exist; TearDown runs after they are
    // destroyed.
    Mtl::CompleteCommittedBuffers();
}
} // namespace
