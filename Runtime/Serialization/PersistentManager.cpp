/*
 * Opens serialized files on demand and converts between instance IDs and places in those files. A
 * load goes from an instance ID through the remapper to a key, then to the file record, which
 * OpenFileIfNeeded fills; the object is read with its file on top of the name-space stack and
 * woken after the pop. Opening a file also fills two tables per path index, which translate the
 * file's own numbering of its external files to path indices and back. The records, tables and
 * stack are shared under the main mutex, and reference conversion gives null results unless a name
 * space has been pushed first.
 */
#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <atomic>

namespace
{
// These are separate bits, so LoadExternalStream can combine them with OR.
constexpr uint32_t kOptionFromPersistentManager = 0x100;
constexpr uint32_t kOptionBuiltinResourceFile = 0x1000000;
// Block size of files read from disk.
constexpr size_t kFileCacheBlockSize = 7168;
constexpr int32_t kInstanceIDFloor = 10000;

// The release store at creation pairs with the acquire load in GetPersistentManager, so a thread
// that sees the pointer also sees a fully constructed manager.
std::atomic<PersistentManager*> s_PersistentManager{nullptr};
} // namespace

void LoadProgress::Step()
{
    // The cap keeps surplus steps from pushing the output past weight. With totalSteps 4 and
    // weight 0.5, the first step stores 1 x 0.5 / 4 = 0.125 and the fourth and later ones store
    // 0.5. A total of 0 is answered apart because it would divide by zero.
    stepsDone = std::min(stepsDone + 1.0f, totalSteps);
    if (output)
        output->store(totalSteps == 0.0f ? 1.0f : stepsDone * weight / totalSteps, std::memory_order_release);
}

// The whole path must match, not just its end: "Library/Kelto_Web_Old" is accepted, while the same
// name behind a drive or folder is not. Callers therefore pass the path as they know it, before it
// is made absolute.
bool IsBuiltinResourceFile(const std::string& path)
{
    const char* const kBuiltin[] = {"library/kelto default resources", "library/kelto_web_old",
                                    "library/kelto editor resources"};
    for (const char* name : kBuiltin)
    {
        if (CompareIgnoreCase(path.c_str(), name) == 0)
            return true;
    }
    return false;
}

PersistentManager::PersistentManager(uint32_t options, int32_t cacheBlockCount)
    : m_Options(options), m_CacheBlockCount(cacheBlockCount)
{
}

PersistentManager::~PersistentManager()
{
    PersistentManagerLock lock(*this);
    for (FileRecord& record : m_Files)
    {
        KELTO_DELETE(record.file, kMemSerialization);
        record.file = nullptr;
    }
}

// The record deque and both remap tables grow together, so one bounds check against m_Files also
// covers the tables. Index 4 with three records present gives five of each; an index already
// covered changes nothing.
void PersistentManager::AddPathRecord(int32_t pathIndex)
{
    PersistentManagerLock lock(*this);
    const size_t size = static_cast<size_t>(pathIndex) + 1;
    if (m_Files.size() < size)
    {
        m_Files.resize(size);
        m_LocalToGlobal.resize(size);
        m_GlobalToLocal.resize(size);
    }
}

// An existing entry is not overwritten, because emplace leaves it alone. To change a replacement,
// erase it with an empty string first and then add the new one.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& replacement)
{
    if (replacement.empty())
        m_PathRemap.erase(path);
    else
        m_PathRemap.emplace(path, replacement);
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    const auto it = m_PathRemap.find(path);
    return it != m_PathRemap.end() ? it->second : MakeAbsolutePath(path);
}

