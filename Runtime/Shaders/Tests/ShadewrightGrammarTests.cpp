/*
 * Feeds shader source text to ParseShaderText and compares the resulting tree with expected
 * numbers and names. Small helpers wrap a snippet in a minimal shader, parse it and pick out its
 * single pass, so most tests are tables of a text and what it should produce. Parsed values come
 * as a number plus a property index, where index -1 marks a literal and a property reference
 * leaves the number at 0. Messages are collected apart from the tree, because some errors end the
 * parse with no tree while others are reported and parsing goes on.
 */
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Shadewright/ParseShaderText.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Shadewright;

namespace
{
int ID(const char* name)
{
    return FastPropertyName(name).index;
}

// The default renderer, 11, keeps subprograms of the platforms named in these tests, so a test
// that is not about filtering sees the blocks it wrote.
std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderMessageSet& messages, int renderer = 11)
{
    return ParseShaderText(text.data(), text.size(), renderer, messages);
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. The result can therefore
// be null, and callers check it before reading from it.
std::unique_ptr<ParserShader> ParseOk(const std::string& text, int renderer = 11)
{
    ShaderMessageSet messages;
    auto shader = Parse(text, messages, renderer);
    EXPECT_TRUE(shader) << text;
    EXPECT_FALSE(messages.HasErrors()) << text;
    return shader;
}

// The state of the only pass of the only subshader.
const ParserPass& OnlyPass(const ParserShader& shader)
{
    // The cast is unchecked, so the first pass must be a normal one and not a grab or use pass.
    // The at() calls throw if the subshader or pass is absent.
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}

std::string InPass(const std::string& body)
{
    return "Shader \"T\" { SubShader { Pass { " + body + " } } }";
}

// Puts number and index side by side for comparison: ZTest Always reads {8, -1}, while ZWrite [_C]
// reads 0 and the index of _C.
std::vector<float> V(ParserValue v)
{
    return {v.val, float(v.id)};
}
} // namespace

TEST(ShadewrightGrammar, AcceptsAndRejectsStructures)
{
    // Several rejections hang on position or pairing. State after a pass is fine only when another
    // pass follows, which is why a trailing ZWrite Off fails here while Blend before UsePass is
    // accepted in the next test. An unquoted tag name cannot take a quoted value, though both
    // quoted or both unquoted work. VectorInt needs its count, and channel bindings must come
    // before the parameters of a subprogram.
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"Shader \"A\" { }", true},
        {"Shader \"A\" { Properties { } }", true},
        {"Shader \"A\" { Properties { } SubShader { Pass { } } Fallback \"B\", 2 CustomEditor \"E\" }", true},
        {"Shader \"A\" { SubShader { } }", false},
        {"Shader \"A\" { SubShader { Pass { } ZWrite Off } }", false},
        {"Shader \"A\" { Properties { } Properties { } }", false},
        {"Shader \"A\" { SubShader { Pass { } } Properties { } }", false},
        {"Shader \"A\" { ZWrite Off }", false},
        {"Shader \"A\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", false},
        {"Shader \"A\" { SubShader { Pass { Tags { A = \"b\" } } } }", false},
        {"Shader \"A\" { SubShader { Pass { ZTest 4 } } }", false},
        {"Shader \"A\" { SubShader { Pass { BindChannels { Bind \"color\", Color1 } } } }", false},
        {"Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram { VectorInt 3 [_I] } } } } }", false},
        {"Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram { SetTexture [_T] 2D Bind \"vertex\" Vertex } } } } }", false},
        {"Shader \"A\" { } Shader", false},
        {"", false},
        {"  /* only a comment */ ", false},
        {"Shader \"A\" { SubShader { Pass {", false},
    };
    for (const auto& c : cases)
    {
        ShaderMessageSet messages;
        auto shader = Parse(c.text, messages);
        EXPECT_EQ(shader != nullptr, c.accepted) << c.text;
        if (!c.accepted)
        {
            // Exactly one message is expected, so the parser stops at the first syntax error. This
            // also holds for empty text and for text with nothing but a comment.
            EXPECT_EQ(messages.Count("Parse error: syntax error"), 1) << c.text;
        }
    }

    ShaderMessageSet messages;
    EXPECT_FALSE(Parse("Shader \"A\" {\nSubShader {\n\n", messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.GetMessages().begin()->line, 4);
}

