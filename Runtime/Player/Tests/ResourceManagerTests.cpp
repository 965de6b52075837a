// The resources container: stored form, paths matched lower-cased, equal
// paths in stored order, dependencies preloaded (cycles included), folders
// loaded whole; and the built-in resources found by (name, class).
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Scripting/ScriptAsset.h"

#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>

namespace
{
using ResourceManagerTest = SettingsTest;
using BuiltinResourcesTest = SettingsTest;

// resources.assets: textures 1 ("a"), 2 ("upper"), 4, 5, 6; mesh 3; a game
// object 10 with its transform 11. Texture 1 needs 4; 4 needs 5 and 1; 5
// needs 4 (a cycle); 6 cannot be loaded (no such object 7).
const char kResources[] = R"({ "files": [
    { "name": "resources.assets", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "a" } },
        { "id": 2, "class": "Texture2D", "fields": { "m_Name": "upper" } },
        { "id": 3, "class": "Mesh", "fields": { "m_Name": "a mesh" } },
        { "id": 4, "class": "Texture2D", "fields": { "m_Name": "four" } },
        { "id": 5, "class": "Texture2D", "fields": { "m_Name": "five" } },
        { "id": 6, "class": "Texture2D", "fields": { "m_Name": "six" } },
        { "id": 10, "class": "GameObject", "fields": { "m_Name": "prefab", "m_Component": [ [ 4, { "id": 11 } ] ] } },
        { "id": 11, "class": "Transform", "fields": { "m_GameObject": { "id": 10 } } } ] },
    { "name": "mainData", "objects": [
        { "id": 1, "class": "ResourceManager", "fields": {
            "m_Container": [
                [ "textures/a", { "file": "resources.assets", "id": 1 } ],
                [ "textures/a", { "file": "resources.assets", "id": 3 } ],
                [ "Textures/Upper", { "file": "resources.assets", "id": 2 } ],
                [ "textures/b/six", { "file": "resources.assets", "id": 6 } ],
                [ "texturesque", { "file": "resources.assets", "id": 5 } ],
                [ "prefabs/hero", { "file": "resources.assets", "id": 10 } ] ],
            "m_DependentAssets": [
                { "m_Object": { "file": "resources.assets", "id": 5 },
                  "m_Dependencies": [ { "file": "resources.assets", "id": 4 } ] },
                { "m_Object": { "file": "resources.assets", "id": 4 },
                  "m_Dependencies": [ { "file": "resources.assets", "id": 5 }, { "file": "resources.assets", "id": 1 } ] },
                { "m_Object": { "file": "resources.assets", "id": 1 },
                  "m_Dependencies": [ { "file": "resources.assets", "id": 4 } ] } ] } } ] } ] })";

// A null entry becomes 0 instead of being left out, so positions still line up when the result is
// compared with an expected list.
std::vector<int32_t> InstanceIDs(const std::vector<Object*>& objects)
{
    std::vector<int32_t> ids;
    for (const Object* object : objects)
        ids.push_back(object ? object->GetInstanceID() : 0);
    return ids;
}
} // namespace

