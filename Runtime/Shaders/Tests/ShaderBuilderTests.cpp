/*
 * Compiles shader texts through the whole path from parser to built shader and checks both the
 * messages and the result. The fixture keeps each built shader alive for the length of the test
 * and can enter it in a finder under a name. A later text reaches it there through UsePass or a
 * fallback, so a shader has to be compiled before the text that refers to it. The renderer of the
 * current device is passed to each compilation made through the fixture and affects which program
 * variants survive.
 */
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderFinder.h"
#include "Runtime/GraphicsDevice/SubProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/Shadewright/ParsedShader.h"
#include "Runtime/Shaders/Shadewright/ShaderBuilder.h"
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <map>
#include <memory>
#include <string>

using namespace Shadewright;

namespace
{
// Holds plain pointers to shaders that the fixture owns. Null for an unknown name is a normal
// answer, which the builder takes as a missing shader.
struct BuilderTableFinder : ShaderFinder
{
    std::map<std::string, RuntimeShader*> shaders;
    RuntimeShader* FindShader(const std::string& name) override
    {
        auto it = shaders.find(name);
        return it == shaders.end() ? nullptr : it->second;
    }
};

class ShaderBuilderTest : public ShaderRuntimeTest
{
protected:
    void TearDown() override
    {
        // The built shaders go first, while the runtime that the base fixture takes down still
        // exists. The finder's pointers are invalid from here on.
        m_Built.clear();
        ShaderRuntimeTest::TearDown();
    }

    // Compiles text for the current device; keeps the result alive until the
    // test ends and enters it in the finder under name when given.
    RuntimeShader* Compile(const std::string& text, ShaderMessageSet& messages, const char* name = nullptr)
    {
        // The parsed form is dropped on return, and the built shader lives on without it.
        std::unique_ptr<ParserShader> parsed;
        RuntimeShader* shader =
            ParseShader(text.data(), text.size(), finder, parsed, messages, Device().GetRenderer());
        // A failed compilation is returned as null and leaves the finder as it was, so a test can
        // check the result directly.
        if (shader)
        {
            m_Built.emplace_back(shader);
            if (name)
                finder.shaders[name] = shader;
        }
        return shader;
    }

    BuilderTableFinder finder;

private:
    std::vector<std::unique_ptr<RuntimeShader>> m_Built;
};
} // namespace

TEST_F(ShaderBuilderTest, MessagesOfACompilation)
{
    ShaderMessageSet messages;
    // A shader that names itself as its fallback would never end the search, so the name is
    // cleared and the case is reported as a warning. The shader itself is still built.
    RuntimeShader* self = Compile(R"(Shader "Self" { SubShader { Pass { } } Fallback "Self" })", messages);
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->fallbackName.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.GetMessages().begin()->message, "can't fallback to the same shader name 'Self'");
    EXPECT_EQ(messages.GetMessages().begin()->line, 0);
    EXPECT_EQ(messages.GetMessages().begin()->warning, 1);

    // Every subshader is dropped (a UsePass that finds nothing): one warning,
    // also after a second compilation into the same set.
    const std::string none = R"(Shader "None" { SubShader { UsePass "Missing/P" } })";
    EXPECT_FALSE(Compile(none, messages));
    EXPECT_FALSE(Compile(none, messages));
    EXPECT_EQ(messages.Count("No subshaders can run on this graphics card"), 1);
    EXPECT_EQ(messages.size(), 1u) << "the earlier compilation's messages are cleared";

    // "Fallback Off" states that having no usable subshader is acceptable, so the result is still
    // null but the warning is left out.
    ShaderMessageSet off;
    EXPECT_FALSE(Compile(R"(Shader "None" { SubShader { UsePass "Missing/P" } Fallback Off })", off));
    EXPECT_TRUE(off.empty());

    ShaderMessageSet syntax;
    std::unique_ptr<ParserShader> parsed;
    // A subshader without passes is not valid grammar. A syntax error yields neither a shader nor
    // a parsed form.
    const std::string bad = "Shader \"Bad\" { SubShader { } }";
    EXPECT_FALSE(ParseShader(bad.data(), bad.size(), finder, parsed, syntax, 4));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(syntax.Count("Parse error: syntax error"), 1);

    // An error that does not stop the parse hands the parsed form on.
    ShaderMessageSet program;
    const std::string twice = R"(Shader "P" { SubShader { Pass { Program "xx" { } } } })";
    EXPECT_FALSE(ParseShader(twice.data(), twice.size(), finder, parsed, program, 4));
    EXPECT_TRUE(parsed);
}

