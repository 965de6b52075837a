#pragma once
// An intrusive doubly linked list of audio objects: each element owns one
// AudioListNode per list it can be in, so membership costs no allocation and
// unlinking is constant time. A node is in at most one list at a time.
//
// Thread: main thread only.

#include <cstddef>

template<class T>
class AudioList;

template<class T>
class AudioListNode
{
public:
    explicit AudioListNode(T* owner) : m_Owner(owner) {}
    ~AudioListNode() { Unlink(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    bool IsInList() const { return m_List != nullptr; }
    bool IsIn(const AudioList<T>& list) const { return m_List == &list; }
    void Unlink();
    T* GetOwner() const { return m_Owner; }
    AudioListNode* GetNext() const { return m_Next; }

private:
    friend class AudioList<T>;
    T* m_Owner;
    AudioList<T>* m_List = nullptr;
    AudioListNode* m_Previous = nullptr;
    AudioListNode* m_Next = nullptr;
};

template<class T>
class AudioList
{
public:
    AudioList() = default;
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    // Nothing when the node is in this list already; else it leaves its old
    // list and goes to the end of this one.
    void PushBack(AudioListNode<T>& node)
    {
        if (node.m_List == this)
            return;
        node.Unlink();
        node.m_List = this;
        node.m_Previous = m_Last;
        node.m_Next = nullptr;
        if (m_Last)
            m_Last->m_Next = &node;
        else
            m_First = &node;
        m_Last = &node;
        ++m_Count;
    }
    void Clear()
    {
        while (m_First)
            m_First->Unlink();
    }
    bool IsEmpty() const { return m_First == nullptr; }
    size_t Size() const { return m_Count; }
    AudioListNode<T>* First() const { return m_First; }
    T* Back() const { return m_Last ? m_Last->m_Owner : nullptr; }

    // Calls f(T&) for every element; f may unlink the element it is given
    // (or move it to another list), nothing else.
    template<class F>
    void ForEach(F&& f)
    {
        for (AudioListNode<T>* node = m_First; node;)
        {
            AudioListNode<T>* next = node->m_Next;
            f(*node->m_Owner);
            node = next;
        }
    }

private:
    friend class AudioListNode<T>;
    AudioListNode<T>* m_First = nullptr;
    AudioListNode<T>* m_Last = nullptr;
    size_t m_Count = 0;
};

template<class T>
void AudioListNode<T>::Unlink()
{
    if (!m_List)
        return;
    if (m_Previous)
        m_Previous->m_Next = m_Next;
    else
        m_List->m_First = m_Next;
    if (m_Next)
        m_Next->m_Previous = m_Previous;
    else
        m_List->m_Last = m_Previous;
    --m_List->m_Count;
    m_List = nullptr;
    m_Previous = m_Next = nullptr;
}
