/*
 * Maintains links that are recorded on both sides by position. Adding appends and stores the
 * positions, removal fills the gap with the last entry and repairs that entry's other side, and
 * sending walks backwards so that receivers may unlink. Entry order is therefore not stable across
 * removals.
 */
#include "Runtime/Managers/LinkList.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"

#include <algorithm>
#include <cassert>

void LinkNode::Unlink()
{
    if (list)
        list->RemoveAt(index);
    list = nullptr;
    index = -1;
}

void LinkList::AddNode(LinkNode& node)
{
    // Done before the append, so a node already in this list moves to the end, and a failed append
    // leaves it unlinked.
    node.Unlink();
    if (!m_Entries.push_back(Entry{&node, -1}))
        return; // out of memory, reported by the memory manager
    node.list = this;
    node.index = static_cast<int32_t>(m_Entries.size() - 1);
}

void LinkList::AddList(LinkList& other)
{
    assert(&other != this && "a list cannot link to itself");
    if (&other == this)
        return;
    // Both positions are taken before either append. With sizes 2 and 5, this list gets {other, 5}
    // at 2 and the other gets {this, 2} at 5.
    const int32_t here = static_cast<int32_t>(m_Entries.size());
    const int32_t there = static_cast<int32_t>(other.m_Entries.size());
    if (!m_Entries.push_back(Entry{&other, there}))
        return; // out of memory, reported by the memory manager
    // Without the rollback, a failed second append would leave a link known from one side only.
    if (!other.m_Entries.push_back(Entry{this, here}))
        m_Entries.pop_back();
}

void LinkList::RemoveAt(int32_t index)
{
    assert(index >= 0 && static_cast<size_t>(index) < m_Entries.size());
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
        return;
    const size_t last = m_Entries.size() - 1;
    if (static_cast<size_t>(index) != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[static_cast<size_t>(index)] = moved;
        if (moved.backIndex == -1)
            static_cast<LinkNode*>(moved.target)->index = index;
        else
            static_cast<LinkList*>(moved.target)->m_Entries[static_cast<size_t>(moved.backIndex)].backIndex = index;
    }
    m_Entries.pop_back();
}

void LinkList::Clear()
{
    // Each entry is read afresh: removing a back entry from another list can
    // move one of that list's entries and so rewrite a later entry here.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.backIndex == -1)
        {
            LinkNode* node = static_cast<LinkNode*>(entry.target);
            node->list = nullptr;
            node->index = -1;
        }
        else
        {
            // If two lists are linked twice, removing the other's entry 0 moves its entry 1 there
            // and rewrites our second back index from 1 to 0.
            static_cast<LinkList*>(entry.target)->RemoveAt(entry.backIndex);
        }
    }
    m_Entries.ClearAndFree();
}

void LinkList::Reserve(size_t count) { m_Entries.reserve(count); }

void LinkList::SendMessageToAll(const MessageIdentifier& message)
{
    int64_t i = static_cast<int64_t>(m_Entries.size()) - 1;
    while (i >= 0)
    {
        if (Object* target = m_Entries[static_cast<size_t>(i)].target->owner)
        {
            MessageData data;
            SendMessageToObject(*target, message, data);
        }
        // If entry 5 of 6 was handled and 3 entries remain, the walk continues at min(4, 2) = 2.
        i = std::min(i - 1, static_cast<int64_t>(m_Entries.size()) - 1);
    }
}
