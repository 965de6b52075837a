/*
 * Sorts loaded objects into buckets by class and wakes them bucket by bucket. Objects are added
 * first, may then be registered together under the registry lock, and are woken by one of two
 * routes: by ascending instance ID, or in the order added with scripts arranged by execution
 * order. Waking leaves the entries in place, so the caller clears them when done.
 */
#include "Runtime/Serialization/LoadAwakeQueue.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// The release store and acquire load let one thread install the function while another reads it.
std::atomic<ScriptExecutionOrderFunction> s_ExecutionOrder{nullptr};

int32_t ExecutionOrderOf(int32_t instanceID)
{
    Object* object = PPtr<Object>(instanceID).Dereference();
    if (!object || !IsDerivedFrom(object->GetClassID(), ClassID::ScriptBehaviour))
        return 0;
    ScriptExecutionOrderFunction function = s_ExecutionOrder.load(std::memory_order_acquire);
    return function ? function(*object) : 0;
}
} // namespace

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    s_ExecutionOrder.store(function, std::memory_order_release);
}

LoadAwakeQueue::LoadAwakeQueue(MemLabel label)
{
    for (DynamicArray<Entry>& bucket : m_Buckets)
        bucket.SetLabel(label);
}

int LoadAwakeQueue::GetBucket(int32_t classID)
{
    // Exact matches come before the derivation tests, so a class with its own bucket is not swept
    // into 4 for being a component.
    switch (classID)
    {
    case ClassID::Animator:
        return 5;
    case ClassID::ScriptBehaviour:
        return 7;
    case ClassID::TerrainData:
        return 6;
    case ClassID::Rigidbody2D:
    case ClassID::Rigidbody:
        return 2;
    case ClassID::GameObject:
        return 4;
    case ClassID::Canvas:
        return 3;
    default:
        break;
    }
    if (IsDerivedFrom(classID, ClassID::Component))
        return 4;
    if (IsDerivedFrom(classID, ClassID::GameManager))
        return 0;
    return 1;
}

void LoadAwakeQueue::Reserve(size_t count)
{
    // Starts at 1, so bucket 0 grows only as managers are added.
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(count);
}

void LoadAwakeQueue::Add(Object& object)
{
    const int32_t classID = object.GetRegisteredClassID();
    m_Buckets[GetBucket(classID)].push_back(Entry{&object, object.GetInstanceID(), classID});
}

void LoadAwakeQueue::RegisterObjectsLocked()
{
    LockObjectRegistry();
    for (DynamicArray<Entry>& bucket : m_Buckets)
    {
        for (Entry& entry : bucket)
        {
            // Works through the stored pointer, unlike waking, so every queued object must still
            // be alive here.
            entry.classID = entry.object->GetClassID();
            Object::RegisterWithClassID(entry.object);
        }
    }
    UnlockObjectRegistry();
}

void LoadAwakeQueue::WakeEntries(int bucket, AwakeMode mode)
{
    // By index: waking may load objects, never add to this queue.
    DynamicArray<Entry>& entries = m_Buckets[bucket];
    // The bucket number is not checked here; both callers pass one within bounds.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (Object* object = PPtr<Object>(entries[i].instanceID).Dereference())
            object->AwakeAfterLoad(mode);
    }
}

void LoadAwakeQueue::AwakeBucket(int bucket, AwakeMode mode)
{
    if (bucket < 0 || bucket >= kBucketCount)
        return;
    DynamicArray<Entry>& entries = m_Buckets[bucket];
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
    WakeEntries(bucket, mode);
}

void LoadAwakeQueue::AwakeFromLoad(AwakeMode mode)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeBucket(bucket, mode);
}

void LoadAwakeQueue::AwakeInScriptOrder(AwakeMode mode)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        // The last bucket holds the script behaviours. It is arranged only when its turn comes,
        // after the earlier buckets have been woken.
        if (bucket == kBucketCount - 1)
        {
            struct Keyed
            {
                int32_t order;
                Entry entry;
            };
            DynamicArray<Entry>& entries = m_Buckets[bucket];
            std::vector<Keyed> keyed;
            keyed.reserve(entries.size());
            // Each order is fetched once, before sorting, so the comparison works on fixed values
            // and does not resolve objects repeatedly. IDs 10, 14 and 12 with orders 0, 0 and -5
            // wake as 12, 14, 10.
            for (const Entry& entry : entries)
                keyed.push_back({ExecutionOrderOf(entry.instanceID), entry});
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                return a.order != b.order ? a.order < b.order : a.entry.instanceID > b.entry.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                entries[i] = keyed[i].entry;
        }
        WakeEntries(bucket, mode);
    }
}

void LoadAwakeQueue::ClearBucket(int bucket)
{
    if (bucket >= 0 && bucket < kBucketCount)
        m_Buckets[bucket].ClearAndFree();
}

void LoadAwakeQueue::Clear()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}

size_t LoadAwakeQueue::GetCount() const
{
    size_t count = 0;
    for (const DynamicArray<Entry>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}
