// Templates and "resource" entries of data-builder descriptions, as a game's
// data folder uses them: one prefab graph made for several names with their
// own values, each entered in the resources container and loaded by scripts
// by path and type.
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Player/ResourceManager.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace Aotrun;
using KeltoEngine::Resources;

namespace
{
// Three crates from one graph (game object, transform, mesh); the second
// gives its own scale, the third its own mesh shape.
const char kCrates[] = R"json({ "files": [
  { "name": "mainData", "objects": [ { "id": 1, "class": "ResourceManager" } ] },
  { "name": "resources.assets",
    "objects": [ { "id": 1, "class": "Texture2D", "fields": { "m_Name": "label" }, "resource": "Labels/Plain" } ],
    "templates": [ {
      "idBase": 100, "idStride": 10,
      "defaults": { "shape": "cube", "scale": 1 },
      "objects": [
        { "id": 1, "class": "GameObject", "resource": "Crates/${name}",
          "fields": { "m_Name": "${name}", "m_Component": [[4, { "id": 2 }]] } },
        { "id": 2, "class": "Transform",
          "fields": { "m_GameObject": { "id": 1 }, "m_LocalScale": { "x": "${scale}", "y": "${scale}", "z": 1 } } },
        { "id": 3, "class": "Mesh", "shape": "${shape}", "fields": { "m_Name": "${name} (${shape})" },
          "resource": "Crates/${name} mesh" } ],
      "instances": [ { "name": "Small" }, { "name": "Large", "scale": 2.5 }, { "name": "Round", "shape": "icosphere" } ]
    } ] } ] })json";

// One template object with the object under test spliced into the template.
std::string TemplateWith(const std::string& templateBody)
{
    // Puts the body in as the only template of the only file, so every place in an expected error
    // starts with "files[0].templates[0]".
    return R"({ "files": [ { "name": "level0", "templates": [ )" + templateBody + " ] } ] }";
}

// Writes a description to a data folder of its own and clears away what was loaded from it. Each
// test that calls Build() gets a fresh folder, and the objects loaded from it must not outlive it.
class DescriptionTemplateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test that never called Build() has no folder and nothing to clear.
        if (!m_Data)
            return;
        // Takes every object with a positive instance ID, including those loaded only through
        // references. AotrunManager is left out, so it stays for the tests that follow. The
        // objects are handed to m_Data, so this has to come before the reset below.
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
            if (instanceID > 0 && object->GetClassID() != ClassID::AotrunManager)
                m_Data->DestroyLater(instanceID);
        });
        m_Data.reset();
    }
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void Build(const std::string& description)
    {
        // Starts a new folder, replacing the one of an earlier call.
        m_Data.emplace();
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
    }

    // Empty until Build(), which is how TearDown() tells whether there is anything to clear.
    std::optional<TestDataFolder> m_Data;
};
} // namespace

TEST_F(DescriptionTemplateTest, EachInstanceIsItsOwnGraphWithItsValuesAndLoadsAsAResource)
{
    ASSERT_NO_FATAL_FAILURE(Build(kCrates));
    ResourceManager* manager = m_Data->Load<ResourceManager>("mainData", 1);
    ASSERT_NE(manager, nullptr);
    // Resources::Load() is given no manager, so the loaded one has to be in the context before the
    // first call.
    SetManagerInContext(ManagerContext::kResourceManager, manager);

    // Expected values after the defaults (scale 1, "cube") are merged in. Small gives neither and
    // gets both, Large replaces only the scale and stays a cube, Round replaces only the shape and
    // keeps scale 1.
    const struct
    {
        const char* name;
        float scale;
        const char* mesh;
    } crates[] = {{"Small", 1.0f, "Small (cube)"}, {"Large", 2.5f, "Large (cube)"}, {"Round", 1.0f, "Round (icosphere)"}};
    // Instance IDs met so far, across all crates; a repeated one means two names led to the same
    // object.
    std::set<int32_t> seen;
    for (const auto& crate : crates)
    {
        SCOPED_TRACE(crate.name);
        // The path is written "crates/" here but "Crates/" in the description, so this also checks
        // that the lookup ignores case.
        Ref<KeltoEngine::Object> loaded = Resources::Load(System::String::New(std::string("crates/") + crate.name),
                                                          TypeObjectOf<KeltoEngine::GameObject>());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->get_name()->ToUtf8(), crate.name);
        // Goes from the script object to the native one by instance ID, as the transform is
        // checked on the native side.
        auto* native = dynamic_cast<Kelto::GameObject*>(Object::FindByInstanceID(loaded->GetInstanceID()));
        ASSERT_NE(native, nullptr);
        EXPECT_TRUE(seen.insert(native->GetInstanceID()).second) << "each instance is its own object";
        Transform* transform = native->GetTransform();
        ASSERT_NE(transform, nullptr);
        // Exact comparison is fine: 1 and 2.5 are both exact as floats.
        EXPECT_EQ(transform->GetLocalScale().x, crate.scale);
        // The mesh is a resource of its own, under a path made from the name.
        const auto range = manager->GetPathRange(std::string("Crates/") + crate.name + " mesh");
        // An empty range has no entry to dereference, so the test has to stop here instead of
        // going on.
        ASSERT_NE(range.first, range.second);
        Mesh* mesh = dynamic_cast<Mesh*>(range.first->second.Dereference());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(std::string(mesh->GetName()), crate.mesh);
        // The name alone would not show that the shape was generated; the vertices do.
        EXPECT_GT(mesh->GetVertexCount(), 0u);
    }
    // The crate's preload record names its transform.
    EXPECT_FALSE(manager->GetDependentAssets().empty());
    // One texture, plus a game object and a mesh for each of three crates: 1 + 3 * 2 = 7. The
    // transforms have no "resource" and are not entered.
    EXPECT_EQ(manager->GetContainer().size(), 7u);
}