TEST(ShadewrightGrammar, StateFlowsInwardAndTagsKeepTheFirstValue)
{
    // A category passes its state to what is nested in it, and an inner command overrides an
    // inherited value from that point on. Tags work the other way round: the "Queue" set by the
    // outer category survives both the subshader's and the pass's attempt to change it.
    auto shader = ParseOk(R"(
Shader "S" {
  Fallback "First"
  Category {
    ZWrite Off
    Tags { "Queue" = "Geometry" }
    Category {
      SubShader {
        Cull Front
        Tags { "Queue" = "Transparent" "RenderType" = "Opaque" }
        LOD 200
        Pass { Name "base" ZTest Always Tags { Queue = Overlay A = first A = second } }
        Blend One One
        LOD 300
        UsePass "Other/PassName"
      }
    }
    Fallback "Second"
  }
  SubShader { Pass { } }
  Fallback Off
})");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->name, "S");
    // The last named fallback in the text wins, even from inside a category. Fallback Off only
    // raises its flag and leaves the name in place.
    EXPECT_EQ(shader->fallbackName, "Second");
    EXPECT_EQ(shader->fallbackOff, 1);
    ASSERT_EQ(shader->subShaders.size(), 2u);

    const ParserSubShader& first = *shader->subShaders[0];
    // The subshader ends with the last LOD, 300, while the pass below keeps the 200 that was in
    // force when it was read. A pass thus records the state at its own position in the text.
    EXPECT_EQ(first.lod, 300);
    EXPECT_EQ(FindTag(first.tags, GetTagID("Queue")), GetTagID("Geometry"));
    EXPECT_EQ(FindTag(first.tags, GetTagID("RenderType")), GetTagID("Opaque"));
    ASSERT_EQ(first.passes.size(), 2u);
    const auto& pass = static_cast<const ParserPass&>(*first.passes[0]);
    EXPECT_EQ(pass.kind, ParserBasePass::kNormal);
    // Pass names are stored in upper case, so "base" becomes "BASE".
    EXPECT_EQ(pass.state.name, "BASE");
    EXPECT_EQ(V(pass.state.zWrite), (std::vector<float>{0, -1}));
    EXPECT_EQ(V(pass.state.cull), (std::vector<float>{1, -1}));
    EXPECT_EQ(V(pass.state.zTest), (std::vector<float>{8, -1}));
    EXPECT_EQ(V(pass.state.dstBlend), (std::vector<float>{0, -1})) << "set after this pass closed";
    EXPECT_EQ(pass.state.lod, 200);
    EXPECT_EQ(FindTag(pass.state.tags, GetTagID("Queue")), GetTagID("Geometry"));
    // Within a single Tags block the later of two equal names wins, unlike a tag that was
    // inherited from an enclosing level.
    EXPECT_EQ(FindTag(pass.state.tags, GetTagID("A")), GetTagID("second"));
    const auto& use = static_cast<const ParserUsePass&>(*first.passes[1]);
    EXPECT_EQ(use.kind, ParserBasePass::kUsePass);
    EXPECT_EQ(use.text, "Other/PassName");

    // Nothing set inside the category reaches the top level.
    const auto& outside = static_cast<const ParserPass&>(*shader->subShaders[1]->passes[0]).state;
    // These are the defaults, depth write 1 and cull 2, and not the category's ZWrite Off or the
    // first subshader's Cull Front.
    EXPECT_EQ(V(outside.zWrite), (std::vector<float>{1, -1}));
    EXPECT_EQ(V(outside.cull), (std::vector<float>{2, -1}));
    EXPECT_TRUE(outside.tags.empty());
}

