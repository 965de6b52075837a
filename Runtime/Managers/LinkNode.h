#pragma once
// Back-linked object lists: a LinkList holds links to LinkNodes and to other
// LinkLists, and every link is known from both sides with each side's current
// position, so either side removes it in O(1). The animation system uses them
// to tell every object that depends on a clip or a controller.
//
// LinkTarget is the common head of both kinds: the owner comes first, so a
// link's owner is read the same way whatever it points at.
//
// Main thread only. Nodes and lists unlink themselves when destroyed; they
// cannot be copied (the other side knows their address).

#include <cstdint>

class Object;
class LinkList;

struct LinkTarget
{
    // The object that holds the node or list (may be null).
    Object* owner = nullptr;
};

class LinkNode : public LinkTarget
{
public:
    explicit LinkNode(Object* nodeOwner = nullptr) { owner = nodeOwner; }
    ~LinkNode() { Unlink(); }
    LinkNode(const LinkNode&) = delete;
    LinkNode& operator=(const LinkNode&) = delete;

    // Removes the node's entry from its list (when entered); then list is null
    // and index -1.
    void Unlink();
    bool IsLinked() const { return list != nullptr; }

    // The list the node is entered in (null when none) and its position there
    // (-1 when none). Kept up to date by the list.
    LinkList* list = nullptr;
    int32_t index = -1;
};
