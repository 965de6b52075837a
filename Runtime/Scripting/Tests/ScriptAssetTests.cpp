// Script assets: resolving their class, the script set searches, their
// serialized form through the data builder and the persistent manager, and
// the text asset they build on.
#include "Runtime/Scripting/ScriptAsset.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptCacheRegistry.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptCacheTest;

namespace
{
class ScriptAssetTest : public ScriptCacheFixture
{
protected:
    // A script made as a file would give it, then woken.
    ScriptAsset& MakeScript(const std::string& className, const std::string& nameSpace,
                            const std::string& assembly = "Assembly-CSharp.dll")
    {
        ScriptAsset* script = KELTO_NEW(ScriptAsset, kMemTextAsset)(kMemTextAsset, kRegisterNow);
        ::Object::AssignRuntimeInstanceID(script);
        script->ResetToDefaults();
        script->Init("", className, nameSpace, assembly, false);
        script->AwakeAfterLoad(kAwakeLoadedOnDemand);
        m_Objects.push_back(script->GetInstanceID());
        return *script;
    }
};

} // namespace

TEST_F(ScriptAssetTest, ResolvesItsClassByAssemblyNamespaceAndName)
{
    ScriptAsset& good = MakeScript("GoodScript", "CacheTests");
    EXPECT_EQ(good.GetClass(), GoodScript::GetClass());
    EXPECT_EQ(good.GetScriptClassKind(), ScriptBehaviourClass);
    EXPECT_EQ(good.GetScriptFullClassName(), "CacheTests.GoodScript");
    EXPECT_EQ(good.GetScriptClassName(), "GoodScript");
    EXPECT_EQ(good.GetCache()->GetMethod(ScriptMethodSlot::Update).IsNull(), false);

    // No namespace: the full name is the class name. The assembly name plays
    // no part in the search.
    ScriptAsset& player = MakeScript("Player", "", "Elsewhere.dll");
    EXPECT_EQ(player.GetClass(), ScriptingTest::Player::GetClass());
    EXPECT_EQ(player.GetScriptFullClassName(), "Player");

    // A class the assemblies do not hold: a missing script, reported by the
    // components that use it, not by the script.
    ScriptAsset& gone = MakeScript("GoodScript", "Renamed");
    EXPECT_EQ(gone.GetClass(), nullptr);
    EXPECT_EQ(gone.GetScriptClassKind(), ScriptMissing);
    EXPECT_EQ(GetScriptClassKindMessage(gone.GetScriptClassKind(), gone.GetScriptFullClassName()),
              "The referenced script on this Behaviour is missing!");
    EXPECT_TRUE(Logged().empty());

    // Made for a class at run time: the image name with ".dll", in the set.
    ScriptAsset* made = CreateScriptAssetForClass(DerivedScript::GetClass());
    m_Objects.push_back(made->GetInstanceID());
    EXPECT_EQ(made->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_EQ(made->GetNameSpace(), "CacheTests");
    EXPECT_EQ(made->GetClassName(), "DerivedScript");
    EXPECT_EQ(made->GetClass(), DerivedScript::GetClass());
    EXPECT_LT(made->GetInstanceID(), 0);
    EXPECT_EQ(m_Manager->GetScripts().count(made->GetInstanceID()), 1u);
    EXPECT_TRUE(made->IgnoreInDependencyScan());

    // Scripts of one class share its cache; a new class set replaces it.
    EXPECT_EQ(MakeScript("GoodScript", "CacheTests").GetCache(), good.GetCache());
    good.SetClass(ScriptingTest::Player::GetClass());
    EXPECT_EQ(good.GetClass(), ScriptingTest::Player::GetClass());
}

TEST_F(ScriptAssetTest, TheScriptSetIsSearchedInIDOrderAndForgetsScriptsThatAreGone)
{
    // Runtime IDs go down: the later script has the lower ID.
    ScriptAsset& first = MakeScript("GoodScript", "CacheTests");
    ScriptAsset& second = MakeScript("GoodScript", "Other");
    ScriptAsset& bad = MakeScript("BadScript", "CacheTests");
    std::set<int32_t>& scripts = m_Manager->GetScripts();
    ASSERT_EQ(scripts.size(), 3u);
    ASSERT_LT(second.GetInstanceID(), first.GetInstanceID());

    EXPECT_EQ(FindScriptAssetByClassName(scripts, "GoodScript"), &second);
    EXPECT_EQ(FindScriptAssetByClassName(scripts, "CacheTests.GoodScript"), nullptr); // no namespace in the name
    EXPECT_EQ(FindScriptAssetForClass(scripts, GoodScript::GetClass()), &first);
    EXPECT_EQ(FindScriptAssetForClass(scripts, nullptr), nullptr);

    const int32_t goneID = second.GetInstanceID();
    DestroySingleObject(&second);
    EXPECT_EQ(FindScriptAssetByClassName(scripts, "GoodScript"), &first);
    EXPECT_EQ(scripts.count(goneID), 0u);
    EXPECT_EQ(FindScriptAssetByClassName(scripts, "BadScript"), &bad);
    EXPECT_EQ(scripts.size(), 2u);
}

namespace
{
// A script that resolves, one whose class is gone, and the manager that
// lists both; odd name lengths exercise the alignment.
const char kScriptsDescription[] = R"({ "files": [
    { "name": "sharedassets0.assets", "objects": [
        { "id": 4, "class": "ScriptAsset", "fields": {
            "m_Name": "GoodScript", "m_ExecutionOrder": -50, "m_PropertiesHash": 3735928559,
            "m_ClassName": "GoodScript", "m_Namespace": "CacheTests", "m_AssemblyName": "Assembly-CSharp.dll",
            "m_IsEditorScript": false } },
        { "id": 9, "class": "ScriptAsset", "fields": {
            "m_Name": "Old", "m_ClassName": "Retired", "m_Namespace": "",
            "m_AssemblyName": "Assembly-CSharp.dll", "m_IsEditorScript": true } },
        { "id": 11, "class": "TextAsset",
          "fields": { "m_Name": "notes", "m_Script": "hello", "m_PathName": "a/bc" } } ] },
    { "name": "mainData", "objects": [
        { "id": 1, "class": "AotrunManager", "fields": {
            "m_Scripts": [ { "file": "sharedassets0.assets", "id": 4 },
                           { "file": "sharedassets0.assets", "id": 9 } ],
            "m_AssemblyNames": [ "KeltoEngine.dll", "Assembly-CSharp.dll" ] } } ] } ] })";
} // namespace

