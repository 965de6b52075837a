#pragma once
// LinkList: see LinkNode.h. An entry is (target, back index): back index -1
// means the target is a LinkNode (which records this list and the entry's
// position); any other value means the target is another LinkList whose entry
// at that index points back here with this entry's position as its back index.

#include "Runtime/Managers/LinkNode.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

struct MessageIdentifier;

class LinkList : public LinkTarget
{
public:
    struct Entry
    {
        LinkTarget* target;
        int32_t backIndex; // -1: a node
    };

    explicit LinkList(Object* listOwner = nullptr) { owner = listOwner; }
    // Clears (the other sides forget this list).
    ~LinkList() { Clear(); }
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    // Unlinks node from wherever it is entered, then appends it.
    void AddNode(LinkNode& node);
    // Links this list and other both ways (each gets one entry). A list is
    // never linked to itself (ignored).
    void AddList(LinkList& other);
    // Removes this list's side of the entry at index: the last entry moves
    // into its place (unless it is the last) and the moved entry's other side
    // learns its new position. The removed entry's target is not told (it
    // still names this list): LinkNode::Unlink and Clear call this for the
    // side they do not handle themselves. An index outside the list is a
    // programming error (asserted, then ignored).
    void RemoveAt(int32_t index);
    // Every node target is reset to (null, -1), every list target loses its
    // back entry; then the storage is freed (size and capacity 0).
    void Clear();
    // Grows the capacity to at least count entries.
    void Reserve(size_t count);
    // Sends message (without argument) to the owner of every target, last
    // entry first. Receivers may unlink entries meanwhile: after each send
    // the walk goes on at the smaller of (the entry just handled - 1) and
    // (the current size - 1). Targets without owner are passed over.
    void SendMessageToAll(const MessageIdentifier& message);

    size_t Size() const { return m_Entries.size(); }
    size_t Capacity() const { return m_Entries.capacity(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
    // The owner of the entry's target.
    Object* GetTargetOwner(size_t index) const { return m_Entries[index].target->owner; }

private:
    DynamicArray<Entry> m_Entries;
};
