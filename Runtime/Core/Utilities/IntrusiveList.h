#pragma once
// Circular intrusive doubly linked list through a head node that lives where
// the list lives. Elements embed one ListNode per list they can be in; the
// list never allocates. A node unlinks itself when destroyed and a list
// unlinks every node it still holds when destroyed, so neither side dangles.
// Iteration: for (node = list.First(); node != list.End(); node = node->next).
//
// Thread: not synchronised; users keep a list on one thread.

template<class T>
struct ListNode
{
    explicit ListNode(T* owner = nullptr) : owner(owner) {}
    ~ListNode() { Unlink(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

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

    ListNode* previous = nullptr;
    ListNode* next = nullptr;
    T* owner;
};

template<class T>
class IntrusiveList
{
public:
    using Node = ListNode<T>;

    IntrusiveList()
    {
        m_Head.next = &m_Head;
        m_Head.previous = &m_Head;
    }
    ~IntrusiveList() { UnlinkAll(); }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }

    // Unlinks the node from wherever it is and appends it.
    void PushBack(Node& node)
    {
        node.Unlink();
        node.previous = m_Head.previous;
        node.next = &m_Head;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }

    // Unlinks the node from wherever it is and puts it first.
    void PushFront(Node& node)
    {
        node.Unlink();
        node.next = m_Head.next;
        node.previous = &m_Head;
        m_Head.next->previous = &node;
        m_Head.next = &node;
    }

    // Moves every node of other to the end of this list, keeping their order.
    void AppendAll(IntrusiveList& other)
    {
        if (other.IsEmpty() || &other == this)
            return;
        Node* first = other.m_Head.next;
        Node* last = other.m_Head.previous;
        other.m_Head.next = &other.m_Head;
        other.m_Head.previous = &other.m_Head;
        first->previous = m_Head.previous;
        m_Head.previous->next = first;
        last->next = &m_Head;
        m_Head.previous = last;
    }

    void UnlinkAll()
    {
        while (!IsEmpty())
            m_Head.next->Unlink();
    }

    // The first node, or null when the list is empty.
    Node* Front() { return IsEmpty() ? nullptr : m_Head.next; }

    Node* First() { return m_Head.next; }
    Node* End() { return &m_Head; }
    const Node* First() const { return m_Head.next; }
    const Node* End() const { return &m_Head; }

private:
    Node m_Head;
};