TEST(ShadewrightGrammar, GrabPassesAndProperties)
{
    auto shader = ParseOk(R"(Shader "P" {
  Properties {
    [HideInInspector] [Toggle] [perrendererdata] _Flag ("Flag", Float) = 1
    _Range ("Range", Range (0, 2)) = 1
    _Tuple ("Tuple", Int) = (1, 2, 3, 4)
    _Col ("Colour", Color) = (1, 0.5, 0)
    _Cube ("Cube", 2D) = "white" { Cube TexGen SphereMap Matrix [_M] LightmapMode }
  }
  SubShader { GrabPass { "_Grab" } GrabPass { Name "base" Tags { "A" = "B" } } }
})");
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->properties.size(), 5u);
    const ParserProperty& flag = shader->properties[0];
    // Two of the three attributes turn into flag bits, 1 + 2, and the lower-case spelling of
    // perrendererdata is accepted. "Toggle" is not a flag, so it stays in the attribute list as
    // text.
    EXPECT_EQ(flag.flags, 3);
    EXPECT_EQ(flag.attributes, std::vector<std::string>{"Toggle"});
    EXPECT_EQ(flag.kind, ParserProperty::kFloat);
    EXPECT_EQ(flag.textureDimension, 5);
    const ParserProperty& range = shader->properties[1];
    EXPECT_EQ(range.kind, ParserProperty::kRange);
    // A range packs its default and limits into one array: default 1, then minimum 0 and maximum
    // 2, with the last element unused at 0.
    EXPECT_EQ(std::vector<float>(range.defaultValue, range.defaultValue + 4), (std::vector<float>{1, 0, 2, 0}));
    const ParserProperty& tuple = shader->properties[2];
    // The default value decides here: four numbers make the property a vector although it is
    // declared Int.
    EXPECT_EQ(tuple.kind, ParserProperty::kVector);
    EXPECT_EQ(std::vector<float>(tuple.defaultValue, tuple.defaultValue + 4), (std::vector<float>{1, 2, 3, 4}));
    // A colour written with three components gets 1 as its fourth.
    EXPECT_EQ(shader->properties[3].defaultValue[3], 1.0f);
    const ParserProperty& cube = shader->properties[4];
    EXPECT_EQ(cube.kind, ParserProperty::kTexture);
    // The dimension comes from the declared type 2D. Neither the property's name nor the Cube word
    // among its options changes it.
    EXPECT_EQ(cube.textureDimension, 2);
    EXPECT_EQ(cube.defaultTextureName, "white");
    EXPECT_EQ(cube.texGenMode, 1);
    EXPECT_EQ(cube.textureMatrixName, "_M");

    const auto& passes = shader->subShaders.at(0)->passes;
    ASSERT_EQ(passes.size(), 2u);
    const auto& grab = static_cast<const ParserGrabPass&>(*passes[0]);
    EXPECT_EQ(grab.kind, ParserBasePass::kGrabPass);
    // A bare string in a grab pass is the texture name, while Name sets the pass name. The other
    // one stays empty in both cases.
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.name, "");
    const auto& named = static_cast<const ParserGrabPass&>(*passes[1]);
    EXPECT_EQ(named.name, "BASE");
    EXPECT_EQ(named.textureName, "");
    EXPECT_EQ(FindTag(named.tags, GetTagID("A")), GetTagID("B"));
}

