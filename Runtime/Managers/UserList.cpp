/*
 * Keeps two-way links in unordered arrays, where each entry and its far end store each other's
 * position. Removal fills the gap with the last entry and corrects that entry's far end, so an
 * index is valid only until the next removal.
 */
#include "Runtime/Managers/UserList.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"

#include <algorithm>

void UserListNode::Clear()
{
    if (m_List != nullptr)
        m_List->RemoveEntry(size_t(m_Index));
    m_List = nullptr;
    m_Index = -1;
}

void UserList::PushEntry(const Entry& entry) { m_Entries.push_back(entry); }

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = int32_t(m_Entries.size());
    PushEntry(Entry{&node, nullptr, -1});
}

void UserList::AddDependency(UserList& other)
{
    if (&other == this)
        return;
    // Both positions are taken before either push, since an appended entry's index is the size
    // beforehand.
    const int32_t here = int32_t(m_Entries.size());
    const int32_t there = int32_t(other.m_Entries.size());
    PushEntry(Entry{nullptr, &other, there});
    other.PushEntry(Entry{nullptr, this, here});
}

void UserList::Reserve(size_t count) { m_Entries.reserve(count); }

// The list must not be empty. The removed entry's own far end is left alone; the callers detach
// that side themselves.
void UserList::RemoveEntry(size_t index)
{
    const size_t last = m_Entries.size() - 1;
    if (index != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.node != nullptr)
            moved.node->m_Index = int32_t(index);
        else
            moved.list->m_Entries[size_t(moved.backIndex)].backIndex = int32_t(index);
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // From the back, so the far ends' removals never move an entry of ours.
    while (!m_Entries.empty())
    {
        const Entry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.node != nullptr)
        {
            entry.node->m_List = nullptr;
            entry.node->m_Index = -1;
        }
        else
        {
            // Our entry is already popped, so the far list drops only its own side and does not
            // call back.
            entry.list->RemoveEntry(size_t(entry.backIndex));
        }
    }
    m_Entries.ClearAndFree();
}

Object* UserList::GetEntryOwner(size_t index) const
{
    const Entry& entry = m_Entries[index];
    return entry.node != nullptr ? entry.node->m_Owner : entry.list->m_Owner;
}

bool UserList::HasDependency(const UserList& other) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.list == &other; });
}

void UserList::SendNotification(const MessageIdentifier& message)
{
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        if (Object* owner = GetEntryOwner(i))
        {
            MessageData data;
            SendMessageToObject(*owner, message, data);
        }
        // If a handler cuts five entries to two while i is 4, i becomes 2 and the walk continues
        // at entry 1.
        i = std::min(i, m_Entries.size());
    }
}