// A null file in the returned record means the open did not succeed, so callers have to test both
// the record and its file. Nothing is stored in the record until InitializeRead has succeeded,
// which is why a failed open can simply be repeated by the next call.
PersistentManager::FileRecord* PersistentManager::OpenFileIfNeeded(int32_t pathIndex)
{
    PersistentManagerLock lock(*this);
    if (pathIndex < 0 || static_cast<size_t>(pathIndex) >= m_Files.size())
        return nullptr;
    FileRecord& record = m_Files[static_cast<size_t>(pathIndex)];
    if (record.file)
        return &record;
    const std::string path = PathIDToPathName(pathIndex);
    if (path.empty())
        return &record;
    const std::string absolute = RemapToAbsolutePath(path);
    if (!FileExists(absolute))
        return &record;
    // The test uses the path before remapping, since the built-in names are relative and would not
    // match the absolute path.
    const uint32_t options = IsBuiltinResourceFile(path) ? kOptionBuiltinResourceFile : 0;

    ResourceImageGroup images;
    for (int32_t slot = 0; slot < kResourceImageCount; ++slot)
    {
        // Companion images sit beside the file under its absolute path plus a dot and the slot's
        // suffix. Each is optional; a missing one just leaves its slot unfilled.
        const std::string imagePath = absolute + "." + kResourceImageSuffixes[slot];
        if (FileExists(imagePath))
            images.images[slot] = KELTO_NEW(ResourceImage, kMemResource)(imagePath, slot == 2);
    }
    SerializedFile* file = KELTO_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeRead(absolute, images, kFileCacheBlockSize, static_cast<size_t>(m_CacheBlockCount),
                              options | m_Options))
    {
        KELTO_DELETE(file, kMemSerialization);
        return &record;
    }
    // The file must be in the record before the next call, which reads the external references
    // through record.file. The record reference survives that call even if new paths are added,
    // because growing a deque at its end does not move its elements.
    record.file = file;
    RegisterExternalReferences(record, pathIndex);
    return &record;
}

// Fills both translation tables for a file that has just been opened. File ID 0 means the file
// itself, so the externals are numbered from 1. If file 3 lists paths with indices 7 and 9, its
// local table becomes 0->3, 1->7, 2->9 and its global table 7->1, 9->2, 3->0.
void PersistentManager::RegisterExternalReferences(FileRecord& record, int32_t pathIndex)
{
    record.highestID = std::max(record.highestID, record.file->GetHighestID());
    // Copied first: inserting path names may grow the record vector.
    const std::vector<FileIdentifier> externals = record.file->GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const int32_t fileID = static_cast<int32_t>(i + 1);
        // A path that gets no index is skipped, yet its number stays used up, so the externals
        // after it keep the file IDs by which the file refers to them.
        const int32_t global = InsertPathName(externals[i].pathName, true);
        if (global < 0)
            continue;
        m_LocalToGlobal[static_cast<size_t>(pathIndex)][fileID] = global;
        m_GlobalToLocal[static_cast<size_t>(pathIndex)][global] = fileID;
    }
    // Written after the loop so that a file listing itself as an external still maps its own index
    // to 0.
    m_GlobalToLocal[static_cast<size_t>(pathIndex)][pathIndex] = 0;
    m_LocalToGlobal[static_cast<size_t>(pathIndex)][0] = pathIndex;
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    PersistentManagerLock lock(*this);
    FileRecord* record = OpenFileIfNeeded(InsertPathName(path, true));
    return record ? record->file : nullptr;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    PersistentManagerLock lock(*this);
    // Asking must not create an index for an unknown path, hence create is false here.
    const int32_t index = InsertPathName(path, false);
    return index >= 0 && m_Files[static_cast<size_t>(index)].file != nullptr;
}

// The previous file is closed before the new one is tried, so after a refusal the path has no open
// file. On success the external references are registered just as for a file from disk, and the
// name is then noted under its own mutex, taken inside the main one.
bool PersistentManager::LoadExternalStream(const std::string& path, uint8_t* const* blocks, uint32_t readOffset,
                                           size_t byteSize)
{
    PersistentManagerLock lock(*this);
    const int32_t index = InsertPathName(path, true);
    if (index < 0)
        return false;
    // A file still open under this path is replaced.
    CloseFile(index);
    const uint32_t options =
        IsBuiltinResourceFile(path) ? (kOptionBuiltinResourceFile | kOptionFromPersistentManager) : kOptionFromPersistentManager;
    SerializedFile* file = KELTO_NEW(SerializedFile, kMemSerialization)();
    if (!file->InitializeMemoryBlocks(blocks, byteSize, readOffset, options))
    {
        KELTO_DELETE(file, kMemSerialization);
        return false;
    }
    FileRecord& record = m_Files[static_cast<size_t>(index)];
    record.file = file;
    RegisterExternalReferences(record, index);
    Mutex_AutoLock streamLock(m_StreamNameMutex);
    m_MemoryStreamNames.insert(path);
    return true;
}