TEST_F(ScriptAssetTest, RoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    TestDataFolder data;
    std::vector<uint8_t> writtenAssets;
    std::vector<uint8_t> writtenMain;
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(kScriptsDescription, builder, error)) << error;
        ASSERT_TRUE(builder.BuildFile("sharedassets0.assets", writtenAssets));
        ASSERT_TRUE(builder.BuildFile(kMainDataFileName, writtenMain));
        ASSERT_TRUE(builder.WriteFiles(data.Path())) << builder.GetError();
    }

    // The set is ordered by instance ID: the manager's references get theirs
    // first, in file order, as the player would give them.
    AotrunManager* loaded = data.Load<AotrunManager>(kMainDataFileName, 1);
    ASSERT_NE(loaded, nullptr);
    const int32_t goodID = data.InstanceIDOf("sharedassets0.assets", 4);
    const int32_t retiredID = data.InstanceIDOf("sharedassets0.assets", 9);
    EXPECT_EQ(loaded->GetScripts(), (std::set<int32_t>{goodID, retiredID}));
    SetLogPreprocessHook(nullptr); // the loaded manager installed its own

    // Found by name through the manager's set: loaded, woken, resolved.
    data.DestroyLater(goodID);
    data.DestroyLater(retiredID);
    ScriptAsset* good = FindScriptAssetByClassName(loaded->GetScripts(), "GoodScript");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetInstanceID(), goodID);
    EXPECT_EQ(good->GetClass(), GoodScript::GetClass());
    EXPECT_EQ(good->GetExecutionOrder(), -50);
    EXPECT_EQ(good->GetPropertiesHash(), 3735928559u);
    EXPECT_STREQ(good->GetName(), "GoodScript");
    ScriptAsset* retired = PPtr<ScriptAsset>(retiredID).Dereference();
    ASSERT_NE(retired, nullptr);
    EXPECT_EQ(retired->GetScriptClassKind(), ScriptMissing);
    EXPECT_TRUE(retired->IsEditorScript());
    TextAsset* notes = data.Load<TextAsset>("sharedassets0.assets", 11);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetScriptText(), "hello");
    EXPECT_EQ(notes->GetPathName(), "a/bc");
    EXPECT_EQ(notes->GetScriptClassName(), "");

    // Written again from what was read: the same bytes. A text of five bytes
    // is its count, the bytes and three filler bytes.
    DataBuilder again;
    ASSERT_TRUE(again.AddFile("sharedassets0.assets"));
    ASSERT_TRUE(again.AddFile(kMainDataFileName));
    ASSERT_EQ(again.AddObject("sharedassets0.assets", *good, 4), 4);
    ASSERT_EQ(again.AddObject("sharedassets0.assets", *retired, 9), 9);
    ASSERT_EQ(again.AddObject("sharedassets0.assets", *notes, 11), 11);
    ASSERT_EQ(again.AddObject(kMainDataFileName, *loaded, 1), 1);
    std::vector<uint8_t> rewrittenAssets;
    std::vector<uint8_t> rewrittenMain;
    ASSERT_TRUE(again.BuildFile("sharedassets0.assets", rewrittenAssets));
    ASSERT_TRUE(again.BuildFile(kMainDataFileName, rewrittenMain));
    EXPECT_EQ(rewrittenAssets, writtenAssets);
    EXPECT_EQ(rewrittenMain, writtenMain);
    const uint8_t text[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 4, 0, 0, 0, 'a', '/', 'b', 'c'};
    EXPECT_NE(std::search(writtenAssets.begin(), writtenAssets.end(), std::begin(text), std::end(text)),
              writtenAssets.end());
}

