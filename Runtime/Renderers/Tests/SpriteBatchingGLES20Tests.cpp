// Sprite batching on the real OpenGL ES 2.0 device: one draw call for the
// batch, and the same pixels as the sprites drawn one by one.
#include "Runtime/Renderers/Testing/TestSpriteRenderer.h"

#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES20TestFixture.h"

#include "Runtime/Textures/Sprite.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Fixture that draws through a real GLES 2.0 device. Each drawing goes through DrawAndRead, which
// returns the pixels along with the number of GL draw calls, so a test can compare both. The
// renderers that the batch items point to are owned here, since an item holds only a raw pointer.
class SpriteBatchingGLES20Test : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        StartMeshRenderingEngine();
    }
    void TearDown() override
    {
        // The renderers go while the engine and device are still up. The global device pointer is
        // reset before the base class tears down, so that it is not left pointing at the fixture's
        // device.
        m_Renderers.clear();
        StopMeshRenderingEngine();
        SetGfxDevice(nullptr);
        GfxDeviceGLES20Test::TearDown();
    }

    // Pixels after drawing the groups of items, each group one call of the batcher.
    std::vector<uint8_t> DrawAndRead(const std::vector<std::vector<BatchInstanceData>>& groups, int& drawCalls)
    {
        GfxDevice& device = Device();
        // Both drawings start from the same black target, otherwise the second would be compared
        // with leftovers of the first.
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        const std::vector<std::string> calls = Record([&] {
            // Each group is copied because the caller's list is const, and the batcher gets a
            // pointer into the copy.
            for (std::vector<BatchInstanceData> group : groups)
                BatchSpriteRenderers(group.data(), group.size(), m_Channels);
        });
        // Finding the name at position 0 is a prefix test, so the recorded arguments do not
        // matter.
        drawCalls = int(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glDrawElements", 0) == 0 || call.rfind("glDrawArrays", 0) == 0;
        }));
        std::vector<uint8_t> pixels(kDisplaySize * kDisplaySize * 4);
        EXPECT_TRUE(device.ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, pixels.data()));
        return pixels;
    }

    std::vector<std::unique_ptr<TestSpriteRenderer>> m_Renderers;
    ChannelBindings m_Channels;
};

TEST_F(SpriteBatchingGLES20Test, ABatchDrawsTheSamePixelsAsOneByOne)
{
    // Without a device the test ends here, before any expectation is checked.
    if (!MakeDevice())
        return;
    SetGfxDevice(&Device());
    UseFixedFunction();
    // All sprites lie at z = 0 and their corners run clockwise, so depth testing and culling are
    // switched off to keep either from deciding which pixels appear.
    GfxDepthDesc noDepth;
    noDepth.depthFunc = kFuncDisabled;
    Device().SetDepthState(Device().CreateDepthState(noDepth));
    GfxRasterDesc noCulling;
    noCulling.cullMode = kCullOff;
    Device().SetRasterState(Device().CreateRasterState(noCulling));
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

    // A triangle-pair sprite of half a unit across, at three places.
    Sprite* sprite = KELTO_NEW(Sprite, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(sprite);
    sprite->ResetToDefaults();
    const float corners[4][2] = {{-0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, -0.25f}};
    for (const auto& corner : corners)
    {
        SpriteVertex vertex;
        vertex.pos = Vector3f(corner[0], corner[1], 0);
        sprite->GetRenderData().vertices.push_back(vertex);
    }
    sprite->GetRenderData().indices = {0, 1, 2, 0, 2, 3};

    std::vector<BatchInstanceData> items;
    // The squares stay inside the -1 to 1 target and do not overlap. The first spans x -0.85 to
    // -0.35 and the second -0.15 to 0.35, so their covered areas simply add up.
    const float places[3][2] = {{-0.6f, -0.5f}, {0.1f, 0.2f}, {0.6f, -0.4f}};
    const ColorRGBA colors[3] = {ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 1, 1)};
    for (size_t i = 0; i < 3; ++i)
    {
        const float* place = places[i];
        m_Renderers.push_back(std::make_unique<TestSpriteRenderer>(sprite, colors[i]));
        BatchInstanceData item;
        item.renderer = m_Renderers.back().get();
        item.worldMatrix.SetTranslate(Vector3f(place[0], place[1], 0));
        items.push_back(item);
    }

    int batchedCalls = 0, singleCalls = 0;
    const std::vector<uint8_t> batched = DrawAndRead({items}, batchedCalls);
    // The same three items, now as three groups of one, which gives three calls of the batcher.
    const std::vector<uint8_t> single = DrawAndRead({{items[0]}, {items[1]}, {items[2]}}, singleCalls);
    EXPECT_EQ(batchedCalls, 1);
    EXPECT_EQ(singleCalls, 3);
    // Red plus green is enough to tell a sprite from the black background: white gives 510, red
    // and cyan 255 each. Blue is not needed.
    size_t covered = 0;
    for (size_t i = 0; i < single.size(); i += 4)
        covered += single[i] + single[i + 1] > 128 ? 1 : 0;
    // Each sprite covers a quarter of the target's width and height.
    const size_t expected = 3 * (kDisplaySize / 4) * (kDisplaySize / 4);
    // The 20 percent margin allows for pixels along the edges. For a 64 pixel target, expected is
    // 3 * 16 * 16 = 768 and the count must lie from 614 to 921. The lower bound also keeps two
    // empty images from passing as equal.
    EXPECT_GE(covered, expected * 8 / 10);
    EXPECT_LE(covered, expected * 12 / 10);
    EXPECT_TRUE(single == batched) << "batched and one-by-one pixels differ";
    // Every sprite shows its renderer's colour (the vertices carry it).
    for (size_t i = 0; i < 3; ++i)
    {
        // Maps the sprite's centre from -1..1 to a pixel, with row 0 at y = -1. For the first
        // sprite x is (-0.6 + 1) / 2 = 0.2 of the width.
        const int x = int((places[i][0] + 1) / 2 * kDisplaySize), y = int((places[i][1] + 1) / 2 * kDisplaySize);
        const uint8_t* pixel = &batched[(size_t(y) * kDisplaySize + size_t(x)) * 4];
        EXPECT_EQ(pixel[0] > 128, colors[i].r > 0.5f) << i;
        EXPECT_EQ(pixel[1] > 128, colors[i].g > 0.5f) << i;
        EXPECT_EQ(pixel[2] > 128, colors[i].b > 0.5f) << i;
    }
}
} // namespace
