// Texture-unit binding of both GL ES devices, as recorded GL calls: a texture
// ID without a GL name unbinds the unit, and a texture already bound still
// makes its unit active for the edits that follow.

#include "GlesDeviceTestFixture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

namespace
{
class TextureBindingGLESTest : public GlesDeviceTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TextureBindingGLESTest, UnnamedTexturesUnbindAndBoundOnesStillSelectTheirUnit)
{
    GfxDevice* device = StartDevice(GetParam());
    if (!device)
        return;
    const TextureID a = device->CreateTextureID();
    const TextureID b = device->CreateTextureID();
    const TextureID unnamed = device->CreateTextureID();
    device->SetTextureParams(a, kTexDim2D, 1, 0, 1, false, 0);
    device->SetTextureParams(b, kTexDim2D, 1, 0, 1, false, 0);
    device->SetTexture(kShaderFragment, 0, 0, b, kTexDim2D, 0.0f);
    const long long nameA = FindNativeTexture(a);
    ASSERT_NE(nameA, 0);

    enum Which { kA, kB, kNone, kUnnamed };
    const struct
    {
        int unit;
        Which texture;
        std::vector<std::string> calls;
    } steps[] = {
        {1, kA, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, nameA})}},
        {1, kA, {}},
        {0, kB, {Call("glActiveTexture", {GL_TEXTURE0})}},
        {1, kNone, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, 0})}},
        {1, kUnnamed, {}},
        {3, kUnnamed, {Call("glActiveTexture", {GL_TEXTURE3}), Call("glBindTexture", {GL_TEXTURE_2D, 0})}},
        {1, kA, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, nameA})}},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const TextureID ids[] = {a, b, TextureID(), unnamed};
        const auto& step = steps[i];
        EXPECT_EQ(Record([&] { device->SetTexture(kShaderFragment, step.unit, step.unit, ids[step.texture],
                                                  kTexDim2D, 0.0f); }),
                  step.calls)
            << "step " << i;
    }
    GLint bound = -1;
    device->SetTexture(kShaderFragment, 3, 3, TextureID(), kTexDim2D, 0.0f);
    Gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "unit 3 holds no texture";

    // Parameters land on the texture being edited, not on the active unit's.
    const auto calls = Record([&] { device->SetTextureParams(b, kTexDim2D, 0, 1, 1, false, 0); });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), Call("glActiveTexture", {GL_TEXTURE0}));
    device->DeleteTexture(a);
    device->DeleteTexture(b);
}

INSTANTIATE_TEST_SUITE_P(Apis, TextureBindingGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
