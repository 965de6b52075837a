/*
 * Follows shader assets from their text to a usable form and through what can happen to them
 * afterwards: replacement by the shared error form, unloading and reparsing, writing and reading,
 * and loading from built files. Most tests make shaders in memory with NewShader. Those on
 * ShaderFileTest write data files with BuildAndOpen, start a persistent manager with Open and
 * fetch objects by file and ID with LoadAt. Tests that expect the shared error form install the
 * error shader first, and a console capture begins before the step whose messages it counts.
 */
#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader_Local.h"
#include "Runtime/Shaders/SubShader.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/ThreadSharedObject.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <fstream>

using Shadewright::Pass;
using Shadewright::RuntimeShader;

namespace
{
// Takes the place of the compiler, ignores the text and hands its caller a new form with no
// subshaders. It sets the current shader name because the messages checked later contain that
// name.
RuntimeShader* CompileToEmptyForm(const char*, size_t, ShaderFinder&, int)
{
    SetCurrentShaderName("Empty/Form");
    return new RuntimeShader();
}

// Builds a description into folder and opens it with a persistent manager.
void BuildAndOpen(const FileTestFolder& folder, const std::string& description)
{
    // This writes the files and no more; a test has to call Open before it can load from them. A
    // failed ASSERT here ends this helper and not the calling test.
    DataBuilder builder;
    std::string error;
    // The folder is passed along so that a source such as Base.shader in the description is found
    // there.
    ASSERT_TRUE(LoadJsonDescription(description, builder, error, folder.Path())) << error;
    ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
}

template<class T>
T* LoadAt(const char* file, int32_t localID)
{
    // The file and local ID are first turned into an instance ID, and dereferencing the pointer
    // then brings in the object if it is not loaded yet.
    return PPtr<T>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, localID)).Dereference();
}

class ShaderFileTest : public ShaderAssetTest
{
protected:
    void TearDown() override
    {
        // Objects are destroyed while the persistent manager still exists. The base class teardown
        // comes last because it stops the object model itself.
        DestroyAllObjects();
        // There is no manager if the test stopped before it called Open.
        if (GetPersistentManager())
            DeletePersistentManager();
        ClearBasePath();
        ShaderAssetTest::TearDown();
    }
    void Open(const FileTestFolder& folder)
    {
        // Clears out what existed before, so that what a test finds afterwards came from the
        // files.
        DestroyAllObjects();
        SetBasePath(folder.Path());
        CreatePathNamePersistentManager();
    }
};
} // namespace

TEST_F(ShaderAssetTest, SupportAndTheSharedErrorForm)
{
    // Nothing is registered yet, so the answer is null. That null must not be remembered, as the
    // same call succeeds after the install.
    EXPECT_EQ(Shader::GetErrorShader(), nullptr);
    Shader* error = InstallErrorShader();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(Shader::GetErrorShader(), error);
    // The error shader sits on the shared form itself, and so it counts as unsupported although
    // its text is good.
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetSharedErrorForm());
    EXPECT_FALSE(error->IsSupported());
    Shader* good = NewShader(R"(Shader "Good" { SubShader { Pass { } } })");
    EXPECT_TRUE(good->IsSupported());

    // A broken shader on the shared form survives the error shader being
    // destroyed and loaded again: the shared form stays.
    ConsoleCapture quiet;
    Shader* broken = NewShader("not a shader");
    Shadewright::RuntimeShader* shared = Shader::GetSharedErrorForm();
    ASSERT_EQ(broken->GetRuntimeShader(), shared);
    // The broken shader still points at the shared form, so the form must not go away with the
    // error shader that brought it in.
    DestroySingleObject(error);
    EXPECT_EQ(Shader::GetSharedErrorForm(), shared);
    Shader* again = InstallErrorShader();
    EXPECT_EQ(again->GetRuntimeShader(), shared);
    // Reads through the old pointer after the reload. The one subshader is the one in the
    // fixture's error text.
    EXPECT_EQ(broken->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(good->GetShaderName(), "Good");
    EXPECT_EQ(good->GetScriptClassName(), "Good");
}

