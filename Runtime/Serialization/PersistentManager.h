#pragma once
// PersistentManager: the process-wide owner of every open serialized file and
// of the binding between persistent objects and instance IDs. Each file path
// gets a small integer, the path index; an object stored in a file is the key
// (path index, local ID). An instance ID is handed out for a key the moment
// something refers to it, long before the object is loaded; dereferencing a
// reference to an object not in memory opens its file if needed, produces the
// object, reads it and wakes it (AwakeAfterLoad, mode 1).
//
// It is the engine's persistent object loader and reference converter: the
// manager made by CreatePathNamePersistentManager installs itself as both.
//
// Threads: the main thread and the loading thread both call in; everything
// that touches the tables takes the main mutex (recursive: reading an object
// may dereference references, which re-enter on the same thread). Lock order:
// main mutex, then integration mutex, then the object registry lock; the
// stream-names mutex is taken alone or inside the main mutex.

#include "Runtime/Serialization/InstanceIDRemapper.h"

#include "Runtime/Objects/PersistentObjectLoader.h"

#include "Runtime/Transfer/PersistentReferenceConverter.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class LoadAwakeQueue;
class SerializedFile;

// Progress of a threaded load, owned by the caller. One step: done = min(done
// + 1, total); the output (may be null) receives 1 when total is 0, else
// done x weight / total. The output is atomic: the loading thread writes it
// while the main thread reads it.
struct LoadProgress
{
    std::atomic<float>* output = nullptr;
    float weight = 1.0f;
    float totalSteps = 0.0f;
    float stepsDone = 0.0f;

    void Step();
};

class PersistentManager : public PersistentObjectLoader, public PersistentReferenceConverter
{
public:
    // File record of one path index.
    struct FileRecord
    {
        SerializedFile* file = nullptr; // owned; null while the file is not open
        int32_t highestID = 0;          // the highest local ID seen in the file
    };

    // options: transfer options of every file (0 in the player);
    // cacheBlockCount: blocks cached per opened file.
    PersistentManager(uint32_t options, int32_t cacheBlockCount);
    // Deletes every open file.
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The main mutex, for callers that run several operations in one go.
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Paths. The path index of path; with create, an unknown path gets the
    // next index (and an empty file record); without, -1. The caller holds the
    // main mutex.
    virtual int32_t InsertPathName(const std::string& path, bool create) = 0;
    // The path as first given; "" for an unknown index.
    virtual std::string PathIDToPathName(int32_t pathIndex) = 0;

    // Replacement paths (start-up only, no lock): a non-empty replacement is
    // added when the path has none yet; an empty one removes the entry. Paths
    // compare ignoring ASCII case.
    void SetPathRemap(const std::string& path, const std::string& replacement);
    // The replacement when the path has one, else MakeAbsolutePath(path).
    std::string RemapToAbsolutePath(const std::string& path);

    // Opens the file of pathIndex when it is not open (a file that does not
    // exist or is refused stays closed and is tried again next time); the
    // record (never null for a known index), null for an unknown index.
    FileRecord* OpenFileIfNeeded(int32_t pathIndex);
    // The open file of path, opening it when needed; null when it cannot be.
    SerializedFile* GetSerializedFile(const std::string& path);
    bool IsStreamLoaded(const std::string& path);
    // Opens a serialized file that lives in memory blocks of
    // SerializedFile::kMemoryBlockSize bytes (which must outlive it); false,
    // with nothing kept, when it is refused.
    bool LoadExternalStream(const std::string& path, uint8_t* const* blocks, uint32_t readOffset, size_t byteSize);
    bool IsMemoryStream(const std::string& path);
    // Closes the file of path; its path index and instance IDs stay valid.
    void UnloadStream(const std::string& path);
    // Closes every file that was not opened from memory; prints a summary.
    void UnloadStreams();
    // Closes every file that holds no object in memory or queued for
    // integration; files opened from memory stay (they cannot be opened
    // again). Prints "Unloading %d Unused Serialized files (Serialized files
    // now loaded: %d / Dirty serialized files: 0)". Main thread.
    void UnloadUnusedStreams();

