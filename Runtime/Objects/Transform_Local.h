#pragma once
// Inside the object model: walking a transform's children while message
// handlers run. A handler may add, remove, re-parent or destroy children of a
// transform the walk has yet to visit; the walk therefore visits a snapshot
// of the child list taken when it reaches the transform, skipping the entries
// that have since left the list or been destroyed (children added meanwhile
// were notified by their own re-parenting and are not visited).

#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Memory/StlAllocator.h"

#include <cstdint>
#include <vector>

// Whether a handler has destroyed the object since its ID was taken.
inline bool IsStillAlive(const Object* object, int32_t instanceID)
{
    return Object::FindByInstanceID(instanceID) == object;
}

// Every change of any child list (and every transform destruction) bumps it.
void NoteTransformChildListChanged();
uint32_t GetTransformChildListVersion();

template<class Visit>
void ForEachChildSnapshot(Transform& parent, Visit&& visit)
{
    struct Entry
    {
        Transform* child;
        int32_t instanceID;
    };
    constexpr size_t kInlineCount = 8;
    const size_t count = static_cast<size_t>(parent.GetChildCount());
    if (count == 0)
        return;
    Entry inlineEntries[kInlineCount];
    std::vector<Entry, StlAllocator<Entry, kMemTempAlloc>> heapEntries;
    Entry* entries = inlineEntries;
    if (count > kInlineCount)
    {
        heapEntries.resize(count);
        entries = heapEntries.data();
    }
    // Resolving may load a child; the list is re-read for every index.
    size_t taken = 0;
    for (int32_t i = 0; i < parent.GetChildCount() && taken < count; ++i)
    {
        if (Transform* child = parent.GetChild(i))
            entries[taken++] = {child, child->GetInstanceID()};
    }

    const uint32_t version = GetTransformChildListVersion();
    const int32_t parentID = parent.GetInstanceID();
    for (size_t i = 0; i < taken; ++i)
    {
        Transform* child = entries[i].child;
        if (GetTransformChildListVersion() != version)
        {
            if (!IsStillAlive(&parent, parentID))
                return;
            if (!IsStillAlive(child, entries[i].instanceID) || parent.FindChild(child) < 0)
                continue;
        }
        visit(*child);
    }
}
