/*
 * Fills the manager context from a serialized file at start-up and refreshes it after a level
 * load. Both start-up steps first list the file's global managers as sorted pairs of class and
 * instance ID, then look up each slot's class in that list and load the object through a PPtr. The
 * preload step stops at the first manager it cannot get, while the full load creates a replacement
 * from code and goes on. Errors come back as text, with an empty string for success.
 */
#include "Runtime/Serialization/GlobalManagers.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
struct ManagerEntry
{
    int32_t classID;
    int32_t instanceID;

    bool operator<(const ManagerEntry& other) const
    {
        return classID != other.classID ? classID < other.classID : instanceID < other.instanceID;
    }
};

// The global managers stored in the file of path, by class ID (a class stored
// twice: lowest instance ID first). Empty when the file cannot be opened.
std::vector<ManagerEntry> CollectGlobalManagerObjects(const std::string& path)
{
    std::vector<ManagerEntry> list;
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return list;
    // Held over the whole walk of the file; the list carries only IDs, so the objects themselves
    // are loaded after the unlock.
    manager->Lock();
    if (SerializedFile* file = manager->GetSerializedFile(path))
    {
        std::vector<int32_t> localIDs;
        file->GetAllFileIDs(localIDs);
        for (int32_t localID : localIDs)
        {
            const int32_t classID = file->GetClassID(localID);
            if (IsDerivedFrom(classID, ClassID::GlobalGameManager))
                list.push_back({classID, manager->GetInstanceIDFromPathAndFileID(path, localID)});
        }
    }
    manager->Unlock();
    std::sort(list.begin(), list.end());
    return list;
}

// Loads the first stored manager of exactly classID; null when there is none
// or it cannot be loaded.
Object* FindManagerInList(const std::vector<ManagerEntry>& list, int32_t classID)
{
    // INT32_MIN sorts before any other instance ID of the class, so the search lands on the
    // class's first entry. With (5,10), (5,14), (9,12), class 5 finds (5,10); class 7 lands on
    // (9,12) and the class check turns that into null.
    const auto it = std::lower_bound(list.begin(), list.end(), ManagerEntry{classID, INT32_MIN});
    if (it == list.end() || it->classID != classID)
        return nullptr;
    return PPtr<Object>(it->instanceID).Dereference();
}
} // namespace

std::string PlayerPreloadGlobalManagers(const std::string& path)
{
    const std::vector<ManagerEntry> list = CollectGlobalManagerObjects(path);
    for (int32_t i = 0; i < kPreloadManagerCount; ++i)
    {
        const int32_t slot = kPreloadManagerSlots[i];
        const int32_t classID = GetManagerClassIDFromContext(slot);
        if (classID == -1)
            continue;
        Object* object = FindManagerInList(list, classID);
        // Stricter than the full load below: the object must be of the slot's class, not just some
        // game manager.
        GameManager* manager =
            object && IsDerivedFrom(object->GetClassID(), classID) ? static_cast<GameManager*>(object) : nullptr;
        // Stored before the check, so a failed slot ends up null while the slots filled earlier
        // keep their managers.
        SetManagerInContext(slot, manager);
        if (!manager)
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const std::string& path)
{
    const std::vector<ManagerEntry> list = CollectGlobalManagerObjects(path);
    for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int32_t classID = GetManagerClassIDFromContext(slot);
        if (classID == -1)
        {
            // Clears the slot, where the preload step leaves such a slot untouched.
            SetManagerInContext(slot, nullptr);
            continue;
        }
        Object* object = FindManagerInList(list, classID);
        GameManager* manager =
            object && IsDerivedFrom(object->GetClassID(), ClassID::GameManager) ? static_cast<GameManager*>(object)
                                                                                  : nullptr;
        // Also the path for every registered class when the file cannot be opened, because the
        // list is then empty.
        if (!manager)
        {
            manager = CreateGameManagerFromCode(classID);
            ConsolePrintf("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerInContext(slot, manager);
    }
    // The slots took the first manager of each class; the others are loaded
    // too, so that the verification sees a class stored twice.
    for (const ManagerEntry& entry : list)
        PPtr<Object>(entry.instanceID).Dereference();
    const std::string report = VerifyManagerContext();
    if (!report.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", report.c_str());
    // Reached only when verification reported nothing; a failed load returns above and leaves the
    // floor where it was.
    if (PersistentManager* manager = GetPersistentManager())
        manager->RaiseInstanceIDFloor();
    else
        Object::RaiseRuntimeInstanceIDFloor();
    return std::string();
}

void AssignManagersAfterLevelLoad(LoadAwakeQueue& queue)
{
    // Waking reads the bucket's entries, so it has to come before the clearing.
    queue.AwakeBucket(0, kAwakeThreadedLoad);
    queue.ClearBucket(0);
    AssignManagersFromLoadedObjects();
}
