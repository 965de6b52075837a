// Asset bundles: built with the data builder, read back from files, and
// searched by lower-cased path and by type, with their preload slices.
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/AssetBundleBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TransferFunctions.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace
{
const char kBundleFile[] = "weapons.bundle";

// Answers for one class and, for the "game object" it is told about, with a
// chosen component: stands in for the scripting layer's type queries.
class TestTypeQuery : public AssetTypeQuery
{
public:
    explicit TestTypeQuery(int32_t classID) : m_ClassID(classID) {}
    bool IsObjectOfType(Object& object) const override { return object.GetClassID() == m_ClassID; }
    Object* GetComponentOfType(Object& object) const override
    {
        return object.GetInstanceID() == gameObjectID ? Object::FindByInstanceID(componentID) : nullptr;
    }

    int32_t gameObjectID = 0;
    int32_t componentID = 0;

private:
    int32_t m_ClassID;
};

// Collects every reference the remapping pass visits.
class CollectAllFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int32_t> ids;
};

class AssetBundleTest : public PersistentTest
{
protected:
    // The bundle file: local IDs 2 "Rifle" (holds 3 strongly, which holds 4),
    // 3 and 4 its dependencies, 5 "Pistol", 6 a TransferTestAsset under the
    // same path as the rifle; the bundle itself at 1. The in-memory
    // originals are destroyed.
    void WriteBundle()
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kBundleFile));
        LoadTestAsset* rifle = NewAsset(1, "rifle");
        LoadTestAsset* scope = NewAsset(2, "scope");
        LoadTestAsset* lens = NewAsset(3, "lens");
        LoadTestAsset* pistol = NewAsset(4, "pistol");
        TransferTestAsset* other = KELTO_NEW(TransferTestAsset, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(other);
        rifle->m_Strong = scope;
        scope->m_Strong = lens;
        rifle->m_Weak = pistol; // not a dependency
        builder.AddObject(kBundleFile, *rifle, 2);
        builder.AddObject(kBundleFile, *scope, 3);
        builder.AddObject(kBundleFile, *lens, 4);
        builder.AddObject(kBundleFile, *pistol, 5);
        builder.AddObject(kBundleFile, *other, 6);

        AssetBundleBuildSettings settings;
        settings.bundleName = "weapons";
        settings.assets = {{"Guns/Rifle", other}, {"Guns/Rifle", rifle}, {"Guns/Pistol", pistol}};
        settings.mainAsset = rifle;
        std::string error;
        AssetBundle* bundle = AddAssetBundle(builder, kBundleFile, settings, error, 1);
        ASSERT_NE(bundle, nullptr) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        DestroyAllObjects();
    }

    int32_t IDOf(int32_t localID)
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(kBundleFile, localID);
    }
    AssetBundle* LoadBundle() { return PPtr<AssetBundle>(IDOf(1)).Dereference(); }
};

TEST_F(AssetBundleTest, BuiltBundleReadsBackWithLowerCasedPathsAndPreloadSlices)
{
    WriteBundle();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->GetName(), "weapons");
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    ASSERT_EQ(bundle->m_Container.size(), 3u);
    // Equal paths keep their order; keys are lower case.
    auto it = bundle->m_Container.begin();
    EXPECT_EQ(it->first, "guns/pistol");
    EXPECT_EQ((++it)->first, "guns/rifle");
    EXPECT_EQ(it->second.asset.GetInstanceID(), IDOf(6));
    EXPECT_EQ((++it)->first, "guns/rifle");
    EXPECT_EQ(it->second.asset.GetInstanceID(), IDOf(2));
    // The rifle's slice is its strong dependencies: scope and lens.
    const AssetInfo& rifle = it->second;
    ASSERT_EQ(rifle.preloadSize, 2);
    std::vector<int32_t> slice;
    for (int32_t i = 0; i < rifle.preloadSize; ++i)
        slice.push_back(bundle->m_PreloadTable[static_cast<size_t>(rifle.preloadIndex + i)].GetInstanceID());
    std::vector<int32_t> dependencies{IDOf(3), IDOf(4)};
    std::sort(slice.begin(), slice.end());
    std::sort(dependencies.begin(), dependencies.end());
    EXPECT_EQ(slice, dependencies);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), IDOf(2));
    EXPECT_EQ(bundle->m_MainAsset.preloadSize, 2);
}