TEST(ShadewrightGrammar, StateCommandsRecordTheirCodes)
{
    using Get = std::function<std::vector<float>(const ParserState&)>;
    // Property indices are turned into floats so that they fit into the same vectors as the
    // values. Floats hold whole numbers exactly up to 2^24, far above the indices met here.
    const float src = float(ID("_Src")), dst = float(ID("_Dst")), c = float(ID("_C"));
    // One blend pair, or one blend operation, also sets the alpha side, so SrcAlpha
    // OneMinusSrcAlpha gives 5, 10 twice. Off returns Blend to one and zero, but AlphaTest Off
    // keeps the reference 0.5. ColorMask RGB is 14 against 15 for the full mask, which makes alpha
    // the lowest bit. LOD drops the fraction towards zero, so -1.5 becomes -1.
    const struct
    {
        // Goes inside an otherwise empty pass. The rows with an empty command therefore check the
        // defaults.
        const char* command;
        // Picks out the fields that the command should change, and in places a neighbour that
        // should stay as it was. CompBack, for instance, must leave the common comparison at its
        // default of 8.
        Get get;
        // A colour given as one property stores the index in vectorID and leaves its components at
        // index -1, while a property used for one component sets only that component's index. Fog
        // values start out bound to global properties, and a literal such as Range 10, 100 unbinds
        // them by putting the index back to -1.
        std::vector<float> expected;
    } cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", [](auto& s) { return std::vector<float>{s.srcBlend.val, s.dstBlend.val, s.srcBlendAlpha.val, s.dstBlendAlpha.val}; }, {5, 10, 5, 10}},
        {"Blend One One, Zero One", [](auto& s) { return std::vector<float>{s.srcBlend.val, s.dstBlend.val, s.srcBlendAlpha.val, s.dstBlendAlpha.val}; }, {1, 1, 0, 1}},
        {"Blend DstColor Zero Blend Off", [](auto& s) { return std::vector<float>{s.srcBlend.val, s.dstBlend.val, s.srcBlendAlpha.val, s.dstBlendAlpha.val}; }, {1, 0, 1, 0}},
        {"Blend [_Src] [_Dst]", [](auto& s) { return std::vector<float>{s.srcBlend.val, float(s.srcBlend.id), float(s.dstBlend.id), float(s.dstBlendAlpha.id)}; }, {0, src, dst, dst}},
        {"BlendOp RevSub", [](auto& s) { return std::vector<float>{s.blendOp.val, s.blendOpAlpha.val}; }, {2, 2}},
        {"BlendOp Max, LogicalOrInverted", [](auto& s) { return std::vector<float>{s.blendOp.val, s.blendOpAlpha.val}; }, {4, 20}},
        {"ColorMask RGB", [](auto& s) { return V(s.colorMask); }, {14, -1}},
        {"ColorMask Off", [](auto& s) { return V(s.colorMask); }, {0, -1}},
        {"ColorMask 0", [](auto& s) { return V(s.colorMask); }, {0, -1}},
        {"AlphaTest Greater 0.5", [](auto& s) { return std::vector<float>{s.alphaTestFunc.val, s.alphaTestRef.val}; }, {5, 0.5f}},
        {"AlphaTest Greater 0.5 AlphaTest Off", [](auto& s) { return std::vector<float>{s.alphaTestFunc.val, s.alphaTestRef.val}; }, {0, 0.5f}},
        {"AlphaTest On [_C]", [](auto& s) { return std::vector<float>{s.alphaTestFunc.val, float(s.alphaTestRef.id)}; }, {4, c}},
        {"ZTest Always", [](auto& s) { return V(s.zTest); }, {8, -1}},
        {"ZTest Off", [](auto& s) { return V(s.zTest); }, {0, -1}},
        {"ZTest On", [](auto& s) { return V(s.zTest); }, {4, -1}},
        {"ZWrite [_C]", [](auto& s) { return V(s.zWrite); }, {0, c}},
        {"AlphaToMask True", [](auto& s) { return V(s.alphaToMask); }, {1, -1}},
        {"Cull Front", [](auto& s) { return V(s.cull); }, {1, -1}},
        {"Cull Off", [](auto& s) { return V(s.cull); }, {0, -1}},
        {"Offset -1, -1", [](auto& s) { return std::vector<float>{s.offsetFactor.val, float(s.offsetFactor.id), s.offsetUnits.val, float(s.offsetUnits.id)}; }, {-1, -1, -1, -1}},
        {"LOD 200.7", [](auto& s) { return std::vector<float>{float(s.lod)}; }, {200}},
        {"LOD -1.5", [](auto& s) { return std::vector<float>{float(s.lod)}; }, {-1}},
        {"GpuProgramID 7", [](auto& s) { return std::vector<float>{float(s.gpuProgramID)}; }, {7}},
        {"Lighting On SeparateSpecular On", [](auto& s) { return std::vector<float>{float(s.lighting), float(s.separateSpecular)}; }, {1, 1}},
        {"Color (1, 0, 0)", [](auto& s) { return std::vector<float>{s.color.c[0].val, s.color.c[3].val, float(s.color.c[3].id), float(s.color.vectorID)}; }, {1, 1, -1, -1}},
        {"Color [_C]", [](auto& s) { return std::vector<float>{s.color.c[0].val, float(s.color.c[0].id), float(s.color.vectorID)}; }, {0, -1, c}},
        {"Color (1, [_C], 0, 1)", [](auto& s) { return std::vector<float>{s.color.c[1].val, float(s.color.c[1].id), float(s.color.vectorID)}; }, {0, c, -1}},
        {"Material { Diffuse (1, 1, 1, 0.5) Shininess 0.7 Emission [_C] }", [](auto& s) { return std::vector<float>{s.diffuse.c[3].val, s.shininess.val, float(s.emission.vectorID)}; }, {0.5f, 0.7f, c}},
        {"ColorMaterial AmbientAndDiffuse", [](auto& s) { return std::vector<float>{float(s.colorMaterial)}; }, {2}},
        {"Fog { Mode Global }", [](auto& s) { return std::vector<float>{float(s.fogMode)}; }, {-1}},
        {"Fog { Mode Exp2 Range 10, 100 Density 0.25 }", [](auto& s) { return std::vector<float>{float(s.fogMode), s.fogStart.val, float(s.fogStart.id), s.fogEnd.val, s.fogDensity.val}; }, {3, 10, -1, 100, 0.25f}},
        {"Stencil { Ref 2 ReadMask 3 WriteMask [_C] Comp Equal Pass Replace ZFail IncrWrap }", [](auto& s) { return std::vector<float>{s.stencilRef.val, s.stencilReadMask.val, float(s.stencilWriteMask.id), s.stencil.comp.val, s.stencil.pass.val, s.stencil.zFail.val, s.stencil.fail.val}; }, {2, 3, c, 3, 2, 6, 0}},
        {"Stencil { CompBack Less FailFront DecrWrap PassBack Invert ZFailBack Zero }", [](auto& s) { return std::vector<float>{s.stencilBack.comp.val, s.stencilFront.fail.val, s.stencilBack.pass.val, s.stencilBack.zFail.val, s.stencil.comp.val}; }, {2, 7, 5, 1, 8}},
        // Defaults, including the fog values bound to the global fog properties.
        {"", [](auto& s) { return std::vector<float>{s.zTest.val, s.zWrite.val, s.cull.val, s.colorMask.val, s.srcBlend.val, s.stencilReadMask.val, s.stencil.comp.val, float(s.fogMode), float(s.gpuProgramID), s.color.c[3].val}; }, {4, 1, 2, 15, 1, 255, 8, -1, -1, 1}},
        {"", [](auto& s) { return std::vector<float>{float(s.fogStart.id), float(s.fogEnd.id), float(s.fogDensity.id), float(s.fogColor.vectorID)}; },
         {float(ID("kelto_FogStart")), float(ID("kelto_FogEnd")), float(ID("kelto_FogDensity")), float(ID("kelto_FogColor"))}},
    };
    // Each row is a parse of its own, so a command cannot lean on state set by an earlier row.
    for (const auto& c : cases)
    {
        auto shader = ParseOk(InPass(c.command));
        ASSERT_TRUE(shader) << c.command;
        EXPECT_EQ(c.get(OnlyPass(*shader).state), c.expected) << c.command;
    }
}

