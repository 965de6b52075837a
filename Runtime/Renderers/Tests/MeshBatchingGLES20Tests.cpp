// Mesh renderer batching on the real OpenGL ES 2.0 device: a dynamic batch is
// one draw call, and it draws the same pixels as the renderers drawn one by one.
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES20TestFixture.h"

#include "Runtime/Renderers/BatchInstanceData.h"
#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The base fixture supplies the real device, and this class adds the engine start and stop around
// it. A test sets the batching override, then calls DrawAndRead, which clears the display, batches
// the items, counts the GL draws and returns the pixels, so two runs can be compared byte for
// byte.
class MeshBatchingGLES20Test : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        StartMeshRenderingEngine();
    }
    void TearDown() override
    {
        // Puts back -1, which is neither of the values the test forces, so its override does not
        // carry over into later tests.
        SetDynamicBatchingOverrideForTests(-1);
        StopMeshRenderingEngine();
        // The engine has stopped by now, and the global device pointer is cleared before the base
        // fixture tears down the device behind it.
        SetGfxDevice(nullptr);
        GfxDeviceGLES20Test::TearDown();
    }

    std::vector<uint8_t> DrawAndRead(std::vector<BatchInstanceData>& items, const ChannelBindings& channels,
                                     int& drawCalls)
    {
        GfxDevice& device = Device();
        // Both runs start from the same black background; without this clear the second would draw
        // over the pixels of the first.
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        device.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
        const std::vector<std::string> calls =
            Record([&] { BatchMeshRenderers(items.data(), items.size(), channels); });
        // Searching from position 0 matches the name at the start of the recorded call, for
        // indexed and non-indexed draws alike.
        drawCalls = int(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glDrawElements", 0) == 0 || call.rfind("glDrawArrays", 0) == 0;
        }));
        std::vector<uint8_t> pixels(kDisplaySize * kDisplaySize * 4);
        EXPECT_TRUE(device.ReadbackPixels(0, 0, kDisplaySize, kDisplaySize, pixels.data()));
        return pixels;
    }
};

TEST_F(MeshBatchingGLES20Test, ADynamicBatchIsOneDrawWithTheSamePixels)
{
    if (!MakeDevice())
        return;
    SetGfxDevice(&Device());
    UseFixedFunction();
    GfxDepthDesc noDepth;
    noDepth.depthFunc = kFuncDisabled;
    Device().SetDepthState(Device().CreateDepthState(noDepth));

    Mesh* cube = NewTestCube();
    std::vector<BatchInstanceData> items;
    for (float x : {-0.43f, 0.43f})
    {
        BatchInstanceData item;
        item.renderer = &NewTestRendererFor(cube);
        item.worldMatrix.SetTranslate(Vector3f(x, 0.1f, 0));
        item.worldMatrix.Scale(Vector3f(0.37f, 0.37f, 0.37f));
        // The flag has to agree with the matrix: 0.37 on all three axes is a uniform scale.
        item.transformType = kUniformScaleTransform;
        items.push_back(item);
    }
    const ChannelBindings channels = CubeTestChannels();

    int singleCalls = 0, batchedCalls = 0;
    SetDynamicBatchingOverrideForTests(0);
    const std::vector<uint8_t> single = DrawAndRead(items, channels, singleCalls);
    SetDynamicBatchingOverrideForTests(1);
    const std::vector<uint8_t> batched = DrawAndRead(items, channels, batchedCalls);

    EXPECT_EQ(singleCalls, 2);
    EXPECT_EQ(batchedCalls, 1);
    // Two blank images would also compare equal, so the red byte of each pixel is checked first.
    // The draw colour has red 1.0, read back as 255, while the background has 0. The lower bound
    // shows that cubes were drawn, the upper one that background is left around them.
    size_t covered = 0;
    for (size_t i = 0; i < single.size(); i += 4)
        covered += single[i] == 255 ? 1 : 0;
    EXPECT_GE(covered, 16u) << "each cube covers about 3 x 3 pixels";
    EXPECT_LT(covered, size_t(kDisplaySize * kDisplaySize) - 20);
    EXPECT_TRUE(single == batched) << "batched and one-by-one pixels differ";
}
} // namespace
