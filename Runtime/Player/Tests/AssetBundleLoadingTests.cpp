// Asset bundles opened at run time: from a file and from bytes, directly and
// through operations that complete on a later frame; bad bytes refused.
#include "Runtime/Managers/AssetBundleLoading.h"
#include "Runtime/Managers/ScriptResourceServices.h"

#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Two assets of different classes share one path, so a look-up gets the right one only if it
// honours the requested type.
const char kBundle[] = R"({ "files": [ { "name": "weapons.bundle",
    "objects": [ { "id": 2, "class": "Texture2D", "fields": { "m_Name": "rifle skin" } },
                 { "id": 3, "class": "Mesh", "fields": { "m_Name": "rifle" } } ],
    "assetBundle": { "id": 1, "name": "weapons", "assets": [ { "path": "Guns/Rifle", "asset": { "id": 2 } },
                                                           { "path": "Guns/Rifle", "asset": { "id": 3 } } ] } } ] })";

// Reads the built bundle back from the test's data folder, so the same content can be opened as a
// file and as bytes.
class AssetBundleLoadingTest : public SettingsTest
{
protected:
    std::string BundlePath() { return AppendPathName(m_Data->Path(), "weapons.bundle"); }
    std::vector<uint8_t> BundleBytes()
    {
        // Binary mode keeps the bytes as they are on disk; the empty braces are the end-of-stream
        // iterator.
        std::ifstream file(BundlePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }
    // The cast is unchecked, so the object must be a NamedObject. Null gives a text that fails the
    // comparison instead of crashing the test.
    static std::string NameOf(Object* object)
    {
        return object ? static_cast<NamedObject*>(object)->GetName() : std::string("(null)");
    }
};

// Steps of the fake preload queue: operations queued wait for Step.
std::vector<PreloadManagerOperation*>& QueuedOperations()
{
    // The service is a plain function pointer without room for state, so the list lives in a
    // function-local static.
    static std::vector<PreloadManagerOperation*> s_Queued;
    return s_Queued;
}

void QueueForLater(PreloadManagerOperation& operation)
{
    // The queue holds its own reference until StepQueue releases it, so the operation outlives the
    // call that queued it.
    operation.Retain();
    QueuedOperations().push_back(&operation);
}

// Runs both halves of each operation on the calling thread, loading before integrating. Nothing
// may be queued during the loop, since growing the vector would invalidate the iteration.
void StepQueue()
{
    for (PreloadManagerOperation* operation : QueuedOperations())
    {
        operation->Perform();
        operation->IntegrateMainThread();
        operation->Release();
    }
    QueuedOperations().clear();
}
} // namespace

// Opens the same bundle twice, once from disk and once from its bytes, and asks each for a
// different class under the one path.
TEST_F(AssetBundleLoadingTest, OpenedFromAFileAndFromMemory)
{
    Build(kBundle, "weapons.bundle");
    const ClassIDAssetTypeQuery meshes(ClassID::Mesh);
    const ClassIDAssetTypeQuery textures(ClassID::Texture2D);

    AssetBundle* fromFile = LoadAssetBundleFromFile(BundlePath());
    ASSERT_NE(fromFile, nullptr);
    m_Data->DestroyLater(fromFile->GetInstanceID());
    EXPECT_STREQ(fromFile->GetName(), "weapons");
    // The case differs from the stored "Guns/Rifle" on purpose: look-ups must ignore it.
    Object* mesh = fromFile->Load("guns/RIFLE", meshes);
    ASSERT_NE(mesh, nullptr);
    m_Data->DestroyLater(mesh->GetInstanceID());
    EXPECT_EQ(NameOf(mesh), "rifle");

    const std::vector<uint8_t> bytes = BundleBytes();
    AssetBundle* fromMemory = LoadAssetBundleFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(fromMemory, nullptr);
    m_Data->DestroyLater(fromMemory->GetInstanceID());
    // The second opening must create a bundle of its own, not hand back the one already open.
    EXPECT_NE(fromMemory, fromFile);
    Object* texture = fromMemory->Load("Guns/Rifle", textures);
    ASSERT_NE(texture, nullptr);
    m_Data->DestroyLater(texture->GetInstanceID());
    EXPECT_EQ(NameOf(texture), "rifle skin");
}

