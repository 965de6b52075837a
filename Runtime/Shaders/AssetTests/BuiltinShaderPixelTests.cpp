// The engine's built-in shaders (Content/Builtin/Shaders) on the real OpenGL
// ES devices (Mesa): every one parses without a message and compiles and
// links its own GLSL flavour on both APIs; the error shader draws magenta and
// so does a material whose shader does not parse; each clear pass writes
// exactly its buffers; the blit copy reproduces a texture exactly.

#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES20TestFixture.h"
#include "Runtime/GraphicsDevice/GLES/Tests/GlesSupportTestFixture.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"

#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string BuiltinShaderFolder() { return std::string(KELTO_CONTENT_FOLDER) + "/Builtin/Shaders"; }

// A shader source of folder with its "#glsl" lines expanded, as the data
// builder writes it.
std::string ReadExpandedShader(const std::string& folder, const std::string& fileName)
{
    // The checks in this function are EXPECT because ASSERT returns without a value and cannot be
    // used in a function that returns a string. After a failure the caller gets whatever text
    // there is.
    std::string text, expanded, error;
    EXPECT_TRUE(ReadTextFile(folder + "/" + fileName, text)) << fileName;
    EXPECT_TRUE(ExpandGlslDirectives(text, folder, expanded, error)) << fileName << ": " << error;
    return expanded;
}

// File names of the shaders directly in the folder, without subfolders. They are sorted because
// directory iteration has no defined order, and failures should come in the same order on every
// machine.
std::vector<std::string> BuiltinShaderFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(BuiltinShaderFolder()))
    {
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Finds no shader at all, so a built-in shader that refers to another one by name gets no help:
// each has to stand on its own.
struct NoBuiltinShaders : ShaderFinder
{
    Shadewright::RuntimeShader* FindShader(const std::string&) override { return nullptr; }
};

// One quad over the whole target (clip space = the target) at depth z, in
// colour, with texture coordinates 0 to 1; the caller has set a pass.
void DrawTargetQuad(GfxDevice& device, float z, const ColorRGBA& colour)
{
    // With all three matrices set to identity, the vertices below are already clip-space
    // positions, whatever an earlier draw left on the device.
    const Matrix4x4f identity = Matrix4x4f::Identity();
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.ImmediateBegin(kPrimitiveQuads);
    // Clockwise: the front face, as the engine's own screen quads are wound.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Maps a corner's 0 to -1 and its 1 to 1: (0, 1) becomes position (-1, 1) and keeps (0, 1) as
    // its texture coordinate, so texture row 0 lies at the bottom of the target.
    for (const auto& c : corners)
    {
        device.ImmediateColor(colour.r, colour.g, colour.b, colour.a);
        device.ImmediateTexCoordAll(c[0], c[1], 0);
        device.ImmediateVertex(c[0] * 2 - 1, c[1] * 2 - 1, z);
    }
    device.ImmediateEnd();
}

const std::vector<int> kMagenta = {255, 0, 255, 255};
} // namespace

class BuiltinShadersGlesTest : public GlesSupportTest
{
};

