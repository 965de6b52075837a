// Fixed-function emulation on Metal: generated source against golden texts
// (the same table of keys as the GLES generator), the key and its program
// caches, material, fog and transforms, and immediate geometry.

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/GoldenTexts.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/FixedFunctionDeviceStateMetal.h"
#include "Runtime/GraphicsDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalDrawFixture.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/Testing/FixedFunctionKeyTable.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace FixedFunctionKeys;

// Operation 0 passes its first source through, here the result of the previous unit. A unit that
// uses this code for both colour and alpha never reads its texture.
const int kPassPrevious = Combiner(0, kPrev, 0, kPrev, 0);

// A key of the shared table as this device builds it (points are nothing
// special here; lit keys have normals).
struct KeyCase
{
    KeySpec spec;
    std::string name;

    // Translates the spec into device state and derives the key from that state. This happens anew
    // at each call, so a test may edit the spec after creating the case and the next Build sees
    // the change.
    FixedFunctionStateMetal Build() const
    {
        FixedFunctionDeviceStateMetal state;
        state.ResetUnits();
        state.lighting = spec.lighting;
        state.separateSpecular = spec.specular;
        state.colorMaterial = spec.colorMaterial;
        state.vertexColor = spec.vertexColor;
        state.lightCount = int(spec.lights.size());
        for (size_t i = 0; i < spec.lights.size() && i < size_t(kFixedFunctionLightsMetal); ++i)
            state.lightTypes[i] = spec.lights[i];
        state.unitCount = int(spec.units.size());
        for (size_t i = 0; i < spec.units.size(); ++i)
        {
            TextureUnitMetal& u = state.units[i];
            u.dimension = uint8_t(spec.units[i].dimension);
            u.texGenMode = uint8_t(spec.units[i].texGen);
            u.colourCombiner = spec.units[i].color;
            u.alphaCombiner = spec.units[i].alpha;
            u.matrixIsIdentity = spec.units[i].identity;
            u.projectedMatrix = spec.units[i].projected;
        }
        FixedFunctionStateMetal key;
        BuildFixedFunctionStateMetal(state, spec.fogMode, spec.alphaTest, spec.lighting, key);
        return key;
    }
};

KeyCase FromSpec(KeySpec spec)
{
    KeyCase c;
    // The name must be copied before the spec is moved from on the next line.
    c.name = spec.name;
    c.spec = std::move(spec);
    return c;
}

KeyCase Textured(const std::string& name, std::vector<UnitSpec> units)
{
    return FromSpec(TexturedSpec(name, std::move(units)));
}

std::vector<KeyCase> AllKeys()
{
    std::vector<KeyCase> keys;
    for (KeySpec& spec : AllKeySpecs())
        keys.push_back(FromSpec(std::move(spec)));
    return keys;
}

std::string GoldenPath()
{
    return std::string(KELTO_METAL_GOLDEN_DIR) + "/FixedFunction.txt";
}

