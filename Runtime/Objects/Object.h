#pragma once
// Object: the root of every engine object (game objects, components, assets,
// managers). It carries the process-wide identity (the instance ID), a packed
// flags word, the object's event list and the link to its managed wrapper.
//
// Instance IDs are even. Runtime objects get negative IDs from a counter that
// starts at -10 and steps by -2 (first -12); the persistent manager hands out
// positive IDs. -1 and -2 are never issued. 0 means none.
//
// Lifetime: an object is created by Object::Produce (or by a class's create-
// from-code path: allocate, construct, AssignRuntimeInstanceID, ResetToDefaults,
// AwakeAfterLoad) and destroyed only through DestroySingleObject.
//
// Threads: objects are main-thread only. The object registry lock (a recursive
// mutex) guards instance-ID allocation, every change of the instance-ID map and
// object deletion; main-thread lookups read the map without it. Lock order:
// the persistent manager's main mutex, then its integration mutex, then the
// object registry lock - never call into the persistent manager while holding
// the registry lock.

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectsFwd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EventEntry;

class Object
{
public:
    static constexpr int32_t kClassID = ClassID::Object;
    static constexpr const char* kClassName = "Object";
    // Registers "Object": ID 0, base -1, abstract, no factory.
    static void RegisterClass();

    // Instance ID 0, label recorded, every other flag clear, no events, no
    // wrapper. The class-ID bits are written when the object enters the map.
    Object(MemLabel label, ObjectCreationMode mode);
    // Unlinks the managed wrapper. Does not free the memory: DeleteObject does.
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations; the defaults do nothing (or answer false, 0, "").
    virtual bool CleanupBeforeDestroy();
    virtual void AwakeAfterLoad(AwakeMode mode);
    virtual void AwakeAfterThreadedLoad();
    virtual void CheckConsistency();
    virtual void ResetToDefaults();
    virtual void ResetFromContext();
    virtual const char* GetName() const; // never null
    virtual void SetName(const char* name);
    virtual bool IgnoreInDependencyScan() const;
    virtual void SetHideFlags(int32_t flags); // keeps the low 4 bits
    virtual size_t GetMemoryFootprint() const; // bytes beyond the object itself
    virtual int32_t GetClassID() const;
    virtual bool HasInstanceSpecificLayout() const;

    // The four transfer entry points, one per visitor, in this slot order.
    // Object's versions transfer nothing; a serializable class overrides all
    // four with KELTO_DECLARE_VIRTUAL_TRANSFER / KELTO_IMPLEMENT_VIRTUAL_TRANSFER
    // so that each runs the class's one Transfer template with its visitor.
    virtual void VirtualTransfer(StreamWriteTransfer& transfer);
    virtual void VirtualTransfer(StreamReadTransfer& transfer);
    virtual void VirtualTransfer(PPtrRemapTransfer& transfer);
    virtual void VirtualTransfer(TypeTreeTransfer& transfer);