TEST_F(ShaderBuilderTest, UsePassSharesPassesOrDropsTheSubShader)
{
    ShaderMessageSet messages;
    // Pass names are stored in upper case, so "B" and "b" both become B and the shader has two
    // passes of that name, at 0 and 2.
    ASSERT_TRUE(Compile(R"(Shader "Other" { SubShader { Pass { Name "B" ZWrite Off } Pass { Name "C" } Pass { Name "b" } } })",
                        messages, "Other"));
    ASSERT_TRUE(Compile(R"(Shader "A/Deep" { SubShader { Pass { Name "X" } } })", messages, "A/Deep"));
    Pass* sharedB = finder.shaders["Other"]->GetSubShader(0).GetPass(0);

    const struct
    {
        const char* usePass;
        // One less than the expected number of passes, since the check below adds 1.
        int passes;  // of the built subshader; -1 dropped
        const char* error;
    } cases[] = {
        {"Other/B", 3, nullptr},
        {"Other/b", -1, nullptr},
        {"Other/D", -1, nullptr},
        {"Nowhere/B", -1, nullptr},
        {"A/Deep/X", 2, nullptr},
        {"NoSlash", -1, "UsePass: unable to separate shader/passname part in 'NoSlash'"},
        {"/B", -1, "UsePass: unable to separate shader/passname part in '/B'"},
    };
    for (const auto& c : cases)
    {
        ShaderMessageSet set;
        // The UsePass stands between two plain passes, so a failure is seen to drop the whole
        // subshader and not just that entry. The second subshader can be built in each case, which
        // keeps the shader itself from failing and lands at index 0 when the first is dropped.
        std::string text = std::string("Shader \"U\" { SubShader { Pass { } UsePass \"") + c.usePass +
                           "\" Pass { } } SubShader { Pass { Name \"Spare\" } } }";
        RuntimeShader* shader = Compile(text, set);
        ASSERT_TRUE(shader) << c.usePass;
        if (c.passes < 0)
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 1) << c.usePass;
            EXPECT_EQ(shader->GetSubShader(0).GetPass(0)->GetName(), "SPARE");
        }
        else
        {
            ASSERT_EQ(shader->GetSubShaderCount(), 2) << c.usePass;
            // Two plain passes plus the matches: "Other/B" finds two, which gives 4 = 3 + 1, and
            // "A/Deep/X" finds one, which gives 3 = 2 + 1. The latter also shows that the text is
            // split at its last slash. The requested name is not turned into upper case, so
            // "Other/b" finds nothing.
            EXPECT_EQ(shader->GetSubShader(0).GetPassCount(), c.passes + 1) << c.usePass;
        }
        EXPECT_EQ(set.Count(c.error ? c.error : ""), c.error ? 1 : 0) << c.usePass;
        // A shader or pass that is not found drops the subshader without an error. Just a name
        // that cannot be split, or one with an empty shader part, counts as an error.
        EXPECT_EQ(set.HasErrors(), c.error != nullptr) << c.usePass;
    }

    RuntimeShader* user = Compile(R"(Shader "User" { SubShader { UsePass "Other/B" } })", messages);
    ASSERT_TRUE(user);
    const SubShader& sub = user->GetSubShader(0);
    ASSERT_EQ(sub.GetPassCount(), 2);
    // The pointers are compared because passes are shared and not copied. Both matches arrive in
    // source order and pass C between them is left out.
    EXPECT_EQ(sub.GetPass(0), sharedB);
    EXPECT_EQ(sub.GetPass(1), finder.shaders["Other"]->GetSubShader(0).GetPass(2));

    ShaderMessageSet twice;
    // Both subshaders raise the same error, and the set keeps equal messages once.
    Compile(R"(Shader "T" { SubShader { UsePass "Bad" } SubShader { UsePass "Bad" } })", twice);
    EXPECT_EQ(twice.Count("UsePass: unable to separate shader/passname part in 'Bad'"), 1);
}

TEST_F(ShaderBuilderTest, FallbackSuppliesSubShaders)
{
    ShaderMessageSet messages;
    ASSERT_TRUE(Compile(R"(Shader "Base" { SubShader { Pass { Name "FromBase" } } })", messages, "Base"));
    // The shader's own subshader is dropped, so the one from the fallback takes index 0. The
    // warning about missing subshaders depends on what is left after the fallback has been added,
    // so it does not appear.
    RuntimeShader* shader = Compile(R"(Shader "F" { SubShader { UsePass "Missing/P" } Fallback "Base" })", messages);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    EXPECT_EQ(shader->GetSubShader(0).GetPass(0)->GetName(), "FROMBASE");
    EXPECT_FALSE(messages.Count("No subshaders can run on this graphics card"));
}