TEST_F(ShaderAssetTest, UnusableTextIsRepairedWithTwoWarningLines)
{
    InstallErrorShader();
    ConsoleCapture console;
    Shader* broken = NewShader(R"(Shader "Broken" { SubShader { Pass { NoSuchCommand } } })");
    EXPECT_EQ(broken->GetRuntimeShader(), Shader::GetSharedErrorForm());
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(console.Count("WARNING: Shader "), 1);
    // The name in the message is the declared one. Parsing got past it before it met the unknown
    // command, so it is kept although the form is not.
    EXPECT_EQ(console.Count("Unsupported: '" + broken->GetShaderName() + "' - Setting to default shader.\n"), 1);
    EXPECT_EQ(broken->GetShaderName(), "Broken");

    // Setting a good text again gives the shader its own form.
    EXPECT_TRUE(broken->SetScript(R"(Shader "Fixed" { SubShader { Pass { } } })"));
    EXPECT_NE(broken->GetRuntimeShader(), Shader::GetSharedErrorForm());
}

TEST_F(ShaderAssetTest, FormWithoutSubShadersLogsNoValidSubshadersOnce)
{
    InstallErrorShader();
    const auto previous = ShaderAssetDetail::SetCompileFunction(&CompileToEmptyForm);
    ConsoleCapture console;
    Shader* empty = NewShader("any text");
    ShaderAssetDetail::SetCompileFunction(previous);
    EXPECT_EQ(empty->GetRuntimeShader(), Shader::GetSharedErrorForm());
    EXPECT_EQ(console.Count("ERROR: Shader "), 1);
    EXPECT_EQ(console.Count("Empty/Form - Has No SubShaders - Setting to default shader.\n"), 1);
    EXPECT_EQ(console.Count("No valid subshaders in 'Empty/Form'.shader"), 1);
}

TEST_F(ShaderAssetTest, ShadowPassesAreFoundInAnyCase)
{
    const struct
    {
        const char* lightMode;
        bool caster;
        bool collector;
    } cases[] = {
        {"ShadowCaster", true, false}, {"shadowcaster", true, false}, {"SHADOWCOLLECTOR", false, true},
        {"ForwardBase", false, false},
    };
    // Each row gets a shader of its own, with a plain pass at index 0 and the tagged one at index
    // 1. For "shadowcaster" the caster lookup must give pass 1 and the collector lookup null.
    for (const auto& c : cases)
    {
        Shader* shader = NewShader(std::string(R"(Shader "S" { SubShader { Pass { } Pass { Tags { "LIGHTMODE" = ")") +
                                   c.lightMode + R"(" } } } })");
        // The plain pass keeps this from being a shader with shadow passes alone, which is treated
        // differently and has its own test.
        ASSERT_TRUE(shader->IsSupported()) << c.lightMode;
        Pass* second = shader->GetRuntimeShader()->GetSubShader(0).GetPass(1);
        EXPECT_EQ(shader->GetShaderShadowCasterPass(), c.caster ? second : nullptr) << c.lightMode;
        EXPECT_EQ(shader->GetShaderShadowCollectorPass(), c.collector ? second : nullptr) << c.lightMode;
        EXPECT_EQ(shader->GetShadowCasterPass(0), c.caster ? second : nullptr) << c.lightMode;
    }
}

