// Reading objects on the loading thread and handing them to the main thread.
#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/LoadingSignal.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Time/MonotonicClock.h"

#include <algorithm>
#include <climits>

namespace
{
// This is the longest single wait in WaitForIntegration; a notification ends it sooner.
constexpr double kIntegrationPollSeconds = 0.1;

void StepProgress(LoadProgress* progress)
{
    if (progress)
        progress->Step();
}

BeforeThreadedAwakeCallback s_BeforeThreadedAwake = nullptr;

void RunBeforeThreadedAwake()
{
    if (s_BeforeThreadedAwake)
        s_BeforeThreadedAwake();
}
// Integration moved: whoever waits for the list to empty looks again.
struct NotifyIfIntegrated
{
    // Set once at least one entry was activated. The destructor then notifies a single time for
    // the whole call, whichever return is taken, instead of once per entry.
    bool integrated = false;
    ~NotifyIfIntegrated()
    {
        if (integrated)
            GetLoadingSignal().Notify();
    }
};
} // namespace

LoadingSignal& GetLoadingSignal()
{
    // Constructed on first use; the language makes that initialization safe when several threads
    // arrive at once.
    static LoadingSignal s_Signal;
    return s_Signal;
}

void SetBeforeThreadedAwakeCallback(BeforeThreadedAwakeCallback callback) { s_BeforeThreadedAwake = callback; }

BeforeThreadedAwakeCallback GetBeforeThreadedAwakeCallback() { return s_BeforeThreadedAwake; }

// The returned reference stays valid after the mutex is released, because list nodes do not move
// when others are added or removed. If the ID is queued already, the map is redirected to the new
// entry while the older one remains in the list, so removal code must compare iterators.
PersistentManager::IntegrationEntry& PersistentManager::QueueForIntegration(int32_t instanceID)
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    IntegrationEntry entry;
    entry.instanceID = instanceID;
    m_IntegrationList.push_back(entry);
    const auto it = std::prev(m_IntegrationList.end());
    m_ActivationMap[instanceID] = it;
    return *it;
}

// Null means either that nothing is queued under the ID or that its entry has no object yet. A
// non-null result may still be in the middle of being read.
Object* PersistentManager::FindQueuedObject(int32_t instanceID)
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    const auto it = m_ActivationMap.find(instanceID);
    return it != m_ActivationMap.end() ? it->second->object : nullptr;
}

bool PersistentManager::IsQueuedOrBeingLoaded(int32_t instanceID)
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    return m_ActivationMap.count(instanceID) != 0 || m_BeingLoaded.count(instanceID) != 0;
}

bool PersistentManager::HasObjectsToIntegrate()
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    // Entries still being read count too, so WaitForIntegration does not end while one is
    // unfinished.
    return !m_IntegrationList.empty();
}

bool PersistentManager::HasObjectsReadyToIntegrate()
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    return m_AllowIntegration && !m_IntegrationList.empty();
}

void PersistentManager::SetAllowIntegration(bool allow)
{
    {
        Mutex_AutoLock lock(m_IntegrationMutex);
        m_AllowIntegration = allow;
    }
    // The main thread, waiting for loaded objects, may integrate them now.
    if (allow)
        GetLoadingSignal().Notify();
}

// Entries are zeroed in place rather than removed, so callers can keep using positions to match
// IDs with local IDs. The queue is checked before the registry because integration moves objects
// from the first to the second: one that moves between the two checks is still caught by the later
// one.
void PersistentManager::RemoveLoadedOrQueuedIDs(int32_t* instanceIDs, int32_t count)
{
    if (!instanceIDs || count <= 0)
        return;
    {
        Mutex_AutoLock lock(m_IntegrationMutex);
        for (int32_t i = 0; i < count; ++i)
        {
            if (m_ActivationMap.count(instanceIDs[i]))
                instanceIDs[i] = 0;
        }
    }
    LockObjectRegistry();
    ClearLoadedInstanceIDs(instanceIDs, count);
    UnlockObjectRegistry();
}

