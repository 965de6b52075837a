/*
 * Backs the object model tests with a loader double that produces objects from a map of stored
 * IDs, and with the set-up and tear-down of the global services around each test. Both load calls
 * go through Read, where the creation mode decides how the object gets registered. SetUp starts
 * the services before registering classes and attaches the loader last; TearDown detaches it
 * first, destroys leftover objects while the services still run, then shuts those down.
 */
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"

#include "Runtime/Core/Threads/Thread.h"

KELTO_IMPLEMENT_OBJECT(TestAsset)
KELTO_IMPLEMENT_OBJECT(TestDerivedAsset)

Object* FakePersistentLoader::Read(int32_t instanceID, ObjectCreationMode mode)
{
    // Held for the whole read, so the registry lock is taken inside this one. Taking them the
    // other way round elsewhere could deadlock.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Stored.find(instanceID);
    if (it == m_Stored.end())
        return nullptr;
    if (mode == kRegisterLater)
    {
        // As the loading thread does: read unregistered, then enter under the lock.
        Object* object = Object::Produce(it->second, instanceID, kMemBaseObject, kRegisterLater);
        if (object)
        {
            object->SetIsPersistent(true);
            Object::RegisterInstanceIDLocked(object);
        }
        return object;
    }
    Object* object = Object::Produce(it->second, instanceID, kMemBaseObject, kRegisterNow);
    if (object)
    {
        object->SetIsPersistent(true);
        // Only this path wakes the object; one read with kRegisterLater is returned without being
        // woken.
        object->AwakeAfterLoad(kAwakeLoadedOnDemand);
    }
    return object;
}

Object* FakePersistentLoader::LoadObject(int32_t instanceID)
{
    ++loadCalls;
    return Read(instanceID, kRegisterNow);
}

Object* FakePersistentLoader::LoadObjectAnyThread(int32_t instanceID)
{
    ++anyThreadLoadCalls;
    return Read(instanceID, kRegisterLater);
}

bool FakePersistentLoader::IsObjectAvailable(int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stored.count(instanceID) != 0;
}

void FakePersistentLoader::ForgetObject(int32_t instanceID, bool)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    forgotten.push_back(instanceID);
}

void FakePersistentLoader::InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 1;
    // The mapping comes back to the same ID for even numbers only: 10 gives path 5 and then 10
    // again, but 11 also gives 5.
    pathID = instanceID / 2;
}

int32_t FakePersistentLoader::FileAndPathIDToInstanceID(int32_t, int32_t pathID) { return pathID * 2; }

void ObjectModelTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    // Both test classes must be entered before RegisterAllClasses runs.
    RegisterClassCallbacks(TestAsset::kClassID, &TestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TestDerivedAsset::kClassID, &TestDerivedAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    SetPersistentObjectLoader(&m_Loader);
}

void ObjectModelTest::TearDown()
{
    SetPersistentObjectLoader(nullptr);
    // Whatever a test left alive; a teardown may destroy others, so look each up again.
    std::vector<int32_t> remaining;
    // IDs are collected first because destroying objects changes the map being walked.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    // Checked before the event manager goes away; an entry still live here means a teardown failed
    // to return it.
    EXPECT_EQ(GetEventManagerLiveEntryCount(), 0u);
    SetScriptingObjectBridge(nullptr);
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}
