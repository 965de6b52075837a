/*
 * Builds and removes the engine state that persistent-manager tests need, and makes the assets and
 * files they load. SetUp registers the classes and installs the manager over the temporary folder;
 * TearDown drops the objects first and then the systems under them. WriteCrossFileScene creates
 * assets in memory, writes them through a DataBuilder and destroys them, after which Load brings
 * them back from disk. Loaded assets report to one process-wide log, which SetUp empties.
 */
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

template<class TransferFunction>
void LoadTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
    transfer.Transfer(m_Weak, "m_Weak");
    transfer.Transfer(m_Items, "m_Items", kMetaStrongReference);
    // Two-byte elements can end at an uneven position (three of them take 6 bytes), so the stream
    // is aligned after them.
    transfer.Transfer(m_Shorts, "m_Shorts");
    transfer.Align();
}

KELTO_IMPLEMENT_OBJECT(LoadTestAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(LoadTestAsset)

std::vector<std::pair<int32_t, int32_t>>& AwakeLog()
{
    // Built on the first call and kept for the whole process, so entries outlive a test until
    // SetUp clears them.
    static std::vector<std::pair<int32_t, int32_t>> s_Log;
    return s_Log;
}

void LoadTestAsset::AwakeAfterLoad(AwakeMode mode) { AwakeLog().emplace_back(GetInstanceID(), mode); }

void PersistentTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterClassCallbacks(TransferTestAsset::kClassID, &TransferTestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(LoadTestAsset::kClassID, &LoadTestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    SetBasePath(m_Folder.Path());
    CreatePathNamePersistentManager();
    AwakeLog().clear();
}

void PersistentTest::DestroyAllObjects()
{
    std::vector<int32_t> remaining;
    // The IDs are gathered before anything is destroyed, so that the map does not change while
    // ForEach walks it.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}

void PersistentTest::TearDown()
{
    DestroyAllObjects();
    DeletePersistentManager();
    RunClassCleanupHooks();
    DestroyEventManager();
    ObjectStaticCleanup();
    ClearBasePath();
}

LoadTestAsset* PersistentTest::NewAsset(int32_t value, const std::string& label)
{
    LoadTestAsset* asset = KELTO_NEW(LoadTestAsset, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // The ID has to be assigned before a PPtr is made from the asset, because references are held
    // by instance ID.
    Object::AssignRuntimeInstanceID(asset);
    asset->m_Value = value;
    asset->m_Label = label;
    return asset;
}

void PersistentTest::WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // A failed ASSERT leaves just this function; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), m_Folder / name));
}

LoadTestAsset* PersistentTest::Load(const std::string& file, int32_t localID)
{
    const int32_t instanceID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, localID);
    // The lookup above yields an ID; Dereference does the loading and gives null when the object
    // cannot be read.
    return PPtr<LoadTestAsset>(instanceID).Dereference();
}

void PersistentTest::WriteCrossFileScene(DataBuilder& builder, uint32_t version)
{
    LoadTestAsset* shared1 = NewAsset(10, "first shared");
    LoadTestAsset* shared2 = NewAsset(20, "second shared");
    LoadTestAsset* level1 = NewAsset(30, "level object");
    level1->m_Strong = shared1;
    level1->m_Weak = shared2;
    level1->m_Items = {PPtr<LoadTestAsset>(shared1), PPtr<LoadTestAsset>(shared2)};
    level1->m_Shorts = {1, -2, 3};
    shared1->m_Strong = level1;
    ASSERT_TRUE(builder.AddFile(SharedAssetsFileName(0), version));
    ASSERT_TRUE(builder.AddFile(LevelFileName(0), version));
    ASSERT_EQ(builder.AddObject(SharedAssetsFileName(0), *shared1, 1), 1);
    ASSERT_EQ(builder.AddObject(SharedAssetsFileName(0), *shared2, 2), 2);
    ASSERT_EQ(builder.AddObject(LevelFileName(0), *level1, 1), 1);
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
    // The pointers above dangle from here on, and a later Load has to read the files.
    DestroyAllObjects();
}