TEST(MetalFixedFunctionTest, GeneratedSourceMatchesItsGoldenTextsAndDefinesTheEntryPoints)
{
    // With the variable set, the file is rewritten first and then compared with the same
    // generator's output. Such a run cannot show a changed text, but the compile and entry point
    // checks still count.
    if (std::getenv("KELTO_UPDATE_GOLDEN"))
    {
        // The stream closes at the end of this block, so the file is complete before it is read
        // back below.
        std::ofstream out(GoldenPath());
        for (const KeyCase& c : AllKeys())
            out << "=== " << c.name << "\n" << GenerateFixedFunctionProgramMetal(c.Build());
    }
    // The texts are keyed by name, so two cases that share a name would also share one entry.
    const std::map<std::string, std::string> golden = ReadGoldenTextFile(GoldenPath());
    ASSERT_FALSE(golden.empty()) << "no golden texts at " << GoldenPath();
    auto device = Mtl::Strong<Mtl::Device>::Adopt(new Mtl::Device());
    for (const KeyCase& c : AllKeys())
    {
        const FixedFunctionStateMetal key = c.Build();
        const std::string text = GenerateFixedFunctionProgramMetal(key);
        auto found = golden.find(c.name);
        ASSERT_TRUE(found != golden.end()) << c.name;
        EXPECT_EQ(text, found->second) << c.name;
        Mtl::Error error;
        // Each key yields three sources, the combined program and the two stages on their own, and
        // each of them must compile by itself.
        for (const std::string& source :
             {text, GenerateFixedFunctionVertexMetal(key), GenerateFixedFunctionFragmentMetal(key)})
        {
            auto library = Mtl::Strong<Mtl::Library>::Adopt(device->NewLibraryWithSource(source, &error));
            ASSERT_TRUE(library) << c.name;
            // What to expect is read from the source text itself, so one loop body serves all
            // three sources. A library must offer an entry point exactly when its text defines it.
            const bool hasVertex = source.find("/* Fragment Shader */") != std::string::npos ||
                                   source.find("ffpMtlVProgMain(") != std::string::npos;
            auto vertex = Mtl::Strong<Mtl::Function>::Adopt(library->NewFunctionWithName("ffpMtlVProgMain"));
            auto fragment = Mtl::Strong<Mtl::Function>::Adopt(library->NewFunctionWithName("ffpMtlFShaderMain"));
            EXPECT_EQ(bool(vertex), hasVertex) << c.name;
            EXPECT_EQ(bool(fragment), source.find("fragment ffpMtlFShaderOutput") != std::string::npos) << c.name;
        }
    }
}