TEST(ShadewrightGrammar, ChannelBindingsMergeAndRejectInvalidPairs)
{
    ShaderMessageSet messages;
    // The two blocks end up in one table. The last binding of the first block pairs a normal with
    // the colour target, which is refused, while the valid bindings around it are kept.
    auto shader = Parse(InPass(R"(BindChannels { Bind "vertex", Vertex Bind "Normal", normal Bind "texcoord", Texcoord0 Bind "normal", Color }
        BindChannels { Bind "texcoord1", Texcoord1 })"), messages);
    ASSERT_TRUE(shader);
    // The index is the target and the value its source: e[5] = 3 says that target 5 is fed from
    // source 3. A target with no binding holds -1, as target 2 does after the refusal.
    const auto& e = OnlyPass(*shader).state.channels.e;
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(e[3], 1);
    EXPECT_EQ(e[5], 3);
    EXPECT_EQ(e[6], 4);
    EXPECT_EQ(e[2], -1);
    // Both masks cover just the accepted bindings: targets 1, 3, 5 and 6 give 2 + 8 + 32 + 64 =
    // 106, and sources 0, 1, 3 and 4 give 1 + 2 + 8 + 16 = 27.
    EXPECT_EQ(e[ParserChannelTable::kTargetMask], (1 << 1) | (1 << 3) | (1 << 5) | (1 << 6));
    EXPECT_EQ(e[ParserChannelTable::kSourceMask], (1 << 0) | (1 << 1) | (1 << 3) | (1 << 4));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.GetMessages().begin()->message, "Invalid channel binding (1 to 2)");
    EXPECT_EQ(messages.GetMessages().begin()->line, 0);
    EXPECT_TRUE(messages.HasErrors());
}