TEST_F(AssetBundleTest, LoadFindsTheFirstAssetOfTheTypeAndPreloadsItsSlice)
{
    WriteBundle();
    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Object::FindByInstanceID(IDOf(3)), nullptr);

    const ClassIDAssetTypeQuery loadTestAssets(LoadTestAsset::kClassID);
    Object* rifle = bundle->Load("GUNS/Rifle", loadTestAssets); // asked in any case
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->GetInstanceID(), IDOf(2));
    EXPECT_EQ(static_cast<LoadTestAsset*>(rifle)->m_Value, 1);
    EXPECT_NE(Object::FindByInstanceID(IDOf(3)), nullptr); // its slice was loaded
    EXPECT_NE(Object::FindByInstanceID(IDOf(4)), nullptr);

    // The first entry of the path when its class fits.
    const ClassIDAssetTypeQuery transferAssets(TransferTestAsset::kClassID);
    EXPECT_EQ(bundle->Load("guns/rifle", transferAssets)->GetInstanceID(), IDOf(6));
    // Any object: both entries, in order.
    std::vector<Object*> all;
    bundle->CollectAssets(bundle->GetPathRange("Guns/Rifle"), ClassIDAssetTypeQuery(ClassID::Object), all, false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetInstanceID(), IDOf(6));
    EXPECT_EQ(all[1]->GetInstanceID(), IDOf(2));

    EXPECT_EQ(bundle->Load("guns/shotgun", loadTestAssets), nullptr);
    EXPECT_EQ(bundle->Load("guns/pistol", transferAssets), nullptr);
}

TEST_F(AssetBundleTest, LookupsByPathAndTypeInMemory)
{
    AssetBundle* bundle = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(bundle);
    LoadTestAsset* holder = NewAsset(1);
    LoadTestAsset* part = NewAsset(2);
    LoadTestAsset* extra = NewAsset(3);
    bundle->m_PreloadTable = {PPtr<Object>(extra)};
    // A key stored with capitals is never found: queries are lower-cased.
    bundle->m_Container.emplace("Capital/Key", AssetInfo{0, 1, PPtr<Object>(holder)});
    // A slice outside the table and an asset that cannot be resolved are passed over.
    bundle->m_Container.emplace("item", AssetInfo{0, 0, PPtr<Object>(-4242)});
    bundle->m_Container.emplace("item", AssetInfo{5, 10, PPtr<Object>(holder)});
    EXPECT_EQ(bundle->Load("Capital/Key", ClassIDAssetTypeQuery(LoadTestAsset::kClassID)), nullptr);
    EXPECT_EQ(bundle->Load("ITEM", ClassIDAssetTypeQuery(LoadTestAsset::kClassID)), holder);

    // The asset is the type and also a "game object" with a component of it:
    // the entry gives both, the asset first.
    TestTypeQuery query(LoadTestAsset::kClassID);
    query.gameObjectID = holder->GetInstanceID();
    query.componentID = part->GetInstanceID();
    std::vector<Object*> found;
    bundle->CollectAssets(bundle->GetPathRange("item"), query, found, false);
    EXPECT_EQ(found, (std::vector<Object*>{holder, part}));
    // A type only the component has: the component.
    TestTypeQuery componentsOnly(TransferTestAsset::kClassID);
    componentsOnly.gameObjectID = holder->GetInstanceID();
    componentsOnly.componentID = part->GetInstanceID();
    EXPECT_EQ(bundle->Load("item", componentsOnly), part);
    // Engine-class queries find components only on game objects.
    EXPECT_EQ(ClassIDAssetTypeQuery(LoadTestAsset::kClassID).GetComponentOfType(*holder), nullptr);
}

