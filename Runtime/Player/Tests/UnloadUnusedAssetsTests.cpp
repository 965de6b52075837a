// Unloading unused assets: a table of fixtures (material chain, orphans, hide
// flag 4, bundles, script fields, coroutine locals, statics, script
// behaviours, leaf classes, managers, prefabs), the notification of script
// behaviours, assets reloading from their files, the choice between direct
// table and hash map, the load-during-marking error and the printed report.
#include "Runtime/Player/GenericSlowGarbageCollector_Local.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include "Tools/DataBuilder/AssetBundleBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
const char kAssetsFile[] = "sharedassets0.assets";
const char kBundleFile[] = "props.bundle";

// What a case expects of one run. kept may be a selection, but unloaded must be complete, because
// its size is compared with the drop in live objects and with the printed count. notified must
// match exactly, including its order.
struct Expectation
{
    std::vector<int32_t> kept;
    std::vector<int32_t> unloaded;
    std::vector<int32_t> notified; // script behaviours told before unloading
};

// Adds script support and asset builders to the player fixture. The using declarations make the
// inherited helpers public, because the builders in the case table are free lambdas that reach
// them through a reference.
class UnloadTest : public PlayerTest
{
public:
    void SetUp() override
    {
        PlayerTest::SetUp();
        LoadScriptingManager();
        InstallScriptHooks();
    }

    using PlayerTest::AddComponent;
    using PlayerTest::AttachScriptInstance;
    using PlayerTest::Create;
    using PlayerTest::MakeGameObject;
    using PlayerTest::NewWrapper;

    // A scene object "name" whose renderer uses material.
    TestMeshRenderer& MakeRendered(const char* name, TestMaterial& material)
    {
        Kelto::GameObject& gameObject = MakeGameObject(name);
        TestMeshRenderer& renderer = AddComponent<TestMeshRenderer>(gameObject);
        renderer.m_Materials.push_back(PPtr<Object>(&material));
        return renderer;
    }
    // A null texture gives a material without any texture reference, not one with a null entry.
    TestMaterial& MaterialWith(const char* name, TestTexture* texture)
    {
        TestMaterial& material = *Create<TestMaterial>(name);
        if (texture)
            material.m_Textures.push_back(PPtr<Object>(texture));
        return material;
    }
    // A script on a scene object (or on none), with its managed instance.
    TestScript& MakeScript(const char* name, bool attached, Hoarder** instance = nullptr)
    {
        TestScript* script;
        if (attached)
            script = &AddComponent<TestScript>(MakeGameObject(name));
        else
            script = Create<TestScript>();
        // The returned Hoarder is the managed side of the script. Tests store wrappers in its
        // fields to create references that exist in managed memory alone.
        Hoarder* hoarder = AttachScriptInstance(*script);
        if (instance)
            *instance = hoarder;
        return *script;
    }
    // Translates a file and local ID into an instance ID without loading the object, so it also
    // serves to ask about objects that are not in memory.
    int32_t FileID(const char* file, int32_t localID)
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, localID);
    }
    // A prefab in the assets file: game object 1 "Prefab" with Transform 2 and
    // a renderer 3 using material 4 with texture 5. Nothing is left in memory.
    void WritePrefab()
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kAssetsFile));
        TestTexture& texture = *Create<TestTexture>("Wood");
        TestMaterial& material = MaterialWith("Crate", &texture);
        TestMeshRenderer& renderer = MakeRendered("Prefab", material);
        Kelto::GameObject& gameObject = *renderer.GetGameObjectPtr();
        // The explicit local IDs are asserted because LoadPrefab and the tests address the objects
        // by these numbers.
        ASSERT_EQ(builder.AddObject(kAssetsFile, gameObject, 1), 1);
        ASSERT_EQ(builder.AddObject(kAssetsFile, *gameObject.GetTransform(), 2), 2);
        ASSERT_EQ(builder.AddObject(kAssetsFile, renderer, 3), 3);
        ASSERT_EQ(builder.AddObject(kAssetsFile, material, 4), 4);
        ASSERT_EQ(builder.AddObject(kAssetsFile, texture, 5), 5);
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        // Destroying the game object takes its transform and renderer along, while the material
        // and texture have to go one by one. Destroying everything would be too much here, as a
        // caller may already hold a loaded bundle.
        Kelto::DestroyObjectChecked(&gameObject, false);
        DestroySingleObject(&material);
        DestroySingleObject(&texture);
    }
    // Loads the prefab's objects; all five with complete, else the game object alone.
    std::vector<int32_t> LoadPrefab(bool complete)
    {
        // The IDs come back in local ID order, so the first entry is the game object. All five are
        // returned even when only that one is loaded.
        std::vector<int32_t> ids;
        for (int32_t localID = 1; localID <= 5; ++localID)
            ids.push_back(FileID(kAssetsFile, localID));
        // Dereferencing is what loads an object from the file. The assets are dereferenced one by
        // one so that a complete load does not depend on one object pulling in the next.
        for (size_t i = 0; i < (complete ? ids.size() : 1); ++i)
            EXPECT_NE(PPtr<Object>(ids[i]).Dereference(), nullptr) << "local ID " << i + 1;
        return ids;
    }
    // The bundle file: bundle 1 holding "props/crate" (material 2, which holds
    // texture 3) and "props/barrel" (texture 4). Nothing is left in memory.
    void WriteBundle()
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kBundleFile));
        TestTexture& wood = *Create<TestTexture>("Wood");
        TestMaterial& crate = MaterialWith("Crate", &wood);
        TestTexture& barrel = *Create<TestTexture>("Barrel");
        ASSERT_EQ(builder.AddObject(kBundleFile, crate, 2), 2);
        ASSERT_EQ(builder.AddObject(kBundleFile, wood, 3), 3);
        ASSERT_EQ(builder.AddObject(kBundleFile, barrel, 4), 4);
        AssetBundleBuildSettings settings;
        settings.bundleName = "props";
        // The names are given in mixed case here, while the tests ask the bundle for "props/crate"
        // and "props/barrel" in lower case.
        settings.assets = {{"Props/Crate", &crate}, {"Props/Barrel", &barrel}};
        std::string error;
        // The last argument is the bundle's local ID, which the tests use to find it in the file.
        ASSERT_NE(AddAssetBundle(builder, kBundleFile, settings, error, 1), nullptr) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        DestroyAllObjects();
        LoadScriptingManager(); // it went with everything else
    }
};