TEST_F(ScriptAssetTest, TypeTreeDescribesTheSerializedForm)
{
    ScriptAsset& script = MakeScript("GoodScript", "CacheTests");
    TypeTree tree;
    GenerateTypeTree(script, tree, 0);
    EXPECT_EQ(tree.m_Type, "ScriptAsset");
    EXPECT_EQ(tree.m_Version, 4);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlags; // without the alignment marks
    };
    const Field expected[] = {
        {"m_Name", "string", 0x1},
        {"m_ExecutionOrder", "int", 0x10},
        {"m_PropertiesHash", "unsigned int", 0x10},
        {"m_ClassName", "string", 0x10},
        {"m_Namespace", "string", 0x10},
        {"m_AssemblyName", "string", 0x10},
        {"m_IsEditorScript", "bool", 0x1},
    };
    ASSERT_EQ(tree.m_Children.size(), std::size(expected));
    size_t index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        const Field& field = expected[index++];
        EXPECT_EQ(child.m_Name, field.name);
        EXPECT_EQ(child.m_Type, field.type) << field.name;
        EXPECT_EQ(child.m_MetaFlag & ~(kMetaAlignAfter | kMetaDescendantAligns), field.metaFlags) << field.name;
    }
    EXPECT_EQ(tree.m_Children.back().m_ByteSize, 1);
    EXPECT_EQ(tree.m_Children.back().m_MetaFlag & kMetaAlignAfter, 0u); // the flag is not followed by alignment

    TextAsset* text = KELTO_NEW(TextAsset, kMemTextAsset)(kMemTextAsset, kRegisterNow);
    ::Object::AssignRuntimeInstanceID(text);
    m_Objects.push_back(text->GetInstanceID());
    TypeTree textTree;
    GenerateTypeTree(*text, textTree, 0);
    EXPECT_EQ(textTree.m_Type, "TextAsset");
    ASSERT_EQ(textTree.m_Children.size(), 3u);
    auto child = textTree.m_Children.begin();
    EXPECT_EQ((++child)->m_Name, "m_Script");
    EXPECT_EQ(child->m_Type, "string");
    EXPECT_EQ((++child)->m_Name, "m_PathName");
}

TEST_F(ScriptAssetTest, ScriptsReadOnLoadingThreadsShareOneCache)
{
    // Scripts read on loading threads rebuild there; the main thread's awake
    // after such a load leaves the cache alone.
    constexpr int kThreads = 4;
    constexpr int kScriptsPerThread = 25;
    std::vector<std::vector<ScriptAsset*>> batches(kThreads);
    for (std::vector<ScriptAsset*>& batch : batches)
    {
        for (int i = 0; i < kScriptsPerThread; ++i)
        {
            ScriptAsset* script = KELTO_NEW(ScriptAsset, kMemTextAsset)(kMemTextAsset, kRegisterNow);
            ::Object::AssignRuntimeInstanceID(script);
            script->Init("", i % 2 ? "GoodScript" : "DerivedScript", "CacheTests", "Assembly-CSharp.dll", false);
            m_Objects.push_back(script->GetInstanceID());
            batch.push_back(script);
        }
    }
    std::vector<std::thread> loaders;
    for (std::vector<ScriptAsset*>& batch : batches)
    {
        loaders.emplace_back([&batch] {
            for (ScriptAsset* script : batch)
                script->AwakeAfterThreadedLoad();
        });
    }
    for (std::thread& loader : loaders)
        loader.join();

    for (const std::vector<ScriptAsset*>& batch : batches)
    {
        for (ScriptAsset* script : batch)
        {
            ScriptAssetCache* before = script->GetCache();
            script->AwakeAfterLoad(kAwakeThreadedLoad);
            EXPECT_EQ(script->GetCache(), before);
            EXPECT_EQ(script->GetScriptClassKind(), ScriptBehaviourClass);
            EXPECT_TRUE(script->GetClass() == GoodScript::GetClass() ||
                        script->GetClass() == DerivedScript::GetClass());
        }
    }
    // Whatever raced, one cache per class is registered and every holder
    // lets go of what it holds.
    EXPECT_EQ(m_Manager->GetScriptCacheRegistry().GetCount(), 2u);
    for (const std::vector<ScriptAsset*>& batch : batches)
    {
        for (ScriptAsset* script : batch)
            DestroySingleObject(script);
    }
    EXPECT_EQ(m_Manager->GetScriptCacheRegistry().GetCount(), 0u);
    EXPECT_TRUE(Logged().empty());
}
