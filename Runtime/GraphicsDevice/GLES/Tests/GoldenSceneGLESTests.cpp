// One scene on both GL ES devices: fixed-function immediate quads (vertex
// colours, and a checkerboard through a modulate combiner), a hand-written
// GLSL ES 3.00 program blended over them, all into a render texture. The
// 3.0 device's pixels equal the 2.0 device's within 1.

#include "GlesDeviceTestFixture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// Renders one fixed scene through the device interface, first on the 2.0 device and then on the
// 3.0 device, and compares the two read-back images channel by channel. RenderSceneGLES builds
// everything it needs, draws three overlapping quads over a clear colour, reads the pixels and
// then releases its surfaces, combiners and texture. The draws depend on state set just before
// them, so the order of combiners, shaders, blend state and quads is part of the picture. A few
// sampled pixels then show that each part of the scene is visible, since two equally empty images
// would also match.
constexpr int kSceneSizeGLES = 32;

// Swapping red and blue and scaling the channels makes this quad differ from the fixed-function
// one beneath it. A white corner gives (1, 0.8, 0.6) at alpha 0.5; over the clear colour (0.1,
// 0.1, 0.2) that blends to (0.55, 0.45, 0.4).
const char kSceneProgramGLES[] = "#version 300 es\n"
                                 "#ifdef VERTEX\n"
                                 "in vec4 _glesVertex;\n"
                                 "in vec4 _glesColor;\n"
                                 "uniform mat4 glstate_matrix_mvp;\n"
                                 "out vec4 colour;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                 "    colour = vec4(_glesColor.bgr, 0.5); }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "precision mediump float;\n"
                                 "in vec4 colour;\n"
                                 "out vec4 result;\n"
                                 "void main() { result = colour * vec4(1.0, 0.8, 0.6, 1.0); }\n"
                                 "#endif\n";

void UnlitFixedFunctionGLES(GfxThreadableDevice& device, TextureCombinersHandle combiners, const TextureBindingRecord* binding)
{
    // Null programs select the fixed-function path, so a program from an earlier draw cannot take
    // this one. Lighting is switched off below so that the vertex colours reach the combiners as
    // they are.
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    const Vector4f constant(0, 0, 0, 0);
    device.SetTextureCombinersThreadable(combiners, binding, &constant);
    device.SetFFLighting(false, false, kColorMatDisabled);
}

// A quad from (x0, y0) to (x1, y1) in clip space, corner colours red, green,
// blue, white, texture coordinates 0..1.
void DrawQuadGLES(GfxDevice& device, float x0, float y0, float x1, float y1)
{
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float colours[4][3] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.2f}, {0.2f, 0.2f, 1}, {1, 1, 1}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateColor(colours[i][0], colours[i][1], colours[i][2], 1);
        // For i = 0 to 3 this gives (0,0), (1,0), (1,1), (0,1), the same walk round the quad as
        // the corners array, so the texture is neither mirrored nor twisted.
        device.ImmediateTexCoordAll(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f, 0);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0);
    }
    device.ImmediateEnd();
}