// build is a plain function pointer, so the lambdas cannot capture anything: objects come from
// test and results go into expect. includeScripting is handed to UnloadUnusedAssets.
struct UnloadCase
{
    const char* name;
    bool includeScripting;
    void (*build)(UnloadTest& test, Expectation& expect);
};

const UnloadCase kCases[] = {
    {"MaterialChain", true,
     [](UnloadTest& test, Expectation& expect) {
         TestTexture& texture = *test.Create<TestTexture>("Wood");
         TestMaterial& material = test.MaterialWith("Crate", &texture);
         TestMeshRenderer& renderer = test.MakeRendered("Crate", material);
         TestTexture& orphan = *test.Create<TestTexture>("Unused");
         // The scene object is the root. From it the renderer, the material and the texture are
         // reached in turn, and the orphan lies on no such path.
         expect.kept = {texture.GetInstanceID(), material.GetInstanceID(), renderer.GetInstanceID(),
                        renderer.GetGameObjectInstanceID()};
         expect.unloaded = {orphan.GetInstanceID()};
     }},
    {"OrphanChain", true,
     [](UnloadTest& test, Expectation& expect) {
         TestTexture& texture = *test.Create<TestTexture>("Wood");
         TestMaterial& material = test.MaterialWith("Crate", &texture);
         GraphAsset& lone = *test.Create<GraphAsset>();
         // The material refers to the texture, but nothing refers to the material. Being
         // referenced does not help unless the chain starts at a root.
         expect.unloaded = {texture.GetInstanceID(), material.GetInstanceID(), lone.GetInstanceID()};
     }},
    {"HideFlagFourKeepsWhatItReaches", true,
     [](UnloadTest& test, Expectation& expect) {
         TestTexture& texture = *test.Create<TestTexture>("Wood");
         TestMaterial& kept = test.MaterialWith("Editor", &texture);
         kept.SetHideFlags(4);
         TestTexture& persistentTexture = *test.Create<TestTexture>("Sky");
         persistentTexture.SetIsPersistent(true);
         // 13 is 8 + 4 + 1, so it contains flag 4. The flag protects a persistent asset just as it
         // does one created at runtime.
         persistentTexture.SetHideFlags(13);
         TestMaterial& hidden = test.MaterialWith("HiddenOnly", nullptr);
         hidden.SetHideFlags(1 | 2 | 8); // hidden, but saved: no protection
         expect.kept = {kept.GetInstanceID(), texture.GetInstanceID(), persistentTexture.GetInstanceID()};
         expect.unloaded = {hidden.GetInstanceID()};
     }},
    {"AssetsInABundle", true,
     [](UnloadTest& test, Expectation& expect) {
         test.WriteBundle();
         AssetBundle* bundle = PPtr<AssetBundle>(test.FileID(kBundleFile, 1)).Dereference();
         ASSERT_NE(bundle, nullptr);
         bundle->SetHideFlags(0); // kept as a bundle, not by its flags
         const ClassIDAssetTypeQuery anything(ClassID::Object);
         ASSERT_NE(bundle->Load("props/crate", anything), nullptr);
         ASSERT_NE(bundle->Load("props/barrel", anything), nullptr);
         // Texture 3 belongs to the crate material. It is dereferenced explicitly so that it is
         // certain to be in memory and its unloading can be counted.
         ASSERT_NE(PPtr<Object>(test.FileID(kBundleFile, 3)).Dereference(), nullptr);
         expect.kept = {bundle->GetInstanceID()};
         // The bundle survives, but it is a leaf: the assets it lists are not kept by it and go
         // when nothing else uses them.
         expect.unloaded = {test.FileID(kBundleFile, 2), test.FileID(kBundleFile, 3), test.FileID(kBundleFile, 4)};
     }},
    {"ScriptField", true,
     [](UnloadTest& test, Expectation& expect) {
         Hoarder* hoarder = nullptr;
         TestScript& script = test.MakeScript("Player", true, &hoarder);
         TestMaterial& material = test.MaterialWith("Held", nullptr);
         // No native reference to the material exists. It is found only by walking the managed
         // fields of the script instance.
         hoarder->held = test.NewWrapper(material);
         expect.kept = {script.GetInstanceID(), material.GetInstanceID()};
     }},
    {"ScriptFieldWithoutScripting", false,
     [](UnloadTest& test, Expectation& expect) {
         Hoarder* hoarder = nullptr;
         TestScript& script = test.MakeScript("Player", true, &hoarder);
         TestMaterial& material = test.MaterialWith("Held", nullptr);
         hoarder->held = test.NewWrapper(material);
         expect.kept = {script.GetInstanceID()};
         // The same objects as in the case before, but without scripting the managed field is not
         // walked and the material counts as unused.
         expect.unloaded = {material.GetInstanceID()};
     }},
    {"CoroutineLocal", true,
     [](UnloadTest& test, Expectation& expect) {
         TestScript& script = test.MakeScript("Player", true);
         TestTexture& texture = *test.Create<TestTexture>("Flash");
         Aotrun::Enumerator routine = HoldInLocal(test.NewWrapper(texture));
         ASSERT_TRUE(routine->MoveNext()); // suspended with the texture in a local
         // Hands the suspended routine to the script, so the texture stays reachable after the
         // local variable here has gone. The path runs from the script through its coroutine to
         // the routine's stored local.
         script.StartCoroutine(routine.Object());
         TestTexture& other = *test.Create<TestTexture>("NotHeld");
         expect.kept = {texture.GetInstanceID()};
         expect.unloaded = {other.GetInstanceID()};
     }},
    {"StaticField", true,
     [](UnloadTest& test, Expectation& expect) {
         TestMaterial& material = test.MaterialWith("Cached", nullptr);
         // No script object exists in this case, so the static field alone has to protect the
         // material.
         Hoarder::Statics().kept = test.NewWrapper(material);
         expect.kept = {material.GetInstanceID()};
     }},
    {"ScriptAssetOfABehaviour", true,
     [](UnloadTest& test, Expectation& expect) {
         TestScript& script = test.MakeScript("Player", true);
         GraphAsset& scriptAsset = *test.Create<GraphAsset>();
         // A native reference on the behaviour itself, not a field of its managed instance.
         script.m_Script = PPtr<Object>(&scriptAsset);
         expect.kept = {scriptAsset.GetInstanceID()};
     }},
    {"DetachedScriptIsToldAndUnloaded", true,
     [](UnloadTest& test, Expectation& expect) {
         // A script without a game object is no root. The first one is told and then unloaded, the
         // attached one is kept by its scene object, and the third is kept by its flag and must
         // not be told.
         TestScript& detached = test.MakeScript("", false);
         TestScript& attached = test.MakeScript("Player", true);
         TestScript& kept = test.MakeScript("", false);
         kept.SetHideFlags(4);
         expect.kept = {attached.GetInstanceID(), kept.GetInstanceID()};
         expect.unloaded = {detached.GetInstanceID()};
         expect.notified = {detached.GetInstanceID()};
     }},
    {"LeafReferencesAreNotFollowed", true,
     [](UnloadTest& test, Expectation& expect) {
         TestMaterial& behindLeaf = test.MaterialWith("BehindTexture", nullptr);
         TestTexture& texture = *test.Create<TestTexture>("Leaf");
         // The texture is in use through the renderer, but the walk stops there. The material it
         // points to has no other user and goes.
         texture.m_Reference = PPtr<Object>(&behindLeaf);
         test.MakeRendered("Crate", test.MaterialWith("Crate", &texture));
         expect.kept = {texture.GetInstanceID()};
         expect.unloaded = {behindLeaf.GetInstanceID()};
     }},
    {"ManagersKeepWhatTheyReference", true,
     [](UnloadTest& test, Expectation& expect) {
         GraphAsset& scriptAsset = *test.Create<GraphAsset>();
         // The manager stores bare instance IDs, not object references, and still has to keep the
         // assets they name.
         GetAotrunManager()->GetScripts().insert(scriptAsset.GetInstanceID());
         expect.kept = {GetAotrunManager()->GetInstanceID(), scriptAsset.GetInstanceID()};
     }},
    {"UnreferencedPrefabGoesWhole", true,
     [](UnloadTest& test, Expectation& expect) {
         test.WritePrefab();
         // Loaded objects of a prefab are assets, not scene objects, so its game object and
         // renderer are no roots and all five go.
         expect.unloaded = test.LoadPrefab(true);
     }},
    {"PrefabHeldByAScriptStaysWhole", true,
     [](UnloadTest& test, Expectation& expect) {
         test.WritePrefab();
         expect.kept = test.LoadPrefab(true);
         Hoarder* hoarder = nullptr;
         test.MakeScript("Spawner", true, &hoarder);
         // The wrapper holds the game object alone, the first ID in the list. Its transform,
         // renderer, material and texture must survive through that one reference.
         hoarder->held = test.NewWrapper(*Object::FindByInstanceID(expect.kept[0]));
     }},
};

