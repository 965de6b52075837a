/*
 * Copies, assigns and searches trees of field descriptions. Copying recurses through AddChild,
 * which sets each child's father, while assignment reuses the nodes already here. Father links
 * must stay right, because assignment walks them to see whether its source lies inside its target.
 */
#include "Runtime/Transfer/TypeTree.h"

#include <cstring>

namespace
{
// Leaves out children, father, byte offset and direct pointer: the copy constructor adds the last
// two itself, assignment keeps the target's.
void CopyFields(TypeTree& to, const TypeTree& from)
{
    to.m_Type = from.m_Type;
    to.m_Name = from.m_Name;
    to.m_ByteSize = from.m_ByteSize;
    to.m_Index = from.m_Index;
    to.m_IsArray = from.m_IsArray;
    to.m_Version = from.m_Version;
    to.m_MetaFlag = from.m_MetaFlag;
}
}

TypeTree::TypeTree(const TypeTree& other)
{
    CopyFields(*this, other);
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    for (const TypeTree& child : other.m_Children)
        AddChild(child);
}

TypeTree& TypeTree::AddChild(const TypeTree& prototype)
{
    TypeTree& child = m_Children.emplace_back(prototype);
    child.m_Father = this;
    return child;
}

TypeTree& TypeTree::AddChild()
{
    TypeTree& child = m_Children.emplace_back();
    child.m_Father = this;
    return child;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // Assigning from one of our own descendants: the pairwise pass would
    // destroy the source while reading it.
    for (const TypeTree* ancestor = other.m_Father; ancestor; ancestor = ancestor->m_Father)
    {
        if (ancestor == this)
        {
            // The copy has no father, so the nested assignment finds no ancestor and cannot come
            // back here.
            const TypeTree copy(other);
            return *this = copy;
        }
    }
    auto mine = m_Children.begin();
    auto theirs = other.m_Children.begin();
    for (; mine != m_Children.end() && theirs != other.m_Children.end(); ++mine, ++theirs)
        *mine = *theirs;
    // With three children here and one in other, two are erased; with one here and three there,
    // none is.
    m_Children.erase(mine, m_Children.end());
    for (; theirs != other.m_Children.end(); ++theirs)
        m_Children.emplace_back(*theirs);
    // Appended copies start with a null father.
    for (TypeTree& child : m_Children)
        child.m_Father = this;
    CopyFields(*this, other);
    return *this;
}

const TypeTree* FindInTypeTreeByPath(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* component = path;
    for (;;)
    {
        const char* dot = std::strchr(component, '.');
        const size_t length = dot ? static_cast<size_t>(dot - component) : std::strlen(component);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                // The first match is final: a later sibling of the same name is never tried, even
                // if the rest of the path fits only there.
                match = &child;
                break;
            }
        }
        if (!match)
            return nullptr;
        node = match;
        if (!dot)
            return node;
        component = dot + 1;
    }
}
