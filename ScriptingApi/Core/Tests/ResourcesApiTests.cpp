// Resources and asset bundles as scripts use them: loads by path and type
// (any case), folders, the built-in resources, unloading, and bundles opened
// from a file and from memory with their assets read at once and over
// frames (set-up: AssetApiTestEnvironment.cpp).
#include "ScriptingApi/Core/AssetBundle.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/AssetBundleLoading.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Managers/ScriptResourceServices.h"

#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadManagerOperation.h"
#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

using namespace Aotrun;
using KeltoEngine::AssetBundleCreateRequest;
using KeltoEngine::AssetBundleRequest;
using KeltoEngine::Resources;

namespace
{
// resources.assets: two textures and a mesh; the resources container in
// mainData; a bundle in its own file.
const char kData[] = R"({ "files": [
    { "name": "resources.assets", "objects": [
        { "id": 1, "class": "Texture2D", "fields": { "m_Name": "crate" } },
        { "id": 2, "class": "Mesh", "fields": { "m_Name": "crate mesh" } },
        { "id": 3, "class": "Texture2D", "fields": { "m_Name": "wall" } },
        { "id": 4, "class": "Texture2D", "fields": { "m_Name": "loose" } },
        { "id": 10, "class": "GameObject", "fields": { "m_Name": "hero", "m_Component": [ [ 4, { "id": 11 } ] ] } },
        { "id": 11, "class": "Transform", "fields": { "m_GameObject": { "id": 10 } } } ] },
    { "name": "mainData", "objects": [
        { "id": 1, "class": "ResourceManager", "fields": { "m_Container": [
            [ "props/crate", { "file": "resources.assets", "id": 1 } ],
            [ "props/crate", { "file": "resources.assets", "id": 2 } ],
            [ "props/walls/wall", { "file": "resources.assets", "id": 3 } ],
            [ "props/hero", { "file": "resources.assets", "id": 10 } ] ] } } ] },
    { "name": "weapons.bundle",
      "objects": [ { "id": 2, "class": "Texture2D", "fields": { "m_Name": "rifle skin" } },
                   { "id": 3, "class": "GameObject", "fields": { "m_Name": "rifle", "m_Component": [ [ 4, { "id": 4 } ] ] } },
                   { "id": 4, "class": "Transform", "fields": { "m_GameObject": { "id": 3 } } } ],
      "assetBundle": { "id": 1, "name": "weapons", "assets": [ { "path": "Guns/Rifle", "asset": { "id": 2 } },
                                                             { "path": "Guns/Rifle", "asset": { "id": 3 } } ] } } ] })";

// Gives a test its own folder of data files, written from kData, with the ResourceManager of
// mainData in the manager context. Tear-down hands the loaded objects to the folder before the
// folder itself goes.
class ResourcesApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes a new folder for this test; it has to exist before the builder writes to its path.
        m_Data.emplace();
        DataBuilder builder;
        std::string error;
        // A fault in the description or in writing ends the set-up here, with the builder's own
        // message.
        ASSERT_TRUE(LoadJsonDescription(kData, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Data->Path())) << builder.GetError();
        // Object 1 of mainData is the ResourceManager, whose container maps paths such as
        // "props/crate" to objects in resources.assets.
        m_Manager = m_Data->Load<ResourceManager>("mainData", 1);
        ASSERT_NE(m_Manager, nullptr);
        SetManagerInContext(ManagerContext::kResourceManager, m_Manager);
    }
    void TearDown() override
    {
        std::vector<int32_t> loaded;
        // Picks the objects with positive instance IDs, except the AotrunManager. IDs are gathered
        // first so that the map isn't changed while it is walked.
        GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
            if (instanceID > 0 && object->GetClassID() != ClassID::AotrunManager)
                loaded.push_back(instanceID);
        });
        for (int32_t instanceID : loaded)
            m_Data->DestroyLater(instanceID);
        // Must follow the loop above, which still calls into the folder.
        m_Data.reset();
    }

    // Answers "(null)" for a missing or destroyed object, so a failed load shows up in the
    // comparison as text and isn't dereferenced.
    static std::string NameOf(Ref<KeltoEngine::Object> object)
    {
        return object ? object->get_name()->ToUtf8() : std::string("(null)");
    }
    // Valid while the data folder exists, between SetUp and TearDown.
    std::string BundlePath() { return AppendPathName(m_Data->Path(), "weapons.bundle"); }

    // Optional so that the folder's life follows SetUp and TearDown and not the fixture's
    // constructor and destructor.
    std::optional<TestDataFolder> m_Data;
    // Points to an object loaded through m_Data and isn't deleted by the fixture.
    ResourceManager* m_Manager = nullptr;
};