// Takes only the stream-names mutex, so the question does not have to wait for a load that holds
// the main mutex.
bool PersistentManager::IsMemoryStream(const std::string& path)
{
    Mutex_AutoLock streamLock(m_StreamNameMutex);
    return m_MemoryStreamNames.count(path) != 0;
}

// The caller holds the main mutex and passes a valid index. Both remap tables are emptied because
// they describe the open file's externals, and the next open fills them again. The record itself
// stays, so the path index remains usable.
void PersistentManager::CloseFile(int32_t pathIndex)
{
    FileRecord& record = m_Files[static_cast<size_t>(pathIndex)];
    KELTO_DELETE(record.file, kMemSerialization);
    record.file = nullptr;
    m_LocalToGlobal[static_cast<size_t>(pathIndex)].clear();
    m_GlobalToLocal[static_cast<size_t>(pathIndex)].clear();
}

void PersistentManager::UnloadStream(const std::string& path)
{
    PersistentManagerLock lock(*this);
    const int32_t index = InsertPathName(path, false);
    if (index < 0 || !m_Files[static_cast<size_t>(index)].file)
        return;
    CloseFile(index);
    Mutex_AutoLock streamLock(m_StreamNameMutex);
    m_MemoryStreamNames.erase(path);
}

void PersistentManager::UnloadStreams()
{
    PersistentManagerLock lock(*this);
    // An empty list marks no index as in use, so only files opened from memory are kept.
    CloseStreamsNotInUse({});
}

void PersistentManager::CloseStreamsNotInUse(const std::vector<bool>& inUse)
{
    int32_t closed = 0;
    int32_t kept = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file;
        if (!file)
            continue;
        // The size test comes first because inUse may be shorter than m_Files; an index beyond its
        // end counts as unused.
        if (file->IsMemoryFile() || (i < inUse.size() && inUse[i]))
        {
            ++kept;
            continue;
        }
        CloseFile(static_cast<int32_t>(i));
        ++closed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                  closed, kept, 0);
}

// Marks the path index of every persistent object in the map, every queued entry and every ID
// noted as being loaded, then closes the rest. An ID without a key, or with an index outside the
// list, marks nothing.
void PersistentManager::UnloadUnusedStreams()
{
    PersistentManagerLock lock(*this);
    std::vector<bool> inUse(m_Files.size(), false);
    auto noteObject = [&](int32_t instanceID) {
        SerializedObjectKey key;
        if (m_Remapper.InstanceIDToKey(instanceID, key) && key.pathIndex >= 0 &&
            static_cast<size_t>(key.pathIndex) < inUse.size())
            inUse[static_cast<size_t>(key.pathIndex)] = true;
    };
    LockObjectRegistry();
    if (const InstanceIDMap* map = GetInstanceIDMap())
    {
        map->ForEach([&](int32_t instanceID, Object* object) {
            if (object->IsPersistent())
                noteObject(instanceID);
        });
    }
    // The registry lock is released before the integration mutex is taken. Elsewhere the order is
    // integration mutex first, so holding both here the other way round could deadlock.
    UnlockObjectRegistry();
    {
        Mutex_AutoLock integrationLock(m_IntegrationMutex);
        for (const IntegrationEntry& entry : m_IntegrationList)
            noteObject(entry.instanceID);
        for (int32_t instanceID : m_BeingLoaded)
            noteObject(instanceID);
    }
    CloseStreamsNotInUse(inUse);
}

// Neither opens the file nor checks that it contains localID; only the path index and the ID
// binding are involved.
int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int32_t localID)
{
    PersistentManagerLock lock(*this);
    return m_Remapper.KeyToInstanceID({InsertPathName(path, true), localID});
}