    // Identity.
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int32_t localID);
    // (found, key) of an instance ID.
    bool InstanceIDToSerializedObjectKey(int32_t instanceID, SerializedObjectKey& key);
    int32_t SerializedObjectKeyToInstanceID(const SerializedObjectKey& key);
    // The references of the file on top of the name-space stack are converted
    // relative to it. Push before reading or writing an object of a file.
    void PushActiveNameSpace(int32_t pathIndex);
    void PopActiveNameSpace();
    // Called once the global managers are loaded: next ID goes to 10000 when it
    // is lower (the first later ID is 10002); runtime IDs continue below -10000.
    void RaiseInstanceIDFloor();
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }

    // PersistentReferenceConverter / PersistentObjectLoader. Relative to the
    // active name space; with none active, (0, 0) and 0.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override;

    // Objects. Main thread: reads the object, enters it in the map and wakes
    // it (kAwakeLoadedOnDemand); null when no open file holds it.
    Object* LoadObject(int32_t instanceID) override;
    // Loading thread: PersistentManager::ReadObject.
    Object* LoadObjectAnyThread(int32_t instanceID) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    // removeFromFile: the object's entry in its file is marked destroyed too.
    void ForgetObject(int32_t instanceID, bool removeFromFile) override;
    // Reads the object again from its file, in place. Main thread.
    bool ReloadFromDisk(Object* object);

    // Threaded loading (loading thread), see PersistentManager_Threaded.cpp.
    // Objects are read with kRegisterLater (no other thread finds them in the
    // instance-ID map) and queued for integration; AwakeAfterThreadedLoad runs
    // on the loading thread. progress may be null everywhere.
    // Reads one object and queues it; an object queued already is returned
    // as it is. Null when no open file holds it.
    Object* ReadObject(int32_t instanceID);
    // Reads the objects in order, one progress step each. IDs loaded or
    // queued already, repeated IDs and IDs without a file are only stepped.
    void LoadObjectsThreaded(const int32_t* instanceIDs, int32_t count, LoadProgress* progress);
    // localIDs null (count -1): every loadable object of the file, and the
    // progress total grows by their number. outIDs receives the instance IDs
    // in the same order. levelMode: the IDs come from a preallocated range
    // that is cleared again afterwards (the objects are not persistent);
    // otherwise IDs loaded or queued already come out as 0 and are not read.
    // True when the file could not be opened.
    bool LoadFileCompletelyThreaded(const std::string& path, const int32_t* localIDs, std::vector<int32_t>& outIDs,
                                    int32_t count, bool levelMode, LoadProgress* progress);
    // Allows integration and waits until the main thread has integrated
    // every queued entry (woken by its integration, looking again at least
    // every 0.1 s); then disallows it again.
    void WaitForIntegration();

    // Integration (main thread). Activating an entry enters its object in the
    // instance-ID map and wakes it with kAwakeThreadedLoad.
    // Only while integration is allowed and the integration mutex is free:
    // activates completed entries in queue order until more than
    // budgetSeconds (of the installed MonotonicClock) have passed, at least
    // one per call. An entry still being read at the front stops it with
    // "Stalling Integration because ThreadAwake for object is not completed".
    void IntegrateThreadedObjects(float budgetSeconds);
    // The queued object with that ID, activated out of turn; null when it is
    // not queued, or (logged) not completely read yet.
    Object* IntegrateObject(int32_t instanceID);
    // Any thread: moves every completed entry's object into queue (entries
    // still being read stay queued). Nothing is registered or woken.
    void MoveThreadedObjectsToAwakeQueue(LoadAwakeQueue& queue);
    // Wakes the queue with kAwakeThreadedLoad; its objects must be registered.
    void AwakeLoadedQueue(LoadAwakeQueue& queue);
    // Registers and wakes every completed entry at once, bucket by bucket
    // (LoadAwakeQueue::AwakeFromLoad), regardless of the allow flag.
    void IntegrateAllThreadedObjects();

    // Either thread.
    // An entry of the integration list (queue order).
    struct IntegrationEntry
    {
        int32_t instanceID = 0;
        Object* object = nullptr;
        bool typeTreeChanged = false;
        bool completed = false;
    };
    IntegrationEntry& QueueForIntegration(int32_t instanceID);
    Object* FindQueuedObject(int32_t instanceID);
    bool IsQueuedOrBeingLoaded(int32_t instanceID);
    bool HasObjectsToIntegrate();
    // Entries are queued and integration is allowed: budgeted integration
    // has work now.
    bool HasObjectsReadyToIntegrate();
    // Replaces by 0 every ID that is queued or already in the instance-ID map.
    // Takes the integration mutex, then the object registry lock.
    void RemoveLoadedOrQueuedIDs(int32_t* instanceIDs, int32_t count);
    // Budgeted integration runs only while this is set (WaitForIntegration
    // sets it for its duration).
    void SetAllowIntegration(bool allow);

