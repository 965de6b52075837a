/*
 * Tests materials built on one small shader: how values set from code reach the saved properties
 * and the sheet used for drawing, how materials are copied, and how they are written and read
 * back. The fixture makes the shader anew for each test, and the tests then create materials from
 * it. A material keeps two stores, the saved values and a property sheet built from them, and many
 * checks compare the two. Several tests also change global state, such as the colour space, the
 * active keywords or the playing flag, so a setting must be in place before the call that depends
 * on it.
 */
#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/TexEnv.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/ThreadSharedObject.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Tests/FileTestFolder.h"

#include <cstring>

namespace
{
// Has one property of each kind the tests need: a colour, a plain vector, a range and a texture.
// The queue tag is what gives the render queue 3000 expected later, and the second pass exists for
// the shadow caster calls.
constexpr const char* kMaterialShader = R"(Shader "Test/Material" {
  Properties {
    _Color ("Color", Color) = (1, 0.5, 0.25, 1)
    _Offset ("Offset", Vector) = (1, 2, 3, 4)
    _Cut ("Cut", Range (0, 1)) = 0.5
    _MainTex ("Base", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Transparent" }
    Pass { AlphaTest Greater [_Cut] Color [_Color] }
    Pass { Tags { "LIGHTMODE" = "ShadowCaster" } }
  }
})";

// From the sRGB curve: ((0.5 + 0.055) / 1.055) to the power 2.4.
constexpr float kLinearHalf = 0.21404114f; // GammaToLinearSpace(0.5)

FastPropertyName Key(const char* name) { return FastPropertyName(name); }

// text as a JSON string.
std::string JsonQuote(const std::string& text)
{
    // Escapes quotes, backslashes and newlines only. Other control characters, such as tabs, would
    // go through raw and make the JSON invalid, so the text must not hold any.
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

class MaterialTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since creating a shader needs the environment it sets up.
        ShaderAssetTest::SetUp();
        shader = NewShader(kMaterialShader);
        ASSERT_TRUE(shader->IsSupported());
    }
    Material* NewMaterial() { return Material::CreateMaterial(*shader, 0); }

    Shader* shader = nullptr;
};
} // namespace