class UnloadTable : public UnloadTest, public ::testing::WithParamInterface<UnloadCase>
{
};

// Supplies the last part of the test name. Google Test accepts only letters, digits and
// underscores there, and the names must be unique, which restricts what a new row may be called.
std::string CaseName(const ::testing::TestParamInfo<UnloadCase>& info) { return info.param.name; }

// Google Test finds this by argument lookup and prints the row's name in messages in place of the
// raw bytes of the struct.
void PrintTo(const UnloadCase& row, std::ostream* out) { *out << row.name; }
} // namespace

TEST_P(UnloadTable, KeepsWhatIsReachableAndUnloadsTheRest)
{
    Expectation expect;
    GetParam().build(*this, expect);
    // An assertion that fails inside a builder leaves just that function, so the test has to stop
    // here itself before it judges half-built objects.
    ASSERT_FALSE(HasFatalFailure());
    const int32_t liveBefore = LiveObjectCount();

    ConsoleCapture capture;
    UnloadUnusedAssets(GetParam().includeScripting);
    for (int32_t id : expect.kept)
        EXPECT_TRUE(IsAlive(id)) << "instance " << id << " was unloaded";
    for (int32_t id : expect.unloaded)
        EXPECT_FALSE(IsAlive(id)) << "instance " << id << " survived";
    EXPECT_EQ(UnloadNotifications(), expect.notified);
    // Together with the list above, this shows that nothing unlisted was unloaded. MaterialChain
    // lists one orphan, so the count must drop by exactly one.
    EXPECT_EQ(LiveObjectCount(), liveBefore - static_cast<int32_t>(expect.unloaded.size()));
    // The live count is read after the run, because the message reports what is left and not what
    // was there before.
    EXPECT_TRUE(capture.Contains(FormatString("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                                              static_cast<int>(expect.unloaded.size()), LiveObjectCount())))
        << capture.Text();
    EXPECT_FALSE(capture.Contains("incorrect caused some assets to load"));

    // Nothing more goes on a second run.
    capture.Clear();
    // The survivors of the first run are all reachable, so a second run with the same settings
    // must find nothing to remove.
    UnloadUnusedAssets(GetParam().includeScripting);
    EXPECT_TRUE(capture.Contains("\nUnloading 0 unused Assets")) << capture.Text();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UnloadTable, ::testing::ValuesIn(kCases), &CaseName);

TEST_F(UnloadTest, UnloadedBundleAssetsAndPrefabsLoadAgainFromTheirFiles)
{
    WriteBundle();
    AssetBundle* bundle = PPtr<AssetBundle>(FileID(kBundleFile, 1)).Dereference();
    ASSERT_NE(bundle, nullptr);
    // A bundle loaded from its file carries flag 4 already. The table case clears the flag to show
    // that the bundle is also kept without it.
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    const ClassIDAssetTypeQuery materials(TestMaterial::kClassID);
    ASSERT_NE(bundle->Load("props/crate", materials), nullptr);
    WritePrefab();
    // The material from the bundle and the whole prefab are now in memory with nothing using them,
    // in two different files.
    LoadPrefab(true);

    ConsoleCapture capture;
    UnloadUnusedAssets(true);
    EXPECT_FALSE(IsAlive(FileID(kBundleFile, 2)));
    EXPECT_FALSE(IsAlive(FileID(kAssetsFile, 4)));
    // The assets file holds nothing loaded any more and is closed; the bundle's
    // file stays open for its bundle.
    EXPECT_TRUE(capture.Contains("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized "
                                 "files: 0)\n"))
        << capture.Text();
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kAssetsFile));
    EXPECT_TRUE(GetPersistentManager()->IsStreamLoaded(kBundleFile));

    // The bundle itself was kept, so the old pointer is still good and can load the asset again.
    auto* crate = static_cast<TestMaterial*>(bundle->Load("props/crate", materials));
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->GetName(), "Crate");
    EXPECT_EQ(crate->GetInstanceID(), FileID(kBundleFile, 2)); // the same identity as before
    // Dereferencing the old ID is enough to bring the object back, even though its file was closed
    // in between.
    auto* material = PPtr<TestMaterial>(FileID(kAssetsFile, 4)).Dereference();
    ASSERT_NE(material, nullptr);
    // The texture reference was restored along with the material, and following it loads the
    // texture too.
    ASSERT_EQ(material->m_Textures.size(), 1u);
    EXPECT_STREQ(material->m_Textures[0].Dereference()->GetName(), "Wood");
}