TEST_F(AssetBundleTest, LoadByComponentClassFindsTheComponentOnAGameObject)
{
    AssetBundle* bundle = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(bundle);
    auto* hero = static_cast<Kelto::GameObject*>(Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kRegisterNow));
    auto* transform = static_cast<Transform*>(Object::Produce(ClassID::Transform, 0, kMemBaseObject, kRegisterNow));
    hero->AttachComponentSilently(*transform);
    bundle->m_Container.emplace("hero", AssetInfo{0, 0, PPtr<Object>(hero)});

    EXPECT_EQ(bundle->Load("hero", ClassIDAssetTypeQuery(ClassID::GameObject)), hero);
    EXPECT_EQ(bundle->Load("Hero", ClassIDAssetTypeQuery(ClassID::Transform)), transform);
    EXPECT_EQ(bundle->Load("hero", ClassIDAssetTypeQuery(ClassID::Component)), transform); // derived classes too
    EXPECT_EQ(bundle->Load("hero", ClassIDAssetTypeQuery(ClassID::Behaviour)), nullptr);
}

TEST_F(AssetBundleTest, PreloadSliceLoadsOnlyItsRange)
{
    WriteBundle();
    ASSERT_EQ(LoadBundle()->m_PreloadTable.size(), 4u); // rifle's 2, main asset's 2
    EXPECT_EQ(Object::FindByInstanceID(IDOf(3)), nullptr);
    AssetBundle* bundle = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(bundle);
    bundle->m_PreloadTable = {PPtr<Object>(IDOf(3)), PPtr<Object>(IDOf(4))};
    bundle->PreloadSlice(AssetInfo{0, 0, {}});
    EXPECT_EQ(Object::FindByInstanceID(IDOf(3)), nullptr);
    bundle->PreloadSlice(AssetInfo{1, 1, {}});
    EXPECT_EQ(Object::FindByInstanceID(IDOf(3)), nullptr);
    EXPECT_NE(Object::FindByInstanceID(IDOf(4)), nullptr);
    bundle->PreloadSlice(AssetInfo{-3, 2, {}});
    bundle->PreloadSlice(AssetInfo{INT32_MAX, INT32_MAX, {}});
    EXPECT_EQ(Object::FindByInstanceID(IDOf(3)), nullptr);
}

TEST_F(AssetBundleTest, TransferRoundTripTypeTreeAndRemapping)
{
    AssetBundle* bundle = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(bundle);
    bundle->SetName("odd");
    bundle->m_RuntimeCompatibility = 7;
    bundle->m_ScriptCompatibility = {{"Gun", "Game", "Game.dll", 0xDEADBEEF}, {"A", "", "B", 1}};
    bundle->m_ClassCompatibility = {{1, 2u}, {-3, 4u}, {5, 6u}};
    bundle->m_MainAsset = {1, 2, PPtr<Object>(30)};
    bundle->m_PreloadTable = {PPtr<Object>(10), PPtr<Object>(12), PPtr<Object>(14)};
    bundle->m_Container.emplace("b", AssetInfo{0, 1, PPtr<Object>(20)});
    bundle->m_Container.emplace("a", AssetInfo{1, 2, PPtr<Object>(22)});
    bundle->m_Container.emplace("a", AssetInfo{2, 0, PPtr<Object>(24)});

    const std::vector<uint8_t> first = WriteValue(*bundle, kTransferNoFlags, 16);
    AssetBundle* copy = KELTO_NEW(AssetBundle, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(copy);
    copy->m_Container.emplace("stale", AssetInfo{});
    EXPECT_EQ(ReadValue(*copy, first, kTransferNoFlags, 16), first.size());
    EXPECT_EQ(WriteValue(*copy, kTransferNoFlags, 16), first);
    EXPECT_STREQ(copy->GetName(), "odd");
    EXPECT_EQ(copy->m_Container.count("stale"), 0u);
    ASSERT_EQ(copy->m_Container.count("a"), 2u);
    EXPECT_EQ(copy->m_Container.lower_bound("a")->second.asset.GetInstanceID(), 22);
    EXPECT_EQ(copy->m_ScriptCompatibility[0].hash, 0xDEADBEEFu);
    EXPECT_EQ(copy->m_ClassCompatibility[1].first, -3);

    TypeTree tree;
    GenerateTypeTree(*bundle, tree, kTransferNoFlags);
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_PreloadTable:vector", "m_Container:map",
                                                "m_MainAsset:AssetInfo", "m_ScriptCompatibility:vector",
                                                "m_ClassCompatibility:vector", "m_RuntimeCompatibility:unsigned int"}));
    const TypeTree* second = FindInTypeTreeByPath(tree, "m_Container.Array.data.second");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->m_Type.c_str(), "AssetInfo");
    const TypeTree* hash = FindInTypeTreeByPath(tree, "m_ScriptCompatibility.Array.data.hash");
    ASSERT_NE(hash, nullptr);
    EXPECT_STREQ(hash->m_Type.c_str(), "unsigned int");
    EXPECT_EQ(hash->m_ByteSize, 4);

    CollectAllFunctor functor;
    PPtrRemapTransfer remap(kTransferNoFlags, false, &functor);
    bundle->VirtualTransfer(remap);
    EXPECT_EQ(functor.ids, (std::vector<int32_t>{10, 12, 14, 22, 24, 20, 30}));
}