TEST(MetalFixedFunctionTest, TheGeneratorsCases)
{
    // Lighting off, no units, no fog: transform, point size, vertex colour.
    const std::string unlit = GenerateFixedFunctionVertexMetal(Textured("unlit", {}).Build());
    // The statements are searched for as one piece, so their order is checked too, and so is that
    // nothing else is generated between them.
    EXPECT_NE(unlit.find("\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n"
                         "\tfloat4 vertexColor = mtl_i.color;\n    mtl_o.v_color = vertexColor;\n\treturn mtl_o;\n"),
              std::string::npos)
        << unlit;
    KeyCase constant = Textured("constant", {});
    // Without vertex colours the colour comes from the uniform block, and the vertex input must no
    // longer declare the attribute.
    constant.spec.vertexColor = false;
    const std::string constantText = GenerateFixedFunctionVertexMetal(constant.Build());
    EXPECT_NE(constantText.find("\tfloat4 vertexColor = mtl_u.ff_color;\n"), std::string::npos);
    EXPECT_EQ(constantText.find("float4 color [[attribute"), std::string::npos);

    // A unit whose combiners never read its texture.
    const FixedFunctionStateMetal unused =
        Textured("unused", {Unit(kPassPrevious, kPassPrevious), UnitSpec()}).Build();
    // Unit 0 only passes the previous result on, unit 1 reads its texture with the default
    // combiners, and unit 2 lies past the two units of the key.
    EXPECT_FALSE(UnitUsesTexture(unused, 0));
    EXPECT_TRUE(UnitUsesTexture(unused, 1));
    EXPECT_FALSE(UnitUsesTexture(unused, 2));
    const std::string program = GenerateFixedFunctionProgramMetal(unused);
    // Leaving unit 0 out removes its coordinate but does not rename the one of unit 1, which stays
    // texcoord1.
    EXPECT_EQ(program.find("texcoord0"), std::string::npos);
    EXPECT_NE(program.find("\tfloat3 texcoord1 [[attribute(2)]];\n"), std::string::npos);
    EXPECT_NE(program.find("\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"),
              std::string::npos);

    struct LineCase
    {
        const char* name;
        int color;
        int alpha;
        int alphaTest;
        const char* expected;
    };
    // A combiner code takes the operation first, its sources second and fourth, and a scale last.
    // Operation 2 on texture and vertex colour with scale 2 thus becomes (texture + vertex colour)
    // * 2.
    const LineCase cases[] = {
        {"equal codes: one rgba statement", kModulate, kModulate, 0,
         "\t\t(void)prev;\n        color = (texture).rgba * (prev).rgba;\n    }\n"},
        {"split rgb and alpha", kModulate, Combiner(0, kConstant, 0, kPrev, 0), 0,
         "        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (mtl_u.textureEnvColor0).a;\n"},
        {"scale 2", Combiner(2, kTexture, 0, kVertexColor, 0, 2), Combiner(2, kTexture, 0, kVertexColor, 0, 2), 0,
         "        color = ((texture).rgba + (mtl_i.v_color).rgba) * float(2.0);\n"},
        {"function 1 always discards", kModulate, kModulate, kFuncNever,
         "    }\n        discard_fragment();\n\tmtl_o.fragData0 = color;\n"},
        {"greater discards at or below", kModulate, kModulate, kFuncGreater,
         "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n"},
    };
    for (const LineCase& c : cases)
    {
        KeyCase key = Textured(c.name, {Unit(c.color, c.alpha)});
        // The alpha test is generated as its opposite, the condition for discarding. "Greater"
        // keeps a > reference, so the shader discards at a <= reference, while "never" needs no
        // comparison.
        key.spec.alphaTest = c.alphaTest;
        const std::string fragment = GenerateFixedFunctionFragmentMetal(key.Build());
        EXPECT_NE(fragment.find(c.expected), std::string::npos) << c.name << ":\n" << fragment;
    }

    // The capture has to exist before the generator runs, because the error is reported during
    // generation.
    ConsoleCapture console;
    const std::string odd =
        GenerateFixedFunctionFragmentMetal(Textured("odd", {Unit(Combiner(12, kTexture, 0, kPrev, 0), kModulate)}).Build());
    // An unknown operation does not stop the generator: the colour falls back to 1.0. Only rgb is
    // searched for, as the alpha code differs and gets a statement of its own.
    EXPECT_NE(odd.find("        color.rgb = float3(1.0);\n"), std::string::npos) << odd;
    EXPECT_TRUE(console.Contains("Error: Unknown combiner operation 12"));
}

TEST(MetalFixedFunctionTest, ParameterListsMatchTheGeneratedBlocks)
{
    GpuProgramParameters vertex, fragment;
    BuildFixedFunctionParamsMetal(vertex, fragment);
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    // The block holds 12 matrices of 64 bytes followed by 41 vectors of 16 bytes: 768 + 656 = 1424
    // bytes.
    EXPECT_EQ(vertex.GetConstantBuffers()[0].size, 12 * 64 + 41 * 16);
    EXPECT_EQ(vertex.GetConstantBuffers()[0].valueParams.size(), 41u);
    const BuiltinShaderParamIndices& builtins = vertex.GetBuiltinParams();
    EXPECT_EQ(builtins.matrices[kShaderInstanceMatMVP].location, 0);
    // Byte 192 is 3 * 64, the fourth matrix. The last of the eight texture matrices sits at 11 *
    // 64 = 704, the end of the matrix part.
    EXPECT_EQ(builtins.matrices[kShaderInstanceMatNormalMatrix].location, 192);
    EXPECT_EQ(builtins.matrices[kShaderInstanceMatTexture0 + 7].location, 11 * 64);
    int constantBuffer = -1;
    // Built-in vectors are looked up by their index with bit 0x40000000 set. The index of the
    // buffer that holds the parameter is returned through the pointer.
    const auto* atten7 = vertex.FindParam(int(0x40000000u | (kShaderVecLightAtten0 + 7)), &constantBuffer);
    ASSERT_NE(atten7, nullptr);
    // 768 + 640 = 1408, which leaves exactly 16 bytes up to the block's end at 1424.
    EXPECT_EQ(atten7->location, 12 * 64 + 40 * 16) << "the last member";
    EXPECT_EQ(constantBuffer, 0);
    ASSERT_EQ(fragment.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].size, 80);
    const auto* reference = fragment.FindParam(int(0x40000000u | kShaderVecFFAlphaTestRef), nullptr);
    ASSERT_NE(reference, nullptr);
    // The reference takes the last 16 of the 80 bytes, after four other vectors' worth of space.
    EXPECT_EQ(reference->location, 64);
}