TEST_F(UnloadTest, MarkingThatLoadsObjectsIsReportedAndTheRunGoesOn)
{
    WritePrefab();
    const int32_t materialID = FileID(kAssetsFile, 4);
    GraphAsset& eager = *Create<GraphAsset>();
    // Makes the asset a root, so the walk is certain to reach it and set off the load below.
    eager.SetHideFlags(4);
    eager.m_Refs.push_back(PPtr<Object>(materialID));
    // Makes this asset load what it refers to as soon as marking walks through it, which is
    // exactly what the collector has to notice.
    eager.loadReferencesWhenWalked = true;
    const int32_t unusedID = Create<GraphAsset>()->GetInstanceID();
    // Asking for the ID did not load the material, so if it is alive after the run, marking must
    // have loaded it.
    EXPECT_FALSE(IsAlive(materialID));

    ConsoleCapture capture;
    UnloadUnusedAssets(false);
    // Counted and not just searched for: the error is to appear once per run.
    EXPECT_EQ(capture.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
                            "or crashes."),
              1)
        << capture.Text();
    // Loaded while marking: neither marked nor deleted in this run; the run went on.
    EXPECT_TRUE(IsAlive(materialID));
    EXPECT_FALSE(IsAlive(unusedID));
}

TEST_F(UnloadTest, ReportLinesKeepTheirExactForm)
{
    Create<GraphAsset>();
    Create<GraphAsset>();
    ConsoleCapture capture;
    UnloadUnusedAssets(false);
    // Every number becomes "#": the timings differ from run to run.
    std::string masked;
    for (const char c : capture.Text())
    {
        // The dot counts as numeric, so a decimal such as 12.345000 shrinks to a single "#". Full
        // stops are masked too: "usage. Loaded" turns into "usage# Loaded", and "now: 1." ends as
        // "now: #".
        const bool numeric = (c >= '0' && c <= '9') || c == '.';
        if (!numeric)
            masked += c;
        else if (masked.empty() || masked.back() != '#')
            masked += '#';
    }
    EXPECT_EQ(masked, "Unloading # Unused Serialized files (Serialized files now loaded: # / Dirty serialized files: #)\n"
                      "\nUnloading # unused Assets to reduce memory usage# Loaded Objects now: #\n"
                      "Total: # ms (FindLiveObjects: # ms CreateObjectMapping: # ms MarkObjects: # ms  DeleteObjects: # "
                      "ms)\n\n");
    // The masked text cannot check the values, so the counts are compared here. Both new assets
    // go, and one object that was there before them remains.
    EXPECT_TRUE(capture.Contains("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: 1.\n"));
    // Milliseconds with six decimals, as "%f" prints them.
    const std::string text = capture.Text();
    const size_t total = text.find("Total: ");
    ASSERT_NE(total, std::string::npos);
    const size_t point = text.find('.', total);
    // With six decimals, the character seven places after the point is the first one behind the
    // number. In "0.123456 ms" that is the space before "ms".
    EXPECT_EQ(text.substr(point + 7, 3), " ms");
}