TEST_F(ShaderAssetTest, OnlyShadowPassesGetTheDefaultPassWithoutFixedFunction)
{
    InstallErrorShader();
    // Turned off only after the error shader is in. Its pass has no program either, so it has to
    // be parsed while fixed function is still available.
    g_GraphicsCaps.hasFixedFunction = false;
    ConsoleCapture console;
    // BASE has no program and cannot be used without fixed function, whereas CASTER brings a
    // vertex and a fragment program and stays. That leaves a subshader with nothing but a shadow
    // pass.
    Shader* shader = NewShader(R"(Shader "ShadowOnly" { SubShader {
  Pass { Name "BASE" }
  Pass { Name "CASTER" Tags { "LIGHTMODE" = "SHADOWCASTER" }
    Program "vp" { SubProgram { "!!GLES
void main() { }" } }
    Program "fp" { SubProgram { "!!GLES
void main() { }" } } }
} })");
    EXPECT_EQ(console.Count("Unsupported: 'ShadowOnly' - Inserting default pass.\n"), 1) << console.Text();
    ASSERT_TRUE(shader->IsSupported());
    const Shadewright::SubShader& sub = shader->GetRuntimeShader()->GetActiveSubShader();
    ASSERT_TRUE(sub.HasOnlyShadowPasses());
    // The error pass comes first; the caster stays.
    ASSERT_EQ(sub.GetPassCount(), 2);
    Pass* errorPass = Shader::GetSharedErrorForm()->GetActiveSubShader().GetPass(0);
    EXPECT_EQ(sub.GetPass(0), errorPass);
    // The inserted pass is shared and not copied: one reference belongs to the error form and one
    // to this subshader.
    EXPECT_EQ(errorPass->GetRefCount(), 2);
    EXPECT_EQ(shader->GetShaderShadowCasterPass()->GetName(), "CASTER");
}

TEST_F(ShaderAssetTest, ReplaceListPutsShadersOnTheErrorFormOnce)
{
    InstallErrorShader();
    Shader* shader = NewShader(R"(Shader "R" { SubShader { Pass { } Pass { Tags { "LIGHTMODE" = "ShadowCaster" } } } })");
    Material* material = Material::CreateMaterial(*shader, 0);
    int destroyed = 0;
    // Plants one cache record with one list in it. The list raises the counter when it is
    // destroyed, which shows exactly when the cache is cleared.
    material->GetDisplayListCache().resize(1);
    material->GetDisplayListCache()[0].lists.push_back(new CountedDisplayList(destroyed));

    ReplaceShadersWithMissingPrograms(); // empty: not even the caches
    EXPECT_EQ(destroyed, 0);

    // A shader may be recorded twice, and null may be passed as well; neither may upset the
    // replacement.
    RecordShaderWithMissingProgram(shader);
    RecordShaderWithMissingProgram(shader);
    RecordShaderWithMissingProgram(nullptr);
    ReplaceShadersWithMissingPrograms();
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetSharedErrorForm());
    // The caster pass belonged to the form that was just given up, so the remembered pointer has
    // to go with it.
    EXPECT_EQ(shader->GetShaderShadowCasterPass(), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(material->GetDisplayListCache().size(), 1u); // records stay, lists go
    EXPECT_EQ(material->GetDisplayListCache()[0].lists[0], nullptr);
}

TEST_F(ShaderAssetTest, ClearShaderIsAskedForAgainUntilItExists)
{
    // Asked twice so that a remembered null would show up once the shader is registered.
    EXPECT_EQ(Shader::GetClearShader(), nullptr);
    EXPECT_EQ(Shader::GetClearShader(), nullptr);
    Shader* clear = NewShader(R"(Shader "Hidden/Clear" { SubShader { Pass { } } })");
    s_Builtins["Internal-Clear.shader"] = clear;
    EXPECT_EQ(Shader::GetClearShader(), clear);
    // Unlike the error shader, the clear shader keeps a form of its own.
    EXPECT_NE(clear->GetRuntimeShader(), Shader::GetSharedErrorForm());
}

TEST_F(ShaderAssetTest, UnloadAndReparseEveryShader)
{
    Shader* shader = NewShader(R"(Shader "U" { SubShader { Pass { } } })");
    std::vector<int32_t> ids;
    Shader::UnloadAllShaders(ids);
    // One ID, because no error shader is installed and this is the one shader in the test.
    ASSERT_EQ(ids.size(), 1u);
    // Unloading drops the form but keeps the object, and the list of IDs is what ReparseShaders
    // needs to bring the form back.
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    EXPECT_TRUE(shader->IsUnloaded());
    Shader::ReparseShaders(ids);
    EXPECT_NE(shader->GetRuntimeShader(), nullptr);
    EXPECT_FALSE(shader->IsUnloaded());
}

TEST_F(ShaderAssetTest, WithoutADeviceAShaderWaitsUnloaded)
{
    // Without a device the text is kept and no form is built. The shader counts as unloaded and
    // not as broken, so it can be parsed later.
    SetGfxDevice(nullptr);
    Shader* shader = NewShader(R"(Shader "Later" { SubShader { Pass { } } })");
    EXPECT_TRUE(shader->IsUnloaded());
    EXPECT_EQ(shader->GetRuntimeShader(), nullptr);
    // The device has to be back before ParseIfUnloaded, or the shader would go on waiting.
    SetGfxDevice(m_Device.get());
    shader->ParseIfUnloaded();
    EXPECT_FALSE(shader->IsUnloaded());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetShaderName(), "Later");
}

TEST_F(ShaderAssetTest, WritingKeepsTheBakedFlagAsItIs)
{
    for (bool baked : {false, true})
    {
        Shader* shader = NewShader(R"(Shader "W" { SubShader { Pass { } } })");
        shader->SetName("w");
        // Set after the text was parsed, so the flag affects what is written and not how this
        // shader was built.
        shader->SetBaked(baked);
        // The shader serves as its own dependency, which gives the list one valid ID without a
        // second shader.
        shader->GetDependencies().push_back(PPtr<Shader>(shader));
        const std::vector<uint8_t> bytes = WriteInMemoryForm(*shader);
        // Guards the index below: with fewer than four bytes, size minus four would wrap around.
        ASSERT_GE(bytes.size(), 4u);
        // ..., one dependency (8 bytes), the flag, three bytes of padding.
        EXPECT_EQ(bytes[bytes.size() - 4], baked ? 1 : 0);

        ConsoleCapture quiet; // an empty text is unusable
        // The copy starts without text, flag or dependencies, so what it holds after the read came
        // from the bytes.
        Shader* copy = NewShader("");
        ASSERT_TRUE(ReadInMemoryForm(*copy, bytes));
        EXPECT_EQ(copy->IsBaked(), baked);
        EXPECT_EQ(copy->GetScriptText(), shader->GetScriptText());
        ASSERT_EQ(copy->GetDependencies().size(), 1u);
        EXPECT_EQ(copy->GetDependencies()[0].GetInstanceID(), shader->GetInstanceID());
        EXPECT_EQ(WriteInMemoryForm(*copy), bytes);
    }
}

TEST_F(ShaderFileTest, BuiltShadersAreBakedAndLoadThroughThePersistentManager)
{
    FileTestFolder folder;
    {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the builder reads it.
        std::ofstream(folder.Path() + "/Base.shader") << R"(Shader "Base" { SubShader { Pass { Name "FROMBASE" } } })";
    }
    // Object 2 needs Base twice, once for a single pass and once as its fallback. Object 3 does
    // not parse, and mapShaders has the builder fill the mapper with the shaders' declared names.
    BuildAndOpen(folder, R"({ "files": [
        { "name": "mainData", "objects": [ { "id": 1, "class": "ScriptMapper", "mapShaders": true } ] },
        { "name": "sharedassets0.assets", "objects": [
          { "id": 1, "class": "Shader", "source": "Base.shader", "fields": { "m_Name": "base" } },
          { "id": 2, "class": "Shader", "fields": { "m_Name": "user",
            "m_Script": "Shader \"User\" { SubShader { UsePass \"Base/FROMBASE\" } Fallback \"Base\" }" } },
          { "id": 3, "class": "Shader", "fields": { "m_Script": "Shader \"Broken\" { SubShader { Oops } }" } } ] } ] })");
    Open(folder);

    Shader* user = LoadAt<Shader>("sharedassets0.assets", 2);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->IsBaked());
    // Base is used twice but recorded once.
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    Shader* base = user->GetDependencies()[0].Dereference();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetShaderName(), "Base");
    EXPECT_EQ(base->GetPathName(), "Base.shader");
    EXPECT_STREQ(base->GetName(), "base");
    EXPECT_TRUE(base->GetDependencies().empty());
    // Baked: the pass and the fallback came from the dependency list alone.
    ASSERT_TRUE(user->IsSupported());
    const RuntimeShader& form = *user->GetRuntimeShader();
    // The first subshader is the shader's own and holds the borrowed pass; the second comes from
    // the fallback.
    ASSERT_EQ(form.GetSubShaderCount(), 2);
    // Comparing pointers shows that UsePass shares the pass with Base and does not copy it.
    EXPECT_EQ(form.GetSubShader(0).GetPass(0), base->GetRuntimeShader()->GetSubShader(0).GetPass(0));

    ScriptMapper* mapper = LoadAt<ScriptMapper>("mainData", 1);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->FindShader("User"), user);
    EXPECT_EQ(mapper->FindShader("Base"), base);

    // A text with a syntax error is built all the same and loads unusable.
    ConsoleCapture quiet;
    Shader* broken = LoadAt<Shader>("sharedassets0.assets", 3);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->IsBaked());
    EXPECT_FALSE(broken->IsSupported());
    // The mapper knows a shader by its declared name even if its text cannot be used.
    EXPECT_EQ(mapper->FindShader("Broken"), broken);
}