using MetalFixedFunctionDeviceTest = MetalDrawTest;

TEST_F(MetalFixedFunctionDeviceTest, MaterialShininessIsScaledAndClamped)
{
    // Shininess is multiplied by 128 and clamped to 0..128: 0.5 gives 64, 2.0 would give 256 and
    // stops at 128, and -1 stops at 0.
    const float cases[][2] = {{0.5f, 64.0f}, {2.0f, 128.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        Device().SetMaterial(ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBA(1, 1, 1, 0.5f), ColorRGBA(1, 1, 1, 0.25f),
                             ColorRGBA(0, 0, 0, 0), c[0]);
        EXPECT_EQ(Device().GetFixedFunctionState().shininess, c[1]) << c[0];
    }
    // None of the colours passed in has an alpha of 1, so this value must have been written by
    // SetMaterial itself.
    EXPECT_EQ(Device().GetFixedFunctionState().ambient[3], 1.0f);
    EXPECT_EQ(Device().GetFixedFunctionState().diffuse[3], 0.5f) << "diffuse keeps its alpha";
    EXPECT_EQ(Device().GetFixedFunctionState().specular[3], 1.0f);
}

TEST_F(MetalFixedFunctionDeviceTest, FogRecordsAreWrittenOncePerChange)
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = 5.0f;
    fog.end = 5.0f;
    fog.density = 1.0f;
    fog.color[0] = 0.5f;
    Device().EnableFog(fog);
    EXPECT_EQ(Device().GetFogOffset(), 32u) << "the first record is at 32";
    Device().EnableFog(fog);
    EXPECT_EQ(Device().GetFogOffset(), 32u) << "the same fog writes no record";
    const Vector4f& params = Device().GetBuiltinParamValues().vectors[kShaderVecFFFogParams];
    // With density 1, x is 1 / sqrt(ln 2) = 1.2011224 and y is 1 / ln 2 = 1.442695.
    EXPECT_FLOAT_EQ(params.x, 1.2011224f);
    EXPECT_FLOAT_EQ(params.y, 1.442695f);
    // The linear terms divide by the distance from start to end. When that is zero, both are set
    // to 0 instead of becoming infinite.
    EXPECT_EQ(params.z, 0.0f) << "start equal to end";
    EXPECT_EQ(params.w, 0.0f);
    const uint8_t* record = static_cast<const uint8_t*>(Device().GetFogBuffer()->Contents()) + 32;
    uint16_t red = 0;
    // The colour starts at byte 16 of the record and is stored as half floats, so red takes two
    // bytes.
    std::memcpy(&red, record + 16, 2);
    EXPECT_EQ(red, FloatToHalf(0.5f));

    fog.start = 0.0f;
    fog.end = 10.0f;
    Device().EnableFog(fog);
    // A changed fog takes the next 32-byte step in the buffer and does not overwrite the record at
    // 32.
    EXPECT_EQ(Device().GetFogOffset(), 64u);
    // z is -1 / (end - start) = -1 / 10 and w is end / (end - start) = 10 / 10.
    EXPECT_FLOAT_EQ(Device().GetBuiltinParamValues().vectors[kShaderVecFFFogParams].z, -0.1f);
    EXPECT_FLOAT_EQ(Device().GetBuiltinParamValues().vectors[kShaderVecFFFogParams].w, 1.0f);
}

