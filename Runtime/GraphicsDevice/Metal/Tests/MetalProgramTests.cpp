// Metal GPU programs and the fog patching of translated source.

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Metal/FogPatchMetal.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestPrograms.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalTestShell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Changes only the first match. Text without a match comes back unchanged and without an error, so
// a pattern must agree exactly with the test program.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Builds each golden text from the test program by the same four insertions: fog struct, buffer
// parameter, output member and the code before the return.
TEST(MetalFogPatch, VertexSourceGetsFogFactorForEachMode)
{
    // Indexed by fog mode. Mode 1 is linear in z, mode 2 is exp2(-y * z) and mode 3 squares x * z
    // first: a product of 2 gives 1/4 in mode 2 and 1/16 in mode 3. Modes 0 and 4 add no statement
    // but still get the declarations.
    const char* const kModeCode[] = {
        "",
        "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n",
        "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
        "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
        "  _patchFog = _patchFog * _patchFog;\n"
        "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n",
        "",
    };
    for (int mode = 0; mode <= 4; ++mode)
    {
        // The patch edits the string in place, so each mode starts from a fresh copy.
        std::string source = kTestVertexProgram;
        ASSERT_TRUE(PatchVertexFogMetal(source, mode)) << mode;
        std::string golden = kTestVertexProgram;
        golden = Replace(golden, "vertex xlatMtlShaderOutput",
                         "struct metalFogStruct { float4 fogParams; };\nvertex xlatMtlShaderOutput");
        // Index 6 is where the draw path binds the vertex fog values; the two must change
        // together.
        golden = Replace(golden, "constant xlatMtlShaderUniform& _mtl_u",
                         "constant metalFogStruct& _mtl_fog [[buffer(6)]], constant xlatMtlShaderUniform& _mtl_u");
        golden = Replace(golden, "  float4 gl_Position [[position]];\n};",
                         "  float4 gl_Position [[position]];\n  half fogVar;\n};");
        // Inserted right before the statement, after its indentation.
        golden = Replace(golden, "return _mtl_o;", std::string(kModeCode[mode]) + "return _mtl_o;");
        EXPECT_EQ(source, golden) << "mode " << mode;
    }
}

// The factor is the weight of the shaded colour: 1 keeps the fragment as it is and 0 gives the
// pure fog colour.
TEST(MetalFogPatch, FragmentSourceBlendsTowardsTheFogColour)
{
    std::string source = kTestFragmentProgram;
    ASSERT_TRUE(PatchFragmentFogMetal(source));
    std::string golden = kTestFragmentProgram;
    golden = Replace(golden, "fragment xlatMtlShaderOutput",
                     "struct metalFogStruct { half4 fogColor; };\nfragment xlatMtlShaderOutput");
    // The fragment fog values have index 1, apart from the vertex stage's 6, as each stage numbers
    // its buffers on its own.
    golden = Replace(golden, "constant xlatMtlShaderUniform& _mtl_u",
                     "constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u");
    // The input needs the same name and type as the member added to the vertex output, because
    // Metal matches them across the stages by name.
    golden = Replace(golden, "  float2 uv;\n};", "  float2 uv;\n  half fogVar;\n};");
    golden = Replace(golden, "return _mtl_o;",
                     "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                     "_mtl_i.fogVar);\nreturn _mtl_o;");
    EXPECT_EQ(source, golden);
}

// Spells out the complete patched texts, so a mistake shared by the patch and the Replace calls of
// the other tests would still show.
TEST(MetalFogPatch, PatchedTextsMatchTheirGoldens)
{
    // The text starts with the header line, which the patch leaves in place. The odd indentation
    // is exact: the code goes in after the two spaces that preceded the return statement.
    const char kVertexGolden[] = R"(metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
  float4 gl_Position [[position]];
  half fogVar;
};
struct xlatMtlShaderUniform {
  float4x4 glstate_matrix_mvp;
};
struct metalFogStruct { float4 fogParams; };
vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant metalFogStruct& _mtl_fog [[buffer(6)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);
    float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;
  _patchFog = _patchFog * _patchFog;
  _mtl_o.fogVar = saturate (exp2(-_patchFog));
return _mtl_o;
}
)";
    const char kFragmentGolden[] = R"(metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float2 uv;
  half fogVar;
};
struct xlatMtlShaderOutput {
  half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
  half4 _Color;
};
struct metalFogStruct { half4 fogColor; };
fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o._glesFragData_0 = _mtl_u._Color;
    _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);
return _mtl_o;
}
)";
    std::string vertex = kTestVertexProgram;
    // Mode 3 adds the most code, three statements.
    ASSERT_TRUE(PatchVertexFogMetal(vertex, 3));
    EXPECT_EQ(vertex, kVertexGolden);
    std::string fragment = kTestFragmentProgram;
    ASSERT_TRUE(PatchFragmentFogMetal(fragment));
    EXPECT_EQ(fragment, kFragmentGolden);
}

// Each case removes one piece of text that a patch needs as an anchor. The patch must then return
// false, so the caller can fall back to the unpatched function.
TEST(MetalFogPatch, MissingAnchorsRefuseThePatch)
{
    struct Case
    {
        const char* name;
        std::string source;
        bool vertex;
    } cases[] = {
        {"no position output", Replace(kTestVertexProgram, "float4 gl_Position [[position]]", "float4 pos"), true},
        {"no uniform parameter", Replace(kTestVertexProgram, "_mtl_u [[buffer(0)]]", "_mtl_u"), true},
        {"no return", Replace(kTestVertexProgram, "return _mtl_o;", "return;"), true},
        {"float colour output", Replace(kTestFragmentProgram, "half4 _glesFragData_0", "float4 _glesFragData_0"),
         false},
        {"no input struct", Replace(kTestFragmentProgram, "struct xlatMtlShaderInput {", "struct In {"), false},
    };
    // Mode 1 is used because it adds a fog statement, so the vertex patch needs its return anchor.
    for (Case& c : cases)
        EXPECT_FALSE(c.vertex ? PatchVertexFogMetal(c.source, 1) : PatchFragmentFogMetal(c.source)) << c.name;
}