TEST_F(ResourceManagerTest, PathsMatchLowerCasedAndEqualPathsKeepTheirOrder)
{
    Build(kResources);
    ResourceManager* manager = Load<ResourceManager>("mainData", 1);
    ASSERT_NE(manager, nullptr);
    // Expected objects are named by their local ID in the file. This turns such an ID into the
    // runtime instance ID, which is what the loaded pointers report.
    const auto id = [&](int32_t localID) { return m_Data->InstanceIDOf("resources.assets", localID); };

    // The query is lower-cased before the search, so capitals in it do not matter. Two entries
    // share this key, and the range gives them in stored order, texture 1 before mesh 3.
    const ResourceManager::Range range = manager->GetPathRange("TEXTURES/A");
    ASSERT_EQ(std::distance(range.first, range.second), 2);
    EXPECT_EQ(range.first->second.GetInstanceID(), id(1));
    EXPECT_EQ(std::next(range.first)->second.GetInstanceID(), id(3));
    // A key stored with capitals is never found; an absent path is empty.
    EXPECT_EQ(manager->GetPathRange("Textures/Upper").first, manager->GetPathRange("Textures/Upper").second);
    EXPECT_EQ(manager->GetPathRange("nothing").first, manager->GetPathRange("nothing").second);

    // A query matches its class and the classes derived from it. That is why the NamedObject query
    // below can accept both textures and meshes.
    const ClassIDAssetTypeQuery textures(ClassID::Texture2D);
    const ClassIDAssetTypeQuery meshes(ClassID::Mesh);
    const ClassIDAssetTypeQuery named(ClassID::NamedObject);
    const ClassIDAssetTypeQuery transforms(ClassID::Transform);
    const ClassIDAssetTypeQuery gameObjects(ClassID::GameObject);
    EXPECT_EQ(manager->Load("Textures/A", textures)->GetInstanceID(), id(1));
    EXPECT_EQ(manager->Load("textures/a", meshes)->GetInstanceID(), id(3));
    // Both assets at this path are named objects, and the first one in stored order is returned.
    // Changing the order of equal keys would change this answer.
    EXPECT_EQ(manager->Load("textures/a", named)->GetInstanceID(), id(1));
    // The path exists, but neither of its assets is a game object, so the result is null, just as
    // for an unknown path.
    EXPECT_EQ(manager->Load("textures/a", gameObjects), nullptr);
    EXPECT_EQ(manager->Load("Textures/Upper", textures), nullptr);
    // A prefab answers its component of the asked class.
    EXPECT_EQ(manager->Load("Prefabs/Hero", gameObjects)->GetInstanceID(), id(10));
    EXPECT_EQ(manager->Load("Prefabs/Hero", transforms)->GetInstanceID(), id(11));
    EXPECT_EQ(manager->Load("Prefabs/Hero", meshes), nullptr);

    // Folders: "textures" covers "textures/..." but not "texturesque".
    std::vector<Object*> all;
    // The folder name may have capitals and a trailing slash. Mesh 3 is in the folder but fails
    // the class query, and "Textures/Upper" is passed over because its stored capitals never
    // match. Texture 6, one folder deeper, is included.
    manager->LoadAll("Textures/", textures, all);
    EXPECT_EQ(InstanceIDs(all), (std::vector<int32_t>{id(1), id(6)}));
    // The list is emptied so that the count below covers the second call alone.
    all.clear();
    // An empty folder name covers the whole container, including the key stored with capitals. Six
    // entries less the prefab leave the five that are counted.
    manager->LoadAll("", named, all);
    // Every named asset; the prefab is a game object and its transform is not named.
    EXPECT_EQ(all.size(), 5u);
}

TEST_F(ResourceManagerTest, DependenciesArePreloadedOnceEachThroughCycles)
{
    Build(kResources);
    ResourceManager* manager = Load<ResourceManager>("mainData", 1);
    ASSERT_NE(manager, nullptr);
    const auto id = [&](int32_t localID) { return m_Data->InstanceIDOf("resources.assets", localID); };
    // The IDs are handed over before anything is loaded. Textures 4 and 5 come into memory as a
    // side effect of loading 1, and the test never holds pointers to them that it could clean up
    // by.
    for (int32_t localID : {1, 4, 5})
        m_Data->DestroyLater(id(localID));

    // Read records are sorted by the asset's instance ID.
    const auto& records = manager->GetDependentAssets();
    // The JSON lists the records for 5, 4 and 1 in that order, so an ascending sequence here shows
    // that reading sorted them. The strict comparison in the loop also rules out two records for
    // one asset.
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_LT(records[i - 1].m_Object.GetInstanceID(), records[i].m_Object.GetInstanceID());

    // Neither dependency may be in memory yet, or finding them after the load would prove nothing.
    EXPECT_EQ(Object::FindByInstanceID(id(4)), nullptr);
    EXPECT_EQ(Object::FindByInstanceID(id(5)), nullptr);
    // Loading 1 follows its record to 4, from there to 5 and back to 1, and from 5 to 4 again.
    // Assets already visited are not expanded a second time, otherwise this walk would not end.
    Object* a = manager->Load("textures/a", ClassIDAssetTypeQuery(ClassID::Texture2D));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(Object::FindByInstanceID(id(4)), nullptr);
    EXPECT_NE(Object::FindByInstanceID(id(5)), nullptr);
    // An asset without a record preloads nothing, and does not fail.
    manager->PreloadDependencies(id(2));
    // Preloading concerns the dependencies and not the asset itself, so texture 2 stays out of
    // memory.
    EXPECT_EQ(Object::FindByInstanceID(id(2)), nullptr);
}