protected:
    // Grows the file record and remap tables to hold pathIndex.
    void AddPathRecord(int32_t pathIndex);

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const
        {
            return CompareIgnoreCase(a.c_str(), b.c_str()) < 0;
        }
    };
    using RemapTable = std::map<int32_t, int32_t>;

    void RegisterExternalReferences(FileRecord& record, int32_t pathIndex);
    void CloseFile(int32_t pathIndex);
    // Closes every open file not opened from memory whose index is not marked
    // in use (indices beyond inUse are not); prints the summary line.
    void CloseStreamsNotInUse(const std::vector<bool>& inUse);
    void DestroyFromFile(int32_t instanceID);
    int32_t ActiveNameSpace() const { return m_ActiveNameSpace.empty() ? -1 : m_ActiveNameSpace.back(); }
    // Reads one object on the loading thread into a new queued entry.
    void ReadQueuedObject(SerializedFile& file, int32_t localID, int32_t instanceID, bool persistent,
                          LoadProgress* progress);
    // Caller holds the integration mutex; releases it.
    void ActivateIntegratedLocked(IntegrationEntry entry);
    void RemoveQueuedLocked(int32_t instanceID);

    uint32_t m_Options;
    int32_t m_CacheBlockCount;
    InstanceIDRemapper m_Remapper;
    std::deque<FileRecord> m_Files; // deque: records keep their address as paths are added
    std::vector<RemapTable> m_LocalToGlobal;
    std::vector<RemapTable> m_GlobalToLocal;
    std::map<std::string, std::string, CaseInsensitiveLess> m_PathRemap;
    std::vector<int32_t> m_ActiveNameSpace;
    std::set<std::string> m_MemoryStreamNames;

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_StreamNameMutex;

    // Threaded-load state, under the integration mutex.
    bool m_AllowIntegration = false;
    std::list<IntegrationEntry> m_IntegrationList;
    std::map<int32_t, std::list<IntegrationEntry>::iterator> m_ActivationMap;
    std::set<int32_t> m_BeingLoaded;
};

// Holds the manager's main mutex for a scope.
using PersistentManagerLock = ScopedLock<PersistentManager>;

// A step run on the main thread just before objects read on the loading
// thread are woken (the textures upload what that thread queued); null: none.
// Set by class hooks at start-up.
using BeforeThreadedAwakeCallback = void (*)();
void SetBeforeThreadedAwakeCallback(BeforeThreadedAwakeCallback callback);
BeforeThreadedAwakeCallback GetBeforeThreadedAwakeCallback();

// True for the built-in resource files, by name ignoring ASCII case.
bool IsBuiltinResourceFile(const std::string& path);

// The process-wide manager: created at engine start-up before the global
// managers are read, deleted at shutdown. Get may be called from any thread
// and answers null outside that span.
PersistentManager* GetPersistentManager();
// Makes the manager (options 0, 2 cached blocks per file) and installs it as
// the persistent object loader and the reference converter.
void CreatePathNamePersistentManager();
// Uninstalls, closes every file and frees the manager.
void DeletePersistentManager();