// Each API gets its own context, device and shader runtime, and everything is taken down again
// before the next round. Parsing is given the device's renderer, which selects the programs that
// are then checked for a linked GL program.
TEST_F(BuiltinShadersGlesTest, EveryShaderParsesSilentlyAndLinksItsProgramsOnBothApis)
{
    const std::vector<std::string> files = BuiltinShaderFiles();
    // Keeps the test from passing on an empty or wrong folder, where the loops below would check
    // nothing.
    ASSERT_GE(files.size(), 18u);
    for (int api : {2, 3})
    {
        SCOPED_TRACE(api);
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        RegisterGlslProgramFactoryGLES();
        RecordingNullGfxDevice device;
        // Has to be set before parsing, since GetRenderer() is handed to ParseShader.
        device.SetRenderer(api == 3 ? kGfxRendererGLES30 : kGfxRendererGLES20);
        SetGfxDevice(&device);
        InitializeShadewright();
        for (const std::string& file : files)
        {
            SCOPED_TRACE(file);
            const std::string text = ReadExpandedShader(BuiltinShaderFolder(), file);
            NoBuiltinShaders finder;
            ShaderMessageSet messages;
            std::unique_ptr<Shadewright::ParserShader> parsed;
            std::unique_ptr<Shadewright::RuntimeShader> shader(Shadewright::ParseShader(
                text.data(), text.size(), finder, parsed, messages, device.GetRenderer()));
            ASSERT_TRUE(shader);
            // Even a warning counts as a failure here.
            EXPECT_EQ(messages.size(), 0u);
            ASSERT_EQ(shader->GetSubShaderCount(), 1);
            const Shadewright::SubShader& subShader = shader->GetActiveSubShader();
            ASSERT_GT(subShader.GetPassCount(), 0);
            for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
            {
                // Counts the stages whose variants all linked. Exactly one is expected per pass,
                // since one GLSL program text holds both the vertex and the fragment part. A stage
                // with three variants adds 1 when all three link and 0 when one of them does not.
                int linked = 0;
                for (int stage = 0; stage < kShaderTypeCount; ++stage)
                {
                    Shadewright::Program* program = subShader.GetPass(p)->GetState().GetProgram(stage);
                    if (!program)
                        continue;
                    // One sub-program per keyword variant, each linked.
                    ASSERT_GE(program->GetSubProgramCount(), 1) << "pass " << p;
                    bool allLinked = true;
                    for (int i = 0; i < program->GetSubProgramCount(); ++i)
                    {
                        GpuProgram* gpu = program->GetSubProgramAt(i)->GetGpuProgram();
                        ASSERT_TRUE(gpu) << "pass " << p << " variant " << i;
                        EXPECT_TRUE(gpu->IsSupported()) << "pass " << p << " variant " << i;
                        // GL never gives a linked program the name 0, so 0 means that this variant
                        // has none. The cast relies on the GLES factory registered above having
                        // made the program.
                        allLinked = allLinked && static_cast<GlslGpuProgramGLES*>(gpu)->GetProgramName(0) != 0;
                    }
                    linked += allLinked;
                }
                EXPECT_EQ(linked, 1) << "pass " << p;
            }
        }
        // The shader runtime is cleaned up while the device is still set and the context still
        // exists. The factory slots are then emptied so that a later test does not create GLES
        // programs without asking for them.
        CleanupShadewright();
        SetGfxDevice(nullptr);
        for (int renderer : {kGfxRendererGLES20, kGfxRendererGLES20Alt, kGfxRendererGLES30})
            RegisterGpuProgramFactory(renderer, nullptr);
    }
}