// Create takes only the source, not a device, so the shell must have set one up before a program
// is made.
class MetalProgramTest : public ::testing::Test
{
protected:
    MetalTestShell shell;
};

// The first line of the source selects the stage, metal_vs giving type 1, and is not Metal code,
// so it must be cut off before compiling.
TEST_F(MetalProgramTest, TranslatedProgramsCompileFromAfterTheirHeader)
{
    std::unique_ptr<GpuProgramMetal> vertex(GpuProgramMetal::Create(kTestVertexProgram));
    EXPECT_TRUE(vertex->IsSupported());
    EXPECT_EQ(vertex->GetProgramType(), 1);
    EXPECT_EQ(vertex->GetImplType(), kGpuProgramImplMetal);
    // Index 0 is the function without fog.
    ASSERT_NE(vertex->GetFunction(0), nullptr);
    EXPECT_EQ(vertex->GetFunction(0)->GetName(), "xlatMtlMain");
}

// Create returns an object even when compiling or finding the entry point fails, so callers must
// ask IsSupported instead of testing for null.
TEST_F(MetalProgramTest, FailingFragmentProgramIsNotSupportedAndPrintsItsSource)
{
    ConsoleCapture console;
    // The last line sits behind the error, so finding it in the log shows that the source was
    // printed to its end.
    const std::string broken = Replace(kTestFragmentProgram, "using namespace metal;", "#error broken\n\nlate line");
    std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(broken.c_str()));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetProgramType(), 2);
    EXPECT_TRUE(console.Contains("Compilation failed\nthe source stops with #error\n\n"));
    EXPECT_EQ(console.Count("late line\n"), 1);

    console.Clear();
    // This source compiles, but its function has another name, so only the entry point message is
    // logged.
    std::unique_ptr<GpuProgramMetal> noEntry(
        GpuProgramMetal::Create(Replace(kTestFragmentProgram, "xlatMtlMain", "otherMain").c_str()));
    EXPECT_FALSE(noEntry->IsSupported());
    EXPECT_EQ(console.Text(), "Metal: Failed to get shader entry point 'xlatMtlMain'\n");
    // CreateFromSource differs from Create: when the requested entry point is not in the source it
    // returns null.
    EXPECT_EQ(GpuProgramMetal::CreateFromSource(1, "vertex float4 f() {}", "ffpMtlVProgMain"), nullptr);
}

// Variants are compiled on first use and kept for each mode. A failed patch is remembered as well,
// so later requests get the plain function instead of failing again.
TEST_F(MetalProgramTest, FogVariantsAreMadeOnceAndAFailedPatchFallsBackForGood)
{
    std::unique_ptr<GpuProgramMetal> vertex(GpuProgramMetal::Create(kTestVertexProgram));
    Mtl::Function* linear = vertex->GetFunctionForFog(1);
    ASSERT_NE(linear, nullptr);
    EXPECT_NE(linear, vertex->GetFunction(0));
    Mtl::ClearCallLog();
    EXPECT_EQ(vertex->GetFunctionForFog(1), linear);
    EXPECT_EQ(Mtl::CountCalls("newLibraryWithSource"), 0) << "made once";

    // The fragment patch needs a half4 output, so this program compiles but cannot be patched.
    std::unique_ptr<GpuProgramMetal> floatOutput(GpuProgramMetal::Create(
        Replace(kTestFragmentProgram, "half4 _glesFragData_0", "float4 _glesFragData_0").c_str()));
    EXPECT_EQ(floatOutput->GetFunctionForFog(2), floatOutput->GetFunction(0));
    // One bit for each mode: a failure in mode 2 sets the value 4.
    EXPECT_EQ(floatOutput->GetFailedFogModes(), 1 << 2);
    EXPECT_EQ(floatOutput->GetFunctionForFog(0), floatOutput->GetFunction(0));
}

// Source values are floats, and the type number decides how each is stored in the block.
TEST(MetalUniforms, ValuesAreConvertedToTheirType)
{
    const float source[2] = {1.75f, -2.5f};
    // Integers are cut towards zero, so 1.75 becomes 1 and -2.5 becomes -2, or fe ff as a 16-bit
    // value with the low byte first. Type 2 stores 1 for any of these nonzero values. Type 3 is a
    // half float: 1.75 is 0x3f00 and -2.5 is 0xc100.
    struct Case
    {
        int type;
        std::vector<uint8_t> expected;
    } cases[] = {
        {2, {1, 1}},
        {4, {1, 0, 0xfe, 0xff}},
        {1, {1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}},
        {3, {0x00, 0x3f, 0x00, 0xc1}},
    };
    for (const Case& c : cases)
    {
        uint8_t destination[16] = {};
        // This overload gets a bare pointer and no size, so the caller must provide the room. The
        // largest case ends at 4 + 8 = 12 of the 16 bytes.
        WriteMetalUniform(destination, c.type, 4, source, 2);
        EXPECT_EQ(std::vector<uint8_t>(destination + 4, destination + 4 + c.expected.size()), c.expected)
            << "type " << c.type;
    }
    float floats[2] = {};
    // Type 0 copies floats unchanged, so the fraction that the integer types drop is kept.
    WriteMetalUniform(reinterpret_cast<uint8_t*>(floats), 0, 0, source, 2);
    EXPECT_EQ(floats[1], -2.5f);
}
} // namespace
