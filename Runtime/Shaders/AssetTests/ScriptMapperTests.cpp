/*
 * Checks how shaders are found by name, with a live object model behind each test. A name is
 * looked up as given and, failing that, retried through a table of old names. The same lookup
 * serves shader dependencies, which come either from a baked list or from the mapper in the
 * manager context. Each test installs its mapper first, then makes shaders from short texts and
 * registers them by hand with AddShader. The last test follows the mapper's data through bytes and
 * back, and through the type tree that describes them.
 */
#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/GraphicsDevice/CurrentShaderName.h"

#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include <cstring>

namespace
{
// Gives back the shader it was handed, so that making and flagging nest in one expression and the
// flags are in place before AddShader sees the shader.
Shader* Hidden(Shader* shader, int hideFlags)
{
    shader->SetHideFlags(hideFlags);
    return shader;
}
} // namespace

TEST_F(ShaderAssetTest, MapperLookupTable)
{
    ScriptMapper* mapper = InstallMapper();
    Shader* specular = NewShader(R"(Shader "Specular" { SubShader { Pass { } } })");
    Shader* alphaGlossy = NewShader(R"(Shader "Alpha/Glossy" { SubShader { Pass { } } })");
    Shader* transparentSpecular = NewShader(R"(Shader "Transparent/Specular" { SubShader { Pass { } } })");
    Shader* diffuse = NewShader(R"(Shader "Diffuse" { SubShader { Pass { } } })");
    Shader* visibleTwin = NewShader(R"(Shader "Twin" { SubShader { Pass { } } })");
    // 1 | 4 | 8 is 13, the same value the two shaders named Hidden get below.
    Shader* hiddenTwin = Hidden(NewShader(R"(Shader "Twin" { SubShader { Pass { } } })"), 1 | 4 | 8);
    Shader* hiddenA = Hidden(NewShader(R"(Shader "Hidden" { SubShader { Pass { } } })"), 13);
    Shader* hiddenB = Hidden(NewShader(R"(Shader "Hidden" { SubShader { Pass { } } })"), 13);
    Shader* partlyHidden = Hidden(NewShader(R"(Shader "Partly" { SubShader { Pass { } } })"), 0);
    // 1 | 4 is 5 and lacks the 8, so this shader still counts as visible and competes with its
    // twin on instance ID.
    Shader* partlyHiddenLater = Hidden(NewShader(R"(Shader "Partly" { SubShader { Pass { } } })"), 1 | 4);
    // Three names are registered twice. That works because the mapper's map is keyed by the shader
    // and not by the name, so equal names can stand side by side.
    for (Shader* shader : {specular, alphaGlossy, transparentSpecular, diffuse, visibleTwin, hiddenTwin, hiddenA,
                           hiddenB, partlyHidden, partlyHiddenLater})
        mapper->AddShader(PPtr<Shader>(shader), shader->GetShaderName());

    // Equal names are walked in ascending instance-ID order.
    auto lower = [](Shader* x, Shader* y) { return x->GetInstanceID() < y->GetInstanceID() ? x : y; };
    // Picks whichever of the two lower rejects. Instance IDs are handed out at run time, so the
    // expected winner is worked out from them and not from the order of creation.
    auto higher = [&](Shader* x, Shader* y) { return lower(x, y) == x ? y : x; };
    const struct
    {
        const char* name;
        Shader* expected;
    } cases[] = {
        {" Glossy", specular},                 // renamed: retried with the current name
        {"Specular", specular},
        {"Alpha/Glossy", alphaGlossy},         // registered itself: the rename is only a retry
        {"diffuse", nullptr},                  // case matters, and it is no old name
        {" Diffuse", diffuse},
        {"Diffuse Fast", nullptr},             // renamed, but nothing bears the current name
        {"Twin", visibleTwin},                 // the later one is hidden with 1, 4 and 8
        {"Hidden", lower(hiddenA, hiddenB)},   // all hidden: the first
        {"Partly", higher(partlyHidden, partlyHiddenLater)}, // 1 and 4 alone do not hide: the last
        {"Nothing", nullptr},
    };
    // The quotes in the failure message make a leading space visible, which is all that sets "
    // Diffuse" apart from "Diffuse".
    for (const auto& c : cases)
        EXPECT_EQ(mapper->FindShader(c.name), c.expected) << '"' << c.name << '"';

    // The rename table is asked directly here. It answers with a name whether or not such a shader
    // is registered: no shader in this test is called Nature/Terrain/Diffuse.
    EXPECT_STREQ(LookupShaderRename("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    EXPECT_STREQ(LookupShaderRename(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    // The leading space belongs to the old name. Without it there is no entry, and the answer is
    // null.
    EXPECT_EQ(LookupShaderRename("Diffuse (fast)"), nullptr);
}

TEST_F(ShaderAssetTest, DependencyLookupsBakedAndThroughTheMapper)
{
    // FindShaderForDependency is given no mapper, so it depends on the one InstallMapper puts in
    // the manager context.
    ScriptMapper* mapper = InstallMapper();
    Shader* specular = NewShader(R"(Shader "Specular" { SubShader { Pass { } } })");
    Shader* other = NewShader(R"(Shader "Other" { SubShader { Pass { } } })");
    mapper->AddShader(PPtr<Shader>(specular), "Specular");
    mapper->AddShader(PPtr<Shader>(other), "Other");
    SetCurrentShaderName("Being/Built");

    // Baked: only the list, by declared name or the current name of an old one.
    std::vector<PPtr<Shader>> list = {PPtr<Shader>(specular)};
    // Other is registered in the mapper, yet a baked lookup must miss it because the list does not
    // hold it.
    EXPECT_EQ(FindShaderForDependency("Other", list, true), nullptr);
    EXPECT_EQ(FindShaderForDependency("Specular", list, true), specular);
    EXPECT_EQ(FindShaderForDependency(" Glossy", list, true), specular);
    // A baked lookup leaves the list as it was, even after a hit through an old name.
    EXPECT_EQ(list.size(), 1u);

    // Through the mapper: recorded once however often it is asked.
    std::vector<PPtr<Shader>> found;
    // The list starts empty and grows in the order of first finds: Other, nothing for the repeat,
    // Specular under its old name, nothing for the miss. Four calls leave two entries.
    EXPECT_EQ(FindShaderForDependency("Other", found, false), other);
    EXPECT_EQ(FindShaderForDependency("Other", found, false), other);
    EXPECT_EQ(FindShaderForDependency(" Glossy", found, false), specular);
    EXPECT_EQ(FindShaderForDependency("Missing", found, false), nullptr);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(found[1].GetInstanceID(), specular->GetInstanceID());

    // An unloaded shader is parsed again before it is handed out; the name
    // of the shader being built survives it.
    std::vector<int32_t> ids;
    // The IDs collected here go unused, because the lookup that follows has to bring the shader
    // back by itself.
    Shader::UnloadAllShaders(ids);
    EXPECT_EQ(FindShaderForDependency("Other", found, false), other);
    EXPECT_NE(other->GetRuntimeShader(), nullptr);
    EXPECT_EQ(GetCurrentShaderName(), "Being/Built");
}

TEST_F(ShaderAssetTest, MapperTransferKeepsTheFirstOfAnInstanceIDAndRebuildsTheIndex)
{
    ScriptMapper* mapper = InstallMapper();
    Shader* a = NewShader(R"(Shader "A" { SubShader { Pass { } } })");
    Shader* b = NewShader(R"(Shader "B" { SubShader { Pass { } } })");
    // The names differ from the ones the shaders declare, which shows that the mapper stores the
    // name it was given. Adding b before a keeps the order of adding apart from the order of
    // creation.
    mapper->AddShader(PPtr<Shader>(b), "Bee");
    mapper->AddShader(PPtr<Shader>(a), "Ay");
    std::vector<uint8_t> bytes = WriteInMemoryForm(*mapper);
    // The count, then the entries in ascending instance-ID order.
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    ASSERT_EQ(count, 2);
    int32_t firstID;
    std::memcpy(&firstID, bytes.data() + 4, 4);
    EXPECT_EQ(firstID, std::min(a->GetInstanceID(), b->GetInstanceID()));

    // A stream that names one shader twice keeps the first name.
    std::vector<uint8_t> twice = {2, 0, 0, 0};
    // One entry is the ID, four zero bytes that fill up the eight-byte pointer, the length, the
    // characters without a terminator, and zeros up to a multiple of four. "First" takes 4 + 4 + 4
    // + 5 = 17 bytes, padded to 20, so the stream grows from 4 to 24 bytes.
    auto appendEntry = [&](int32_t id, const char* name) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&id);
        twice.insert(twice.end(), p, p + 4);
        twice.insert(twice.end(), {0, 0, 0, 0});
        const int32_t length = int32_t(std::strlen(name));
        p = reinterpret_cast<const uint8_t*>(&length);
        twice.insert(twice.end(), p, p + 4);
        twice.insert(twice.end(), name, name + length);
        // The padding is counted on the whole stream, which works per entry because each entry
        // starts on a multiple of four.
        while (twice.size() % 4)
            twice.push_back(0);
    };
    appendEntry(a->GetInstanceID(), "First");
    appendEntry(a->GetInstanceID(), "Second");
    ScriptMapper* copy = KELTO_NEW(ScriptMapper, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(copy);
    ASSERT_TRUE(ReadInMemoryForm(*copy, twice));
    EXPECT_EQ(copy->FindShader("First"), a);
    // The dropped name must be missing from the lookup index too, not just from the map.
    EXPECT_EQ(copy->FindShader("Second"), nullptr);
    ASSERT_EQ(copy->GetShaders().GetObjectToName().size(), 1u);

    // Round trip.
    ASSERT_TRUE(ReadInMemoryForm(*copy, bytes));
    EXPECT_EQ(copy->FindShader("Ay"), a);
    EXPECT_EQ(copy->FindShader("Bee"), b);
    EXPECT_EQ(WriteInMemoryForm(*copy), bytes);
    EXPECT_TRUE(copy->IgnoreInDependencyScan());

    TypeTree tree;
    GenerateTypeTree(*mapper, tree, kTransferNoFlags);
    // The path runs through the Array and data nodes of the map to the first and second of a pair.
    // These names and types describe the stored form, so a change to them changes the format.
    const TypeTree* map = FindInTypeTreeByPath(tree, "m_Shaders.m_ObjectToName");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_Type, "map");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Shaders")->m_Type, "NameToObjectMap");
    const TypeTree* first = FindInTypeTreeByPath(tree, "m_Shaders.m_ObjectToName.Array.data.first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Type, "PPtr<Shader>");
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Shaders.m_ObjectToName.Array.data.second")->m_Type, "string");
}