void PersistentManager::RemoveQueuedLocked(int32_t instanceID)
{
    const auto it = m_ActivationMap.find(instanceID);
    if (it == m_ActivationMap.end())
        return;
    // The list node goes first, while the map entry still holds the iterator to it. The caller
    // holds the integration mutex.
    m_IntegrationList.erase(it->second);
    m_ActivationMap.erase(it);
}

// Entered with the integration mutex held and left with it released on both paths. The entry is
// passed by value because its list node has already been removed.
void PersistentManager::ActivateIntegratedLocked(IntegrationEntry entry)
{
    if (!entry.object)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    // Registration happens before the mutex is released, so ReadObject, which looks in the queue
    // and the registry under that mutex, finds the object in one of them. Waking comes after the
    // release, so the loading thread can go on queueing meanwhile.
    Object::RegisterInstanceIDLocked(entry.object);
    m_IntegrationMutex.Unlock();
    RunBeforeThreadedAwake();
    entry.object->AwakeAfterLoad(kAwakeThreadedLoad);
}

Object* PersistentManager::IntegrateObject(int32_t instanceID)
{
    // Locked by hand instead of with a scoped lock, because ActivateIntegratedLocked does the
    // unlocking on the successful path.
    m_IntegrationMutex.Lock();
    const auto it = m_ActivationMap.find(instanceID);
    if (it == m_ActivationMap.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!it->second->completed)
    {
        m_IntegrationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    // Copied before RemoveQueuedLocked destroys the list node it comes from.
    const IntegrationEntry entry = *it->second;
    RemoveQueuedLocked(instanceID);
    ActivateIntegratedLocked(entry);
    return entry.object;
}

void PersistentManager::ReadQueuedObject(SerializedFile& file, int32_t localID, int32_t instanceID, bool persistent,
                                         LoadProgress* progress)
{
    // The reference can be used without the mutex during the read, since integration and
    // MoveThreadedObjectsToAwakeQueue leave entries that are not completed in the list.
    IntegrationEntry& entry = QueueForIntegration(instanceID);
    bool changed = false;
    // The entry holds the object from the moment it is made, so a reference
    // back to it met while its own fields are read (two scripts naming each
    // other) finds it instead of reading it again without end. Only readers
    // under the manager's lock look at an entry still being read.
    file.ReadObject(localID, instanceID, kRegisterLater, persistent, &changed, entry.object);
    StepProgress(progress);
    Mutex_AutoLock lock(m_IntegrationMutex);
    if (entry.object)
    {
        entry.typeTreeChanged = changed;
        entry.object->AwakeAfterThreadedLoad();
    }
    // Set last and under the mutex, after which the main thread may take the entry away. It is set
    // even when no object was produced; otherwise the empty entry would block everything queued
    // behind it.
    entry.completed = true;
}

// Serves references met on the loading thread, and so re-enters itself while another object is
// being read. It looks in the queue, then in the registry, and only then reads from the file.
Object* PersistentManager::ReadObject(int32_t instanceID)
{
    PersistentManagerLock lock(*this);
    {
        Mutex_AutoLock integrationLock(m_IntegrationMutex);
        const auto it = m_ActivationMap.find(instanceID);
        if (it != m_ActivationMap.end() && it->second->object)
            return it->second->object;
        // The caller's registry look came before the map's: integration may
        // have moved the object from one to the other in between. A second
        // copy would never be registered, so nothing would ever free it.
        if (Object* integrated = Object::FindByInstanceIDLocked(instanceID))
            return integrated;
    }
    SerializedObjectKey key;
    if (!m_Remapper.InstanceIDToKey(instanceID, key) || key.pathIndex < 0)
        return nullptr;
    FileRecord* record = OpenFileIfNeeded(key.pathIndex);
    if (!record || !record->file)
        return nullptr;
    PushActiveNameSpace(key.pathIndex);
    {
        Mutex_AutoLock integrationLock(m_IntegrationMutex);
        m_BeingLoaded.insert(instanceID);
    }
    // IDs in the preallocated range belong to a level load in progress, so objects of that level
    // reached through a reference are read as not persistent, like those the level load reads
    // directly.
    const bool persistent = !m_Remapper.IsInPreallocatedRange(instanceID);
    ReadQueuedObject(*record->file, key.localID, instanceID, persistent, nullptr);
    PopActiveNameSpace();
    return FindQueuedObject(instanceID);
}

// Every ID accounts for exactly one progress step, either here when it is skipped or inside
// ReadQueuedObject when it is read. The IDs are copied because filtering overwrites them with 0.
void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int32_t count, LoadProgress* progress)
{
    if (!instanceIDs || count <= 0)
        return;
    PersistentManagerLock lock(*this);
    std::vector<int32_t> ids(instanceIDs, instanceIDs + count);
    RemoveLoadedOrQueuedIDs(ids.data(), count);
    for (const int32_t instanceID : ids)
    {
        if (instanceID == 0)
        {
            StepProgress(progress);
            continue;
        }
        // Asked again for each ID although the list was filtered above, because reading an earlier
        // object can have queued this one through a reference.
        const bool beingLoaded = IsQueuedOrBeingLoaded(instanceID);
        SerializedObjectKey key;
        FileRecord* record = nullptr;
        if (!beingLoaded && m_Remapper.InstanceIDToKey(instanceID, key) && key.pathIndex >= 0)
            record = OpenFileIfNeeded(key.pathIndex);
        if (!record || !record->file)
        {
            StepProgress(progress);
            continue;
        }
        PushActiveNameSpace(key.pathIndex);
        ReadQueuedObject(*record->file, key.localID, instanceID, true, progress);
        PopActiveNameSpace();
    }
    Mutex_AutoLock integrationLock(m_IntegrationMutex);
    // Drops the IDs that ReadObject noted while following references during this run.
    m_BeingLoaded.clear();
}

bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int32_t* localIDs,
                                                   std::vector<int32_t>& outIDs, int32_t count, bool levelMode,
                                                   LoadProgress* progress)
{
    PersistentManagerLock lock(*this);
    const int32_t pathIndex = InsertPathName(path, true);
    FileRecord* record = OpenFileIfNeeded(pathIndex);
    // True reports failure here, unlike most bool results of this class.
    if (!record || !record->file)
        return true;
    SerializedFile& file = *record->file;

    std::vector<int32_t> ids;
    if (count < 0 || !localIDs)
    {
        file.GetAllFileIDs(ids);
        if (progress)
            progress->totalSteps += static_cast<float>(ids.size());
    }
    else
    {
        ids.assign(localIDs, localIDs + count);
    }
    // Sized before any ID is assigned, so outIDs[i] always belongs to ids[i].
    outIDs.assign(ids.size(), 0);

    if (levelMode)
    {
        int32_t highest = 0;
        for (const int32_t localID : ids)
            highest = std::max(highest, localID);
        // Level IDs are computed as first + 2 x local ID. With a next ID of 10000 and a highest
        // local ID of 5, first is 10002 and last is 10012, and local ID 3 gets 10008. The sum is
        // done in 64 bits so that running past INT_MAX is detected instead of overflowing.
        const int64_t first = int64_t(m_Remapper.GetNextID()) + 2;
        const int64_t last = first + 2 * int64_t(highest);
        if (last > INT_MAX)
        {
            ErrorString(FormatString("Out of persistent instance IDs for level file '%s'", path.c_str()));
            return true;
        }
        m_Remapper.SetPreallocatedRange(static_cast<int32_t>(first), static_cast<int32_t>(last), pathIndex);
        // Moves the counter to the end of the range so that IDs handed out later, including those
        // for references to other files met during the read, do not fall inside it.
        m_Remapper.SetNextID(static_cast<int32_t>(last));
        for (size_t i = 0; i < ids.size(); ++i)
            outIDs[i] = ids[i] >= 0 ? static_cast<int32_t>(first) + 2 * ids[i] : 0;
    }
    else
    {
        for (size_t i = 0; i < ids.size(); ++i)
            outIDs[i] = m_Remapper.KeyToInstanceID({pathIndex, ids[i]});
        RemoveLoadedOrQueuedIDs(outIDs.data(), static_cast<int32_t>(outIDs.size()));
    }

    PushActiveNameSpace(pathIndex);
    for (size_t i = 0; i < outIDs.size(); ++i)
    {
        // Skips IDs that were filtered out or came from a negative local ID, and objects that an
        // earlier one in this loop has already pulled in through a reference.
        if (outIDs[i] == 0 || IsQueuedOrBeingLoaded(outIDs[i]))
        {
            StepProgress(progress);
            continue;
        }
        ReadQueuedObject(file, ids[i], outIDs[i], !levelMode, progress);
    }
    PopActiveNameSpace();
    {
        Mutex_AutoLock integrationLock(m_IntegrationMutex);
        m_BeingLoaded.clear();
    }
    if (levelMode)
        m_Remapper.SetPreallocatedRange(0, 0, -1);
    return false;
}