// Follows values from the shader's defaults through the setters and a rebuild of the sheet, to
// show which store each one ends up in.
TEST_F(MaterialTest, SavedValuesFollowTheShaderAndTheSetters)
{
    Material* material = NewMaterial();
    // A reference, not a copy: the later checks through saved see what the setters changed.
    const KeltoPropertySheet& saved = material->GetSavedProperties();
    // Every declared property is saved, the derived texture vectors are not.
    EXPECT_EQ(saved.m_Floats.at(Key("_Cut")), 0.5f);
    EXPECT_EQ(saved.m_Colors.at(Key("_Color")), ColorRGBA(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(saved.m_Colors.at(Key("_Offset")), ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(saved.m_Colors.count(Key("_MainTex_ST")), 0u);
    EXPECT_EQ(saved.m_Colors.count(Key("_MainTex_TexelSize")), 0u);
    ASSERT_EQ(saved.m_TexEnvs.count(Key("_MainTex")), 1u);
    EXPECT_EQ(saved.m_TexEnvs.at(Key("_MainTex")).m_Scale, Vector2f(1, 1));
    // False means that nothing was missing: creating the material had already saved every default.
    EXPECT_FALSE(material->GetSavedProperties().AddNewShaderProperties(
        *shader->GetRuntimeShader()->GetPropertyDefaults()));

    // "_Extra" is not declared by the shader. Setting it reaches the sheet, so GetFloat returns 3,
    // but it is not saved.
    const int cut = PropertyName("_Cut"), extra = PropertyName("_Extra");
    const struct
    {
        int name;
        float value;
        bool savedAfter;
    } floats[] = {{cut, 0.75f, true}, {extra, 3.0f, false}};
    for (const auto& f : floats)
    {
        material->SetFloat(f.name, f.value);
        EXPECT_EQ(material->GetFloat(f.name), f.value);
        EXPECT_EQ(material->GetSavedProperties().m_Floats.count(FastPropertyName(f.name == cut ? "_Cut" : "_Extra")),
                  f.savedAfter ? 1u : 0u);
    }
    EXPECT_EQ(saved.m_Floats.at(Key("_Cut")), 0.75f);

    const int mainTex = PropertyName("_MainTex");
    material->SetTextureScale(mainTex, Vector2f(2, 3));
    // Components 0 and 1 are the scale, 2 and 3 the offset, so component 2 sets the offset's x.
    // Together with the scale, "_MainTex_ST" becomes (2, 3, 0.5, 0).
    material->SetTextureScaleOffsetComponent(mainTex, 2, 0.5f);
    EXPECT_EQ(saved.m_TexEnvs.at(Key("_MainTex")).m_Scale, Vector2f(2, 3));
    EXPECT_EQ(saved.m_TexEnvs.at(Key("_MainTex")).m_Offset, Vector2f(0.5f, 0));
    const Vector4f& st = material->GetProperties()->GetVector(PropertyName("_MainTex_ST"));
    EXPECT_EQ(st.x, 2);
    EXPECT_EQ(st.z, 0.5f);

    // A saved value the shader does not declare stays saved and out of the sheet.
    material->GetSavedProperties().m_Floats[Key("_Kept")] = 9;
    // Rebuilds the sheet from the saved values. Declared ones come back as they were set, here
    // "_Cut" as 0.75.
    material->BuildProperties();
    EXPECT_FALSE(material->HasProperty(PropertyName("_Kept")));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Key("_Kept")), 9.0f);
    EXPECT_EQ(material->GetFloat(cut), 0.75f);
}

// Only properties declared as colours are converted to linear space, and only in the sheet. The
// saved value and the one GetColor returns stay as the caller gave them.
TEST_F(MaterialTest, ColoursInGammaAndLinearSpace)
{
    const int color = PropertyName("_Color"), offset = PropertyName("_Offset");
    // In colour space 1 "_Color" is converted and the vector "_Offset" is not; in colour space 0
    // both reach the sheet unchanged.
    const struct
    {
        int colorSpace;
        int name;
        float sheet; // r, g and b in the sheet
    } cases[] = {
        {1, color, kLinearHalf}, {1, offset, 0.5f}, {0, color, 0.5f}, {0, offset, 0.5f},
    };
    for (const auto& c : cases)
    {
        // Set before the material is made, because its sheet is filled according to the current
        // colour space.
        s_ColorSpace = c.colorSpace;
        Material* material = NewMaterial();
        material->SetColor(c.name, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
        const Vector4f& v = material->GetProperties()->GetVector(c.name);
        EXPECT_FLOAT_EQ(v.x, c.sheet) << c.colorSpace << " " << c.name;
        EXPECT_FLOAT_EQ(v.z, c.sheet);
        // SetColor leaves alpha alone, also where red, green and blue are converted.
        EXPECT_EQ(v.w, 0.5f);
        // GetColor converts back from the sheet's value, so r may differ by rounding, while alpha,
        // never converted, must match exactly.
        const ColorRGBA back = material->GetColor(c.name);
        EXPECT_NEAR(back.r, 0.5f, 1e-5f);
        EXPECT_EQ(back.a, 0.5f);
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(FastPropertyName(c.name == color ? "_Color" : "_Offset")),
                  ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));

        // The saved value reaches a rebuilt sheet the same way.
        material->BuildProperties();
        EXPECT_FLOAT_EQ(material->GetProperties()->GetVector(c.name).y, c.sheet);

        // One component converts whichever it is, alpha included.
        material->SetColorIndexed(c.name, 3, 0.5f);
        // After SetColor the w of "_Color" was 0.5; set through the index it becomes about 0.214
        // in colour space 1.
        EXPECT_FLOAT_EQ(material->GetProperties()->GetVector(c.name).w, c.sheet);
    }
}