// Joins class and message, as in "ArgumentException: Invalid path", so that one comparison checks
// both.
template<class Body>
std::string RaisedMessage(Body&& body)
{
    try
    {
        body();
    }
    catch (const ManagedException& raised)
    {
        return std::string(raised.Get()->GetRtClass()->name) + ": " + raised.Get()->get_Message()->ToUtf8();
    }
    return "nothing";
}
} // namespace

TEST_F(ResourcesApiTest, LoadByPathAndTypeInAnyCase)
{
    using KeltoEngine::GameObject;
    using KeltoEngine::Transform;
    // Two container entries share the path "props/crate": the texture "crate" and the mesh "crate
    // mesh". With no type, or with the base type as in the next line, the first one is returned.
    EXPECT_EQ(NameOf(Resources::Load("Props/Crate"_s)), "crate");
    EXPECT_EQ(NameOf(Resources::Load("PROPS/crate"_s, TypeObjectOf<KeltoEngine::Object>())), "crate");
    // A path that holds no game object, asked for one.
    EXPECT_EQ(NameOf(Resources::Load("props/crate"_s, TypeObjectOf<GameObject>())), "(null)");
    // A prefab answers itself, or its component of the asked type.
    Ref<KeltoEngine::Object> hero = Resources::Load("props/HERO"_s, TypeObjectOf<GameObject>());
    ASSERT_TRUE(hero);
    EXPECT_TRUE(Is<GameObject>(hero));
    // The path leads to the game object with ID 10; the answer is its Transform with ID 11, which
    // has no container entry of its own.
    Ref<KeltoEngine::Object> transform = Resources::Load("Props/Hero"_s, TypeObjectOf<Transform>());
    ASSERT_TRUE(transform);
    EXPECT_TRUE(Is<Transform>(transform));
    // Holds because the game object has one wrapper, whether it is reached by path or through its
    // component.
    EXPECT_EQ(Cast<Transform>(transform)->get_gameObject(), hero);
    // This request is filled in by hand and never started, so get_asset has to do the load itself,
    // from the stored path and type.
    Ref<KeltoEngine::ResourceRequest> pending = New<KeltoEngine::ResourceRequest>();
    pending->m_Path = "PROPS/hero"_s;
    pending->m_Type = TypeObjectOf<Transform>();
    EXPECT_EQ(pending->get_asset(), transform);
    // An unknown path gives null, while a null type, in the next line, raises even though its path
    // exists.
    EXPECT_EQ(NameOf(Resources::Load("props/nothing"_s)), "(null)");
    EXPECT_EQ(RaisedMessage([] { Resources::Load("props/crate"_s, nullptr); }), "NullReferenceException: (null)");

    // The folder search includes subfolders, so "props/walls/wall" is found as well. The results
    // follow the order of the paths: crate twice, then hero, then walls/wall, although the
    // container lists the wall before the hero. The texture "loose" has no entry and is missing.
    Ref<ArrayOf<Ref<KeltoEngine::Object>>> all = Resources::LoadAll("Props"_s);
    ASSERT_EQ(all->get_Length(), 4);
    EXPECT_EQ(NameOf(all[0]), "crate");
    EXPECT_EQ(NameOf(all[1]), "crate mesh");
    EXPECT_EQ(NameOf(all[2]), "hero");
    EXPECT_EQ(NameOf(all[3]), "wall");
    Ref<ArrayOf<Ref<KeltoEngine::Object>>> transforms = Resources::LoadAll("props"_s, TypeObjectOf<Transform>());
    // Of the four assets just the hero is a game object, so its Transform is the one match.
    ASSERT_EQ(transforms->get_Length(), 1);
    EXPECT_EQ(transforms[0], transform);
    // A folder without a match gives an empty array, not null.
    EXPECT_EQ(Resources::LoadAll("props/walls"_s, TypeObjectOf<GameObject>())->get_Length(), 0);
}

