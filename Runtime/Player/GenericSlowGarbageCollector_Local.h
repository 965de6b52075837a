#pragma once
// The state of one run of UnloadUnusedAssets (UnloadUnusedAssets.h) and its
// steps. The collector lists the objects of the instance-ID map, marks roots,
// follows references from marked objects - through fast paths for game
// objects, transforms and script behaviours, through each class's
// reference-remapping transfer for the rest, and through the managed heap of
// the scripting runtime - and lists what stayed unmarked.
//
// One instance per run, on the stack; main thread only.

#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/PPtrRemapTransfer.h"

#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/LabelledAllocator.h"

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>

class Object;

class GenericSlowGarbageCollector final : public GenerateIDFunctor
{
public:
    // Info word of an entry.
    static constexpr uint32_t kClassIDMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    // IDs up to this (exclusive) map through the direct table.
    static constexpr int32_t kLargestTableID = 64000;
    // The transfer flags the remapping transfer is made with.
    static constexpr uint32_t kRemapTransferFlags = 0x2002000;

    struct Entry
    {
        Object* object;
        uint32_t info;
    };

    explicit GenericSlowGarbageCollector(bool includeScripting);
    ~GenericSlowGarbageCollector() override;
    GenericSlowGarbageCollector(const GenericSlowGarbageCollector&) = delete;
    GenericSlowGarbageCollector& operator=(const GenericSlowGarbageCollector&) = delete;

    // Marks the object of instanceID and answers instanceID (the traversal
    // never changes a reference).
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // The steps, in run order.
    // One entry per object of the instance-ID map, in the map's order.
    void CollectObjects();
    // Drops scene game objects and transforms, marks the roots.
    void ChooseRoots();
    // The ID-to-entry mapping of the unmarked entries.
    void CreateObjectMapping();
    // Marks the managers of the manager context.
    void MarkManagers();
    // With scripting: starts the runtime's liveness walk and walks the statics.
    void BeginScriptingLiveness();
    // Follows references until the mark stack is empty.
    void DrainMarkStack();
    void EndScriptingLiveness();

    // An ID of 0, or of an object outside the mapping, is ignored.
    void MarkInstanceID(int32_t instanceID);
    void MarkObject(Object* object);

    int32_t GetObjectCountAtStart() const { return m_ObjectCountAtStart; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
    // Whether the direct table (rather than the hash map) holds positive IDs.
    bool UsesDirectTable() const { return !m_IDToIndexTable.empty(); }
    size_t GetDirectTableSize() const { return m_IDToIndexTable.size(); }

    // Leaf classes are marked but never traversed.
    static bool IsLeafClass(int32_t classID);

private:
    using IndexMap = google::dense_hash_map<int32_t, int32_t, InstanceIDHash, std::equal_to<int32_t>,
                                            LabelledAllocator<std::pair<const int32_t, int32_t>, kMemTempAlloc>>;

    void MarkEntry(int32_t index);
    void FollowReferences(int32_t index);
    void FollowScriptBehaviour(Object& behaviour);
    void WalkManaged(ScriptingObjectPtr root);
    static void OnReachableManagedObjects(ScriptingObjectPtr* objects, int count, void* userData);

    DynamicArray<Entry> m_Entries{kMemTempAlloc};
    IndexMap m_IDToIndexMap;
    DynamicArray<int32_t> m_IDToIndexTable{kMemTempAlloc};
    DynamicArray<int32_t> m_MarkStack{kMemTempAlloc};
    int32_t m_ObjectCountAtStart = 0;
    bool m_IncludeScripting;
    ScriptingLivenessState* m_LivenessState = nullptr;
    PPtrRemapTransfer m_RemapTransfer;
};