// Covers when asking for an instance makes a copy and when it returns the material given, what is
// used when there is no material at all, and how the custom queue combines with the shader's.
TEST_F(MaterialTest, InstancesDefaultsAndRenderQueues)
{
    Material* shared = NewMaterial();
    shared->SetName("Wall");
    shared->SetShaderKeywords({"KEY_A"});
    shared->SetFloat(PropertyName("_Cut"), 0.25f);
    Material* owner = NewMaterial(); // any object can own a copy

    SetIsPlaying(true);
    ConsoleCapture console;
    // Without an owner there is nothing to make a private copy for, so the shared material itself
    // comes back.
    EXPECT_EQ(Material::GetInstantiatedMaterial(shared, nullptr, false), shared);
    Material* copy = Material::GetInstantiatedMaterial(shared, owner, false);
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Wall (Instance)");
    EXPECT_EQ(copy->GetOwnerID(), owner->GetInstanceID());
    // A copy that already belongs to this owner is returned as it is. Otherwise each access would
    // make another material.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, owner, false), copy);
    EXPECT_EQ(copy->GetShaderKeywords(), shared->GetShaderKeywords());
    EXPECT_EQ(copy->GetShaderKeywordSet(), shared->GetShaderKeywordSet());
    EXPECT_EQ(copy->GetFloat(PropertyName("_Cut")), 0.25f);
    // The sheet refers back to its material, and in a copy that must be the copy, not the source
    // the values came from.
    EXPECT_EQ(copy->GetPropertiesIfBuilt()->GetOwnerMaterial(), copy);
    // Equal values and keywords give equal state hashes, although the materials are different
    // objects.
    EXPECT_EQ(copy->GetStateHash(), shared->GetStateHash());
    EXPECT_FALSE(console.Contains("Instantiating material"));

    SetIsPlaying(false);
    // Outside play mode an instance is still made, with a message. Passing true as the last
    // argument keeps the message away, so the count stays at 1 after the next call.
    Material::GetInstantiatedMaterial(shared, owner, false);
    EXPECT_EQ(console.Count("Instantiating material due to calling renderer.material during edit mode."), 1);
    Material::GetInstantiatedMaterial(shared, owner, true);
    EXPECT_EQ(console.Count("Instantiating material due to calling renderer.material during edit mode."), 1);
    SetIsPlaying(true);

    // The default material comes from "Diffuse", or the error shader.
    Shader* error = InstallErrorShader();
    // No shader called "Diffuse" can be found at this point, so the default material is made with
    // the error shader.
    Material* fallback = Material::GetInstantiatedMaterial(nullptr, nullptr, false);
    EXPECT_EQ(fallback, Material::GetDefaultMaterial());
    EXPECT_EQ(fallback->GetShader(), error);
    EXPECT_EQ(fallback->GetHideFlags(), 13);
    // The default material is kept between calls, as the comparison above shows. It has to be
    // destroyed before the newly registered "Diffuse" can be picked up.
    DestroySingleObject(fallback);
    ScriptMapper* mapper = InstallMapper();
    Shader* diffuse = NewShader(R"(Shader "Diffuse" { SubShader { Pass { } } })");
    mapper->AddShader(PPtr<Shader>(diffuse), "Diffuse");
    EXPECT_EQ(Material::GetDefaultMaterial()->GetShader(), diffuse);
    Material* shaderless = Material::GetShaderlessMaterial();
    EXPECT_EQ(Material::GetShaderlessMaterial(), shaderless);
    EXPECT_TRUE(shaderless->GetShaderReference().IsNull());

    // -1 means that the shader decides, and its Transparent tag gives 3000. 0 is a real queue and
    // not another way to say unset.
    const struct
    {
        int custom;
        int actual;
    } queues[] = {{-1, 3000}, {0, 0}, {2450, 2450}};
    for (const auto& q : queues)
    {
        shared->SetCustomRenderQueue(q.custom);
        EXPECT_EQ(shared->GetActualRenderQueue(), q.actual) << q.custom;
    }
}