TEST_F(UnloadTest, DirectTableUpTo63999AndHashMapFrom64000)
{
    // Runs the collector's stages up to the mapping and stops before marking, so that the chosen
    // table can be inspected. Roots come first because the mapping is sized by the objects still
    // unmarked.
    const auto collect = [](GenericSlowGarbageCollector& collector) {
        collector.CollectObjects();
        collector.ChooseRoots();
        collector.CreateObjectMapping();
    };
    {
        // No unmarked positive ID: a table of one element, every positive lookup misses.
        Create<GraphAsset>();
        GenericSlowGarbageCollector collector(false);
        collect(collector);
        EXPECT_TRUE(collector.UsesDirectTable());
        EXPECT_EQ(collector.GetDirectTableSize(), 1u);
        // Both IDs lie outside the one-element table. The lookup has to check the bounds and
        // ignore them, however large the ID is.
        collector.MarkInstanceID(2);
        collector.MarkInstanceID(1 << 30);
    }
    Object* below = Object::Produce(GraphAsset::kClassID, 63999, kMemBaseObject, kRegisterNow);
    ASSERT_NE(below, nullptr);
    {
        GenericSlowGarbageCollector collector(false);
        collect(collector);
        EXPECT_TRUE(collector.UsesDirectTable());
        // The table is indexed by the ID itself, so the largest ID, 63999, needs 64000 elements
        // including the one for 0.
        EXPECT_EQ(collector.GetDirectTableSize(), 64000u);
    }
    GraphAsset* above = static_cast<GraphAsset*>(Object::Produce(GraphAsset::kClassID, 64000, kMemBaseObject, kRegisterNow));
    ASSERT_NE(above, nullptr);
    {
        GenericSlowGarbageCollector collector(false);
        collect(collector);
        // A single ID of 64000 is enough to change the whole mapping to the hash map.
        EXPECT_FALSE(collector.UsesDirectTable());
    }
    // Both regimes find their objects: 64000 keeps 63999, which is kept; the rest goes.
    above->SetHideFlags(4);
    above->m_Refs.push_back(PPtr<Object>(below));
    GraphAsset* runtime = Create<GraphAsset>();
    above->m_Refs.push_back(PPtr<Object>(runtime));
    // Nothing refers to this one, so it shows that the run still unloads objects and does not
    // simply keep everything it has mapped.
    Object* unreferenced = Object::Produce(GraphAsset::kClassID, 70000, kMemBaseObject, kRegisterNow);
    // Read now, because the object is expected to be gone after the run and its pointer must not
    // be used then.
    const int32_t unreferencedID = unreferenced->GetInstanceID();
    ConsoleCapture quiet;
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsAlive(63999));
    EXPECT_TRUE(IsAlive(runtime->GetInstanceID()));
    EXPECT_FALSE(IsAlive(unreferencedID));
}
