#pragma once
// What the object model asks of the persistent manager: loading objects that
// are not in memory, their availability, forgetting a destroyed object's file
// mapping, and the conversion between instance IDs and a file's (file ID,
// path ID) pairs. The persistent manager implements it and installs itself at
// engine start-up; without a loader every load answers null.
//
// Lock order: implementations take their own mutexes first and the object
// registry lock inside; the object model never calls a loader while it holds
// the registry lock.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

class PersistentObjectLoader
{
public:
    virtual ~PersistentObjectLoader() = default;

    // Main thread: reads the object from its file, enters it in the map,
    // wakes it (kAwakeLoadedOnDemand) and returns it; null when no file holds it.
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // Any other thread: reads the object under the loader's own lock.
    virtual Object* LoadObjectAnyThread(int32_t instanceID) = 0;
    // Whether the object could be loaded (queued, loading, or in an open file).
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;
    // Drops the instance ID's file mapping (and, with removeFromFile, the
    // object's entry in its file).
    virtual void ForgetObject(int32_t instanceID, bool removeFromFile) = 0;
    // Relative to the file being read or written: (0, 0) for an unknown ID.
    virtual void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
    // Allocates an instance ID for an object not loaded yet; path ID 0 gives 0.
    virtual int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) = 0;
};

// The installed loader, null when none. Set on the main thread at start-up
// and shutdown; read from any thread.
void SetPersistentObjectLoader(PersistentObjectLoader* loader);
PersistentObjectLoader* GetPersistentObjectLoader();

// Loads a persistent object: IDs 0 and below give null at once (a runtime
// object missing from the map is gone for good); positive IDs go to the
// loader's LoadObject. Main thread.
Object* LoadPersistentObject(int32_t instanceID);

// Forward to the loader; without one, (0, 0) and 0.
void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID);
int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID);