void PersistentManager::WaitForIntegration()
{
    SetAllowIntegration(true);
    for (;;)
    {
        // The generation is taken before the list is checked. If integration empties the list
        // between the two, the generation has already moved on and the wait does not sleep through
        // that change.
        const uint64_t seen = GetLoadingSignal().Generation();
        if (!HasObjectsToIntegrate())
            break;
        GetLoadingSignal().WaitForChange(seen, kIntegrationPollSeconds);
    }
    SetAllowIntegration(false);
}

void PersistentManager::IntegrateThreadedObjects(float budgetSeconds)
{
    NotifyIfIntegrated notify;
    // Only tried, so the main thread is not held up while the loading thread has the mutex; the
    // work is left for a later call.
    if (!m_IntegrationMutex.TryLock())
        return;
    if (!m_AllowIntegration)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetTimeSinceStartup();
    while (!m_IntegrationList.empty() && m_AllowIntegration)
    {
        const IntegrationEntry entry = m_IntegrationList.front();
        // An unfinished front entry stops the loop even if later ones are complete, which keeps
        // activation in queue order.
        if (!entry.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        // The map may point at a newer entry for the same ID (see ReadObject):
        // only the front entry goes.
        const auto mapped = m_ActivationMap.find(entry.instanceID);
        if (mapped != m_ActivationMap.end() && mapped->second == m_IntegrationList.begin())
            m_ActivationMap.erase(mapped);
        m_IntegrationList.pop_front();
        ActivateIntegratedLocked(entry);
        notify.integrated = true;
        // The time is checked after each activation, so one slow object can exceed the budget.
        // ActivateIntegratedLocked has already released the mutex, hence the plain return; going
        // on requires taking it again.
        if (GetTimeSinceStartup() - start > budgetSeconds)
            return;
        if (!m_IntegrationMutex.TryLock())
            return;
        if (!m_AllowIntegration)
            break;
    }
    // Reached only with the mutex held: through a break, or when the loop condition fails after a
    // successful TryLock.
    m_IntegrationMutex.Unlock();
}

void PersistentManager::MoveThreadedObjectsToAwakeQueue(LoadAwakeQueue& queue)
{
    Mutex_AutoLock lock(m_IntegrationMutex);
    // An entry still being read stays: the loading thread writes into it and
    // activates nothing that was taken away from it.
    for (auto it = m_IntegrationList.begin(); it != m_IntegrationList.end();)
    {
        if (!it->completed)
        {
            ++it;
            continue;
        }
        // A completed entry without an object is removed from the list but adds nothing to the
        // queue.
        if (it->object)
            queue.Add(*it->object);
        const auto mapped = m_ActivationMap.find(it->instanceID);
        // Compared while the iterator is still valid, before the erase below. A newer entry under
        // the same ID keeps its map slot.
        if (mapped != m_ActivationMap.end() && mapped->second == it)
            m_ActivationMap.erase(mapped);
        it = m_IntegrationList.erase(it);
    }
}

void PersistentManager::AwakeLoadedQueue(LoadAwakeQueue& queue)
{
    RunBeforeThreadedAwake();
    queue.AwakeFromLoad(kAwakeThreadedLoad);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadAwakeQueue queue(kMemTempAlloc);
    MoveThreadedObjectsToAwakeQueue(queue);
    // All objects are registered before the first is woken, so one that looks up another of the
    // batch while waking can find it.
    queue.RegisterObjectsLocked();
    RunBeforeThreadedAwake();
    queue.AwakeFromLoad(kAwakeThreadedLoad);
    queue.Clear();
}
