// Instance IDs, the instance-ID map, creation by class ID, lookup and
// destruction of objects.
#include "Runtime/Objects/Object.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectEvents_Local.h"
#include "Runtime/Objects/PersistentObjectLoader.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace
{
// The counter is lowered by 2 before use, so the first runtime ID is -12, then -14, and the first
// one below the floor is -10002.
constexpr int32_t kFirstRuntimeCounter = -10;
constexpr int32_t kRuntimeCounterFloor = -10000;
// The counter stops here rather than overflow into positive (persistent) IDs.
constexpr int32_t kLowestRuntimeInstanceID = INT_MIN + 2;

InstanceIDMap* s_InstanceIDMap = nullptr;
int32_t s_RuntimeCounter = kFirstRuntimeCounter;
bool s_RuntimeCounterWrapped = false;
bool s_ImmediateDestroyForbidden = false;

// How deep the calling thread holds the registry lock, so that code which
// must not run under it (managed code from the log hook) can tell.
thread_local int t_RegistryLockDepth = 0;

class RegistryMutex
{
public:
    void Lock()
    {
        m_Mutex.Lock();
        // A count rather than a flag, because one thread can take the lock again while holding it:
        // DestroySingleObject holds it while TeardownBeforeDelete locks once more.
        ++t_RegistryLockDepth;
    }
    void Unlock()
    {
        --t_RegistryLockDepth;
        m_Mutex.Unlock();
    }

private:
    Mutex m_Mutex;
};
using RegistryAutoLock = ScopedLock<RegistryMutex>;

RegistryMutex& GetRegistryMutex()
{
    static RegistryMutex s_Mutex; // built on first use, before any object exists
    return s_Mutex;
}

// Caller holds the registry lock (or owns the kRegisterNoLock contract).
int32_t TakeNextRuntimeInstanceID()
{
    for (;;)
    {
        // Both operands are negative, so the subtraction cannot overflow. At INT_MIN + 4 the
        // difference is 2 and INT_MIN + 2 is still handed out; on the next call the difference is
        // 0 and the counter restarts at the floor.
        if (s_RuntimeCounter - kLowestRuntimeInstanceID < 2)
        {
            // After two billion runtime objects start again below the floor,
            // skipping IDs that are still in use.
            s_RuntimeCounter = kRuntimeCounterFloor;
            s_RuntimeCounterWrapped = true;
        }
        s_RuntimeCounter -= 2;
        // Until the first wrap the counter only descends, so the map lookup is skipped. Afterwards
        // each candidate is checked and the loop moves on past those in use.
        if (!s_RuntimeCounterWrapped || !s_InstanceIDMap || !s_InstanceIDMap->Find(s_RuntimeCounter))
            return s_RuntimeCounter;
    }
}

void EnterInMap(Object* object)
{
    assert(s_InstanceIDMap && "object registered before ObjectStaticInitialize");
    if (s_InstanceIDMap)
        s_InstanceIDMap->Insert(object);
}

template<class Collect>
int32_t WalkObjectsOfType(int32_t classID, Collect collect)
{
    // The lock is held for the whole walk, so collect runs under it and should stay short.
    RegistryAutoLock lock(GetRegistryMutex());
    if (!s_InstanceIDMap)
        return 0;
    int32_t count = 0;
    s_InstanceIDMap->ForEach([&](int32_t instanceID, Object* object) {
        if (object && IsDerivedFrom(object->GetRegisteredClassID(), classID))
        {
            collect(instanceID, object);
            ++count;
        }
    });
    return count;
}
} // namespace

void LockObjectRegistry() { GetRegistryMutex().Lock(); }
void UnlockObjectRegistry() { GetRegistryMutex().Unlock(); }
bool IsObjectRegistryLockedByCurrentThread() { return t_RegistryLockDepth > 0; }

InstanceIDMap* GetInstanceIDMap() { return s_InstanceIDMap; }

