/*
 * Keeps one process-wide pointer to the installed loader and forwards loads and ID conversions to
 * it. The release store pairs with the acquire load, so a thread that sees the pointer also sees
 * what was written to the loader before it was installed.
 */
#include "Runtime/Objects/PersistentObjectLoader.h"

#include <atomic>

namespace
{
std::atomic<PersistentObjectLoader*> s_Loader{nullptr};
}

void SetPersistentObjectLoader(PersistentObjectLoader* loader) { s_Loader.store(loader, std::memory_order_release); }

PersistentObjectLoader* GetPersistentObjectLoader() { return s_Loader.load(std::memory_order_acquire); }

Object* LoadPersistentObject(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader ? loader->LoadObject(instanceID) : nullptr;
}

void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    // Zeroed before the loader is asked, so both outputs are defined without one.
    fileID = 0;
    pathID = 0;
    if (PersistentObjectLoader* loader = GetPersistentObjectLoader())
        loader->InstanceIDToFileAndPathID(instanceID, fileID, pathID);
}

int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader ? loader->FileAndPathIDToInstanceID(fileID, pathID) : 0;
}