TEST_F(AssetBundleLoadingTest, BadBytesAreRefusedWithAnError)
{
    Build(R"({ "files": [ { "name": "plain.assets", "objects": [ { "id": 1, "class": "Mesh" } ] } ] })",
          "plain.assets");
    ConsoleCapture console;
    EXPECT_EQ(LoadAssetBundleFromFile(AppendPathName(m_Data->Path(), "missing.bundle")), nullptr);
    EXPECT_EQ(LoadAssetBundleFromFile(AppendPathName(m_Data->Path(), "plain.assets")), nullptr);
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(LoadAssetBundleFromMemory(garbage, sizeof(garbage)), nullptr);
    EXPECT_EQ(LoadAssetBundleFromMemory(nullptr, 0), nullptr);
    // One message for each refused input: the missing file, the plain serialized file, the 20
    // garbage bytes and the empty buffer.
    EXPECT_EQ(console.Count("because it is not a valid asset bundle."), 4);
    // Only the last two inputs came from memory, and their messages name the source 'memory' in
    // place of a path.
    EXPECT_EQ(console.Count("The asset bundle 'memory' can't be loaded"), 2);

    // Every truncation of a real bundle is refused or opens a bundle; none
    // crashes.
    Build(kBundle, "weapons.bundle");
    const std::vector<uint8_t> bytes = BundleBytes();
    // Prefixes of 1, 8, 15 and so on bytes are tried, all shorter than the whole bundle. Either
    // result is accepted; a bundle that does open is registered for destruction.
    for (size_t size = 1; size < bytes.size(); size += 7)
    {
        if (AssetBundle* bundle = LoadAssetBundleFromMemory(bytes.data(), size))
            m_Data->DestroyLater(bundle->GetInstanceID());
    }
}

// Replaces the queue service with the fake one, so the state of an operation can be checked before
// and after the step that runs it.
TEST_F(AssetBundleLoadingTest, OperationsCompleteOnALaterStep)
{
    Build(kBundle, "weapons.bundle");
    ScriptResourceServices services = GetScriptResourceServices();
    services.queuePreloadOperation = &QueueForLater;
    // Taken before the changed table is set, so it still holds the previous queue function for the
    // end of the test.
    const ScriptResourceServices saved = GetScriptResourceServices();
    SetScriptResourceServices(services);

    AssetBundleCreateOperation* fromFile = AssetBundleCreateOperation::FromFile(BundlePath());
    const std::vector<uint8_t> bytes = BundleBytes();
    AssetBundleCreateOperation* fromMemory = AssetBundleCreateOperation::FromMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(fromFile->IsDone());
    EXPECT_EQ(fromMemory->GetProgress(), 0.0f);
    EXPECT_TRUE(fromFile->GetCompatibilityChecks());
    fromFile->DisableCompatibilityChecks();
    EXPECT_FALSE(fromFile->GetCompatibilityChecks());
    // Until the step has run, the operation's reference resolves to no bundle.
    EXPECT_EQ(fromFile->GetAssetBundle().Dereference(), nullptr);
    StepQueue();
    ASSERT_TRUE(fromFile->IsDone());
    ASSERT_TRUE(fromMemory->IsDone());
    EXPECT_EQ(fromMemory->GetProgress(), 1.0f);
    AssetBundle* bundle = fromFile->GetAssetBundle().Dereference();
    ASSERT_NE(bundle, nullptr);
    m_Data->DestroyLater(bundle->GetInstanceID());
    ASSERT_NE(fromMemory->GetAssetBundle().Dereference(), nullptr);
    m_Data->DestroyLater(fromMemory->GetAssetBundle().GetInstanceID());

    AssetBundleLoadAssetOperation* load = AssetBundleLoadAssetOperation::Create(*bundle, "GUNS/rifle", ClassID::Mesh);
    EXPECT_FALSE(load->IsDone());
    // The first step emptied the list, so only the asset load runs here.
    StepQueue();
    ASSERT_TRUE(load->IsDone());
    ASSERT_NE(load->GetAsset().Dereference(), nullptr);
    m_Data->DestroyLater(load->GetAsset().GetInstanceID());
    EXPECT_EQ(NameOf(load->GetAsset().Dereference()), "rifle");

    // These references belong to the test; the fake queue took and released its own.
    fromFile->Release();
    fromMemory->Release();
    load->Release();
    SetScriptResourceServices(saved);
}

// Uses a real PreloadQueue, so the operation passes through the queue's own stepping instead of
// the fake step.
TEST_F(AssetBundleLoadingTest, TheLoadingThreadReadsTheFileAndTheMainThreadOpensIt)
{
    Build(kBundle, "weapons.bundle");
    // A lambda that becomes a function pointer cannot capture, so it reaches the local queue
    // through this static.
    static PreloadQueue* s_Queue = nullptr;
    PreloadQueue queue;
    s_Queue = &queue;
    const ScriptResourceServices saved = GetScriptResourceServices();
    ScriptResourceServices services = saved;
    services.queuePreloadOperation = [](PreloadManagerOperation& operation) { s_Queue->AddToQueue(operation); };
    SetScriptResourceServices(services);

    AssetBundleCreateOperation* operation = AssetBundleCreateOperation::FromFile(BundlePath());
    // Frames run until the operation reports itself done.
    EXPECT_TRUE(WaitFor([&] {
        queue.UpdatePreloadingSingleStep(false);
        return operation->IsDone();
    })) << "the bundle was not opened";
    // The queue is stopped once waiting ends, before the result is examined and the local queue
    // goes out of scope.
    queue.Stop();
    AssetBundle* bundle = operation->GetAssetBundle().Dereference();
    ASSERT_NE(bundle, nullptr);
    m_Data->DestroyLater(bundle->GetInstanceID());
    EXPECT_STREQ(bundle->GetName(), "weapons");
    operation->Release();
    SetScriptResourceServices(saved);
    // The queue dies with this scope, so the static must not keep its address.
    s_Queue = nullptr;
}
