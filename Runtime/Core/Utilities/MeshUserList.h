#pragma once
// Users of a mesh that are not engine objects (one-frame draw records, text
// meshes): each embeds a node and is told when the mesh changes or goes.
// Main thread.

#include "Runtime/Core/Utilities/IntrusiveList.h"

class MeshUser
{
public:
    virtual ~MeshUser() = default;
    virtual void OnMeshChanged() = 0;
    // The mesh is being destroyed; the node is unlinked afterwards.
    virtual void OnMeshDeleted() = 0;

    ListNode<MeshUser>& GetMeshUserNode() { return m_Node; }

private:
    ListNode<MeshUser> m_Node{this};
};

class MeshUserList
{
public:
    enum Event : int
    {
        kDeleted = 0,
        kChanged = 1,
    };

    void Add(MeshUser& user) { m_Users.PushBack(user.GetMeshUserNode()); }
    bool IsEmpty() const { return m_Users.IsEmpty(); }
    // Calls every user in list order; a user may unlink itself meanwhile.
    void NotifyAll(int event)
    {
        for (ListNode<MeshUser>* node = m_Users.First(); node != m_Users.End();)
        {
            ListNode<MeshUser>* next = node->next;
            if (event == kChanged)
                node->owner->OnMeshChanged();
            else
                node->owner->OnMeshDeleted();
            node = next;
        }
    }
    void UnlinkAll() { m_Users.UnlinkAll(); }

private:
    IntrusiveList<MeshUser> m_Users;
};