TEST(ShadewrightGrammar, CombinersPackIntoWords)
{
    // The four arguments are scale, first source, operation and last source. Sources are previous
    // 0, texture 1, constant 2 and primary 3, with 4 added for alpha and 8 for "One -", so One -
    // Texture is 9. Operations on three sources carry the middle one in their low bits: Texture *
    // Primary + Previous is 128 + 32 + 3 = 163, and * One - Primary - Constant is 128 + 96 + 8 + 3
    // = 235.
    const struct
    {
        const char* stage;
        // Without a comma the alpha word equals the colour word. After a comma the sources are
        // read as alpha, so Texture becomes 5 and the unused last source 4. A stage with no
        // Combine gets the same alpha word.
        uint32_t color, alpha;
    } cases[] = {
        {"SetTexture [_T]", MakeCombinerWord(1, 1, 0, 0), MakeCombinerWord(1, 5, 0, 4)},
        {"SetTexture [_T] { Combine Texture * Primary Double }", MakeCombinerWord(2, 1, 1, 3), MakeCombinerWord(2, 1, 1, 3)},
        {"SetTexture [_T] { Combine Texture * Primary, Texture }", MakeCombinerWord(1, 1, 1, 3), MakeCombinerWord(1, 5, 0, 4)},
        {"SetTexture [_T] { Combine Previous Lerp (Texture) Constant }", MakeCombinerWord(1, 0, 129, 2), MakeCombinerWord(1, 0, 129, 2)},
        {"SetTexture [_T] { Combine One - Texture Quad }", MakeCombinerWord(4, 9, 0, 0), MakeCombinerWord(4, 9, 0, 0)},
        {"SetTexture [_T] { Combine Texture + Previous Alpha }", MakeCombinerWord(1, 1, 2, 4), MakeCombinerWord(1, 1, 2, 4)},
        {"SetTexture [_T] { Combine Texture + - Primary }", MakeCombinerWord(1, 1, 3, 3), MakeCombinerWord(1, 1, 3, 3)},
        {"SetTexture [_T] { Combine Texture - Constant Alpha }", MakeCombinerWord(1, 1, 4, 6), MakeCombinerWord(1, 1, 4, 6)},
        {"SetTexture [_T] { Combine Texture Dot3 Primary }", MakeCombinerWord(1, 1, 6, 3), MakeCombinerWord(1, 1, 6, 3)},
        {"SetTexture [_T] { Combine Texture Dot3RGBA Primary }", MakeCombinerWord(1, 1, 7, 3), MakeCombinerWord(1, 1, 7, 3)},
        {"SetTexture [_T] { Combine Texture * Primary + Previous }", MakeCombinerWord(1, 1, 163, 0), MakeCombinerWord(1, 1, 163, 0)},
        {"SetTexture [_T] { Combine Texture * Primary + - Previous }", MakeCombinerWord(1, 1, 195, 0), MakeCombinerWord(1, 1, 195, 0)},
        {"SetTexture [_T] { Combine Texture * One - Primary - Constant }", MakeCombinerWord(1, 1, 235, 2), MakeCombinerWord(1, 1, 235, 2)},
    };
    for (const auto& c : cases)
    {
        auto shader = ParseOk(InPass(c.stage));
        ASSERT_TRUE(shader) << c.stage;
        const auto& stages = OnlyPass(*shader).stages;
        ASSERT_EQ(stages.size(), 1u) << c.stage;
        EXPECT_EQ(stages[0].textureName, ID("_T"));
        EXPECT_EQ(stages[0].colorCombiner, c.color) << c.stage;
        EXPECT_EQ(stages[0].alphaCombiner, c.alpha) << c.stage;
        // No row sets a constant colour, not even those that use Constant as a source, so the flag
        // follows the ConstantColor command alone.
        EXPECT_EQ(stages[0].hasConstantColor, 0);
    }

    // Stages keep the order of the text, and a stage with no block still counts. In the second
    // stage only the fourth component of the colour comes from a property.
    auto shader = ParseOk(InPass("SetTexture [_A] SetTexture [_B] { ConstantColor (1, 0, 0, [_C]) Matrix [_M] }"));
    ASSERT_TRUE(shader);
    const auto& stages = OnlyPass(*shader).stages;
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1].hasConstantColor, 1);
    EXPECT_EQ(stages[1].constantColor.c[3].id, ID("_C"));
    EXPECT_EQ(stages[1].matrixName, ID("_M"));
}