TEST(DescriptionTemplate, MistakesFailNamingTheirPlace)
{
    // Shared by most cases. It needs both ${name} and ${tint}, so an instance without a tint fails
    // at the field that uses it.
    const char* const graph = R"("objects": [ { "id": 1, "class": "GameObject", "fields": { "m_Name": "${name} ${tint}" } } ])";
    // Each description holds one mistake, paired with the part of the message that gives its
    // place. In the stride case, object IDs must lie between 1 and the stride minus one, so with a
    // stride of 2 only ID 1 is allowed and ID 2 is refused. The last case shows that resource
    // paths differing only in case, "T" and "t", count as the same.
    const struct
    {
        std::string description;
        const char* error;
    } cases[] = {
        {TemplateWith(std::string(R"({ "idBase": 0, "idStride": 10, )") + graph +
                      R"(, "instances": [ { "name": "A", "tint": "red" }, { "name": "B" } ] })"),
         "files[0].templates[0].instances[1].objects[0].fields.m_Name: no value for '${tint}'"},
        {TemplateWith(std::string(R"({ "idBase": 0, "idStride": 10, )") + graph +
                      R"(, "instances": [ { "name": "A", "tint": 1 }, { "name": "A", "tint": 2 } ] })"),
         "files[0].templates[0].instances[1]: the name 'A' is given twice"},
        {TemplateWith(std::string(R"({ "idBase": 0, "idStride": 10, )") + graph +
                      R"(, "instances": [ { "tint": 1 } ] })"),
         "files[0].templates[0].instances[0]: an instance needs a \"name\""},
        {TemplateWith(R"({ "idBase": 0, "idStride": 2, "objects": [ { "id": 2, "class": "GameObject" } ], "instances": [] })"),
         "files[0].templates[0].objects[0]: a template object needs an \"id\" from 1 to 1"},
        {TemplateWith(std::string(R"({ "idStride": 10, )") + graph + R"(, "instances": [] })"),
         "files[0].templates[0]: a template needs a whole \"idBase\""},
        // The made objects meet the same checks as written ones, at their place.
        {TemplateWith(R"({ "idBase": 0, "idStride": 10, "objects": [ { "id": 1, "class": "GameObject", "fields": { "m_Name": "${v}" } } ],
                           "instances": [ { "name": "A", "v": 5 } ] })"),
         "files[0].templates[0].instances[0].objects[0]: m_Name: expects"},
        {R"({ "files": [ { "name": "level0", "objects": [ { "id": 1, "class": "Texture2D", "resource": "T" },
                                                         { "id": 2, "class": "Texture2D", "resource": "t" } ] } ] })",
         "files[0].objects[1].resource: the resource path 't' is given twice"},
    };
    for (const auto& test : cases)
    {
        // A new builder for each case, so nothing read from an earlier description can cause or
        // hide an error.
        DataBuilder builder;
        std::string error;
        EXPECT_FALSE(LoadJsonDescription(test.description, builder, error)) << test.description;
        // Searches for the text instead of comparing the whole message, since some expected texts
        // stop partway, such as "m_Name: expects".
        EXPECT_NE(error.find(test.error), std::string::npos) << test.description << "\n  gave: " << error;
    }
    // Entries without a container to enter them into.
    DataBuilder builder;
    std::string error;
    // Loading succeeds, because whether a container exists is settled only when a file is built.
    ASSERT_TRUE(LoadJsonDescription(R"({ "files": [ { "name": "level0", "objects": [
        { "id": 1, "class": "Texture2D", "resource": "Lone" } ] } ] })",
                                    builder, error))
        << error;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(builder.BuildFile("level0", bytes));
    EXPECT_NE(builder.GetError().find("need a ResourceManager in the build"), std::string::npos) << builder.GetError();
}