// Shows what survives a change of shader, when cached display lists are thrown away, and what the
// two ways of copying a material carry over.
TEST_F(MaterialTest, ShaderChangesCopiesAndDisplayLists)
{
    Material* material = NewMaterial();
    const Shadewright::PropertySheet* sheet = material->GetProperties();
    material->SetShader(nullptr);
    EXPECT_TRUE(material->GetShaderReference().IsNull());
    // Removing the shader neither rebuilds nor drops the sheet: the pointer is the same, and the
    // saved values are kept too.
    EXPECT_EQ(material->GetPropertiesIfBuilt(), sheet);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(Key("_Cut")), 1u);
    material->SetShader(shader);

    int destroyed = 0;
    material->GetDisplayListCache().resize(2);
    // The cache owns the lists put into it. Each one raises destroyed when it is deleted, which is
    // how the test sees the moment of clearing.
    material->GetDisplayListCache()[0].lists.push_back(new CountedDisplayList(destroyed));
    material->GetDisplayListCache()[1].shadowCaster = new CountedDisplayList(destroyed);
    material->ClearDisplayListCache();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(material->GetDisplayListCache().size(), 2u);
    // Clearing deletes the lists but keeps the slots, both in the cache and in its inner vector,
    // so index 0 can be assigned again.
    material->GetDisplayListCache()[0].lists[0] = new CountedDisplayList(destroyed);
    material->SetPass(0);
    EXPECT_EQ(destroyed, 2); // nothing changed since
    // Changing a value only marks the material dirty. The cached lists go at the next SetPass,
    // which takes destroyed from 2 to 3 and clears the mark.
    material->SetFloat(PropertyName("_Cut"), 0.1f);
    EXPECT_TRUE(material->IsDirty());
    material->SetPass(0);
    EXPECT_EQ(destroyed, 3);
    EXPECT_FALSE(material->IsDirty());

    material->SetShaderKeywords({"KEY_B"});
    material->SetCustomRenderQueue(10);
    // This kind of copy takes the shader and the values but neither keywords nor custom queue,
    // unlike the instances tested above, which keep the keywords.
    Material* copy = Material::CreateMaterialCopy(*material, 4);
    EXPECT_EQ(copy->GetShader(), shader);
    EXPECT_EQ(copy->GetHideFlags(), 4);
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1);
    EXPECT_EQ(copy->GetFloat(PropertyName("_Cut")), 0.1f);

    // Starts without a shader, so the values it reports afterwards can only have come from the
    // copying.
    Material* other = Material::CreateObjectFromCode();
    other->CopyPropertiesFromMaterial(*material);
    EXPECT_EQ(other->GetPropertiesIfBuilt()->GetOwnerMaterial(), other);
    EXPECT_EQ(other->GetFloat(PropertyName("_Cut")), 0.1f);
}

// A material's keywords are joined to the global ones just while its pass is being set. The device
// records the keywords it saw each time, and afterwards the global set must be as it was.
TEST_F(MaterialTest, KeywordsAreAddedDuringAPassOnly)
{
    Material* material = NewMaterial();
    material->SetShaderKeywords({"SHADOWS_SOFT"});
    EXPECT_EQ(material->GetShaderKeywordSet(), ShaderKeywordMask(9));
    // Stands for keywords that were active before; they must be neither lost during the pass nor
    // changed after it.
    gShaderKeywords = ShaderKeywordMask(1);
    m_Device->keywordsSeen.clear();
    material->SetPass(0);
    material->SetShadowCasterPass(0);
    // The pass comes from another shader here, yet the keywords are still those of the material.
    material->SetPassWithShader(0, NewShader(R"(Shader "X" { SubShader { Pass { } } })"), 0);
    // One record for each of the three calls. Without this check the loop below could pass on an
    // empty list.
    ASSERT_EQ(m_Device->keywordsSeen.size(), 3u);
    for (uint64_t seen : m_Device->keywordsSeen)
        EXPECT_EQ(seen, ShaderKeywordMask(1) | ShaderKeywordMask(9));
    EXPECT_EQ(gShaderKeywords, ShaderKeywordMask(1));
}

