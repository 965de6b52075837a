#pragma once
// Type-tree helpers shared by the serialization tests: describe a value's
// layout, and reach a node's n-th child.

#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

// Fills tree with T's layout as the object's root ("Base"); the transfer must
// end back at the root.
template<class T>
void Describe(T& value, TypeTree& tree, uint32_t flags = 0)
{
    TypeTreeTransfer transfer(tree, flags, &value, static_cast<int32_t>(sizeof(T)));
    transfer.Transfer(value, "Base");
    EXPECT_EQ(transfer.GetCurrentNode(), nullptr);
}

inline const TypeTree& Child(const TypeTree& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