// Scenes and their variants: one file graph made per instance, its own
// values winning over the template's defaults.
TEST(DescriptionTemplate, FileTemplatesMakeOneFilePerInstance)
{
    // Both made files use IDs 1 and 2. That is no clash, since IDs count within a file, and so
    // this template needs no "idBase" or "idStride". The file's own name is a placeholder too,
    // filled from each instance's "file".
    const char description[] = R"({ "files": [],
      "fileTemplates": [ { "defaults": { "label": "plain" },
        "files": [ { "name": "${file}", "objects": [
          { "id": 1, "class": "GameObject", "fields": { "m_Name": "${name} ${label}", "m_Component": [[4, { "id": 2 }]] } },
          { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 } } } ] } ],
        "instances": [ { "name": "Title", "file": "level1" }, { "name": "Title_Tablet", "file": "level2", "label": "tall" } ] } ] })";
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
    // Title gives no label and takes the default "plain"; Title_Tablet gives "tall", which wins.
    const std::pair<const char*, const char*> made[] = {{"level1", "Title plain"}, {"level2", "Title_Tablet tall"}};
    for (const auto& [file, name] : made)
    {
        // Looked up by file and ID together, as ID 1 exists in both files.
        Object* root = builder.FindObject(file, 1);
        ASSERT_NE(root, nullptr) << file;
        EXPECT_STREQ(root->GetName(), name);
        auto* transform = dynamic_cast<Transform*>(builder.FindObject(file, 2));
        ASSERT_NE(transform, nullptr);
        // Compares pointers, because the other file's root has the same ID and would pass a check
        // by number.
        EXPECT_EQ(transform->GetGameObjectPtr(), root) << "references stay within the made file";
    }
}

// Generated content the game's pictures and sounds use: a bordered panel (the
// border colour the border's width in from every edge) and a noise burst.
TEST(DescriptionTemplate, PanelsAndNoiseBurstsAreGenerated)
{
    DataBuilder builder;
    std::string error;
    ASSERT_TRUE(LoadJsonDescription(R"({ "files": [ { "name": "level0", "objects": [
        { "id": 1, "class": "Texture2D", "pixels": { "width": 8, "height": 6, "format": "RGBA32", "pattern": "panel",
                                                      "cell": 2, "colors": [[10, 20, 30, 255], [200, 210, 220, 255]] } },
        { "id": 2, "class": "AudioClip", "sound": { "waveform": "noise", "seconds": 0.1, "rate": 8000 } } ] } ] })",
                                    builder, error))
        << error;
    auto* panel = dynamic_cast<Texture2D*>(builder.FindObject("level0", 1));
    ASSERT_NE(panel, nullptr);
    const uint8_t* pixels = panel->GetRawImageData();
    // The picture as text, one character per pixel, so that a failure shows the shape: '#' for the
    // second colour, '.' for the first and '?' for anything else.
    std::string rows;
    for (int y = 0; y < 6; ++y)
    {
        // Each RGBA32 pixel takes 4 bytes and only its red byte is read, which is enough to tell
        // 10 from 200. Pixel (2, 2) starts at byte (2 * 8 + 2) * 4 = 72.
        for (int x = 0; x < 8; ++x)
            rows += pixels[(y * 8 + x) * 4] == 200 ? '#' : pixels[(y * 8 + x) * 4] == 10 ? '.' : '?';
        rows += '\n';
    }
    // A border 2 wide on an 8 by 6 picture leaves 8 - 4 = 4 columns and 6 - 4 = 2 rows of the
    // inner colour.
    EXPECT_EQ(rows, "########\n########\n##....##\n##....##\n########\n########\n");
    auto* burst = dynamic_cast<AudioClip*>(builder.FindObject("level0", 2));
    ASSERT_NE(burst, nullptr);
    // 0.1 s at 8,000 Hz is 800 samples, or 1,600 bytes at 2 bytes each. The clip's data must be
    // larger than the bare samples.
    EXPECT_GT(burst->GetAudioData().size(), 1600u) << "0.1 s of 16-bit samples at 8,000 Hz";
    // A bad waveform names its place.
    DataBuilder refused;
    // Uses a builder of its own, so the objects loaded above play no part in the refusal.
    EXPECT_FALSE(LoadJsonDescription(R"({ "files": [ { "name": "level0", "objects": [
        { "id": 1, "class": "AudioClip", "sound": { "waveform": "square" } } ] } ] })",
                                     refused, error));
    EXPECT_NE(error.find("files[0].objects[0].sound.waveform: expects \"sine\" or \"noise\""), std::string::npos) << error;
}
