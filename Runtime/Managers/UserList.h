#pragma once
// Two-way change links between an asset and the objects that use it: a clip
// and the controllers that play it, an avatar and its animators. The asset
// owns a UserList; a user either embeds a UserListNode (it listens only) or
// links its own UserList as a dependency (it listens and relays further).
// Every link knows its position on both sides, so unlinking either end is
// constant time and a destroyed list or node leaves nothing dangling.
//
// SendNotification sends a message without argument to the owner of each
// entry, last first; a handler may unlink entries meanwhile (the walk never
// visits an entry that is gone).
//
// Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class Object;
class UserList;
struct MessageIdentifier;

class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    // Leaves its list.
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves its list (whose last entry takes its place) and becomes (null, −1).
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    UserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }
    bool IsInList() const { return m_List != nullptr; }

private:
    friend class UserList;

    Object* m_Owner;
    UserList* m_List = nullptr;
    int32_t m_Index = -1;
};

class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner) {}
    // Clears.
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // The node leaves its previous list and is appended to this one.
    void AddUser(UserListNode& node);
    // Appends to each list an entry for the other (a list is never linked to
    // itself: nothing happens then).
    void AddDependency(UserList& other);
    void Reserve(size_t count);
    // Detaches every entry (nodes become (null, −1), linked lists lose their
    // entry for this one) and frees the entries.
    void Clear();
    void SendNotification(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    size_t GetSize() const { return m_Entries.size(); }
    // The owner of entry index: the node's or the linked list's.
    Object* GetEntryOwner(size_t index) const;
    bool HasDependency(const UserList& other) const;

private:
    friend class UserListNode;

    // A node, or a linked list with the index of its entry for this one.
    struct Entry
    {
        UserListNode* node;
        UserList* list;
        int32_t backIndex;
    };

    // Removes entry index: the last entry moves there and its far end learns
    // the new index.
    void RemoveEntry(size_t index);
    void PushEntry(const Entry& entry);

    Object* m_Owner;
    DynamicArray<Entry> m_Entries{kMemDynamicArray};
};