// The scene's pixels (RGBA, bottom row first).
std::vector<uint8_t> RenderSceneGLES(GfxThreadableDevice& device)
{
    RenderSurfaceHandle target = device.CreateRenderColorSurface(device.CreateTextureID(), kSceneSizeGLES,
                                                                 kSceneSizeGLES, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth =
        device.CreateRenderDepthSurface(device.CreateTextureID(), kSceneSizeGLES, kSceneSizeGLES, 1, kTexDim2D, 2, 0);
    device.SetRenderTargets(1, &target, depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kSceneSizeGLES, kSceneSizeGLES);
    // With all three matrices at identity the coordinates passed to DrawQuadGLES are clip space
    // positions, which the sampled pixels in the test rely on.
    device.SetProjectionMatrix(Matrix4x4f::Identity());
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.1f, 0.1f, 0.2f, 1), 1.0f, 0);

    // Combiners without stages leave the interpolated vertex colour as the result.
    TextureCombinersHandle none = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    UnlitFixedFunctionGLES(device, none, nullptr);
    DrawQuadGLES(device, -0.9f, -0.9f, 0.2f, 0.2f);

    const TextureID texture = device.CreateTextureID();
    std::vector<uint8_t> board;
    // Column plus row decides the texel: i = 5 is column 1, row 1, an even sum, so it is blue; i =
    // 6 is odd and white. Sixteen texels of four bytes make the 64 bytes uploaded.
    for (int i = 0; i < 16; ++i)
        for (uint8_t v : (i % 4 + i / 4) % 2 ? std::vector<uint8_t>{255, 255, 255, 255}
                                             : std::vector<uint8_t>{60, 120, 255, 255})
            board.push_back(v);
    device.UploadTexture2D(texture, kTexDim2D, board.data(), int(board.size()), 4, 4, 4, 1, 0, 0, 0, 0);
    device.SetTextureParams(texture, kTexDim2D, 0, 1, 0, false, 0);
    Shadewright::TextureStage stage;
    const uint32_t modulate = 1 << 16 | 1 << 8 | 0 | 1u << 24; // texture * previous
    stage.colorCombiner = modulate;
    stage.alphaCombiner = modulate;
    TextureCombinersHandle textured = device.CreateTextureCombiners(1, &stage, nullptr, true, false);
    TextureBindingRecord binding;
    binding.texture = texture;
    binding.flags = uint16_t(int(kTexDim2D) | int(TextureBindingRecord::kIdentityMatrix));
    UnlitFixedFunctionGLES(device, textured, &binding);
    DrawQuadGLES(device, -0.1f, -0.1f, 0.9f, 0.9f);

    GpuProgramCreateOutput output(nullptr);
    std::unique_ptr<GpuProgram> program(CreateGlslGpuProgramGLES(kSceneProgramGLES, output));
    std::vector<uint8_t> pixels(size_t(kSceneSizeGLES * kSceneSizeGLES * 4));
    // The function returns a value, so GoogleTest's ASSERT macros, which return nothing, cannot be
    // used here. Name 0 is GL's "no program", so a failed build is reported at this point and not
    // only as wrong pixels.
    EXPECT_NE(static_cast<GlslGpuProgramGLES*>(program.get())->GetProgramName(0), 0u);
    GpuProgramParameters& parameters = *output.GetParams();
    parameters.FinalizeIfNeeded();
    // Both arrays are indexed by shader type and must agree: the program and its parameters sit at
    // index 1, and the entries not listed are null.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program.get()};
    const GpuProgramParameters* lists[kShaderTypeCount] = {nullptr, &parameters};
    device.SetShadersThreadable(nullptr, programs, lists, nullptr);
    GfxBlendDesc alpha;
    // Source alpha 0.5 against one minus source alpha mixes the program's quad half and half with
    // what the two earlier quads left, so their order matters.
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    device.SetBlendState(device.CreateBlendState(alpha), 0.0f);
    DrawQuadGLES(device, -0.5f, -0.7f, 0.6f, 0.4f);
    // Blending and the program are put back before the function ends, because the unique_ptr
    // destroys the program on return and it should not still be selected then.
    device.SetBlendState(device.CreateBlendState(GfxBlendDesc()), 0.0f);
    device.SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);

    // The pixels are read while the texture is still the render target; after the switch below the
    // call would read the display instead.
    EXPECT_TRUE(device.ReadbackPixels(0, 0, kSceneSizeGLES, kSceneSizeGLES, pixels.data()));
    // The back buffer becomes the target first, so the two surfaces are no longer in use when they
    // are destroyed.
    RenderSurfaceHandle display = device.GetBackBufferColorSurface();
    device.SetRenderTargets(1, &display, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(target);
    device.DeleteTextureCombiners(textured);
    device.DeleteTextureCombiners(none);
    device.DeleteTexture(texture);
    return pixels;
}

class GoldenSceneGLESTest : public GlesDeviceTest
{
};

TEST_F(GoldenSceneGLESTest, TheSceneDrawsTheSameOnBothDevices)
{
    GfxDevice* es2 = StartDevice(2);
    if (!es2)
        return;
    const std::vector<uint8_t> expected = RenderSceneGLES(static_cast<GfxThreadableDevice&>(*es2));
    // The first device is stopped before the second starts. The expected pixels are an ordinary
    // vector by then and do not depend on the device that drew them.
    StopDevice();
    GfxDevice* es3 = StartDevice(3);
    ASSERT_NE(es3, nullptr);
    const std::vector<uint8_t> got = RenderSceneGLES(static_cast<GfxThreadableDevice&>(*es3));
    // The loop below indexes both vectors by the size of one, so a difference in size has to end
    // the test here.
    ASSERT_EQ(got.size(), expected.size());
    int worst = 0, differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        const int difference = std::abs(int(got[i]) - int(expected[i]));
        worst = std::max(worst, difference);
        // Counting the channels beyond the tolerance tells a single stray edge pixel from a
        // picture that is wrong throughout.
        differing += difference > 1;
    }
    EXPECT_LE(worst, 1) << differing << " channels differ by more than 1";
    // The scene is not trivially empty: its four parts show.
    const auto at = [&](int x, int y) {
        const size_t i = size_t(y * kSceneSizeGLES + x) * 4;
        return std::vector<int>{got[i], got[i + 1], got[i + 2]};
    };
    // The clear colour in bytes: 0.1 * 255 = 25.5, rounded to 26, and 0.2 * 255 = 51.
    const std::vector<int> clear = {26, 26, 51};
    EXPECT_EQ(at(31, 0), clear);
    // Pixel 3 has its centre at 3.5 / 16 - 1 = -0.78 in clip space, inside the first quad (-0.9 to
    // 0.2) and outside the other two. Pixel 28 lies at 0.78, inside the textured quad alone.
    EXPECT_NE(at(3, 3), clear) << "the vertex-coloured quad";
    EXPECT_NE(at(28, 28), clear) << "the textured quad";
    EXPECT_NE(at(28, 28), at(3, 3));
    // The centre of (12, 10) is (-0.22, -0.34): inside the first quad and the program's quad, but
    // below and left of the textured one, which starts at -0.1.
    EXPECT_NE(at(12, 10), at(3, 3)) << "the program's quad blended over them";
}
} // namespace