    // The class's transfer routine: Object has no fields. Derived classes call
    // Super::Transfer(transfer) first, then name their own fields.
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    // Identity and flags.
    int32_t GetInstanceID() const { return m_InstanceID; }
    // The class-ID bits written when the object entered the map (0 before).
    int32_t GetRegisteredClassID() const { return static_cast<int32_t>(m_Flags >> kClassIDShift); }
    MemLabel GetMemoryLabel() const { return static_cast<MemLabel>(m_Flags & kLabelMask); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    // Set and cleared by the persistent manager only.
    void SetIsPersistent(bool persistent);
    int32_t GetHideFlags() const { return static_cast<int32_t>((m_Flags >> kHideFlagsShift) & 0xF); }
    // The allocation-start bit: the label's allocator knows where the object's
    // block starts. Recorded at construction; the object base does not use it.
    bool HasAllocationStart() const { return (m_Flags & kAllocationStartBit) != 0; }
    // A scratch mark for other subsystems (cleared at construction).
    bool GetTemporaryMark() const { return (m_Flags & kTemporaryMarkBit) != 0; }
    void SetTemporaryMark(bool mark);
    // The registered name of GetClassID(); "" when the class is not registered.
    const std::string& GetClassName() const;

    // Class name lookups (case-sensitive). ClassIDToString gives "" for IDs
    // that are not registered; the other two give -1 for unknown names.
    static const std::string& ClassIDToString(int32_t classID);
    static int32_t StringToClassID(const std::string& name);
    static int32_t CStringToClassID(const char* name);

    // Creates an object by class ID with the class's factory. Null (nothing
    // logged) for an unregistered class or one without factory. instanceID 0
    // takes a fresh runtime ID; a given ID is stored and entered per mode.
    static Object* Produce(int32_t classID, int32_t instanceID, MemLabel label, ObjectCreationMode mode);
    // Under the registry lock: takes the next runtime ID, writes the class-ID
    // bits and enters the object. Returns the object.
    static Object* AssignRuntimeInstanceID(Object* object);
    // Under the registry lock: enters an object that already carries its ID
    // (a kRegisterLater object, once its loader is done).
    static void RegisterInstanceIDLocked(Object* object);
    // Writes the class-ID bits and enters the object; the caller holds the lock.
    static void RegisterWithClassID(Object* object);
    // Called once the global managers are loaded: a runtime counter still at
    // -9999 or above goes to -10000, so later runtime IDs are -10002, -10004...
    static void RaiseRuntimeInstanceIDFloor();

    // Map lookup without the lock (main thread). Never loads. Null when the
    // ID has no object or the map does not exist.
    static Object* FindByInstanceID(int32_t instanceID);
    // The same under the registry lock (any thread).
    static Object* FindByInstanceIDLocked(int32_t instanceID);
    // Main thread: map, else load (like PPtr<Object>). Other threads: map under
    // the lock, else the persistent object loader reads it (positive IDs).
    static Object* FindOrLoadByInstanceIDAnyThread(int32_t instanceID);
    // Walk the map for objects whose class derives from classID (classID
    // itself included). With out, matches are appended (sorted by ascending
    // instance ID when sort is set); returns the number of matches.
    static int32_t FindObjectsOfType(int32_t classID, std::vector<Object*>* out, bool sort);
    static int32_t FindInstanceIDsOfType(int32_t classID, std::vector<int32_t>* out, bool sort);

    // Destruction (callers normally use DestroySingleObject). Null does nothing.
    // DeleteObject: teardown, destructor, free with the object's label; the
    // caller holds the registry lock.
    static void DeleteObject(Object* object);
    // Destructor and free, for objects already torn down.
    static void DeleteWithoutTeardown(Object* object);
    // Sends the destroyed event, frees the event list, erases the ID from the
    // map and sets the instance ID to 0.
    static void TeardownBeforeDelete(Object* object);

    // Object events (main thread). Entries come from the "EventManager" pool.
    // AddEvent puts the entry first (the same pair twice gives two entries).
    static void AddEvent(Object* object, ObjectEventCallback callback, void* userData);
    // Removes the first matching entry from the head; no match: nothing. Safe
    // while the object's events are being delivered.
    static void RemoveEvent(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEvent(const Object* object, ObjectEventCallback callback, void* userData);
    // Calls every entry, head first (newest first), with (user data, object,
    // kind). A callback may remove any entry, its own included.
    static void InvokeEvent(Object* object, int32_t kind);

    // Managed wrapper link. A wrapper gets a GC handle that keeps it alive;
    // null unlinks: the wrapper's native pointer is cleared and the handle
    // freed. Main thread.
    void SetCachedScriptingObject(System::Object* wrapper);
    System::Object* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingGCHandle() const { return m_ScriptingGCHandle; }

private:
    friend class InstanceIDMap;

    static constexpr uint32_t kLabelMask = 0x1FFF;               // bits 0-12
    static constexpr uint32_t kAllocationStartBit = 1u << 13;
    static constexpr uint32_t kTemporaryMarkBit = 1u << 14;
    static constexpr uint32_t kHideFlagsShift = 15;              // bits 15-18
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr uint32_t kClassIDShift = 20;                // bits 20-31

    void WriteClassIDBits();

    int32_t m_InstanceID = 0;
    uint32_t m_Flags = 0;
    EventEntry* m_EventList = nullptr;
    uint32_t m_ScriptingGCHandle = 0;
    System::Object* m_CachedScriptingObject = nullptr;
};

// Tears the object down and frees it under the registry lock; a persistent
// object's file mapping is forgotten first. Null does nothing. Main thread.
void DestroySingleObject(Object* object);

// True when the map holds the ID, else the persistent object loader's answer
// (false without a loader).
bool IsInstanceIDAvailable(int32_t instanceID);
// Replaces every ID that the map holds by 0. The caller holds the registry lock.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int32_t count);

// The object registry lock (recursive). It exists from program start.
void LockObjectRegistry();
void UnlockObjectRegistry();
// Whether the calling thread holds the object registry lock.
bool IsObjectRegistryLockedByCurrentThread();

// Set around physics contact and trigger processing and animation events:
// immediate destruction of game objects and components is refused meanwhile.
void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();

// Initialise and clean-up callbacks of the object registry: creates the class
// registry and then the instance-ID map (and resets the runtime-ID counter);
// the clean-up frees the map first, then the class registry.
void ObjectStaticInitialize();
void ObjectStaticCleanup();

// Scripting: whether a wrapper stands for a live object (its native pointer,
// or its instance ID resolved like a persistent reference, which may load;
// script behaviours must be linked). Null: false.
bool IsObjectAliveForScripting(System::Object* wrapper);
// The body of "KeltoEngine.Object::CompareBaseObjectsInternal": a side counts
// as null when it is null or not alive; with right null the answer is whether
// left counts as null; both null: true; one null: false; else equal IDs.
bool CompareBaseObjects(System::Object* left, System::Object* right);