TEST_F(AssetBundleTest, JsonDescriptionBuildsALoadableBundle)
{
    DataBuilder builder;
    std::string error;
    const char* description = R"({ "files": [
        { "name": "weapons.bundle",
          "objects": [ { "id": 2, "class": "LoadTestAsset", "fields": { "m_Value": 5, "m_Strong": { "id": 3 } } },
                       { "id": 3, "class": "LoadTestAsset", "fields": { "m_Value": 6 } } ],
          "assetBundle": { "id": 1, "name": "json", "assets": [ { "path": "Guns/Rifle", "asset": { "id": 2 } } ],
                           "mainAsset": { "id": 2 } } } ] })";
    ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
    DestroyAllObjects();

    AssetBundle* bundle = LoadBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->GetName(), "json");
    const ClassIDAssetTypeQuery loadTestAssets(LoadTestAsset::kClassID);
    auto* rifle = static_cast<LoadTestAsset*>(bundle->Load("guns/rifle", loadTestAssets));
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->m_Value, 5);
    EXPECT_EQ(bundle->m_PreloadTable.size(), 2u);

    const std::pair<const char*, const char*> mistakes[] = {
        {R"({ "files": [ { "name": "x", "assetBundle": 3 } ] })", "files[0].assetBundle: expects an object"},
        {R"({ "files": [ { "name": "x", "assetBundle": { "assets": [ { "path": "a" } ] } } ] })",
         "files[0].assetBundle.assets[0]: an asset needs"},
        {R"({ "files": [ { "name": "x", "assetBundle": { "assets": [ { "path": "a", "asset": { "id": 9 } } ] } } ] })",
         "files[0].assetBundle.assets[0]: no object 9"},
    };
    for (const auto& [text, expected] : mistakes)
    {
        DataBuilder other;
        std::string message;
        EXPECT_FALSE(LoadJsonDescription(text, other, message));
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

TEST_F(AssetBundleTest, BuilderRefusesAssetsOutsideTheBuild)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.AddFile(kBundleFile));
    LoadTestAsset* loose = NewAsset(1);
    AssetBundleBuildSettings settings;
    settings.assets = {{"loose", loose}};
    std::string error;
    EXPECT_EQ(AddAssetBundle(builder, kBundleFile, settings, error), nullptr);
    EXPECT_NE(error.find("not placed"), std::string::npos) << error;
    EXPECT_EQ(builder.FindObject(kBundleFile, 1), nullptr);
}
} // namespace