TEST_F(ShaderFileTest, BakedFallbackCycleLoadsWithoutAFault)
{
    FileTestFolder folder;
    BuildAndOpen(folder, R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
          { "id": 1, "class": "Shader", "fields": {
            "m_Script": "Shader \"A\" { SubShader { Pass { Name \"PA\" } } Fallback \"B\" }" } },
          { "id": 2, "class": "Shader", "fields": {
            "m_Script": "Shader \"B\" { SubShader { Pass { Name \"PB\" } } Fallback \"A\" }" } } ] } ] })");
    Open(folder);
    // Started before the first load, because B's message appears while A is being loaded.
    ConsoleCapture console;
    Shader* a = LoadAt<Shader>("sharedassets0.assets", 1);
    ASSERT_NE(a, nullptr);
    // B was already built on A's behalf. Had this load parsed it again, with A now complete, its
    // count of subshaders would no longer be one.
    Shader* b = LoadAt<Shader>("sharedassets0.assets", 2);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(a->IsSupported());
    ASSERT_TRUE(b->IsSupported());
    // B, built while A was, did not find A; A holds its subshader and B's.
    EXPECT_EQ(a->GetRuntimeShader()->GetSubShaderCount(), 2);
    EXPECT_EQ(b->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(console.Count("Shader 'B': fallback shader 'A' not found\n"), 1);
}