TEST(ShadewrightGrammar, SubProgramsAreFilteredByPlatform)
{
    // The platform names end in a space inside the quotes. A subprogram with no name belongs to
    // every platform, so "D" turns up in each row.
    const std::string text = InPass(R"(Program "vp" {
        SubProgram "gles " { "A" }
        SubProgram "glesdesktop " { "B" }
        SubProgram "opengl " { "C" }
        SubProgram { "D" } })");
    // Renderers 8, 10 and 0 each keep their own platform's block plus the unnamed one. Renderers
    // 11 and 16 keep all four.
    const struct
    {
        int renderer;
        std::vector<std::string> sources;
    } cases[] = {
        {8, {"A", "D"}},
        {10, {"B", "D"}},
        {0, {"C", "D"}},
        {11, {"A", "B", "C", "D"}},
        {16, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases)
    {
        auto shader = ParseOk(text, c.renderer);
        ASSERT_TRUE(shader);
        const ParserPass& pass = OnlyPass(*shader);
        ASSERT_TRUE(pass.programs[1]);
        // The sources are gathered in the order they are stored, so the comparison also checks
        // that filtering keeps the order of the text.
        std::vector<std::string> sources;
        for (const auto& sub : *pass.programs[1])
            sources.push_back(sub->source);
        EXPECT_EQ(sources, c.sources) << "renderer " << c.renderer;
        // Only "vp" was written, which fills slot 1. The other slots must stay null and not hold
        // empty lists.
        for (int slot : {0, 2, 3, 4, 5})
            EXPECT_FALSE(pass.programs[slot]);
    }
}

TEST(ShadewrightGrammar, SubProgramItemsRecordParameters)
{
    auto shader = ParseOk(InPass(R"(Program "fp" { SubProgram "gles " {
        Keywords { "KW_ONE" "KW_TWO" }
        Bind "vertex" Vertex
        Bind "tangent" ATTR1
        Vector 3 [_Color]
        Vector 4 [_Arr] 8
        VectorInt 5 [_I] 2
        ScalarHalf 6 [_H]
        Matrix 0 [_M]
        MatrixHalf 1 [_MH] 3
        SetBuffer 2 [_Buf]
        BindCB "$Globals" 1
        ConstBuffer "$Globals" 64
        Vector 0 [_InBuffer]
        Matrix 16 [_MInBuffer]
        SetTexture [_A] 2D
        SetTexture [_B] Cube
        SetTexture 7 [_C] 3D 2
        "first" "second" } })"));
    ASSERT_TRUE(shader);
    const ParserPass& pass = OnlyPass(*shader);
    ASSERT_TRUE(pass.programs[2]);
    ASSERT_EQ(pass.programs[2]->size(), 1u);
    const ParserSubProgram& sub = *pass.programs[2]->at(0);
    // When a subprogram has several strings, the last one becomes its source.
    EXPECT_EQ(sub.source, "second");
    // This suite does not clear the keyword registry, so the IDs depend on which names were looked
    // up earlier in the process. The mask is therefore worked out by lookup, and the modulus keeps
    // the shift below 64.
    uint64_t mask = (uint64_t(1) << (ShaderKeywordRegistry::GetOrCreate("KW_ONE") % 64)) |
                    (uint64_t(1) << (ShaderKeywordRegistry::GetOrCreate("KW_TWO") % 64));
    EXPECT_EQ(sub.keywords, mask);
    // "vertex" is source 0 for target 1, and "tangent" is source 5 for ATTR1, which is target 14.
    EXPECT_EQ(sub.channels.sourceForTarget[1], 0);
    EXPECT_EQ(sub.channels.sourceForTarget[14], 5);
    // Only the parameters before ConstBuffer count here: _Color, _Arr, _I and _H. A number after
    // the name gives the count; without it a Vector has 4 and a scalar 1.
    ASSERT_EQ(sub.valueParams.size(), 4u);
    EXPECT_EQ(sub.valueParams[0].count, 4);
    EXPECT_EQ(sub.valueParams[1].count, 8);
    // The type tells the variants apart: 1 for the Int form and 3 for the Half forms, for values
    // and matrices alike.
    EXPECT_EQ(sub.valueParams[2].type, 1);
    EXPECT_EQ(sub.valueParams[2].count, 2);
    EXPECT_EQ(sub.valueParams[3].type, 3);
    EXPECT_EQ(sub.valueParams[3].count, 1);
    ASSERT_EQ(sub.matrixParams.size(), 2u);
    EXPECT_EQ(sub.matrixParams[0].count, 4);
    EXPECT_EQ(sub.matrixParams[1].type, 3);
    EXPECT_EQ(sub.matrixParams[1].count, 3);
    // Once ConstBuffer appears, value and matrix parameters that follow go into that buffer. This
    // is why _InBuffer and _MInBuffer are absent from the subprogram's own lists.
    ASSERT_EQ(sub.constantBuffers.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].size, 64);
    ASSERT_EQ(sub.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].valueParams[0].name, "_InBuffer");
    ASSERT_EQ(sub.constantBuffers[0].matrixParams.size(), 1u);
    // Textures are not drawn into the buffer. Those without a number take the next free index,
    // here 0 and 1, while _C states its index 7 and a second index 2.
    ASSERT_EQ(sub.textureParams.size(), 3u);
    EXPECT_EQ(sub.textureParams[0].index, 0);
    EXPECT_EQ(sub.textureParams[1].index, 1);
    EXPECT_EQ(sub.textureParams[1].kind, 4);
    EXPECT_EQ(sub.textureParams[2].index, 7);
    EXPECT_EQ(sub.textureParams[2].secondIndex, 2);
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].value, 2);
    // BindCB is kept apart from the buffer's layout: the binding only refers to the buffer by
    // name, and here it even comes before the ConstBuffer line.
    ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub.constantBufferBindings[0].name, "$Globals");
}

