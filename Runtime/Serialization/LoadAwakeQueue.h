#pragma once
// LoadAwakeQueue: objects loaded or activated together, woken (AwakeAfterLoad)
// in an order that lets later objects rely on earlier ones. Eight buckets, one
// per awake order, processed 0 to 7:
//   0 game managers, 1 assets and other classes, 2 rigid bodies (3D and 2D),
//   3 canvases, 4 game objects and other components, 5 animators,
//   6 terrain data, 7 script behaviours.
// Entries hold the instance ID: an object is resolved again when woken, so an
// object destroyed meanwhile is skipped and one not in memory is loaded.
//
// Thread: main thread (RegisterObjectsLocked may run where its caller holds
// the persistent manager's mutexes).

#include "Runtime/Objects/ObjectsFwd.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>

class LoadAwakeQueue
{
public:
    static constexpr int kBucketCount = 8;

    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    // Eight empty buckets; their storage is charged to label.
    explicit LoadAwakeQueue(MemLabel label);
    ~LoadAwakeQueue() = default;
    LoadAwakeQueue(const LoadAwakeQueue&) = delete;
    LoadAwakeQueue& operator=(const LoadAwakeQueue&) = delete;

    // The bucket of a class ID (registered classes; derivation by the registry).
    static int GetBucket(int32_t classID);

    // Room for count entries in each of buckets 1 to 7.
    void Reserve(size_t count);
    // Appends {object, its instance ID, its class ID} to its class's bucket.
    void Add(Object& object);
    // Under the object registry lock: writes every queued object's class-ID
    // bits and enters it in the instance-ID map.
    void RegisterObjectsLocked();
    // Bucket by bucket: sorts by instance ID (ascending) and wakes each entry.
    void AwakeFromLoad(AwakeMode mode);
    void AwakeBucket(int bucket, AwakeMode mode);
    // Bucket by bucket in the order added; bucket 7 first sorted by script
    // execution order (ascending), then instance ID (descending).
    void AwakeInScriptOrder(AwakeMode mode);
    void ClearBucket(int bucket);
    void Clear();

    const DynamicArray<Entry>& GetBucketEntries(int bucket) const { return m_Buckets[bucket]; }
    size_t GetCount() const;

private:
    void WakeEntries(int bucket, AwakeMode mode);

    DynamicArray<Entry> m_Buckets[kBucketCount];
};

// The script execution order of a script behaviour ("m_ExecutionOrder" of its
// script asset). The scripting module installs it at start-up; without it,
// and for objects that are not behaviours or have no script, the order is 0.
using ScriptExecutionOrderFunction = int32_t (*)(Object& behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