bool PersistentManager::InstanceIDToSerializedObjectKey(int32_t instanceID, SerializedObjectKey& key)
{
    PersistentManagerLock lock(*this);
    return m_Remapper.InstanceIDToKey(instanceID, key);
}

int32_t PersistentManager::SerializedObjectKeyToInstanceID(const SerializedObjectKey& key)
{
    PersistentManagerLock lock(*this);
    return m_Remapper.KeyToInstanceID(key);
}

void PersistentManager::PushActiveNameSpace(int32_t pathIndex)
{
    PersistentManagerLock lock(*this);
    m_ActiveNameSpace.push_back(pathIndex);
}

void PersistentManager::PopActiveNameSpace()
{
    PersistentManagerLock lock(*this);
    if (!m_ActiveNameSpace.empty())
        m_ActiveNameSpace.pop_back();
}

// The ID only moves up: a next ID of 9000 becomes 10000, while 12000 is left as it is. The main
// mutex is released before Object raises its own floor.
void PersistentManager::RaiseInstanceIDFloor()
{
    {
        PersistentManagerLock lock(*this);
        if (m_Remapper.GetNextID() < kInstanceIDFloor)
            m_Remapper.SetNextID(kInstanceIDFloor);
    }
    Object::RaiseRuntimeInstanceIDFloor();
}

// Turns a reference as stored in the active file into an instance ID. With file 3 active and its
// table holding 1->7, the pair (1, 42) becomes the key (7, 42), and (0, 42) becomes (3, 42). A
// path ID of 0 or a file ID missing from the table gives the null reference 0.
int32_t PersistentManager::FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    PersistentManagerLock lock(*this);
    const int32_t active = ActiveNameSpace();
    if (pathID == 0 || active < 0)
        return 0;
    int32_t pathIndex = active;
    if (fileID != 0)
    {
        const RemapTable& table = m_LocalToGlobal[static_cast<size_t>(active)];
        const auto it = table.find(fileID);
        if (it == table.end())
            return 0;
        pathIndex = it->second;
    }
    return m_Remapper.KeyToInstanceID({pathIndex, pathID});
}

void PersistentManager::InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    // Cleared first so that every early return below leaves the null reference (0, 0).
    fileID = 0;
    pathID = 0;
    PersistentManagerLock lock(*this);
    SerializedObjectKey key;
    const int32_t active = ActiveNameSpace();
    if (instanceID == 0 || active < 0 || !m_Remapper.InstanceIDToKey(instanceID, key) || key.pathIndex < 0)
        return;
    RemapTable& globalToLocal = m_GlobalToLocal[static_cast<size_t>(active)];
    const auto it = globalToLocal.find(key.pathIndex);
    int32_t localFileID;
    if (it != globalToLocal.end())
    {
        localFileID = it->second;
    }
    else
    {
        // The target's file is not yet an external of the active file, so it is added there. Its
        // file ID is the new length of the list, in line with numbering from 1: with two externals
        // present the new one gets 3. Both tables are updated, so the next reference to the same
        // file reuses it.
        SerializedFile* activeFile = m_Files[static_cast<size_t>(active)].file;
        if (!activeFile)
            return;
        FileIdentifier external;
        external.pathName = PathIDToPathName(key.pathIndex);
        activeFile->AddExternalRef(external);
        localFileID = static_cast<int32_t>(activeFile->GetExternalRefs().size());
        globalToLocal[key.pathIndex] = localFileID;
        m_LocalToGlobal[static_cast<size_t>(active)][localFileID] = key.pathIndex;
    }
    fileID = localFileID;
    pathID = key.localID;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    // The queue is tried first, because an object already read by the loading thread must be
    // activated rather than read a second time under the same ID.
    if (Object* integrated = IntegrateObject(instanceID))
        return integrated;
    SerializedObjectKey key;
    if (!m_Remapper.InstanceIDToKey(instanceID, key) || key.pathIndex < 0)
        return nullptr;
    FileRecord* record = OpenFileIfNeeded(key.pathIndex);
    if (!record || !record->file)
        return nullptr;
    Object* object = nullptr;
    // References inside the object are relative to its own file. Reading may load further objects,
    // each pushing its own index, so every push needs its pop to restore the outer file.
    PushActiveNameSpace(key.pathIndex);
    record->file->ReadObject(key.localID, instanceID, kRegisterNow, true, nullptr, object);
    PopActiveNameSpace();
    if (object)
        object->AwakeAfterLoad(kAwakeLoadedOnDemand);
    return object;
}