TEST(ShadewrightGrammar, ProgramBlockErrorsKeepParsing)
{
    // A repeated program type and the unaccepted "VP" are each reported, but neither stops the
    // parse, so a tree is returned along with two messages.
    ShaderMessageSet messages;
    auto shader = Parse(InPass(R"(Program "vp" { SubProgram { "one" } }
        Program "vp" { SubProgram { "two" } }
        Program "VP" { SubProgram { "three" } })"), messages);
    ASSERT_TRUE(shader);
    EXPECT_EQ(messages.Count("Shader program of type 'vp' already exists"), 1);
    EXPECT_EQ(messages.Count("Shader program had errors"), 1);
    EXPECT_EQ(messages.size(), 2u);
    const ParserPass& pass = OnlyPass(*shader);
    ASSERT_TRUE(pass.programs[1]);
    // The second "vp" block replaces the first in slot 1, and the source of the upper-case block
    // does not get there.
    EXPECT_EQ(pass.programs[1]->at(0)->source, "two");
}

TEST(ShadewrightGrammar, ByteOrderMarkAndFreshStateAfterFailure)
{
    const std::string body = "Shader \"B\" { }";
    // One complete mark, the bytes EF BB BF, is skipped at the start of the text. A mark alone
    // leaves an empty text, a cut-off mark is a syntax error, and so is a second mark.
    const struct
    {
        std::string text;
        bool accepted;
    } cases[] = {
        {"\xEF\xBB\xBF" + body, true},
        {"\xEF\xBB\xBF", false},
        {"\xEF", false},
        {"\xEF\xBB", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + body, false},
    };
    for (const auto& c : cases)
    {
        ShaderMessageSet messages;
        auto shader = Parse(c.text, messages);
        // Prints the length and not the text, since the leading bytes are not readable characters.
        EXPECT_EQ(shader != nullptr, c.accepted) << c.text.size();
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u);
    }

    // A parse that fails deep inside pushed levels leaves no state behind.
    ShaderMessageSet messages;
    // The stray semicolon ends the parse while the category, subshader and pass are all open. If
    // their state leaked, the next parse would show 8, 1 and 0 below instead of the defaults 4, 2
    // and 1.
    EXPECT_FALSE(Parse("Shader \"F\" { Category { ZTest Always SubShader { Cull Front Pass { ZWrite Off ; } } } }", messages));
    auto shader = ParseOk(InPass(""));
    ASSERT_TRUE(shader);
    const ParserState& s = OnlyPass(*shader).state;
    EXPECT_EQ(V(s.zTest), (std::vector<float>{4, -1}));
    EXPECT_EQ(V(s.cull), (std::vector<float>{2, -1}));
    EXPECT_EQ(V(s.zWrite), (std::vector<float>{1, -1}));
}

TEST(ShadewrightGrammar, DeepNestingFailsCleanly)
{
    // The levels are never closed, yet the expected message is not a syntax error: the parser must
    // reach its depth limit before the end of the text and report it as an ordinary message,
    // without overflowing the call stack.
    std::string text = "Shader \"D\" { ";
    for (int i = 0; i < 5000; ++i)
        text += "Category { ";
    ShaderMessageSet messages;
    EXPECT_FALSE(Parse(text, messages));
    EXPECT_EQ(messages.Count("Parse error: memory exhausted"), 1);
}
