// Texture-unit binding of both GL ES devices, as recorded GL calls: a texture
// ID without a GL name unbinds the unit, and a texture already bound still
// makes its unit active for the edits that follow. Each unit caches one
// binding per target: a cube map and a 2D texture on one unit are separate.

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
    const TextureID cube = device->CreateTextureID();
    device->SetTextureParams(cube, kTexDimCube, 1, 0, 1, false, 0);
    device->SetTextureParams(a, kTexDim2D, 1, 0, 1, false, 0);
    device->SetTextureParams(b, kTexDim2D, 1, 0, 1, false, 0);
    device->SetTexture(kShaderFragment, 0, 0, b, kTexDim2D, 0.0f);
    const long long nameA = FindNativeTexture(a);
    const long long nameCube = FindNativeTexture(cube);
    ASSERT_NE(nameA, 0);
    ASSERT_NE(nameCube, 0);
    // ES 2.0 has no 3D textures: such a bind only selects the unit.
    std::vector<std::string> bindA3D = {Call("glActiveTexture", {GL_TEXTURE4})};
    if (GetParam() == 3)
        bindA3D.push_back(Call("glBindTexture", {GL_TEXTURE_3D, nameA}));

    enum Which { kA, kB, kNone, kUnnamed, kCube };
    const struct
    {
        int unit;
        Which texture;
        TextureDimension dim;
        std::vector<std::string> calls;
    } steps[] = {
        {1, kA, kTexDim2D, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, nameA})}},
        {1, kA, kTexDim2D, {}},
        {0, kB, kTexDim2D, {Call("glActiveTexture", {GL_TEXTURE0})}},
        {1, kNone, kTexDim2D, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, 0})}},
        {1, kUnnamed, kTexDim2D, {}},
        {3, kUnnamed, kTexDim2D, {Call("glActiveTexture", {GL_TEXTURE3}), Call("glBindTexture", {GL_TEXTURE_2D, 0})}},
        {1, kA, kTexDim2D, {Call("glActiveTexture", {GL_TEXTURE1}), Call("glBindTexture", {GL_TEXTURE_2D, nameA})}},
        {2, kCube, kTexDimCube,
         {Call("glActiveTexture", {GL_TEXTURE2}), Call("glBindTexture", {GL_TEXTURE_CUBE_MAP, nameCube})}},
        {2, kNone, kTexDim2D, {Call("glBindTexture", {GL_TEXTURE_2D, 0})}},
        {2, kNone, kTexDimCube, {Call("glBindTexture", {GL_TEXTURE_CUBE_MAP, 0})}},
        {2, kNone, kTexDimCube, {}},
        {4, kA, kTexDim3D, bindA3D},
        {4, kA, kTexDim2D, {Call("glBindTexture", {GL_TEXTURE_2D, nameA})}},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const TextureID ids[] = {a, b, TextureID(), unnamed, cube};
        const auto& step = steps[i];
        EXPECT_EQ(Record([&] { device->SetTexture(kShaderFragment, step.unit, step.unit, ids[step.texture],
                                                  step.dim, 0.0f); }),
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
    device->DeleteTexture(cube);
}

INSTANTIATE_TEST_SUITE_P(Apis, TextureBindingGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