TEST_F(ResourcesApiTest, UnloadUnusedAssetsFreesWhatNothingHolds)
{
    Ref<KeltoEngine::Object> crate = Resources::Load("props/crate"_s);
    ASSERT_TRUE(crate);
    // This texture has no container entry, and the test keeps its ID alone, which is a plain
    // number and holds nothing.
    const int32_t loose = m_Data->InstanceIDOf("resources.assets", 4);
    // Dereferencing loads the texture, so there is something for the next call to free.
    ASSERT_NE(PPtr<Object>(loose).Dereference(), nullptr);
    Resources::UnloadUnusedAssets();
    // Looks among the objects in memory; dereferencing the pointer again could load the texture
    // back from its file.
    EXPECT_EQ(Object::FindByInstanceID(loose), nullptr);
}

TEST_F(ResourcesApiTest, BuiltinResourcesByTypeAndName)
{
    EXPECT_EQ(RaisedMessage([] { Resources::GetBuiltinResource(TypeObjectOf<KeltoEngine::Object>(), ""_s); }),
              "ArgumentException: Invalid path");
    // The path is given here, so the exception comes from the null type.
    EXPECT_EQ(RaisedMessage([] { Resources::GetBuiltinResource(nullptr, "Arial.ttf"_s); }),
              "NullReferenceException: (null)");
    // With a type and a path in place, a resource that isn't available gives null and raises
    // nothing.
    EXPECT_EQ(NameOf(Resources::GetBuiltinResource(TypeObjectOf<KeltoEngine::Object>(), "Arial.ttf"_s)), "(null)");
}

TEST_F(ResourcesApiTest, BundlesFromAFileAndFromMemory)
{
    Ref<KeltoEngine::AssetBundle> bundle = KeltoEngine::AssetBundle::CreateFromFile(System::String::New(BundlePath()));
    ASSERT_TRUE(bundle);
    // The bundle holds two assets under "Guns/Rifle". Without a type the first is returned, the
    // texture "rifle skin"; asking for a GameObject skips it and gives "rifle", and asking for a
    // Transform gives that object's component.
    EXPECT_EQ(NameOf(bundle->Load("guns/rifle"_s)), "rifle skin");
    EXPECT_EQ(NameOf(bundle->Load("Guns/Rifle"_s, TypeObjectOf<KeltoEngine::GameObject>())), "rifle");
    EXPECT_TRUE(Is<KeltoEngine::Transform>(bundle->Load("Guns/Rifle"_s, TypeObjectOf<KeltoEngine::Transform>())));
    EXPECT_EQ(RaisedMessage([&] { bundle->Load("guns/rifle"_s, nullptr); }), "NullReferenceException: (null)");

    // Binary mode keeps the bytes as they are on disk, with no line-end conversion on any
    // platform.
    std::ifstream file(BundlePath(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    // The managed array is made at its full size first, since the copy below writes straight into
    // its data.
    Ref<Aotrun::Array<uint8_t>> binary = Aotrun::Array<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), binary->Data());
    // Opened from the same bytes while the bundle from the file is still loaded, so both have to
    // work side by side.
    Ref<KeltoEngine::AssetBundle> fromMemory = KeltoEngine::AssetBundle::CreateFromMemoryImmediate(binary);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(NameOf(fromMemory->Load("guns/rifle"_s, TypeObjectOf<KeltoEngine::GameObject>())), "rifle");

    // Without a preload queue the request is done when it returns.
    Ref<AssetBundleCreateRequest> request = KeltoEngine::AssetBundle::CreateFromMemory(binary);
    EXPECT_TRUE(request->get_isDone());
    // Reaches the native operation behind the request, to check that the script call below changes
    // its flag. The pointer belongs to the operation's owner and isn't used after the request is
    // finalized.
    auto* native = static_cast<AssetBundleCreateOperation*>(GetAsyncOperationOfWrapper(request.Get()));
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->GetCompatibilityChecks());
    request->DisableCompatibilityChecks();
    // The bundle was already opened when the checks were switched off, so this shows that the flag
    // is passed on, not what it does to loading.
    EXPECT_FALSE(native->GetCompatibilityChecks());
    ASSERT_TRUE(request->get_assetBundle());
    Ref<AssetBundleRequest> load = request->get_assetBundle()->LoadAsync("guns/rifle"_s, TypeObjectOf<KeltoEngine::GameObject>());
    // The load takes the same immediate path as the request above, so its asset can be read
    // without waiting for a frame.
    EXPECT_TRUE(load->get_isDone());
    EXPECT_EQ(NameOf(load->get_asset()), "rifle");
    // The finalizers would release the native operations; run them now.
    request->Finalize();
    load->Finalize();

    // A request without its bundle.
    EXPECT_EQ(RaisedMessage([] { Aotrun::New<AssetBundleRequest>()->get_asset(); }).rfind("NullReferenceException", 0), 0u);

    // Starts here so that the count below covers the failing open alone.
    ConsoleCapture console;
    EXPECT_FALSE(KeltoEngine::AssetBundle::CreateFromFile("/nowhere/at/all.bundle"_s));
    // The failed open gives a null bundle and logs its message exactly once, without an exception.
    EXPECT_EQ(console.Count("is not a valid asset bundle"), 1);
}

