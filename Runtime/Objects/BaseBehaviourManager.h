#pragma once
// The behaviour managers' common part: intrusive lists of behaviours, one pair
// per queue index (the execution order), visited in ascending index order by
// a pass that calls one behaviour operation on each.
//
// Registration lands in a pending list; a pass first moves every pending list
// to the end of its active list, so a behaviour registered during a pass is
// first called in the next pass of that manager. Within one index the order
// is registration order. A behaviour unregistered before its turn is not
// called.
//
// Nodes belong to the behaviours (one per manager a behaviour uses); the
// managers never allocate or free them. A node unlinks itself when it is
// destroyed, so a behaviour destroyed while registered leaves no dangling
// entry.
//
// Thread: main thread only; no locking.

#include "Runtime/Core/Memory/StlAllocator.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <map>

class Behaviour;

// One behaviour's place in one manager's lists, and the lists themselves
// (heads live in the manager's map entries or a pass's stack frame).
using BehaviourListNode = ListNode<Behaviour>;
using BehaviourList = IntrusiveList<Behaviour>;

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Frees every list head and the map. Nodes still registered are left
    // unlinked, so that their behaviours can be destroyed later.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass: IntegrateLists, then every index in ascending order.
    virtual void Update() = 0;

    // Appends the node to the pending list of queueIndex, unlinking it first
    // from wherever it is (this or another list, a running pass included).
    void AddBehaviour(BehaviourListNode& node, int32_t queueIndex);
    // Unlinks the node from whatever list holds it; an unlinked node is left
    // alone. Also valid for nodes of another manager.
    void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending list to the end of its active list, index by index.
    void IntegrateLists();

protected:
    // The pass body shared by the concrete managers: call runs on each owner.
    // If call leaves the pass by an exception, the nodes not yet visited are
    // unlinked (their behaviours drop out until they register again).
    void CommonUpdate(void (Behaviour::*call)());

private:
    struct ListPair
    {
        BehaviourList m_Lists;      // active: what the next pass visits
        BehaviourList m_AddedLists; // pending: registered since the last pass
    };
    using ListMap =
        std::map<int32_t, ListPair, std::less<int32_t>, StlAllocator<std::pair<const int32_t, ListPair>, kMemBaseObject>>;

    ListMap m_Lists;
};
