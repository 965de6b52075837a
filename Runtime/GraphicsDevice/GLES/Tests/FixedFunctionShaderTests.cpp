// Fixed-function emulation: key building, the generated GLSL against golden
// texts, every generated pair compiled and linked on Mesa and accepted by the
// reference compiler, and the linked programs' sampler set-up.

#include "GlesSupportTestFixture.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionShadersGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/Testing/FixedFunctionKeyTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace FixedFunctionKeys;
using UnitSetup = UnitSpec;

// Owns the light and unit lists of a case. The pointers and counts in inputs are not filled here
// but derived in Build, so a test can change the lists and build again.
struct KeyCase
{
    std::string name;
    FixedFunctionInputsGLES inputs;
    std::vector<int32_t> lightTypes;
    std::vector<UnitSetup> units;
    int fogMode = 0;

    // Works on a copy of inputs, so a case can be built more than once. The local records and the
    // vectors behind the pointers stay alive until the builder has returned.
    FixedFunctionStateGLES Build() const
    {
        std::vector<TextureUnitStateGLES> records(units.size());
        for (size_t i = 0; i < units.size(); ++i)
        {
            InitTextureUnitStateGLES(records[i]);
            SetTexGenGLES(records[i], units[i].texGen);
            records[i].dimension = units[i].dimension;
            records[i].colorCombiner = units[i].color;
            records[i].alphaCombiner = units[i].alpha;
            records[i].matrixIsIdentity = units[i].identity;
            records[i].projectedTexCoords = units[i].projected;
        }
        // Counts and pointers come from the same vectors, so they cannot disagree; an empty list
        // gives count 0.
        FixedFunctionInputsGLES in = inputs;
        in.lightTypes = lightTypes.data();
        in.lightCount = int(lightTypes.size());
        in.units = records.data();
        in.textureUnitCount = int(units.size());
        FixedFunctionStateGLES key;
        BuildFixedFunctionStateGLES(in, fogMode, key);
        return key;
    }
};

KeyCase FromSpec(const KeySpec& spec)
{
    KeyCase c;
    c.name = spec.name;
    c.inputs.lighting = spec.lighting;
    c.inputs.specular = spec.specular;
    c.inputs.colorMaterial = spec.colorMaterial;
    c.inputs.hasVertexColor = spec.vertexColor;
    c.inputs.primitiveType = spec.points ? kPrimitivePoints : kPrimitiveTriangles;
    c.inputs.alphaTest = spec.alphaTest;
    c.lightTypes = spec.lights;
    c.units = spec.units;
    c.fogMode = spec.fogMode;
    return c;
}

KeyCase Lit(const std::string& name, std::vector<int32_t> lights, bool specular, int colorMaterial)
{
    return FromSpec(LitSpec(name, std::move(lights), specular, colorMaterial));
}

KeyCase Textured(const std::string& name, std::vector<UnitSetup> units)
{
    return FromSpec(TexturedSpec(name, std::move(units)));
}

// The table of keys whose texts are kept as golden texts.
std::vector<KeyCase> AllKeys()
{
    std::vector<KeyCase> keys;
    for (const KeySpec& spec : AllKeySpecs())
        keys.push_back(FromSpec(spec));
    return keys;
}

struct Texts
{
    std::string vertex;
    std::string fragment;
};

// Version 200 as the 2.0 device generates it, 300 as the 3.0 device (uniform
// blocks) does.
Texts Generate(const FixedFunctionStateGLES& key, int version)
{
    // The capability is global, so it is saved, switched for both generator calls and put back;
    // later tests see the value they would have seen without this call. Version 200 gives false,
    // 300 gives true.
    const bool previous = g_GraphicsCaps.usesUniformBuffers;
    g_GraphicsCaps.usesUniformBuffers = version >= 300;
    Texts texts{GenerateFixedFunctionVertexShaderGLES(key, version), GenerateFixedFunctionFragmentShaderGLES(key, version)};
    g_GraphicsCaps.usesUniformBuffers = previous;
    return texts;
}

const char kGoldenFile[] = "FixedFunction.txt";

// Opening the stream empties the old file. Each text follows a header line such as "=== name 200
// vertex", and the words after the equals signs are the key that the comparison test looks up.
void WriteGolden()
{
    std::ofstream out(GoldenTextPath(kGoldenFile));
    for (const KeyCase& c : AllKeys())
    {
        for (int version : {200, 300})
        {
            const Texts texts = Generate(c.Build(), version);
            out << "=== " << c.name << " " << version << " vertex\n" << texts.vertex;
            out << "=== " << c.name << " " << version << " fragment\n" << texts.fragment;
        }
    }
}