TEST_F(ResourcesApiTest, RequestsCompleteOnALaterFrame)
{
    // A queue that runs its operations when the test says a frame passed.
    static std::vector<PreloadManagerOperation*> s_Queued;
    // A copy of the services in use, put back at the end so that later tests get the behaviour
    // they expect.
    const ScriptResourceServices saved = GetScriptResourceServices();
    ScriptResourceServices services = saved;
    // Captures nothing and reaches the queue because s_Queued is static.
    services.queuePreloadOperation = [](PreloadManagerOperation& operation) {
        // The queue takes its own reference, so the operation stays alive until nextFrame releases
        // it.
        operation.Retain();
        s_Queued.push_back(&operation);
    };
    SetScriptResourceServices(services);
    // Plays one frame for the queue: the work is performed, then integrated on the main thread,
    // then the queue's reference is dropped. Release comes last because the operation may not
    // outlive it.
    auto nextFrame = [] {
        for (PreloadManagerOperation* operation : s_Queued)
        {
            operation->Perform();
            operation->IntegrateMainThread();
            operation->Release();
        }
        // The pointers were released in the loop and must not be met again in the next frame.
        s_Queued.clear();
    };

    std::ifstream file(BundlePath(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    Ref<Aotrun::Array<uint8_t>> binary = Aotrun::Array<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), binary->Data());
    Ref<AssetBundleCreateRequest> request = KeltoEngine::AssetBundle::CreateFromMemory(binary);
    // The operation is queued but has not run, so the request isn't done and asking for its bundle
    // gives null without waiting for it.
    EXPECT_FALSE(request->get_isDone());
    EXPECT_FALSE(request->get_assetBundle());
    nextFrame();
    ASSERT_TRUE(request->get_isDone());
    Ref<KeltoEngine::AssetBundle> bundle = request->get_assetBundle();
    ASSERT_TRUE(bundle);

    // Loading from the bundle goes through the same queue, so it needs a frame of its own. The
    // path is matched in any case here too.
    Ref<AssetBundleRequest> load = bundle->LoadAsync("GUNS/rifle"_s, TypeObjectOf<KeltoEngine::GameObject>());
    EXPECT_FALSE(load->get_isDone());
    nextFrame();
    EXPECT_TRUE(load->get_isDone());
    EXPECT_EQ(NameOf(load->get_asset()), "rifle");
    // The finalizers are called by hand while the test's services are still in place, so the
    // requests let go of their native operations before the old services return.
    request->Finalize();
    load->Finalize();
    SetScriptResourceServices(saved);
}