class BuiltinShaderPixelsGLES20Test : public GfxDeviceGLES20Test
{
protected:
    // The built-in shader of fileName as a material.
    static Material* BuiltinMaterial(const char* fileName)
    {
        Shader* shader = NewShaderFromText(ReadExpandedShader(BuiltinShaderFolder(), fileName));
        EXPECT_TRUE(shader->IsSupported()) << fileName;
        return Material::CreateMaterial(*shader, 0);
    }
    // Every pixel of the display, RGBA bytes, bottom row first.
    static std::vector<std::vector<int>> ReadDisplay()
    {
        // Rows are the outer loop, so pixel (x, y) is at index y * kDisplaySize + x. The blit test
        // fills its expected list in the same order, and the two are compared whole.
        std::vector<std::vector<int>> pixels;
        for (int y = 0; y < kDisplaySize; ++y)
            for (int x = 0; x < kDisplaySize; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }
};

// The same draw is made with the error shader itself and with two shaders that fail in different
// ways, one in the parser and one in the GLSL compiler. All three must give the same magenta.
TEST_F(BuiltinShaderPixelsGLES20Test, ErrorShaderDrawsMagentaAndStandsInForAShaderThatDoesNotParse)
{
    if (!MakeDevice())
        return;
    RegisterGlslProgramFactoryGLES();
    ScopedShaderAssetEnvironment assets(&Device());
    Shader* error = NewShaderFromText(ReadExpandedShader(BuiltinShaderFolder(), "Internal-ErrorShader.shader"));
    ShaderAssetTest::s_Builtins["Internal-ErrorShader.shader"] = error;
    ASSERT_EQ(Shader::GetErrorShader(), error);

    // The two broken shaders report themselves when they fall back.
    ConsoleCapture console;
    // Capturing starts after the error shader was built, so nothing reported while building it
    // enters the count of 3 at the end.
    const struct
    {
        const char* what;
        Shader* shader;
    } cases[] = {
        {"the error shader", error},
        {"a shader with a syntax error", NewShaderFromText("Shader \"Broken\" { SubShader { Pass { Cull Sideways } } }")},
        {"a shader whose program does not compile",
         NewShaderFromText("Shader \"Bad GLSL\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
                           "Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX\nvoid main() { undefined(); }\n#endif\n"
                           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" } } } } }")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = Material::CreateMaterial(*c.shader, 0);
        // Transparent black before each case, so magenta left by the previous case cannot pass for
        // this one's.
        Device().Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        ASSERT_NE(material->SetPass(0), nullptr);
        // The vertices are green: a magenta pixel must come from the program and not from the
        // vertex colour.
        DrawTargetQuad(Device(), 0, ColorRGBA(0, 1, 0, 1));
        EXPECT_EQ(ReadPixel(kDisplaySize / 2, kDisplaySize / 2), kMagenta);
        EXPECT_EQ(ReadPixel(0, kDisplaySize - 1), kMagenta);
    }
    EXPECT_EQ(console.Count("WARNING: Shader "), 3) << console.Text();
}

// Fills the buffers with known values, draws one clear pass, then finds out what happened to depth
// and stencil by drawing probe quads that only appear if the buffer changed. Colour is read
// directly.
TEST_F(BuiltinShaderPixelsGLES20Test, EachClearPassWritesExactlyItsBuffers)
{
    if (!MakeDevice())
        return;
    RegisterGlslProgramFactoryGLES();
    ScopedShaderAssetEnvironment assets(&Device());
    Material* clear = BuiltinMaterial("Internal-Clear.shader");
    // The pass index doubles as the mask of clear flags in the loop below, so there must be one
    // pass for each of the values 0 to 7; pass 0 writes no buffer.
    ASSERT_EQ(clear->GetShader()->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 8);
    // Probes of what a pass left: pass 0 draws only where the depth is
    // farther than 0.5 (0.75 after the clear quad), pass 1 only where the
    // stencil is 0.
    std::string probeText = "Shader \"Probes\" { Properties { _Color (\"\", Color) = (1, 1, 1, 1) } SubShader {\n"
                            "Pass { ZTest Less ZWrite Off Cull Off\n#glsl \"UnlitColor\" Bind \"vertex\" Vertex\n}\n"
                            "Pass { ZTest Always ZWrite Off Cull Off Stencil { Ref 0 Comp Equal }\n"
                            "#glsl \"UnlitColor\" Bind \"vertex\" Vertex\n}\n} }";
    std::string expanded, error;
    // The probes include a program from the content's general shader folder, not from the built-in
    // one.
    ASSERT_TRUE(ExpandGlslDirectives(probeText, std::string(KELTO_CONTENT_FOLDER) + "/Shaders", expanded, error))
        << error;
    Material* probes = Material::CreateMaterial(*NewShaderFromText(expanded), 0);
    ASSERT_TRUE(probes->GetShader()->IsSupported());

    const std::vector<int> kBlue = {0, 0, 255, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255},
                           kWhite = {255, 255, 255, 255};
    for (int flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        // The known start: blue, depth 0.5 and stencil 5. All three differ from what the clear
        // quad would leave.
        Device().Clear(kGfxClearAll, ColorRGBA(0, 0, 1, 1), 0.5f, 5);
        ASSERT_NE(clear->SetPass(flags), nullptr);
        // At z 0.999 the quad is close to the far plane, so a pass that writes depth leaves a
        // value well behind the probe drawn at z 0.
        DrawTargetQuad(Device(), 0.999f, ColorRGBA(1, 0, 0, 1));
        EXPECT_EQ(ReadPixel(3, 5), (flags & kGfxClearColor) ? kRed : kBlue);
        // The pixel is red or blue depending on the colour flag; a depth probe that is rejected
        // must leave exactly this.
        const std::vector<int> before = ReadPixel(3, 5);

        probes->SetColor(PropertyName("_Color"), ColorRGBA(0, 1, 0, 1));
        ASSERT_NE(probes->SetPass(0), nullptr);
        // In GL, z 0 is depth 0.5 with the default depth range. Against an untouched 0.5 the test
        // Less fails and nothing is drawn; against the farther value of a cleared depth it passes
        // and the pixel turns green.
        DrawTargetQuad(Device(), 0, ColorRGBA(1, 1, 1, 1));
        EXPECT_EQ(ReadPixel(3, 5), (flags & kGfxClearDepth) ? kGreen : before) << "depth";

        probes->SetColor(PropertyName("_Color"), ColorRGBA(1, 1, 1, 1));
        ASSERT_NE(probes->SetPass(1), nullptr);
        // Read again, because the depth probe may have turned the pixel green. White differs from
        // every colour it can have by now.
        const std::vector<int> beforeStencil = ReadPixel(3, 5);
        DrawTargetQuad(Device(), 0, ColorRGBA(1, 1, 1, 1));
        // The probe compares with 0: an untouched stencil still holds 5 and rejects it, a cleared
        // one lets it through.
        EXPECT_EQ(ReadPixel(3, 5), (flags & kGfxClearStencil) ? kWhite : beforeStencil) << "stencil";
    }
}

// Draws a texture of the display's size over the whole display, so each pixel shows one texel and
// the comparison can be exact.
TEST_F(BuiltinShaderPixelsGLES20Test, BlitCopyReproducesATextureExactly)
{
    if (!MakeDevice())
        return;
    RegisterGlslProgramFactoryGLES();
    ScopedShaderAssetEnvironment assets(&Device());
    Material* blit = BuiltinMaterial("Internal-BlitCopy.shader");

    Texture2D* texture = KELTO_NEW(Texture2D, kMemBaseObject)(kMemTexture, kRegisterNow);
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitStorage(kDisplaySize, kDisplaySize, kTexFormatRGBA32, 0, 1, nullptr));
    std::vector<std::vector<int>> expected;
    uint8_t* texels = texture->GetRawImageData();
    // The first channel, x * 16 + y, is unique and fits a byte only while x and y are below 16, so
    // a larger kDisplaySize needs another pattern. For x = 1, y = 2 the texel is (18, 229, 13,
    // 254). A swap of the axes or a flip of the image would change the values.
    for (int y = 0; y < kDisplaySize; ++y)
        for (int x = 0; x < kDisplaySize; ++x)
        {
            // Every texel different, no channel symmetric in x and y.
            const std::vector<int> texel = {x * 16 + y, 255 - y * 13, (x * 7 + y * 3) & 255, 255 - x};
            for (int c = 0; c < 4; ++c)
                texels[(y * kDisplaySize + x) * 4 + c] = uint8_t(texel[c]);
            expected.push_back(texel);
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);
    blit->SetTexture(PropertyName("_MainTex"), texture);

    Device().Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    ASSERT_NE(blit->SetPass(0), nullptr);
    DrawTargetQuad(Device(), 0, ColorRGBA(1, 1, 1, 1));
    // Compares all pixels and all four channels, alpha included, so blending or a colour
    // conversion in the blit would show as well.
    EXPECT_EQ(ReadDisplay(), expected);
}
