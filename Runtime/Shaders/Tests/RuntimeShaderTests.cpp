/*
 * Checks how shaders assembled by hand behave at run time, from tag parsing and subshader choice
 * to pass validation, fallbacks, vertex channels and global start-up and clean-up. A typical test
 * builds passes with helpers, puts them into subshaders, adds those to a shader, runs one set-up
 * call and reads back the result. The results depend on global state, such as the device
 * capabilities, the global LOD limit and the current shader name, so a test must change that state
 * before the call that reads it. Warnings are checked through a console capture that has to exist
 * before the call that may log them.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <map>
#include <memory>
#include <string>

using namespace Shadewright;

namespace
{
class RuntimeShaderTest : public ShaderRuntimeTest
{
protected:
    // The base set-up runs first, then the name is set. The expected warnings quote this name,
    // because the shaders in these tests are given none of their own.
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        SetCurrentShaderName("Test/Shader");
    }
};

// Looks shaders up in a table that a test fills by hand. The table does not own its shaders, so
// they must outlive every lookup. An unknown name gives null, which callers report as "not found",
// and each request is recorded in order, whether or not it succeeds.
class TableFinder : public ShaderFinder
{
public:
    RuntimeShader* FindShader(const std::string& name) override
    {
        lookups.push_back(name);
        const auto found = shaders.find(name);
        return found != shaders.end() ? found->second : nullptr;
    }
    std::map<std::string, RuntimeShader*> shaders;
    std::vector<std::string> lookups;
};

// A pass that cannot run: subtracting blending on a device without it.
Pass* MakeUnsupportedPass(const char* name, std::initializer_list<std::pair<const char*, const char*>> tags = {})
{
    Pass* pass = MakePass(name, tags, false);
    PassState& state = pass->GetState();
    // Colour and alpha both get the subtracting operation, and both are set before device state
    // entry 0 is requested, so that the entry reflects them.
    state.blend[PassState::kBlendOp] = FloatValue::Fixed(kBlendOpSub);
    state.blend[PassState::kBlendOpAlpha] = FloatValue::Fixed(kBlendOpSub);
    // Entry 0 is what the support test reads.
    state.GetOrCreateDeviceStates(0, nullptr);
    return pass;
}

// A pass with a vertex and a fragment program (runs without fixed function).
Pass* MakeProgramPass(const char* name, std::initializer_list<std::pair<const char*, const char*>> tags = {})
{
    // Both programs are needed for the support check when the device has no fixed function; a pass
    // straight from MakePass is refused there.
    Pass* pass = MakePass(name, tags);
    GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES vertex", 0}}));
    GiveProgram(*pass, kShaderFragment, MakeProgram(kShaderFragment, {{"!!GLES fragment", 0}}));
    return pass;
}
} // namespace

TEST(RenderQueueNames, ParseWithOffsets)
{
    // A queue name matches without regard to case and may be followed by an offset:
    // "Transparent+1" is 3000 + 1 = 3001, "geometry-10" is 2000 - 10 = 1990, and a blank works
    // like a plus, so "Background 5" is 1005. The name must be complete and a sign needs digits
    // after it, so "Geo", "Transparentx" and "Geometry+" fail.
    const struct
    {
        const char* text;
        bool parsed;
        int queue;
    } cases[] = {
        {"Transparent+1", true, 3001}, {"geometry-10", true, 1990}, {"Overlay", true, 4000},
        {"Background 5", true, 1005},  {"ALPHATEST", true, 2450},   {"Geometry+", false, -7},
        {"Transparentx", false, -7},   {"Geo", false, -7},          {"", false, -7},
    };
    for (const auto& c : cases)
    {
        // The value -7 is no valid result of these texts, so finding it afterwards shows that a
        // failed parse leaves the output untouched.
        int queue = -7;
        EXPECT_EQ(ParseRenderQueueName(c.text, queue), c.parsed) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }
    int queue = 0;
    // The sum is limited as well as the offset: adding 4000 to an offset already at INT_MAX would
    // otherwise overflow.
    EXPECT_TRUE(ParseRenderQueueName("Overlay+99999999999999", queue));
    EXPECT_EQ(queue, INT_MAX) << "a huge offset reads as the limit";
}

TEST_F(RuntimeShaderTest, LightModesAndOptionsFromTags)
{
    // Without a light mode tag the lighting state decides: on gives Vertex, off gives Always. A
    // valid tag wins over the lighting state, as the ShadowCollector row shows, and an unknown one
    // such as "Forward" gives Always and one error. The option matches without regard to case and
    // may have more text after it, but a blank inside the word breaks the match.
    const struct
    {
        const char* lightMode; // null: no tag
        bool lighting;
        const char* options;
        int mode;
        uint32_t softVegetation;
        bool error;
    } cases[] = {
        {nullptr, true, nullptr, kLightModeVertex, 0, false},
        {nullptr, false, nullptr, kLightModeAlways, 0, false},
        {"FORWARDBASE", false, nullptr, kLightModeForwardBase, 0, false},
        {"fOrWaRdBaSe", false, nullptr, kLightModeForwardBase, 0, false},
        {"ShadowCollector", true, nullptr, kLightModeShadowCollector, 0, false},
        {"Forward", false, nullptr, kLightModeAlways, 0, true},
        {"Vertex", false, "softvegetation", kLightModeVertex, 1, false},
        {"Vertex", false, "SoftVegetationPlus", kLightModeVertex, 1, false},
        {"Vertex", false, "soft vegetation", kLightModeVertex, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lightMode ? c.lightMode : "(none)");
        PassPtr pass(MakePass("P"));
        if (c.lightMode)
            SetTag(pass->GetTags(), "LIGHTMODE", c.lightMode);
        if (c.options)
            SetTag(pass->GetTags(), "REQUIREOPTIONS", c.options);
        // Lighting has to be set before SetupTags, which falls back on it when the pass has no
        // light mode tag.
        pass->GetState().lighting = c.lighting;
        ConsoleCapture console;
        EXPECT_EQ(pass->SetupTags(), c.mode);
        // The word holds the light mode in its upper 16 bits and the option flag in its lowest
        // bit, so Vertex with soft vegetation is kLightModeVertex * 65536 + 1. Code that compares
        // whole words therefore sees a change in either part.
        EXPECT_EQ(pass->GetLightModeWord(), uint32_t(c.mode) * 65536u + c.softVegetation);
        EXPECT_EQ(console.Count("Invalid lightMode: Forward"), c.error ? 1 : 0);
    }
    // An ID that was never handed out yields a placeholder text and not null, so the result can be
    // printed without a check.
    EXPECT_STREQ(GetTagName(123456), "<unknown tag>");
    // Tag names are registered on first use. Asking again for the same name must return the same
    // ID, because tags are compared by ID.
    const int first = GetTagID("A_NEW_TAG");
    EXPECT_EQ(GetTagID("A_NEW_TAG"), first);
    EXPECT_STREQ(GetTagName(first), "A_NEW_TAG");
}

TEST_F(RuntimeShaderTest, SubShaderChoiceByLODAndPaths)
{
    // The active subshader is the first one whose LOD does not exceed the limit: with a limit of
    // 200, LOD 300 is skipped and LOD 100 is taken. When none qualifies, index 0 is still active
    // but no path gets a subshader, as the last row shows.
    const struct
    {
        const char* description;
        const char* modes0; // light modes of subshader 0's passes, blank-separated
        int lod0;
        const char* modes1;
        int lod1;
        int shaderLOD;
        int active;
        // For each of the four paths, the index of the subshader that serves it, or -1. In the
        // second row the first subshader already serves path 0, so ForwardBase in the second one
        // is not used for path 2. Path 1, which VertexLM fills, is exempt from this rule: in the
        // third row it gets subshader 1 while path 2 stays at -1.
        int paths[4];
        // A bit mask over the same paths, so 5 = 1 + 4 stands for paths 0 and 2, which an Always
        // pass serves together. It describes what the passes offer and not what was chosen: it is
        // 1 even where the LOD rules subshader 0 out.
        int flags0;
    } cases[] = {
        {"LOD skips the first", "Vertex", 300, "ForwardBase", 100, 200, 1, {-1, -1, 1, -1}, 1},
        {"an earlier path wins", "Vertex", 100, "ForwardBase", 100, -1, 0, {0, -1, -1, -1}, 1},
        {"lightmaps are exempt", "Vertex", 100, "VertexLM ForwardBase", 100, -1, 0, {0, 1, -1, -1}, 1},
        {"only ALWAYS passes", "Always", 100, "PrePassBase", 100, -1, 0, {0, -1, 0, -1}, 5},
        {"nothing within the LOD", "Vertex", 500, "Vertex", 400, 300, 0, {-1, -1, -1, -1}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        RuntimeShader shader;
        for (auto [modes, lod] : {std::pair{c.modes0, c.lod0}, std::pair{c.modes1, c.lod1}})
        {
            SubShader* subShader = MakeSubShader({}, lod);
            std::istringstream words(modes);
            std::string mode;
            // Extraction skips blanks, so each word makes one pass, with the word as both its name
            // and its light mode. "VertexLM ForwardBase" thus makes two passes.
            while (words >> mode)
                subShader->AddPass(MakePass(mode.c_str(), {{"LIGHTMODE", mode.c_str()}}));
            shader.AddSubShader(subShader);
        }
        // The limit must be in place before PostLoadSetup, which makes the choice.
        shader.SetMaximumLOD(c.shaderLOD);
        shader.PostLoadSetup();
        EXPECT_EQ(shader.GetActiveSubShaderIndex(), c.active);
        for (int path = 0; path < 4; ++path)
            EXPECT_EQ(shader.GetPathSubShader(path), c.paths[path]) << "path " << path;
        EXPECT_EQ(shader.GetSubShader(0).GetPathFlags(), c.flags0);
    }

    // The global limit applies when the shader has none of its own.
    SetGlobalMaximumShaderLOD(150);
    // With 150 as the limit, LOD 200 is too high and LOD 100 fits, so index 1 becomes active
    // without any call to SetMaximumLOD.
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass("A")}, 200));
    shader.AddSubShader(MakeSubShader({MakePass("B")}, 100));
    shader.PostLoadSetup();
    EXPECT_EQ(shader.GetActiveSubShaderIndex(), 1);
}

TEST_F(RuntimeShaderTest, QueuesTagsAndShadowPasses)
{
    RuntimeShader shader;
    // The order of the passes matters here, because the checks below expect the caster at index 1
    // and the ForwardAdd pass at index 2. The lower-case "shadowcaster" also shows that light
    // modes match without regard to case.
    shader.AddSubShader(MakeSubShader({MakePass("A", {{"LIGHTMODE", "ForwardBase"}}),
                                       MakePass("Caster", {{"LIGHTMODE", "shadowcaster"}}),
                                       MakePass("Add", {{"LIGHTMODE", "ForwardAdd"}, {"SHADOWSUPPORT", "x"}})},
                                      0,
                                      {{"QUEUE", "Transparent+2"},
                                       {"IGNOREPROJECTOR", "true"},
                                       {"ForceNoShadowCasting", "true"}}));
    shader.AddSubShader(MakeSubShader({MakePass("B")}, 0, {{"QUEUE", "Nowhere"}}));
    ConsoleCapture console;
    shader.PostLoadSetup();
    const SubShader& first = shader.GetSubShader(0);
    // Transparent is 3000 and the offset adds 2. The shader takes its queue from the active
    // subshader.
    EXPECT_EQ(shader.GetRenderQueue(), 3002);
    EXPECT_TRUE(shader.IgnoresProjector());
    EXPECT_EQ(first.GetShadowCasterPass(), 1);
    EXPECT_EQ(first.GetShadowCollectorPass(), -1);
    // ForceNoShadowCasting wins although a caster pass exists: the pass is still found at index 1,
    // but the subshader does not cast. Callers must ask CastsShadows and not just look for the
    // pass.
    EXPECT_FALSE(first.CastsShadows());
    EXPECT_TRUE(first.HasForwardAddPass());
    // The presence of SHADOWSUPPORT on the ForwardAdd pass is enough here, as "x" carries no
    // meaning of its own.
    EXPECT_TRUE(first.HasForwardAddShadows());
    EXPECT_EQ(first.FindPassWithLightMode(kLightModeForwardAdd), 2);
    EXPECT_EQ(shader.GetSubShaderRenderQueue(0), 3002);
    EXPECT_EQ(shader.GetSubShaderRenderQueue(1), 3002) << "a bad queue keeps -1: the shader's";
    EXPECT_EQ(console.Count("Undefined Queue: 'Nowhere'"), 1);
    // Tag values are registered in the same table as tag names, so the result is the ID of the
    // text "Transparent+2" and not the queue number 3002.
    EXPECT_EQ(shader.GetTag(GetTagID("QUEUE"), RuntimeShader::kGetTagFromActiveSubShader), GetTagID("Transparent+2"));
    // Light modes are tags of the passes. GetTag looks at the tags of the subshader, finds none
    // and returns -1.
    EXPECT_EQ(shader.GetTag(GetTagID("LIGHTMODE"), 0), -1);

    // A bad queue on the active subshader is reported by both set-ups.
    RuntimeShader bad;
    bad.AddSubShader(MakeSubShader({MakePass("C")}, 0, {{"QUEUE", "Later"}}));
    console.Clear();
    bad.PostLoadSetup();
    // The inactive subshader above gave its warning once. Here the bad queue is read once for the
    // subshader and once for the shader, which takes its queue from the active one.
    EXPECT_EQ(console.Count("Undefined Queue: 'Later'"), 2);
    // With no usable queue the shader falls back to 2000, the value of Geometry.
    EXPECT_EQ(bad.GetRenderQueue(), 2000);
}

TEST_F(RuntimeShaderTest, PassValidationWithAndWithoutFixedFunction)
{
    // kOk is a plain pass without programs, so it is good only while the device has fixed
    // function. The kinds with programs run in both settings, and the bad ones use a blend
    // operation that the device lacks.
    enum Kind { kOk, kBad, kProgram, kBadShadow, kShadowWithPrograms, kBadRGBM };
    const struct
    {
        const char* description;
        bool fixedFunction;
        std::vector<Kind> passes;
        bool supported;
        // The total number of passes still stored, which can exceed the counted number below. An
        // unsupported shadow caster is kept but moved out of the counted range: three passes go
        // in, three are stored and two are counted.
        int passesLeft;
        int passCount;
        // Set when just shadow passes survive, as in the third row, where P0 has no programs and
        // is removed. The subshader then still counts as supported, while a surviving normal pass
        // in the last row does not save it.
        bool onlyShadow;
        const char* message; // null: no console output
    } cases[] = {
        {"fixed function: one bad pass drops the subshader", true, {kOk, kBad, kOk}, false, 3, 3, false, nullptr},
        {"fixed function: a VertexLMRGBM pass goes silently", true, {kOk, kBadRGBM}, true, 1, 1, false, nullptr},
        {"no fixed function: shadow passes remain", false, {kOk, kShadowWithPrograms}, true, 1, 1, true,
         "Unsupported: 'Test/Shader' - Pass 'P0' removed.\n"},
        {"no fixed function: an unsupported caster leaves the counted range", false,
         {kBadShadow, kProgram, kProgram}, true, 3, 2, false, nullptr},
        {"no fixed function: nothing left", false, {kOk}, false, 0, 0, false,
         "Unsupported: 'Test/Shader' - All passes removed\n"},
        {"no fixed function: a normal pass remains", false, {kOk, kProgram}, false, 1, 1, false,
         "Unsupported: 'Test/Shader' - Has unsupported passes\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        // The capability selects the rules that ValidatePasses applies, so it is set for each row
        // before the subshader is built and checked.
        g_GraphicsCaps.hasFixedFunction = c.fixedFunction;
        std::unique_ptr<SubShader> subShader(new SubShader());
        for (size_t i = 0; i < c.passes.size(); ++i)
        {
            // Names follow the position in the row, which is how a message can name 'P0' as the
            // pass that was removed.
            const std::string name = "P" + std::to_string(i);
            switch (c.passes[i])
            {
            case kOk: subShader->AddPass(MakePass(name.c_str())); break;
            case kBad: subShader->AddPass(MakeUnsupportedPass(name.c_str())); break;
            case kProgram: subShader->AddPass(MakeProgramPass(name.c_str())); break;
            case kBadShadow:
                subShader->AddPass(MakeUnsupportedPass(name.c_str(), {{"LIGHTMODE", "SHADOWCASTER"}}));
                break;
            case kShadowWithPrograms:
                subShader->AddPass(MakeProgramPass(name.c_str(), {{"LIGHTMODE", "SHADOWCASTER"}}));
                break;
            case kBadRGBM:
                subShader->AddPass(MakeUnsupportedPass(name.c_str(), {{"LIGHTMODE", "VertexLMRGBM"}}));
                break;
            }
        }
        ConsoleCapture console;
        EXPECT_EQ(subShader->ValidatePasses(nullptr), c.supported);
        EXPECT_EQ(subShader->GetTotalPassCount(), c.passesLeft);
        EXPECT_EQ(subShader->GetPassCount(), c.passCount);
        EXPECT_EQ(subShader->HasOnlyShadowPasses(), c.onlyShadow);
        // A row without a message rules out the removal warnings alone. Other output is allowed,
        // such as the line with which a pass explains why its state is not supported.
        if (c.message)
            EXPECT_TRUE(console.Contains(std::string("WARNING: Shader ") + c.message)) << console.Text();
        else
            EXPECT_FALSE(console.Contains("removed") || console.Contains("Has unsupported")) << console.Text();
    }
}

TEST_F(RuntimeShaderTest, PassSupportNeedsProgramsWithoutFixedFunction)
{
    g_GraphicsCaps.hasFixedFunction = false;
    PassPtr plain(MakePass("Plain"));
    ConsoleCapture console;
    EXPECT_FALSE(plain->IsSupported(nullptr));
    EXPECT_TRUE(console.Contains(
        "WARNING: Shader Unsupported: 'Test/Shader' - Pass 'Plain' has no shader programs (Fixed-Function not "
        "supported)\n"));
    PassPtr withPrograms(MakeProgramPass("Programs"));
    EXPECT_TRUE(withPrograms->IsSupported(nullptr));
    // The support check has a side effect: a pass that succeeds has its texture combiners
    // afterwards.
    EXPECT_NE(withPrograms->GetCombiners(), nullptr);

    g_GraphicsCaps.hasFixedFunction = true;
    PassPtr bad(MakeUnsupportedPass("Sub"));
    console.Clear();
    EXPECT_FALSE(bad->IsSupported(nullptr));
    EXPECT_TRUE(console.Contains("Unsupported: 'Test/Shader' - Pass 'Sub' shader state not supported\n"));
    // The same pass is asked again after the capability changes and now succeeds, so a refusal
    // must not be remembered in the pass.
    g_GraphicsCaps.hasBlendSub = true;
    EXPECT_TRUE(bad->IsSupported(nullptr));

    PassPtr use(new Pass(Pass::kKindUsePass));
    EXPECT_FALSE(use->IsSupported(nullptr)) << "a use pass never runs";
    PassPtr grab(new Pass(Pass::kKindGrabPass));
    EXPECT_FALSE(grab->IsSupported(nullptr));
    // A grab pass depends on the device: refused with the capabilities as they were, it is
    // accepted once both of these are set.
    g_GraphicsCaps.npotRenderTextureSupport = 1;
    g_GraphicsCaps.hasGrabPass = true;
    EXPECT_TRUE(grab->IsSupported(nullptr));
}

TEST_F(RuntimeShaderTest, FallbacksShareTheirPassesAndDependenciesAreReported)
{
    auto fallback = std::make_unique<RuntimeShader>();
    // The raw pointer stays valid as long as one subshader holds a reference to the pass, which
    // the checks on the count rely on.
    Pass* shared = MakePass("Shared", {{"LIGHTMODE", "Vertex"}});
    fallback->AddSubShader(MakeSubShader({shared}, 50, {{"QUEUE", "Overlay"}}));
    // This gives the fallback's subshader its queue, so the -1 expected of the clone below shows
    // that the queue is not copied.
    fallback->GetSubShader(0).SetupTags();

    TableFinder finder;
    finder.shaders["Fallback"] = fallback.get();
    RuntimeShader shader;
    shader.AddSubShader(MakeSubShader({MakePass("Own")}));
    shader.fallbackName = "Fallback";
    shader.dependencies = {{"BaseMap", "Fallback"}, {"Missing", "Nowhere"}};
    ConsoleCapture console;
    // Fallback subshaders are appended after the shader's own, so the clone has index 1. It shares
    // the passes and copies the LOD, but its queue and path flags have to be worked out again by a
    // later set-up.
    shader.AddFallbackSubShaders(finder);
    ASSERT_EQ(shader.GetSubShaderCount(), 2);
    const SubShader& clone = shader.GetSubShader(1);
    EXPECT_EQ(clone.GetPass(0), shared);
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(clone.GetLOD(), 50);
    EXPECT_EQ(clone.GetRenderQueue(), -1) << "a clone starts without a queue";
    EXPECT_EQ(clone.GetPathFlags(), 0);

    // A dependency whose shader is found stays available under its name, while a missing one is
    // reported and does not stop the rest. The lookup below respects case, so "basemap" finds
    // nothing.
    shader.ResolveDependenciesAndPrepare(finder);
    EXPECT_EQ(console.Count("Shader 'Test/Shader': dependency 'Missing' shader 'Nowhere' not found\n"), 1);
    EXPECT_STREQ(shader.FindDependency("BaseMap"), "Fallback");
    EXPECT_EQ(shader.FindDependency("basemap"), nullptr);

    RuntimeShader orphan;
    orphan.fallbackName = "Gone";
    orphan.AddFallbackSubShaders(finder);
    EXPECT_EQ(console.Count("Shader 'Test/Shader': fallback shader 'Gone' not found\n"), 1);

    // The finder's table still holds the old pointer after this, so "Fallback" must not be looked
    // up again.
    fallback.reset();
    EXPECT_EQ(shared->GetRefCount(), 1) << "the clone keeps the pass alive";
}

TEST_F(RuntimeShaderTest, ShadowOnlySubShadersTakeAPassAtTheFront)
{
    SubShader subShader;
    subShader.AddPass(MakePass("Caster", {{"LIGHTMODE", "ShadowCaster"}}));
    PassPtr inserted(MakePass("Default"));
    // Inserting takes a reference of its own beside the one held by the local pointer, which makes
    // two. AddPass differs: it takes over the reference that a new pass starts with.
    subShader.InsertPassAtFront(inserted.get());
    EXPECT_EQ(inserted->GetRefCount(), 2);
    EXPECT_EQ(subShader.GetPass(0), inserted.get());
    EXPECT_EQ(subShader.GetPassCount(), 2);

    SubShader other;
    other.AddPass(MakePass("B"));
    other.AddPass(MakePass("b"));
    other.AddPass(MakePass("B"));
    SubShader target;
    // Matching passes are appended in their original order and shared, not copied. Passes 0 and 2
    // match "B" and pass 1, "b", does not, so pass 2 of the source becomes pass 1 of the target.
    EXPECT_EQ(SubShader::CollectPassesByName(other, "B", target), 2) << "exact names only";
    EXPECT_EQ(target.GetTotalPassCount(), 2);
    EXPECT_EQ(target.GetPass(1), other.GetPass(2));
}

TEST_F(RuntimeShaderTest, ChannelsAndStatePropertiesArePrepared)
{
    RuntimeShader shader;
    SheetPtr defaults(new PropertySheet());
    const int declared = PropertyID("_SrcBlend");
    const int undeclared = PropertyID("_Cull");
    // Just _SrcBlend gets a default value. _Cull has none, which is what makes the pass read an
    // undeclared property.
    defaults->SetFloat(declared, 1);
    auto* env = new TexEnv();
    env->InitFromProperty("", "", 1, kTexDim2D); // generated from normals
    defaults->AddTexEnv(PropertyID("_Reflect"), env);
    // The local reference is given up here, so the shader keeps the sheet and the texture
    // environment in it alive.
    shader.SetPropertyDefaults(defaults.release());

    Pass* pass = MakePass("P");
    pass->GetState().blend[PassState::kSrcBlend] = FloatValue::Property(declared);
    pass->GetState().cullMode = FloatValue::Property(undeclared);
    pass->GetState().depthFunc = FloatValue::Property(PropertyID("_Time")); // built-in: not collected
    // Colour material takes a material colour from the vertices, so the pass needs the vertex
    // colour channel.
    pass->GetState().colorMaterial = kColorMatEmission;
    TextureStage stage;
    // Stage 0 generates its coordinates from normals and so needs no texture coordinates. Stage 1
    // names a texture without a declared environment and reads the first coordinate set, which is
    // why component 1, not component 0, is bound to channel TexCoord0.
    stage.textureName = PropertyID("_Reflect");
    pass->GetStages().push_back(stage);
    stage.textureName = PropertyID("_Plain");
    pass->GetStages().push_back(stage);
    shader.AddSubShader(MakeSubShader({pass}));

    TableFinder finder;
    shader.ResolveDependenciesAndPrepare(finder);
    ASSERT_EQ(shader.GetSubShaderCount(), 1);
    // These are _SrcBlend and _Cull; _Time is left out as a built-in.
    EXPECT_EQ(pass->GetState().GetStateProperties().size(), 2u);
    EXPECT_TRUE(pass->GetState().ReadsUndeclaredProperties());
    EXPECT_EQ(shader.GetStateProperties().size(), 2u);
    const ChannelBindings& channels = pass->GetChannels();
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompColor), kShaderChannelColor);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompNormal), kShaderChannelNormal) << "texgen mode 1 reads normals";
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompTexCoord0), -1);
    EXPECT_EQ(channels.GetSourceChannel(kVertexCompTexCoord0 + 1), kShaderChannelTexCoord0);
    // With one pass, the mask of the subshader equals that of the pass.
    EXPECT_EQ(shader.GetSubShader(0).GetChannels(), channels.sourceMask);

    SheetPtr properties(shader.MakeProperties());
    EXPECT_EQ(properties->GetFloat(declared), 1);
    EXPECT_NE(properties->GetTexEnv(PropertyID("_Reflect")), env) << "a copy of the environment";
}

namespace
{
// The hook is a plain function pointer without a context argument, so the count has to live
// outside the test.
int s_ParseContextCleanups = 0;
void CountParseContextCleanup()
{
    ++s_ParseContextCleanups;
}
} // namespace

TEST_F(RuntimeShaderTest, StartUpOnceAndCleanUpEverything)
{
    // The fixture has already started the runtime, so the next call is a repeated one and must
    // keep the same sheet.
    PropertySheet* global = GetGlobalPropertySheet();
    ASSERT_NE(global, nullptr);
    InitializeShadewright();
    EXPECT_EQ(GetGlobalPropertySheet(), global) << "only the first call does anything";
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    EXPECT_NE(GetGfxDeviceServices().getFloatValue, nullptr);
    EXPECT_NE(GetGfxDeviceServices().prepareTexEnvData, nullptr);

    // The limit and the tag are changed first so that a reset can be seen: without them, INT_MAX
    // and tag ID 0 below could be values that were never touched.
    SetGlobalMaximumShaderLOD(100);
    GetTagID("FIRST_TAG");
    const uint32_t generation = ShaderKeywordRegistry::GetGeneration();
    SetShaderParseContextCleanup(&CountParseContextCleanup);
    s_ParseContextCleanups = 0;
    CleanupShadewright();
    EXPECT_EQ(GetGlobalPropertySheet(), nullptr);
    EXPECT_EQ(GetDefaultTexEnv(kTexDim2D), nullptr);
    EXPECT_EQ(GetTagID("AFTER_CLEANUP"), 0) << "tag IDs start again at 0";
    // A generation number kept from before the clean-up must no longer match.
    EXPECT_NE(ShaderKeywordRegistry::GetGeneration(), generation);
    EXPECT_TRUE(GetCurrentShaderName().empty());
    EXPECT_EQ(s_ParseContextCleanups, 1);
    // The hook outlives the clean-up that called it, so it is removed here to keep later clean-ups
    // from calling into this test.
    SetShaderParseContextCleanup(nullptr);

    // After a clean-up the call is no longer a repeated one: it starts everything again, with the
    // default LOD limit and a new global sheet.
    InitializeShadewright();
    EXPECT_EQ(GetGlobalMaximumShaderLOD(), INT_MAX);
    EXPECT_NE(GetGlobalPropertySheet(), nullptr);
    EXPECT_EQ(GetSharedGrabTextureName(), PropertyID("_GrabTexture"));
}

TEST_F(RuntimeShaderTest, ReleasingGPUResourcesDropsProgramsAndCombiners)
{
    RuntimeShader shader;
    Pass* pass = MakePass("P");
    GiveProgram(*pass, kShaderVertex, MakeProgram(kShaderVertex, {{"!!GLES v", 0}}));
    // The check is made for its side effect, since it creates the combiners that the release below
    // has to delete.
    ASSERT_TRUE(pass->IsSupported(nullptr));
    shader.AddSubShader(MakeSubShader({pass}));
    // Earlier device calls are forgotten, so the counts below cover the release alone.
    Device().ClearCalls();
    shader.ReleaseGPUResources();
    // The shader still owns the pass, so the pointer remains valid; what goes is the GPU side of
    // the pass and not the pass itself.
    EXPECT_EQ(pass->GetState().GetProgram(kShaderVertex), nullptr);
    EXPECT_EQ(pass->GetCombiners(), nullptr);
    EXPECT_EQ(Device().CountCalls("DeleteTextureCombiners"), 1);
    EXPECT_EQ(Device().CountCalls("DestroyGpuProgramParameters"), 1) << "the last program reference went";
}