// Checks the written form itself: the order of names, what reading does with a name that occurs
// twice, and the type names and versions of the layout.
TEST_F(MaterialTest, SavedSheetWriteOrderAndRepeatedNames)
{
    // Registered in this order; written sorted by name.
    KeltoPropertySheet sheet;
    // "_ZetaFloat" is registered first on purpose. If the map's own order were written, it could
    // come first, and the bytes would depend on which names the program happened to use earlier.
    sheet.m_Floats[Key("_ZetaFloat")] = 1;
    sheet.m_Floats[Key("_AlphaFloat")] = 2;
    Material* material = Material::CreateObjectFromCode();
    material->GetSavedProperties() = sheet;
    const std::vector<uint8_t> bytes = WriteInMemoryForm(*material);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_NE(text.find("_AlphaFloat"), std::string::npos);
    EXPECT_LT(text.find("_AlphaFloat"), text.find("_ZetaFloat"));

    // A stream with "_Color" twice keeps the first.
    KeltoPropertySheet twice;
    twice.m_Colors[Key("_Color")] = ColorRGBA(1, 2, 3, 4);
    twice.m_Colors[Key("_Colour")] = ColorRGBA(5, 6, 7, 8);
    Material* writer = Material::CreateObjectFromCode();
    writer->GetSavedProperties() = twice;
    // A map cannot hold the same name twice, so the stream is written with two names of almost
    // equal length and then edited.
    std::vector<uint8_t> stream = WriteInMemoryForm(*writer);
    const std::string streamText(stream.begin(), stream.end());
    const size_t second = streamText.find("_Colour");
    ASSERT_NE(second, std::string::npos);
    // Renamed in place: the name "_Colour" (7 bytes and one of padding)
    // becomes "_Color" (6 bytes and two).
    stream[second - 4] = 6;
    std::memcpy(&stream[second], "_Color\0\0", 8);
    Material* reader = Material::CreateObjectFromCode();
    ASSERT_TRUE(ReadInMemoryForm(*reader, stream));
    // One entry is left, and it holds (1, 2, 3, 4) from the first occurrence, not the later (5, 6,
    // 7, 8).
    ASSERT_EQ(reader->GetSavedProperties().m_Colors.size(), 1u);
    EXPECT_EQ(reader->GetSavedProperties().m_Colors.at(Key("_Color")), ColorRGBA(1, 2, 3, 4));

    TypeTree tree;
    // Pins names, types and versions of the serialized fields, so that a renamed type or a changed
    // version does not go unnoticed.
    GenerateTypeTree(*material, tree, kTransferNoFlags);
    const TypeTree* scale = FindInTypeTreeByPath(tree, "m_SavedProperties.m_TexEnvs.Array.data.second.m_Scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->m_Type, "Vector2f");
    EXPECT_TRUE(scale->m_MetaFlag & 0x200000);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SavedProperties")->m_Type, "KeltoPropertySheet");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SavedProperties")->m_Version, 2);
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SavedProperties.m_TexEnvs.Array.data.first.name")->m_Type, "string");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SavedProperties.m_Colors.Array.data.second")->m_Type, "ColorRGBA");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_SavedProperties.m_TexEnvs.Array.data.second.m_Texture")->m_Type,
              "PPtr<Texture>");
}