TEST_F(MetalFixedFunctionDeviceTest, SetViewMatrixLeavesTheWorldAtIdentity)
{
    Matrix4x4f world = Matrix4x4f::Identity();
    world.Get(0, 3) = 3.0f;
    Device().SetWorldMatrix(world);
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(1, 3) = 2.0f;
    Device().SetViewMatrix(view);
    // Setting the view resets the world matrix, so a caller has to set the view first and the
    // world after it. The translation by 3 is lost, and the combined matrix equals the view.
    EXPECT_TRUE(Device().GetWorldMatrix().IsIdentity());
    Matrix4x4f worldView;
    Device().GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(1, 3), 2.0f);
    EXPECT_EQ(worldView.Get(0, 3), 0.0f);
}

TEST_F(MetalFixedFunctionDeviceTest, ImmediateBatchesSplitOnWholePrimitives)
{
    struct Case
    {
        GfxPrimitiveType topology;
        int firstBatch;
    };
    // The first batches are the largest multiples of 3 and 4 below 2048: 682 triangles and 511
    // quads. A split in the middle of a primitive would tear it apart.
    for (const Case& c : {Case{kPrimitiveTriangles, 2046}, Case{kPrimitiveQuads, 2044}})
    {
        // The log is cleared for each topology, so the counts below concern this case alone.
        Mtl::ClearCallLog();
        Device().ImmediateBegin(c.topology);
        Device().ImmediateColor(0.5f, 1.0f, 0.0f, 1.0f);
        for (int i = 0; i < c.firstBatch; ++i)
            Device().ImmediateVertex(float(i), 0, 0);
        EXPECT_EQ(Mtl::CountCalls("draw"), 0) << "nothing drawn before the split";
        // Filling the batch draws nothing yet. The first vertex beyond it triggers the draw and
        // becomes the start of the next batch.
        Device().ImmediateVertex(0, 0, 0);
        // Quads are drawn as indexed triangles, 511 * 6 = 3066 indices, which is why both cases
        // expect primitive type 3.
        const std::string first = c.topology == kPrimitiveTriangles
                                      ? "drawPrimitives: 3 vertexStart: 0 vertexCount: 2046"
                                      : "drawIndexedPrimitives: 3 indexCount: 3066 indexType: 0";
        EXPECT_EQ(Mtl::CountCalls(first.c_str()), 1) << c.topology;
        Device().ImmediateEnd();
        // "draw" is the beginning of both the plain and the indexed call, so the count covers
        // either kind.
        EXPECT_EQ(Mtl::CountCalls("draw"), 2) << "the rest in a second batch";
    }
    ConsoleCapture console;
    Device().ImmediateTexCoord(4, 0, 0, 0);
    EXPECT_TRUE(console.Contains("Invalid unit for GL texcoord (got 4 but only 0..3 valid)"));
}

// Ends an immediate triangle of three vertices at the origin; the bytes of
// its first vertex as the draw reads them (null when nothing was bound).
const uint8_t* DrawImmediateTriangleMtl(GfxDeviceMetal& device)
{
    // The caller must have begun a triangle batch and set its colour and normal; only positions
    // are supplied here.
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex(0, 0, 0);
    device.ImmediateEnd();
    const Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get();
    // The vertices are read back through slot 1 of the current encoder. The returned pointer leads
    // into the bound buffer itself, not into a copy.
    const auto* binding = encoder ? &encoder->GetVertexBufferBinding(1) : nullptr;
    if (!binding || !binding->buffer)
        return nullptr;
    return static_cast<const uint8_t*>(binding->buffer->Contents()) + binding->offset;
}