void ObjectStaticInitialize()
{
    CreateClassRegistry();
    RegistryAutoLock lock(GetRegistryMutex());
    if (!s_InstanceIDMap)
        s_InstanceIDMap = KELTO_NEW(InstanceIDMap, kMemBaseObject)();
    s_RuntimeCounter = kFirstRuntimeCounter;
    s_RuntimeCounterWrapped = false;
    s_ImmediateDestroyForbidden = false;
}

void ObjectStaticCleanup()
{
    {
        RegistryAutoLock lock(GetRegistryMutex());
        KELTO_DELETE(s_InstanceIDMap, kMemBaseObject);
        s_InstanceIDMap = nullptr;
    }
    DestroyClassRegistry();
}

// Builds an object through its class's factory and gives it an ID. The result is null when the
// class is unknown, has no factory (as abstract classes do) or the factory fails. An instanceID of
// 0 asks for the next runtime ID, and such an object is entered in the map at once, even with
// kRegisterLater.
Object* Object::Produce(int32_t classID, int32_t instanceID, MemLabel label, ObjectCreationMode mode)
{
    const ClassInfo* info = FindClassInfo(classID);
    if (!info || !info->factory)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (!object)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->WriteClassIDBits();
        // With kRegisterLater neither branch runs: the object has its ID but cannot be found until
        // RegisterInstanceIDLocked or RegisterWithClassID enters it.
        if (mode == kRegisterNoLock)
            EnterInMap(object);
        else if (mode != kRegisterLater)
        {
            RegistryAutoLock lock(GetRegistryMutex());
            EnterInMap(object);
        }
        return object;
    }

    if (mode == kRegisterNoLock)
    {
        object->m_InstanceID = TakeNextRuntimeInstanceID();
        object->WriteClassIDBits();
        EnterInMap(object);
        return object;
    }
    return AssignRuntimeInstanceID(object);
}

Object* Object::AssignRuntimeInstanceID(Object* object)
{
    // Taking the ID and entering the object happen under one lock. Otherwise two threads could
    // draw the same number, or after a wrap both find the same ID free.
    RegistryAutoLock lock(GetRegistryMutex());
    object->m_InstanceID = TakeNextRuntimeInstanceID();
    object->WriteClassIDBits();
    EnterInMap(object);
    return object;
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    RegistryAutoLock lock(GetRegistryMutex());
    EnterInMap(object);
}

// Takes no lock itself, unlike RegisterInstanceIDLocked, and also writes the class ID bits.
void Object::RegisterWithClassID(Object* object)
{
    object->WriteClassIDBits();
    EnterInMap(object);
}

void Object::RaiseRuntimeInstanceIDFloor()
{
    RegistryAutoLock lock(GetRegistryMutex());
    // Moves the counter down only, never back up: from -50 it jumps to -10000 and the next ID is
    // -10002, while a counter already at -12000 stays there.
    if (s_RuntimeCounter >= kRuntimeCounterFloor + 1)
        s_RuntimeCounter = kRuntimeCounterFloor;
}

// Reads the map without the lock. FindOrLoadByInstanceIDAnyThread takes this path on the main
// thread only and uses the locked lookup elsewhere.
Object* Object::FindByInstanceID(int32_t instanceID)
{
    return s_InstanceIDMap ? s_InstanceIDMap->Find(instanceID) : nullptr;
}

Object* Object::FindByInstanceIDLocked(int32_t instanceID)
{
    RegistryAutoLock lock(GetRegistryMutex());
    return s_InstanceIDMap ? s_InstanceIDMap->Find(instanceID) : nullptr;
}

Object* Object::FindOrLoadByInstanceIDAnyThread(int32_t instanceID)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        Object* object = FindByInstanceID(instanceID);
        return object ? object : LoadPersistentObject(instanceID);
    }
    // The lock is released before the loader runs: it takes its own mutexes
    // first and the registry lock inside them.
    Object* object = FindByInstanceIDLocked(instanceID);
    // Only positive IDs are persistent, so for zero or a negative ID there is nothing to load.
    if (object || instanceID <= 0)
        return object;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader ? loader->LoadObjectAnyThread(instanceID) : nullptr;
}