Object* PersistentManager::LoadObjectAnyThread(int32_t instanceID) { return ReadObject(instanceID); }

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (!object)
        return false;
    PersistentManagerLock lock(*this);
    const int32_t instanceID = object->GetInstanceID();
    SerializedObjectKey key;
    if (!m_Remapper.InstanceIDToKey(instanceID, key))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    FileRecord* record = key.pathIndex >= 0 ? OpenFileIfNeeded(key.pathIndex) : nullptr;
    if (!record || !record->file)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveNameSpace(key.pathIndex);
    // Passing the existing pointer makes the read fill this object instead of starting from a null
    // one as LoadObject does.
    record->file->ReadObject(key.localID, instanceID, kRegisterNow, true, nullptr, object);
    PopActiveNameSpace();
    object->AwakeAfterLoad(kAwakeLoadedOnDemand);
    return true;
}

// A queued or currently loading object counts as available without touching its file. Otherwise
// this may open the file, and the object's class must be known and not abstract.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    if (IsQueuedOrBeingLoaded(instanceID))
        return true;
    SerializedObjectKey key;
    if (!m_Remapper.InstanceIDToKey(instanceID, key) || key.pathIndex < 0)
        return false;
    FileRecord* record = OpenFileIfNeeded(key.pathIndex);
    if (!record || !record->file || !record->file->IsAvailable(key.localID))
        return false;
    const ClassInfo* info = FindClassInfo(record->file->GetClassID(key.localID));
    return info && !info->isAbstract;
}

// Relies on the caller for the main mutex, and on the ID still being bound to its key.
void PersistentManager::DestroyFromFile(int32_t instanceID)
{
    SerializedObjectKey key;
    if (!m_Remapper.InstanceIDToKey(instanceID, key) || key.pathIndex < 0)
        return;
    FileRecord* record = OpenFileIfNeeded(key.pathIndex);
    if (record && record->file)
        record->file->DestroyObject(key.localID);
}

// An object in memory that is not persistent is left untouched. When no object is in memory the
// binding is still removed, so an ID can be forgotten without loading anything.
void PersistentManager::ForgetObject(int32_t instanceID, bool removeFromFile)
{
    Object* object = Object::FindByInstanceID(instanceID);
    if (object && !object->IsPersistent())
        return;
    PersistentManagerLock lock(*this);
    // This has to precede RemoveInstanceID, since the file entry is found through the binding
    // removed there.
    if (removeFromFile)
        DestroyFromFile(instanceID);
    m_Remapper.RemoveInstanceID(instanceID);
    if (object)
        object->SetIsPersistent(false);
}

PersistentManager* GetPersistentManager() { return s_PersistentManager.load(std::memory_order_acquire); }

void CreatePathNamePersistentManager()
{
    PersistentManager* manager = KELTO_NEW(PathNamePersistentManager, kMemSerialization)(0, 2);
    s_PersistentManager.store(manager, std::memory_order_release);
    SetPersistentObjectLoader(manager);
    SetPersistentReferenceConverter(manager);
}

void DeletePersistentManager()
{
    // Exchanging first makes GetPersistentManager answer null before teardown starts, and turns a
    // second call into a no-op. The two hooks are cleared only if they still point at this
    // manager, and before it is freed, so neither is left dangling.
    PersistentManager* manager = s_PersistentManager.exchange(nullptr, std::memory_order_acq_rel);
    if (!manager)
        return;
    if (GetPersistentObjectLoader() == manager)
        SetPersistentObjectLoader(nullptr);
    if (GetPersistentReferenceConverter() == manager)
        SetPersistentReferenceConverter(nullptr);
    KELTO_DELETE(manager, kMemSerialization);
}