TEST_F(MetalFixedFunctionDeviceTest, InvalidationZeroesTheCurrentImmediateVertex)
{
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    Device().ImmediateNormal(0.0f, 1.0f, 0.0f);
    Device().ImmediateVertex(5, 5, 5);
    // The state is invalidated while a batch is open and already holds a vertex, so the batch has
    // to be begun again before the triangle is drawn.
    Device().InvalidateState();
    Device().ImmediateBegin(kPrimitiveTriangles);
    const uint8_t* vertex = DrawImmediateTriangleMtl(Device());
    ASSERT_NE(vertex, nullptr);
    // The triangle lies at the origin, so with colour and normal cleared the whole vertex must be
    // zero bytes. Anything kept from before shows up in the comparison.
    const uint8_t zero[sizeof(ImmediateVertexMetal)] = {};
    EXPECT_EQ(std::memcmp(vertex, zero, sizeof(zero)), 0) << "no colour or normal left from before";
}

TEST_F(MetalFixedFunctionDeviceTest, ImmediateColoursRoundAsColourPacking)
{
    // 0.5 rounds to 128 on this device; out-of-range values clamp.
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateColor(0.5f, 1.0f, -1.0f, 2.0f);
    const uint8_t* vertex = DrawImmediateTriangleMtl(Device());
    ASSERT_NE(vertex, nullptr);
    // 0.5 * 255 = 127.5 rounds up to 128, -1 clamps to 0 and 2 clamps to 255.
    const uint8_t expected[4] = {128, 255, 0, 255};
    // The four colour bytes start at byte 24 of the vertex.
    EXPECT_EQ(std::memcmp(vertex + 24, expected, 4), 0);
}

TEST_F(MetalFixedFunctionDeviceTest, FixedFunctionProgramsAreMadeOncePerKey)
{
    const auto draw = [&] {
        Device().ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            Device().ImmediateVertex(0, 0, 0);
        Device().ImmediateEnd();
        // The next draw chooses its programs again.
        Device().SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    };
    Mtl::ClearCallLog();
    draw();
    // One vertex and one fragment program, each counted separately.
    EXPECT_EQ(Device().GetFixedFunctionProgramCount(), 2u);
    EXPECT_EQ(Mtl::CountCalls("newLibraryWithSource"), 1) << "one library for both functions";
    draw();
    // The key has not changed, so both programs come from the cache and nothing is compiled.
    EXPECT_EQ(Device().GetFixedFunctionProgramCount(), 2u);
    EXPECT_EQ(Mtl::CountCalls("newLibraryWithSource"), 1);

    GfxBlendDesc blend;
    // Only the fragment side changes: the vertex program is reused, the count goes from 2 to 3,
    // and one more library is compiled.
    blend.alphaTest = kFuncGreater;
    Device().SetBlendState(Device().CreateBlendState(blend), 0.5f);
    draw();
    EXPECT_EQ(Device().GetFixedFunctionProgramCount(), 3u) << "only the fragment program depends on alpha test";
    EXPECT_EQ(Mtl::CountCalls("newLibraryWithSource"), 2);

    ConsoleCapture console;
    // Mode 7 is not supported. The message is counted over this call and the draw after it, so it
    // must appear once and not be repeated.
    Device().SetFFLighting(true, false, ColorMaterialMode(7));
    draw();
    EXPECT_EQ(console.Count("Unsupported color material mode"), 1);
}

// Texture environments by name: 1 a cube map, 2 nothing bound yet.
Shadewright::TexEnv* CombinerTexEnvMtl(const Shadewright::PropertySheet*, int nameID, int, int& source)
{
    // Static, because the caller receives their addresses and may use them after this function has
    // returned.
    static Shadewright::TexEnv s_Cube, s_Empty;
    s_Cube.SetDimension(kTexDimCube);
    s_Empty.SetDimension(kTexDimNone);
    source = 0;
    return nameID == 1 ? &s_Cube : nameID == 2 ? &s_Empty : nullptr;
}

