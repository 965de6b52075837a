#pragma once
// Shared test set-up of the object model: a fresh registry, instance-ID map,
// event pool and common-string table per test, the Objects class list plus
// two test classes, and a persistent-object loader double.

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PersistentObjectLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

// Test classes live far above the class table's IDs.
class TestAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestAsset, EditorExtension, 4090, false)
    TestAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    void AwakeAfterLoad(AwakeMode mode) override { lastAwakeMode = mode; }
    int32_t lastAwakeMode = -1;
};

class TestDerivedAsset : public TestAsset
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestDerivedAsset, TestAsset, 4091, false)
    TestDerivedAsset(MemLabel label, ObjectCreationMode mode) : TestAsset(label, mode) {}
};

// Stands in for the persistent manager: knows which positive IDs "files"
// hold, produces them on request and records every call.
class FakePersistentLoader : public PersistentObjectLoader
{
public:
    void AddStoredObject(int32_t instanceID, int32_t classID) { m_Stored[instanceID] = classID; }

    Object* LoadObject(int32_t instanceID) override;
    Object* LoadObjectAnyThread(int32_t instanceID) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    void ForgetObject(int32_t instanceID, bool removeFromFile) override;
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override;

    std::atomic<int> loadCalls{0};
    std::atomic<int> anyThreadLoadCalls{0};
    std::vector<int32_t> forgotten;

private:
    Object* Read(int32_t instanceID, ObjectCreationMode mode);

    std::mutex m_Mutex; // the persistent manager's own lock, taken before the registry lock
    std::map<int32_t, int32_t> m_Stored;
};

class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new runtime object of the class, created as code does it.
    template<class T>
    T* CreateFromCode()
    {
        T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(object);
        object->ResetToDefaults();
        object->AwakeAfterLoad(kAwakePlain);
        return object;
    }

    FakePersistentLoader m_Loader;
};
