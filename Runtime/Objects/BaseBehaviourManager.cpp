#include "Runtime/Objects/BaseBehaviourManager.h"

#include "Runtime/Objects/Behaviour.h"

void BehaviourList::PushBack(BehaviourListNode& node)
{
    node.Unlink();
    node.previous = m_Head.previous;
    node.next = &m_Head;
    m_Head.previous->next = &node;
    m_Head.previous = &node;
}

void BehaviourList::AppendAll(BehaviourList& other)
{
    if (other.IsEmpty() || &other == this)
        return;
    BehaviourListNode* first = other.m_Head.next;
    BehaviourListNode* last = other.m_Head.previous;
    other.m_Head.next = &other.m_Head;
    other.m_Head.previous = &other.m_Head;

    first->previous = m_Head.previous;
    m_Head.previous->next = first;
    last->next = &m_Head;
    m_Head.previous = last;
}

void BehaviourList::UnlinkAll()
{
    while (!IsEmpty())
        m_Head.next->Unlink();
}

BaseBehaviourManager::BaseBehaviourManager() = default;

BaseBehaviourManager::~BaseBehaviourManager() = default;

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t queueIndex)
{
    // try_emplace builds the pair in place: list heads must never move.
    ListPair& pair = m_Lists.try_emplace(queueIndex).first->second;
    pair.m_AddedLists.PushBack(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node) { node.Unlink(); }

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& [queueIndex, pair] : m_Lists)
        pair.m_Lists.AppendAll(pair.m_AddedLists);
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*call)())
{
    IntegrateLists();
    // Map entries are never erased before the destructor, and insertions by
    // the calls do not disturb the walk: a new index only has pending nodes.
    for (auto& [queueIndex, pair] : m_Lists)
    {
        BehaviourList iteration;
        iteration.AppendAll(pair.m_Lists);
        while (BehaviourListNode* node = iteration.First())
        {
            pair.m_Lists.PushBack(*node);
            (node->owner->*call)();
        }
    }
}