TEST_F(ShaderAssetTest, ReparsingIntoAFallbackCycleNeverReachesTheOldForm)
{
    ScriptMapper* mapper = InstallMapper();
    ConsoleCapture quiet; // B and A do not find each other yet
    // The mapper is still empty, so both shaders start with one subshader, and their messages
    // about missing fallbacks are kept quiet.
    Shader* a = NewShader(R"(Shader "A" { SubShader { Pass { Name "PA" } } Fallback "B" })");
    Shader* b = NewShader(R"(Shader "B" { SubShader { Pass { Name "PB" } } Fallback "A" })");
    mapper->AddShader(PPtr<Shader>(a), "A");
    mapper->AddShader(PPtr<Shader>(b), "B");
    // With both registered, A is parsed again and takes over B's subshader, which makes two. B is
    // not parsed again and keeps its one.
    a->SetScript(a->GetScriptText());
    ASSERT_EQ(a->GetRuntimeShader()->GetSubShaderCount(), 2);
    ASSERT_EQ(a->GetDependencies().size(), 1u);

    // B loses its form (as a shader queued for replacement and reloaded on a
    // loading thread does); A's next parse builds B again, and B looks for A.
    RecordShaderWithMissingProgram(b);
    ReplaceShadersWithMissingPrograms();
    b->AwakeAfterThreadedLoad();
    ASSERT_TRUE(b->IsUnloaded());
    ConsoleCapture console;
    // While A is being parsed its old form still has two subshaders. If B picked that up as its
    // fallback it would end with three, so B must report A as not found and keep just its own.
    a->SetScript(a->GetScriptText());
    EXPECT_EQ(console.Count("Shader 'B': fallback shader 'A' not found\n"), 1);
    EXPECT_FALSE(b->IsUnloaded());
    EXPECT_EQ(b->GetRuntimeShader()->GetSubShaderCount(), 1);
    EXPECT_EQ(a->GetRuntimeShader()->GetSubShaderCount(), 2);
    // The second subshader is B's, freshly built during this parse.
    EXPECT_EQ(a->GetRuntimeShader()->GetSubShader(1).GetPass(0)->GetName(), "PB");
    // Asked again and again, the dependency is recorded once.
    EXPECT_EQ(a->GetDependencies().size(), 1u);
}
