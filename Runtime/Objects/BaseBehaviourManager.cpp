#include "Runtime/Objects/BaseBehaviourManager.h"

#include "Runtime/Objects/Behaviour.h"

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
        while (BehaviourListNode* node = iteration.Front())
        {
            pair.m_Lists.PushBack(*node);
            (node->owner->*call)();
        }
    }
}