TEST_F(ShaderBuilderTest, PropertiesStateAndStages)
{
    ShaderMessageSet messages;
    RuntimeShader* shader = Compile(R"(Shader "S" {
  Properties {
    _Color ("C", Color) = (1, 0.5, 0.25, 1)
    _Range ("R", Range (0, 2)) = 1.5
    _MainTex ("T", 2D) = "white" { }
  }
  SubShader { Pass {
    AlphaTest Greater [_Cut] ColorMask [_Mask] Blend SrcAlpha OneMinusSrcAlpha
    Stencil { Comp Equal Pass Replace Fail IncrSat ZFail Keep }
    SetTexture [_MainTex] { ConstantColor [_Tint] Combine Texture * Constant }
  } }
})", messages);
    ASSERT_TRUE(shader) << messages.size();
    PropertySheet* defaults = shader->GetPropertyDefaults();
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->IsColorProperty(PropertyID("_Color")));
    EXPECT_FALSE(defaults->IsColorProperty(PropertyID("_Range")));
    EXPECT_TRUE(defaults->GetTexEnv(PropertyID("_MainTex")));

    Pass& pass = *shader->GetSubShader(0).GetPass(0);
    const PassState& state = pass.GetState();
    EXPECT_EQ(state.blend[PassState::kSrcBlend].val, 5);
    // The text gives two blend factors, and they serve for alpha too: OneMinusSrcAlpha is found in
    // the alpha destination as well.
    EXPECT_EQ(state.blend[PassState::kDstBlendAlpha].val, 10);
    // A name in brackets is stored as a property ID, to be read later, in place of a fixed value.
    EXPECT_EQ(state.blend[PassState::kColorWriteMask].nameID, PropertyID("_Mask"));
    EXPECT_EQ(state.alphaTestRef.nameID, PropertyID("_Cut"));
    // A stencil block that names no side fills the settings for both sides. ZFail ends up in
    // depthFail, apart from Fail.
    EXPECT_EQ(state.stencilBoth.comparison.val, 3);
    EXPECT_EQ(state.stencilBoth.pass.val, 2);
    EXPECT_EQ(state.stencilBoth.fail.val, 3);
    EXPECT_EQ(state.stencilBoth.depthFail.val, 0);
    EXPECT_EQ(state.GetDeviceStateCount(), 1u);

    // The alpha reference and stage values are recorded; the colour mask is not.
    const SortedIntSet& use = pass.GetPropertyUse();
    EXPECT_TRUE(use.Contains(PropertyID("_Cut")));
    EXPECT_TRUE(use.Contains(PropertyID("_MainTex")));
    EXPECT_TRUE(use.Contains(PropertyID("_Tint")));
    EXPECT_FALSE(use.Contains(PropertyID("_Mask")));
    ASSERT_EQ(pass.GetStages().size(), 1u);
    EXPECT_EQ(pass.GetStages()[0].constantColor.nameID, PropertyID("_Tint"));
    EXPECT_EQ(pass.GetStages()[0].colorCombiner, MakeCombinerWord(1, 1, 1, 2));
}

TEST_F(ShaderBuilderTest, ProgramVariantsFollowTheDevice)
{
    // The device is changed before compiling, because Compile passes on its renderer and the
    // capabilities below are read during the build.
    ResetDevice(kGfxRendererGLES20);
    const bool nativeShadows = g_GraphicsCaps.hasNativeShadowMaps;
    g_GraphicsCaps.hasNativeShadowMaps = false;
    ShaderMessageSet messages;
    RuntimeShader* shader = Compile(R"(Shader "V" { SubShader { Pass {
      Program "vp" {
        SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } "!!GLES v:_A" }
        SubProgram "gles " { Keywords { "KW_X" } "!!GLES unsupported" }
        SubProgram "gles " { Keywords { "KW_X" } "!!GLES v:_B" }
        SubProgram "gles " { Keywords { "KW_Y" } "!!GLES3 v:_C" }
        SubProgram "gles " { ConstBuffer "$Small" 20 Vector 0 [_InSmall] ConstBuffer "$Even" 32 "!!GLES v:_D" }
      }
    } } })", messages);
    // The old value is put back before the first assertion that can leave the test, so a failure
    // here does not change the capabilities for others.
    g_GraphicsCaps.hasNativeShadowMaps = nativeShadows;
    ASSERT_TRUE(shader);
    Program* program = shader->GetSubShader(0).GetPass(0)->GetState().GetProgram(1);
    ASSERT_TRUE(program);
    // SHADOWS_NATIVE is left out, the unusable KW_X variant gives way to the
    // usable one, and the GLES 3 source does not run on GLES 2.
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    // Index 1 is the variant without keywords, after the surviving KW_X one. Its buffer of 20
    // bytes is rounded up to 32, the next multiple of 16, and the buffer of 32 keeps its size.
    const auto& buffers = program->GetSubProgramAt(1)->GetParams().GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].size, 32);
    EXPECT_EQ(buffers[1].size, 32);
}
