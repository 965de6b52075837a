#pragma once
// TypeTree: the self-description of a serializable class - one node per
// serialized field, in the order its transfer routine names them, with type
// name, field name, byte size in the stream, flags and, for a tree built from
// a live object, the field's byte offset in it. Built by TypeTreeTransfer;
// used to find a field by a dotted path ("m_LocalPosition.x").
//
// A node owns its children (and their strings, label "TypeTree"). Children
// have stable addresses: a node never moves once added. Thread: a tree is used
// by one thread at a time.

#include "Runtime/Core/Memory/Memory.h"

#include <cstdint>
#include <list>
#include <string>

// Standard-library allocator of the tree's nodes and strings.
template<class T>
class TypeTreeAllocator
{
public:
    using value_type = T;

    TypeTreeAllocator() = default;
    template<class U>
    TypeTreeAllocator(const TypeTreeAllocator<U>&)
    {
    }

    T* allocate(size_t count)
    {
        return static_cast<T*>(MallocWithLabel(count * sizeof(T), alignof(T), kMemTypeTree, kAllocateOptionNone,
                                               __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, kMemTypeTree); }

    template<class U>
    bool operator==(const TypeTreeAllocator<U>&) const
    {
        return true;
    }
};

using TypeTreeString = std::basic_string<char, std::char_traits<char>, TypeTreeAllocator<char>>;

class TypeTree
{
public:
    using Children = std::list<TypeTree, TypeTreeAllocator<TypeTree>>;

    // The defaults below: no children, empty names, variable size, no index.
    TypeTree() = default;
    // A deep copy of every field, byte offset and direct pointer included; the
    // copy has no father, its children point at it.
    TypeTree(const TypeTree& other);
    // Children are matched pairwise in order and assigned by this same rule;
    // surplus children here are destroyed, surplus children of other appended
    // as copies. Every field is copied except this node's byte offset and
    // direct pointer, which stay. Self-assignment changes nothing.
    TypeTree& operator=(const TypeTree& other);

    // Appends a copy of prototype (as the copy constructor) and returns it.
    TypeTree& AddChild(const TypeTree& prototype);
    // Appends a default node and returns it.
    TypeTree& AddChild();

    Children m_Children;
    TypeTree* m_Father = nullptr;
    TypeTreeString m_Type;       // "int", "float", "string", "vector", "Array", "PPtr<Material>", ...
    TypeTreeString m_Name;       // field name; the root's is what its routine gives ("Base")
    int32_t m_ByteSize = -1;     // bytes in the stream; -1: variable
    int32_t m_Index = -1;        // running number in transfer order; -1: not numbered
    int32_t m_IsArray = 0;       // array node: children "size" (int) then "data" (the element)
    int32_t m_Version = 1;       // serialization version of the class or structure
    uint32_t m_MetaFlag = 0;     // meta flags (TransferFlags.h)
    int32_t m_ByteOffset = -1;   // offset in the described object; -1: not inside it
    const void* m_DirectPtr = nullptr; // the address the routine passed (meaningful inside the object only)
};

// Walks path one "."-separated component at a time; at each level the first
// child whose name equals the component exactly. Null when one has no match
// (an empty component matches only an empty name).
const TypeTree* FindInTypeTreeByPath(const TypeTree& tree, const char* path);
