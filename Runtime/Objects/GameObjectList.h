#pragma once
// The intrusive list of active game objects: each game object owns one node
// and is in at most one list. Iteration from the head visits game objects in
// the order they were linked; relinking moves an object to the end.
//
// Thread: main thread only.

namespace Kelto
{
class GameObject;
}

struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* previous = nullptr;
    Kelto::GameObject* owner = nullptr;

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
};

class GameObjectList
{
public:
    GameObjectList()
    {
        m_Head.next = &m_Head;
        m_Head.previous = &m_Head;
    }
    // Unlinks every node (the game objects stay).
    ~GameObjectList() { Clear(); }
    GameObjectList(const GameObjectList&) = delete;
    GameObjectList& operator=(const GameObjectList&) = delete;

    // Unlinks the node from wherever it is and appends it.
    void PushBack(GameObjectListNode& node)
    {
        node.Unlink();
        node.previous = m_Head.previous;
        node.next = &m_Head;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }
    void Clear()
    {
        while (m_Head.next != &m_Head)
            m_Head.next->Unlink();
    }
    bool IsEmpty() const { return m_Head.next == &m_Head; }

    // Iteration: for (node = First(); node != End(); node = node->next).
    GameObjectListNode* First() { return m_Head.next; }
    GameObjectListNode* End() { return &m_Head; }

private:
    GameObjectListNode m_Head;
};

// The two lists of active game objects: tagged (tag not 0) and untagged.
struct ActiveGameObjectLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