TEST(FixedFunctionKeyTest, BuilderFillsTheKeyAsSpecified)
{
    KeyCase c = Lit("five", {0, 1, 2, 2, 1}, true, kColorMatEmission);
    c.units = {TexGen(kTexDimCube, 4), TexGen(kTexDim2D, 0, false)};
    c.units[1].projected = true;
    c.inputs.alphaTest = kFuncGreater;
    c.fogMode = -1;
    const FixedFunctionStateGLES key = c.Build();
    EXPECT_EQ(key.lightCount, 5);
    // The lowest four bits hold the type of light 0, the next four that of light 1, and so on: 0,
    // 1, 2, 2, 1 give 0x12210. Lights 5 to 7 are absent and read F, hence 0xFFF12210.
    EXPECT_EQ(key.lightTypes, 0xFFF12210u) << "the fifth type in bits 16-19, absent lights all ones";
    EXPECT_EQ(key.flags, kFFLighting | kFFSpecular | kFFColorMaterialEmission);
    EXPECT_EQ(key.cubeMask, 1);
    EXPECT_EQ(key.textureUnitCount, 2);
    // 0xD is 1 + 3 * 4, with two bits to a unit: unit 0 holds 1 and unit 1 holds 3.
    EXPECT_EQ(key.textureMatrices, 0xDu) << "unit 0 by its texgen, unit 1 by its matrix and projection";
    EXPECT_EQ(key.texGenModes[0], 4);
    // Absent units do not share one filler value: their texgen mode is 0, while their combiner
    // words are all ones.
    EXPECT_EQ(key.texGenModes[7], 0);
    EXPECT_EQ(key.colorCombiners[1], kModulate);
    EXPECT_EQ(uint32_t(key.colorCombiners[2]), 0xFFFFFFFFu) << "units past the count keep 0xFF bytes";
    EXPECT_EQ(key.fogMode, 0) << "fog -1 counts as none";
    EXPECT_EQ(key.alphaTest, kFuncGreater);
    EXPECT_EQ(key.filler, 0xFF);

    const FixedFunctionStateGLES lit0 = Lit("zero", {}, false, 0).Build();
    EXPECT_EQ(lit0.lightCount, 0);
    EXPECT_EQ(lit0.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(lit0.flags, kFFLighting | kFFAllLightsDirectional) << "no light is all directional";

    // Specular and two lights are given, but lighting is off, so neither may reach the key. The
    // all-directional flag stays clear too, unlike in the lit case without lights above.
    KeyCase unlit = Textured("unlit", {});
    unlit.lightTypes = {1, 1};
    unlit.inputs.specular = true;
    EXPECT_EQ(unlit.Build().lightCount, 0) << "lighting off ignores the lights";
    EXPECT_EQ(unlit.Build().flags, 0);
}

// A disabled or always-passing test discards nothing, so the key stores 0, the same as for a draw
// without alpha test. The value 255 is treated alike.
TEST(FixedFunctionKeyTest, AlphaTestIsGeneratedOnlyForRealComparisons)
{
    for (int function : {int(kFuncDisabled), int(kFuncAlways), 255})
    {
        KeyCase c = Textured("alpha", {});
        c.inputs.alphaTest = function;
        EXPECT_EQ(c.Build().alphaTest, 0) << function;
    }
    KeyCase less = Textured("less", {});
    less.inputs.alphaTest = kFuncLess;
    // The capability is read while the key is built, so the same case gives 0 now and kFuncLess
    // after InitGraphicsCaps. That reset also keeps the flag from leaking into later tests.
    g_GraphicsCaps.hasAlphaTestQCOM = true;
    EXPECT_EQ(less.Build().alphaTest, 0) << "the QCOM extension tests alpha itself";
    InitGraphicsCaps();
    EXPECT_EQ(less.Build().alphaTest, kFuncLess);
}

TEST(FixedFunctionKeyTest, UnsupportedColorMaterialIsLoggedAndIgnored)
{
    ConsoleCapture console;
    const FixedFunctionStateGLES key = Lit("odd", {1}, false, 7).Build();
    EXPECT_EQ(console.Count("Unsupported color material mode"), 1);
    EXPECT_EQ(key.flags & (kFFColorMaterialEmission | kFFColorMaterialAmbientDiffuse), 0);
}

TEST(FixedFunctionShaderTest, CombinerLines)
{
    struct LineCase
    {
        const char* name;
        int color;
        int alpha;
        const char* expected;
    };
    // Equal colour and alpha words give one rgba line, different words an rgb line and an a line.
    // Operand 0 takes a source as it is, 1 its alpha, 2 one minus it and 3 one minus its alpha.
    // Thus Combiner(3, kTexture, 3, kPrev, 2) adds (vec4(1.0) - texture).aaaa and (vec4(1.0) -
    // prev).rgba, then subtracts 0.5.
    const LineCase cases[] = {
        {"one modulate line", kModulate, kModulate, "        color = (texture).rgba * (prev).rgba;\n"},
        {"split rgb and alpha", kModulate, Combiner(0, kConstant, 0, kPrev, 0),
         "        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (_glesTextureEnvColor0).a;\n"},
        {"scale 2", Combiner(2, kTexture, 0, kVertexColor, 0, 2), Combiner(2, kTexture, 0, kVertexColor, 0, 2),
         "        color = ((texture).rgba + (v_color).rgba) * float(2.0);\n"},
        {"one minus alpha", Combiner(3, kTexture, 3, kPrev, 2), Combiner(3, kTexture, 3, kPrev, 2),
         "        color = ((vec4(1.0) - texture).aaaa + (vec4(1.0) - prev).rgba - vec4(0.5));\n"},
        {"lerp by alpha", ThreeOperand(0, kTexture, kPrev, kConstant, 1), ThreeOperand(0, kTexture, kPrev, kConstant, 1),
         "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {"dot3 in the alpha part writes nothing", kModulate, Combiner(6, kTexture, 0, kPrev, 0),
         "        color.rgb = (texture).rgb * (prev).rgb;\n"},
    };
    for (const LineCase& c : cases)
    {
        KeyCase key = Textured(c.name, {Unit(c.color, c.alpha)});
        const std::string fragment = GenerateFixedFunctionFragmentShaderGLES(key.Build(), 200);
        // The expected lines are framed by the declaration before them and the closing brace after
        // them, so an extra line between, such as an alpha line in the dot3 case, fails the
        // search.
        const std::string lines = "        lowp vec4 prev = v_color;\n" + std::string(c.expected) + "    }\n";
        EXPECT_NE(fragment.find(lines), std::string::npos) << c.name << ":\n" << fragment;
    }

    // The generated condition is the opposite of the function, because it selects what to discard:
    // greater passes alpha above the reference, so alpha at or below it is discarded.
    KeyCase greater = Textured("greater", {});
    greater.inputs.alphaTest = kFuncGreater;
    EXPECT_NE(GenerateFixedFunctionFragmentShaderGLES(greater.Build(), 200)
                  .find("    if (color.a <=_glesAlphaTestReference)\n        discard;\n}\n"),
              std::string::npos);
    // Never passes nothing, so the discard stands without a condition. In the version 300 text it
    // follows the copy into the declared output.
    greater.inputs.alphaTest = kFuncNever;
    EXPECT_NE(GenerateFixedFunctionFragmentShaderGLES(greater.Build(), 300)
                  .find("    _glesFragColor = color;\n        discard;\n}\n"),
              std::string::npos);
}

TEST(FixedFunctionShaderTest, UnsupportedCombinerInputsAreLoggedAndWhite)
{
    ConsoleCapture console;
    std::string line;
    // The writers are called directly, with the string cleared between calls, so each expectation
    // sees the output of one call. Operation 12 yields white as a vec3 to match the rgb target,
    // which keeps the line valid GLSL.
    WriteCombinerGLES(line, 0, Combiner(12, kTexture, 0, kPrev, 0), kCombinerRGB);
    EXPECT_EQ(line, "        color.rgb = vec3(1.0);\n");
    EXPECT_TRUE(console.Contains("Error: Unsupported combiner operation 12"));
    line.clear();
    WriteCombinerGLES(line, 0, ThreeOperand(2, kTexture, kPrev, kConstant, 1), kCombinerAlpha);
    EXPECT_EQ(line, "        color.a = mix((prev).a, (texture).a, (_glesTextureEnvColor0).a);\n");
    EXPECT_TRUE(console.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    line.clear();
    WriteCombinerOperandGLES(line, 3, kCombinerRGBA, 0, 7);
    EXPECT_EQ(line, "(vec4(1.0)).rgba");
    EXPECT_TRUE(console.Contains("Error: Unsupported combiner source 7"));
}

TEST(FixedFunctionShaderTest, VersionsStartAsSpecified)
{
    const FixedFunctionStateGLES key = Textured("one", {UnitSetup()}).Build();
    // rfind with position 0 can match only at the very start, so comparing with 0 is a starts-with
    // test. GLSL ES 3.00 wants its #version directive on the first line, while the version 200
    // text opens with a uniform and no directive.
    EXPECT_EQ(Generate(key, 200).vertex.rfind("    uniform highp mat4 glstate_matrix_mvp;\n", 0), 0u);
    EXPECT_EQ(Generate(key, 300).vertex.rfind("#version 300 es\nuniform _ffTransform {\n", 0), 0u);
    EXPECT_EQ(Generate(key, 300).fragment.rfind("#version 300 es\nin lowp vec4 v_color;\n", 0), 0u);
}

TEST(FixedFunctionShaderTest, FiveLightsApplyTheFirstFour)
{
    // The key counts five lights, but the vertex text declares and computes lights 0 to 3. The
    // fourth, light3, has type 2 and goes through computePointLight.
    const Texts texts = Generate(Lit("five", {0, 1, 2, 2, 1}, false, 0).Build(), 200);
    EXPECT_NE(texts.vertex.find("uniform vec4 kelto_LightAtten3;\n"), std::string::npos);
    EXPECT_EQ(texts.vertex.find("kelto_LightColor4"), std::string::npos);
    EXPECT_NE(texts.vertex.find("computePointLight(light3"), std::string::npos);
    EXPECT_EQ(texts.vertex.find("light4"), std::string::npos);
    const Texts none = Generate(Lit("zero", {}, false, 0).Build(), 200);
    EXPECT_EQ(none.vertex.find("LightSourceParameters"), std::string::npos);
    EXPECT_EQ(none.vertex.find("_glesNormalMatrix"), std::string::npos);
    EXPECT_NE(none.vertex.find("    vec3 color        = _glesFrontMaterial.emission.rgb + "
                               "_glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;\n    float alpha"),
              std::string::npos);
}

TEST(FixedFunctionShaderTest, GeneratedTextsMatchTheirGoldenTexts)
{
    // The variable counts as set even when its value is empty. The golden file is then rewritten
    // before it is read, so such a run compares the generator with its own output; only a run
    // without the variable checks the texts.
    if (std::getenv("KELTO_UPDATE_GOLDEN"))
        WriteGolden();
    const std::map<std::string, std::string> golden = ReadGoldenTexts(kGoldenFile);
    ASSERT_FALSE(golden.empty()) << "no golden texts at " << GoldenTextPath(kGoldenFile);
    for (const KeyCase& c : AllKeys())
    {
        for (int version : {200, 300})
        {
            const Texts texts = Generate(c.Build(), version);
            const std::string prefix = c.name + " " + std::to_string(version);
            auto vertex = golden.find(prefix + " vertex");
            auto fragment = golden.find(prefix + " fragment");
            // A key added to the table without new golden texts stops here, before the iterators
            // are dereferenced below.
            ASSERT_TRUE(vertex != golden.end() && fragment != golden.end()) << prefix;
            EXPECT_EQ(texts.vertex, vertex->second) << prefix;
            EXPECT_EQ(texts.fragment, fragment->second) << prefix;
        }
    }
}

class FixedFunctionLinkTest : public GlesSupportTest
{
protected:
    // Compiles both texts into shader objects; false with the log printed.
    bool Compile(const Texts& texts, GLuint& vertex, GLuint& fragment)
    {
        // The names go back to the caller even when compiling fails, and the caller deletes them.
        // Both stages are compiled before the results are combined, so a vertex error does not
        // hide a fragment error.
        vertex = Gl().glCreateShader(GL_VERTEX_SHADER);
        fragment = Gl().glCreateShader(GL_FRAGMENT_SHADER);
        const bool vertexOk = CompileShaderGLES(vertex, kGlslVertexShader, texts.vertex.c_str());
        const bool fragmentOk = CompileShaderGLES(fragment, kGlslFragmentShader, texts.fragment.c_str());
        return vertexOk && fragmentOk;
    }
};

TEST_F(FixedFunctionLinkTest, EveryGeneratedPairLinksOnMesaAndPassesTheReferenceCompiler)
{
    KELTO_REQUIRE_GLSLANG();
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> context = MakeSupportContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        const int version = api == 3 ? 300 : 200;
        // Texts of all keys go to the reference compiler in one call after the loop. names runs
        // parallel to stages: key k has its vertex text at 2k and its fragment text at 2k + 1, so
        // both lists must grow in the same order.
        std::vector<std::pair<std::string, std::string>> stages;
        std::vector<std::string> names;
        for (const KeyCase& c : AllKeys())
        {
            const std::string name = c.name + " " + std::to_string(version);
            const Texts texts = Generate(c.Build(), version);
            ConsoleCapture console;
            GLuint vertex = 0, fragment = 0;
            EXPECT_TRUE(Compile(texts, vertex, fragment)) << name << ":\n" << console.Text();
            FixedFunctionProgramGLES* program = FixedFunctionProgramGLES::Create(vertex, fragment);
            EXPECT_NE(program->GetProgram(), 0u) << name << ":\n" << console.Text();
            FixedFunctionProgramGLES::Destroy(program);
            Gl().glDeleteShader(vertex);
            Gl().glDeleteShader(fragment);
            stages.emplace_back("vert", texts.vertex);
            stages.emplace_back("frag", texts.fragment);
            names.push_back(name + " vertex");
            names.push_back(name + " fragment");
        }
        // Version 300 texts bring their own #version, so none is passed; the others are checked as
        // 100. An index beyond the names is reported under the tool's name instead of a text's.
        for (const auto& [index, log] : CheckManyWithGlslang(stages, api == 3 ? "" : "100"))
            ADD_FAILURE() << (index < names.size() ? names[index] : "glslangValidator") << ":\n" << log;
    }
}

TEST_F(FixedFunctionLinkTest, ProgramsSetTheirSamplersAndKeepFailedLinksEmpty)
{
    std::unique_ptr<GlesContext> context = MakeSupportContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Lighting with one light makes the vertex text read the normal; an unused attribute would
    // have location -1 in the check below. The middle unit is a cube, so both sampler types occur.
    KeyCase c = Textured("three", {UnitSetup(), TexGen(kTexDimCube, 0), UnitSetup()});
    c.inputs.lighting = true;
    c.lightTypes = {1};
    const Texts texts = Generate(c.Build(), 200);
    GLuint vertex = 0, fragment = 0;
    ASSERT_TRUE(Compile(texts, vertex, fragment));
    FixedFunctionProgramGLES* program = FixedFunctionProgramGLES::Create(vertex, fragment);
    ASSERT_NE(program->GetProgram(), 0u);
    // A sampler uniform is 0 after linking, so units 1 and 2 are what show that Create assigned
    // the samplers. Starting value at -1 exposes a query that wrote nothing.
    for (int unit = 0; unit < 3; ++unit)
    {
        const std::string name = "u_sampler" + std::to_string(unit);
        GLint value = -1;
        Gl().glGetUniformiv(program->GetProgram(), Gl().glGetUniformLocation(program->GetProgram(), name.c_str()),
                            &value);
        EXPECT_EQ(value, unit) << name;
    }
    EXPECT_EQ(Gl().glGetAttribLocation(program->GetProgram(), "_glesNormal"), 2);
    EXPECT_EQ(Gl().glGetAttribLocation(program->GetProgram(), "_glesMultiTexCoord2"), 5);
    EXPECT_GT(program->GetParameters().GetValueParams().size(), 0u) << "material and light values were discovered";
    EXPECT_TRUE(program->GetParameters().GetBuiltinParams().matrices[0].IsValid()) << "the MVP matrix";
    FixedFunctionProgramGLES::Destroy(program);

    // A fragment text reading a varying the vertex text never writes: the
    // link fails once, and the program stays empty.
    GLuint badFragment = Gl().glCreateShader(GL_FRAGMENT_SHADER);
    ASSERT_TRUE(CompileShaderGLES(badFragment, kGlslFragmentShader,
                                  "varying lowp vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n"));
    // The capture starts after the good link, so its count covers the failed one alone. Create
    // still returns an object, with program 0 and no parameters, and it has to be destroyed like
    // the first.
    ConsoleCapture console;
    FixedFunctionProgramGLES* failed = FixedFunctionProgramGLES::Create(vertex, badFragment);
    EXPECT_EQ(failed->GetProgram(), 0u);
    EXPECT_EQ(failed->GetParameters().GetValueParams().size(), 0u);
    EXPECT_EQ(console.Count("GLSL error"), 1);
    FixedFunctionProgramGLES::Destroy(failed);
    Gl().glDeleteShader(badFragment);
    Gl().glDeleteShader(vertex);
    Gl().glDeleteShader(fragment);
}
} // namespace
