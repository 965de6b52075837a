#pragma once
// Test helper: a fresh data folder that is the persistent manager's base for
// one test, and loading the objects of its files by (file name, local ID).
// When it goes, the objects loaded through it (and those handed to
// DestroyLater) are destroyed, and so is every other object still alive
// from its files (one loaded as another's reference, say): the next test's
// manager hands out the same instance IDs, which must not find them. Then
// the persistent manager is deleted and the base path cleared. Main thread.

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Tests/FileTestFolder.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class TestDataFolder
{
public:
    TestDataFolder()
    {
        SetBasePath(m_Folder.Path());
        CreatePathNamePersistentManager();
    }
    ~TestDataFolder()
    {
        for (int32_t instanceID : m_Loaded)
        {
            if (Object* object = Object::FindByInstanceID(instanceID))
                DestroySingleObject(object);
        }
        std::vector<Object*> alive;
        Object::FindObjectsOfType(ClassID::Object, &alive, true);
        SerializedObjectKey key;
        for (Object* object : alive)
        {
            const int32_t instanceID = object->GetInstanceID();
            if (object->IsPersistent() && GetPersistentManager()->InstanceIDToSerializedObjectKey(instanceID, key))
                if (Object* stillAlive = Object::FindByInstanceID(instanceID))
                    DestroySingleObject(stillAlive);
        }
        DeletePersistentManager();
        ClearBasePath();
    }
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    const std::string& Path() const { return m_Folder.Path(); }

    int32_t InstanceIDOf(const std::string& file, int32_t localID)
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, localID);
    }
    // Loads (file, localID); null when it cannot be loaded.
    template<class T>
    T* Load(const std::string& file, int32_t localID)
    {
        const int32_t instanceID = InstanceIDOf(file, localID);
        DestroyLater(instanceID);
        return PPtr<T>(instanceID).Dereference();
    }
    void DestroyLater(int32_t instanceID) { m_Loaded.push_back(instanceID); }

private:
    FileTestFolder m_Folder;
    std::vector<int32_t> m_Loaded;
};
