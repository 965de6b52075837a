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

#include <cstdint>
#include <map>

class Behaviour;

// One behaviour's place in one manager's lists: previous, next, owner. An
// unlinked node has null previous and next.
struct BehaviourListNode
{
    explicit BehaviourListNode(Behaviour* owner = nullptr) : owner(owner) {}
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsLinked() const { return next != nullptr; }
    // Safe on an unlinked node.
    void Unlink()
    {
        if (!next)
            return;
        previous->next = next;
        next->previous = previous;
        next = nullptr;
        previous = nullptr;
    }

    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner;
};

// A circular list through a head node that lives where the list lives (a map
// entry, or a pass's stack frame). Never copied or moved.
class BehaviourList
{
public:
    BehaviourList()
    {
        m_Head.next = &m_Head;
        m_Head.previous = &m_Head;
    }
    // Leaves every remaining node unlinked (the behaviours stay).
    ~BehaviourList() { UnlinkAll(); }
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    // Null when empty.
    BehaviourListNode* First() { return IsEmpty() ? nullptr : m_Head.next; }
    // Unlinks the node from wherever it is and appends it.
    void PushBack(BehaviourListNode& node);
    // Moves every node of other to the end of this list, keeping their order.
    void AppendAll(BehaviourList& other);
    void UnlinkAll();
    // Iteration: for (node = Begin(); node != End(); node = node->next).
    const BehaviourListNode* Begin() const { return m_Head.next; }
    const BehaviourListNode* End() const { return &m_Head; }

private:
    BehaviourListNode m_Head;
};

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
