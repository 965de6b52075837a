// First pixels: a material whose shader holds wrapped GLSL ES programs draws
// an immediate quad on a real device (Mesa), and the pixel read back is the
// material's colour.

#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES20TestFixture.h"
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

namespace
{
// The content shader, its "#glsl" lines expanded as the data builder does.
std::string ReadUnlitColorShader()
{
    const std::string folder = std::string(KELTO_CONTENT_FOLDER) + "/Shaders";
    std::string text, expanded, error;
    EXPECT_TRUE(ReadTextFile(folder + "/UnlitColor.shader", text));
    EXPECT_TRUE(ExpandGlslDirectives(text, folder, expanded, error)) << error;
    return expanded;
}

// Draws a quad over the whole target with material's first pass.
void DrawFullScreenQuad(GfxDevice& device, Material& material);

// The content's unlit shader on device: a material of colour (0.2, 0.4, 0.8)
// fills the target; readPixel reads the bound framebuffer.
template<class ReadPixel>
void DrawUnlitColourMaterial(GfxDevice& device, ReadPixel readPixel, int size)
{
    RegisterGlslProgramFactoryGLES();
    ScopedShaderAssetEnvironment assets(&device);
    Shader* shader = NewShaderFromText(ReadUnlitColorShader());
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetShaderName(), "Unlit/Color");
    Material* material = Material::CreateMaterial(*shader, 0);
    material->SetColor(PropertyName("_Color"), ColorRGBA(0.2f, 0.4f, 0.8f, 1.0f));
    DrawFullScreenQuad(device, *material);
    EXPECT_EQ(readPixel(size / 2, size / 2), (std::vector<int>{51, 102, 204, 255}));
    EXPECT_EQ(readPixel(0, 0), (std::vector<int>{51, 102, 204, 255}));
}

void DrawFullScreenQuad(GfxDevice& device, Material& material)
{
    const Matrix4x4f identity = Matrix4x4f::Identity();
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.Clear(1 | 2, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    ASSERT_NE(material.SetPass(0), nullptr);
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateVertex(1, -1, 0);
    device.ImmediateVertex(1, 1, 0);
    device.ImmediateVertex(-1, 1, 0);
    device.ImmediateEnd();
}
} // namespace

class MaterialPixelsGLES20Test : public GfxDeviceGLES20Test
{
};

class MaterialPixelsGLES30Test : public GfxDeviceGLES30Test
{
};

TEST_F(MaterialPixelsGLES20Test, UnlitColorMaterialDrawsItsColour)
{
    if (!MakeDevice())
        return;
    DrawUnlitColourMaterial(Device(), &ReadPixel, kDisplaySize);
}

TEST_F(MaterialPixelsGLES30Test, UnlitColorMaterialDrawsItsColour)
{
    if (!MakeDevice())
        return;
    DrawUnlitColourMaterial(Device(), &ReadPixel, kDisplaySize);
}