TEST_F(MetalFixedFunctionDeviceTest, CombinersKeepTheDimensionsTheirSheetHadAtCreation)
{
    // Starts from the services in force and replaces only the texture environment lookup, so the
    // rest keep working.
    GfxDeviceServices services = GetGfxDeviceServices();
    services.getTexEnv = &CombinerTexEnvMtl;
    ScopedGfxDeviceServices installed(services);
    Shadewright::TextureStage stages[3];
    stages[0].textureName = 1;
    stages[1].textureName = 2;
    stages[2].textureName = 3; // no environment: no override
    // The lookup above ignores its sheet argument, so this address only has to differ from null.
    const int sheetStandIn = 0;
    const auto* sheet = reinterpret_cast<const Shadewright::PropertySheet*>(&sheetStandIn);
    TextureBindingRecord records[3];
    // Each record claims a 3D texture, so any other dimension found later must come from the
    // combiners.
    for (TextureBindingRecord& r : records)
        r.flags = uint16_t(int(kTexDim3D) | TextureBindingRecord::kIdentityMatrix);
    const Vector4f colours[3] = {};

    // The render thread hands over prepared records; the stored dimensions
    // still apply.
    struct Case
    {
        const Shadewright::PropertySheet* sheet;
        uint8_t dimensions[3];
    };
    // With a sheet, name 1 gives the cube, name 2 has an empty environment and falls back to 2D,
    // and name 3 has none and keeps the record's 3D. Without a sheet nothing is looked up, and all
    // three keep the record's value of 3.
    for (const Case& c : {Case{sheet, {kTexDimCube, kTexDim2D, kTexDim3D}}, Case{nullptr, {3, 3, 3}}})
    {
        TextureCombinersHandle combiners = Device().CreateTextureCombiners(3, stages, c.sheet, false, false);
        Device().SetTextureCombinersThreadable(combiners, records, colours);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Device().GetFixedFunctionState().units[i].dimension, c.dimensions[i])
                << i << (c.sheet ? " with a sheet" : " without a sheet");
        Device().DeleteTextureCombiners(combiners);
        // Deleting takes the handle by reference and clears it, so it cannot be used by mistake
        // afterwards.
        EXPECT_EQ(combiners, nullptr);
    }
}

TEST_F(MetalFixedFunctionDeviceTest, LightsAndTexGenQueries)
{
    Device().DisableLights(2);
    EXPECT_EQ(Device().GetFixedFunctionState().lightCount, 2);
    // Light 5 lies beyond the two that stay on, so it must have been given the default position,
    // with z at 1 and w at 0.
    const Vector4f& position = Device().GetBuiltinParamValues().vectors[kShaderVecLightPosition0 + 5];
    EXPECT_EQ(position.z, 1.0f);
    EXPECT_EQ(position.w, 0.0f);

    // The matrix is stored by columns, so the 0.5 at index 3 falls in the last row and makes the
    // matrix projective.
    const float matrix[16] = {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The columns are the generation mode, whether it needs the position and whether it needs the
    // normal. Modes 2 and 3 use the position, modes 1, 4 and 5 the normal, and mode 0 neither.
    const int needs[][3] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 0}, {4, 0, 1}, {5, 0, 1}};
    for (const auto& n : needs)
    {
        Device().SetTextureTransform(0, kTexDim2D, n[0], false, matrix);
        EXPECT_EQ(Device().GetFixedFunctionState().units[0].texGenNeedsPosition, n[1]) << n[0];
        EXPECT_EQ(Device().GetFixedFunctionState().units[0].texGenNeedsNormal, n[2]) << n[0];
        EXPECT_EQ(Device().IsPositionRequiredForAnyTexGen(), bool(n[1])) << n[0];
    }
    EXPECT_TRUE(Device().GetFixedFunctionState().units[0].projectedMatrix) << "last row not (0, 0, 0, 1)";
    // Mode 5 from the last round set the unit's normal flag, yet the answer is false: this query
    // respects the unit count, while the position query above answered for the same unit.
    EXPECT_FALSE(Device().IsNormalRequiredForTexGen(0)) << "unit 0 is not below the unit count";
}
} // namespace