TEST_F(ResourceManagerTest, MissingDependenciesAreSkippedAndTheRecordStillExpanded)
{
    // This manager starts empty and is filled through AddResource and AddDependencies, so the
    // lookups also cover entries that were not read from a file.
    ResourceManager* manager = NewObject<ResourceManager>();
    Build(kResources);
    const auto id = [&](int32_t localID) { return m_Data->InstanceIDOf("resources.assets", localID); };
    // The file has no object 7, yet an instance ID can be had for it. That gives a reference that
    // is not null but cannot be loaded.
    const int32_t missing = m_Data->InstanceIDOf("resources.assets", 7);
    m_Data->DestroyLater(id(5));
    manager->AddResource("X", PPtr<Object>(id(6))); // stored lower-cased, found in any case
    // Together the two records form the chain 6, 7, 5 with a gap in the middle. Texture 5 can be
    // reached only through the record of the missing object.
    manager->AddDependencies(PPtr<Object>(id(6)), {PPtr<Object>(missing)});
    manager->AddDependencies(PPtr<Object>(missing), {PPtr<Object>(id(5))});
    ConsoleCapture console;
    ASSERT_NE(manager->Load("X", ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    ASSERT_NE(manager->Load("x", ClassIDAssetTypeQuery(ClassID::Texture2D)), nullptr);
    m_Data->DestroyLater(id(6));
    // Texture 5 is in memory, so the failed load of 7 neither stopped the walk nor kept its record
    // from being followed.
    EXPECT_NE(Object::FindByInstanceID(id(5)), nullptr);
}

TEST_F(ResourceManagerTest, StoredFormAndItsTypeTree)
{
    Build(kResources);
    ResourceManager* manager = Load<ResourceManager>("mainData", 1);
    ASSERT_NE(manager, nullptr);
    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    EXPECT_EQ(tree.m_Type, "ResourceManager");
    ASSERT_EQ(tree.m_Children.size(), 2u);
    const TypeTree& container = tree.m_Children.front();
    EXPECT_EQ(container.m_Name, "m_Container");
    EXPECT_EQ(container.m_Type, "map");
    // As with a vector, the element type of a map is found through the array node: first child of
    // the map, then the last child of that node.
    const TypeTree& pair = container.m_Children.front().m_Children.back();
    EXPECT_EQ(pair.m_Type, "pair");
    EXPECT_EQ(pair.m_Children.front().m_Type, "string");
    EXPECT_EQ(pair.m_Children.back().m_Type, "PPtr<Object>");
    const TypeTree& dependent = tree.m_Children.back();
    EXPECT_EQ(dependent.m_Name, "m_DependentAssets");
    EXPECT_EQ(dependent.m_Type, "vector");
    const TypeTree& record = dependent.m_Children.front().m_Children.back();
    EXPECT_EQ(record.m_Type, "ResourceManager_Dependency");
    EXPECT_EQ(record.m_Children.front().m_Name, "m_Object");
    EXPECT_EQ(record.m_Children.back().m_Name, "m_Dependencies");
    EXPECT_TRUE(manager->IgnoreInDependencyScan());

    // Written from what was read, read again, written again: the same bytes.
    auto write = [&](ResourceManager& source, std::vector<uint8_t>& bytes) {
        // Each call starts with an empty builder. References from mainData point into
        // resources.assets, so that file and its objects are added first, under their original
        // local IDs.
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile("resources.assets"));
        ASSERT_TRUE(builder.AddFile("mainData"));
        // These are all eight objects of the resources file. Texture 6 and the others are loaded
        // here if they are not in memory yet.
        for (int32_t localID : {1, 2, 3, 4, 5, 6, 10, 11})
        {
            Object* object = Load<Object>("resources.assets", localID);
            ASSERT_NE(object, nullptr);
            builder.AddObject("resources.assets", *object, localID);
        }
        ASSERT_EQ(builder.AddObject("mainData", source, 1), 1);
        ASSERT_TRUE(builder.BuildFile("mainData", bytes));
    };
    std::vector<uint8_t> first;
    write(*manager, first);
    // An ASSERT inside the lambda returns from the lambda alone. Without this check the test would
    // carry on with incomplete bytes after a failure.
    ASSERT_FALSE(HasFatalFailure());
    std::vector<uint8_t> second;
    write(*manager, second);
    EXPECT_EQ(first, second);
}

// The manager under test is shared by the whole process, so the test empties it at the start and
// again at the end.
TEST_F(BuiltinResourcesTest, FoundByNameAndExactClass)
{
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    builtins.Clear();
    EXPECT_EQ(builtins.GetResource(ClassID::Texture2D, "Arial.ttf"), nullptr); // not yet filled

    // Objects are tied to table entries by their IDs, not by their stored names: 11003 is called
    // "button hover" but answers to "GameSkin/button hover.png". Two misses are prepared as well,
    // a texture at 10200 where the table expects the sphere mesh, and no object at all for the
    // pyramid.
    Build(R"({ "files": [ { "name": "kelto default resources", "objects": [
        { "id": 10103, "class": "Texture2D", "fields": { "m_Name": "Arial.ttf" } },
        { "id": 10202, "class": "Mesh", "fields": { "m_Name": "Cube.fbx" } },
        { "id": 10200, "class": "Texture2D", "fields": { "m_Name": "not a sphere" } },
        { "id": 11003, "class": "Texture2D", "fields": { "m_Name": "button hover" } },
        { "id": 11999, "class": "ScriptAsset", "fields": { "m_Name": "UserAuthorizationDialog",
          "m_ClassName": "UserAuthorizationDialog", "m_Namespace": "KeltoEngine", "m_AssemblyName": "KeltoEngine.dll" } } ] } ] })",
          "kelto default resources");
    // The remap sends the library path to the file built in the test folder. Its key is in lower
    // case although the manager reports the path with a capital L. It must be in place before the
    // first resource is loaded.
    GetPersistentManager()->SetPathRemap("library/kelto default resources",
                                         AppendPathName(m_Data->Path(), "kelto default resources"));
    InitializeBuiltinResources();
    ASSERT_EQ(builtins.GetEntries().size(), 76u);
    EXPECT_EQ(builtins.GetResourceFile(), "Library/kelto default resources");
    for (size_t i = 1; i < builtins.GetEntries().size(); ++i)
    {
        const BuiltinResourceEntry& before = builtins.GetEntries()[i - 1];
        const BuiltinResourceEntry& entry = builtins.GetEntries()[i];
        // Entries are ordered by name first, compared byte by byte, so capitals come before small
        // letters. The class ID decides between entries of the same name.
        const int order = std::string(before.name).compare(entry.name);
        // Classes this build does not register share the ID -1.
        EXPECT_TRUE(order < 0 || (order == 0 && before.classID <= entry.classID)) << entry.name;
    }

    // The capture begins after the setup, so the zero counts below speak for the lookups alone:
    // neither a hit nor a silent miss may write to the console.
    ConsoleCapture console;
    Object* texture = builtins.GetResource(ClassID::Texture2D, "Arial.ttf");
    ASSERT_NE(texture, nullptr);
    m_Data->DestroyLater(texture->GetInstanceID());
    EXPECT_STREQ(static_cast<NamedObject*>(texture)->GetName(), "Arial.ttf");
    // A second request returns the same pointer, so callers share one instance and must not treat
    // it as their own copy.
    EXPECT_EQ(builtins.GetResource(ClassID::Texture2D, "Arial.ttf"), texture); // found again in memory
    Object* cube = GetBuiltinResource(ClassID::Mesh, "Cube.fbx");
    ASSERT_NE(cube, nullptr);
    m_Data->DestroyLater(cube->GetInstanceID());
    Object* hover = builtins.GetResource(ClassID::Texture2D, "GameSkin/button hover.png");
    ASSERT_NE(hover, nullptr);
    m_Data->DestroyLater(hover->GetInstanceID());
    EXPECT_EQ(console.WriteCount(), 0u);

    // The engine's built-in scripts are found by class name when the build's
    // scripts have none of that name.
    ScriptAsset* dialog = FindRuntimeScriptByClassName("UserAuthorizationDialog");
    ASSERT_NE(dialog, nullptr);
    m_Data->DestroyLater(dialog->GetInstanceID());
    EXPECT_EQ(dialog->GetScriptFullClassName(), "KeltoEngine.UserAuthorizationDialog");
    EXPECT_EQ(FindRuntimeScriptByClassName("NoSuchScript"), nullptr);
    EXPECT_EQ(console.WriteCount(), 0u);

    // Silent misses: another class of the name, a base class, a name not in
    // the table, an allowed name that is not in the table.
    EXPECT_EQ(builtins.GetResource(ClassID::Mesh, "Arial.ttf"), nullptr);
    // The class has to match exactly. Texture is a base of Texture2D and still finds nothing here,
    // unlike the class queries of the resources container.
    EXPECT_EQ(builtins.GetResource(ClassID::Texture, "Arial.ttf"), nullptr);
    // Names are also compared with their case, whereas container paths are lower-cased first.
    EXPECT_EQ(builtins.GetResource(ClassID::Texture2D, "arial.ttf"), nullptr);
    EXPECT_EQ(builtins.GetResource(ClassID::Texture2D, "Normal-Diffuse.shader"), nullptr);
    EXPECT_EQ(console.WriteCount(), 0u);

    // In the table, but the file holds an unrelated class there, or nothing.
    EXPECT_EQ(builtins.GetResource(ClassID::Mesh, "Sphere.fbx"), nullptr);
    // The rejected lookup can still have brought the texture at 10200 into memory, so it is put up
    // for cleanup although no pointer to it was returned.
    m_Data->DestroyLater(m_Data->InstanceIDOf("kelto default resources", 10200));
    EXPECT_EQ(console.Count("The resource Sphere.fbx could not be loaded from the resource file!"), 1);
    // This entry has nothing behind it in the file. The message is the same as for the wrong
    // class, and it is written only for names that are in the table.
    EXPECT_EQ(builtins.GetResource(ClassID::Mesh, "pyramid.fbx"), nullptr);
    EXPECT_EQ(console.Count("The resource pyramid.fbx could not be loaded from the resource file!"), 1);

    // While not every resource is allowed, only the five names may resolve.
    builtins.SetAllowAllResources(false);
    // The same request succeeded earlier and the texture is still loaded, so the null comes from
    // the restriction alone.
    EXPECT_EQ(builtins.GetResource(ClassID::Texture2D, "Arial.ttf"), nullptr);
    builtins.Clear();
}