int32_t Object::FindObjectsOfType(int32_t classID, std::vector<Object*>* out, bool sort)
{
    // Results are appended, and the old size marks where they start so that the sort leaves
    // earlier contents alone: with 3 entries present and 2 found, only indices 3 and 4 are sorted.
    // A null out just counts.
    const size_t first = out ? out->size() : 0;
    const int32_t count = WalkObjectsOfType(classID, [&](int32_t, Object* object) {
        if (out)
            out->push_back(object);
    });
    if (out && sort && count > 0)
    {
        // Ascending IDs put runtime objects before persistent ones and, until the counter wraps,
        // newer runtime objects before older ones, as in -14, -12, 5.
        std::sort(out->begin() + static_cast<ptrdiff_t>(first), out->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
    return count;
}

int32_t Object::FindInstanceIDsOfType(int32_t classID, std::vector<int32_t>* out, bool sort)
{
    const size_t first = out ? out->size() : 0;
    const int32_t count = WalkObjectsOfType(classID, [&](int32_t instanceID, Object*) {
        if (out)
            out->push_back(instanceID);
    });
    if (out && sort && count > 0)
        std::sort(out->begin() + static_cast<ptrdiff_t>(first), out->end());
    return count;
}

bool IsInstanceIDAvailable(int32_t instanceID)
{
    if (Object::FindByInstanceIDLocked(instanceID))
        return true;
    PersistentObjectLoader* loader = GetPersistentObjectLoader();
    return loader ? loader->IsObjectAvailable(instanceID) : false;
}

// Zeroes the IDs whose objects are already in memory, so those left are the ones still to load.
// Positions and count do not change.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int32_t count)
{
    if (!instanceIDs || count <= 0 || !s_InstanceIDMap)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (s_InstanceIDMap->Find(instanceIDs[i]))
            instanceIDs[i] = 0;
    }
}

void Object::TeardownBeforeDelete(Object* object)
{
    if (!object)
        return;
    if (object->m_EventList)
    {
        // Callbacks run while the object still has its ID and map entry, so they can look it up.
        // The list is read again afterwards because a callback may have changed it.
        InvokeEvent(object, kObjectEventDestroyed);
        FreeEventList(object->m_EventList);
        object->m_EventList = nullptr;
    }
    RegistryAutoLock lock(GetRegistryMutex());
    // Only the object's own entry: an object whose ID was taken by another
    // object (a refused duplicate) must not remove that object's entry.
    if (s_InstanceIDMap && s_InstanceIDMap->Find(object->m_InstanceID) == object)
        s_InstanceIDMap->Erase(object->m_InstanceID);
    object->m_InstanceID = 0;
}

void Object::DeleteWithoutTeardown(Object* object)
{
    if (!object)
        return;
    // The label and the start of the allocation are fetched first, since neither can be asked of
    // the object once its destructor has run. With multiple inheritance the block may start at
    // another address than the Object part.
    const MemLabel label = object->GetMemoryLabel();
    void* block = dynamic_cast<void*>(object); // the most derived object: the allocation
    object->~Object();
    DeleteWithLabel(block, label);
}

void Object::DeleteObject(Object* object)
{
    if (!object)
        return;
    TeardownBeforeDelete(object);
    DeleteWithoutTeardown(object);
}

void DestroySingleObject(Object* object)
{
    if (!object)
        return;
    // The loader is told before the registry lock is taken. It locks its own mutexes first and the
    // registry inside them, so calling it under the lock would reverse that order and could
    // deadlock.
    if (object->IsPersistent())
    {
        if (PersistentObjectLoader* loader = GetPersistentObjectLoader())
            loader->ForgetObject(object->GetInstanceID(), false);
    }
    // Held until the object is freed, so the destroyed event's callbacks and the destructor run
    // under the registry lock here.
    RegistryAutoLock lock(GetRegistryMutex());
    Object::DeleteObject(object);
}

void SetImmediateDestroyForbidden(bool forbidden) { s_ImmediateDestroyForbidden = forbidden; }
bool IsImmediateDestroyForbidden() { return s_ImmediateDestroyForbidden; }