// First writes a material to memory and reads it into an empty one, then builds an asset file from
// a JSON description and loads the material from there.
TEST_F(MaterialTest, MaterialsRoundTripInMemoryAndThroughTheDataBuilder)
{
    Texture2D* texture = NewTexture2DFromCode(AwakeMode(4), kMemBaseObject);
    ASSERT_TRUE(texture->InitStorage(2, 2, kTexFormatRGBA32, 0, 1, nullptr));
    Material* material = NewMaterial();
    material->SetName("brick");
    material->SetShaderKeywords({"KEY_B", "KEY_A"});
    material->SetCustomRenderQueue(2001);
    material->SetTexture(PropertyName("_MainTex"), texture);
    material->SetTextureOffset(PropertyName("_MainTex"), Vector2f(0.25f, -3));
    material->SetColor(PropertyName("_Color"), ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f));
    const std::vector<uint8_t> bytes = WriteInMemoryForm(*material);
    Material* copy = Material::CreateObjectFromCode();
    ASSERT_TRUE(ReadInMemoryForm(*copy, bytes));
    // Reading only fills the fields; the material has to be woken before its shader and sheet are
    // used.
    copy->AwakeAfterLoad(AwakeMode(1));
    // The same bytes again show that waking added nothing: every declared property was already
    // saved.
    EXPECT_EQ(WriteInMemoryForm(*copy), bytes);
    EXPECT_EQ(copy->GetTexture(PropertyName("_MainTex")), texture);
    // The texture must arrive in both stores, the saved reference and the texture entry of the
    // sheet.
    EXPECT_EQ(copy->GetProperties()->GetTexEnv(PropertyName("_MainTex"))->GetTexture(), texture);
    EXPECT_EQ(copy->GetActualRenderQueue(), 2001);

    FileTestFolder folder;
    {
        DataBuilder builder;
        std::string error;
        // The material refers to the shader and the texture by their ids in the same file. It
        // leaves out "_Offset" on purpose, so that loading has a default to fill in.
        const std::string description = std::string(R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
            { "id": 1, "class": "Shader", "fields": { "m_Script": )") + JsonQuote(kMaterialShader) +
                                        R"( } },
            { "id": 2, "class": "Texture2D", "pixels": { "width": 2, "height": 2, "pattern": "solid",
                                                          "colors": [[1, 2, 3, 4]] } },
            { "id": 3, "class": "Material", "fields": { "m_Name": "built", "m_Shader": { "id": 1 },
              "m_ShaderKeywords": ["SHADOWS_SOFT"], "m_CustomRenderQueue": 0,
              "m_SavedProperties": {
                "m_TexEnvs": [[{ "name": "_MainTex" }, { "m_Texture": { "id": 2 }, "m_Scale": [2, 2], "m_Offset": [0, 1] }]],
                "m_Floats": [[{ "name": "_Cut" }, 0.125]],
                "m_Colors": [[{ "name": "_Color" }, [0.5, 0.5, 0.5, 1]]] } } } ] } ] })";
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Everything made so far is destroyed, so what is found below can only come from the file. The
    // fixture's shader and the pointers above are dead from here on.
    DestroyAllObjects();
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();
    // Set before the material is loaded, as the saved 0.5 is converted when the sheet is built and
    // then reads about 0.214.
    s_ColorSpace = 1;
    // Dereferencing loads the object on demand, along with what it refers to.
    Material* built =
        PPtr<Material>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3)).Dereference();
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(built->GetName(), "built");
    ASSERT_NE(built->GetShader(), nullptr);
    EXPECT_EQ(built->GetShader()->GetShaderName(), "Test/Material");
    EXPECT_EQ(built->GetShaderKeywordSet(), ShaderKeywordMask(9));
    // The 0 from the file wins over the 3000 of the shader's tag.
    EXPECT_EQ(built->GetActualRenderQueue(), 0);
    EXPECT_EQ(built->GetFloat(PropertyName("_Cut")), 0.125f);
    EXPECT_FLOAT_EQ(built->GetProperties()->GetVector(PropertyName("_Color")).x, kLinearHalf);
    Texture* loaded = built->GetTexture(PropertyName("_MainTex"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(built->GetProperties()->GetTexEnv(PropertyName("_MainTex"))->GetTexture(), loaded);
    // The w component is the offset's y, given as 1 in the description.
    EXPECT_EQ(built->GetProperties()->GetVector(PropertyName("_MainTex_ST")).w, 1.0f);
    // Written again, it holds the defaults it lacked (here: "_Offset").
    EXPECT_EQ(built->GetSavedProperties().m_Colors.count(Key("_Offset")), 1u);
    // Undone in reverse: the objects first, then the manager they were loaded through, then the
    // path it read from.
    DestroyAllObjects();
    DeletePersistentManager();
    ClearBasePath();
}

// Cuts the stream of a material, a script mapper and a shader at each possible length. Reading
// must report failure every time and must not run past the end.
TEST_F(MaterialTest, EveryTruncationOfTheStreamsIsReadSafely)
{
    Material* material = NewMaterial();
    material->SetShaderKeywords({"KEY_A"});
    ScriptMapper* mapper = InstallMapper();
    mapper->AddShader(PPtr<Shader>(shader), "Test/Material");
    // The shader lists itself as a dependency so that the list is not empty, and cuts inside its
    // entries are tried as well.
    shader->GetDependencies().push_back(PPtr<Shader>(shader));
    Material* materialReader = Material::CreateObjectFromCode();
    ScriptMapper* mapperReader = KELTO_NEW(ScriptMapper, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mapperReader);
    Shader* shaderReader = NewShader("");
    const struct
    {
        Object* written;
        Object* reader;
    } cases[] = {{material, materialReader}, {mapper, mapperReader}, {shader, shaderReader}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes = WriteInMemoryForm(*c.written);
        // The full stream has to be readable first, so that the failures below are due to the
        // missing bytes alone.
        ASSERT_TRUE(ReadInMemoryForm(*c.reader, bytes)) << c.written->GetClassName();
        ConsoleCapture quiet; // each short read is reported
        // Runs from 0, an empty stream, to one byte short of the whole: 100 bytes give 100
        // attempts. The same reader is used throughout, so each read also starts from whatever the
        // failed one before left in it.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            const std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
            EXPECT_FALSE(ReadInMemoryForm(*c.reader, truncated)) << c.written->GetClassName() << " " << length;
        }
    }
}
