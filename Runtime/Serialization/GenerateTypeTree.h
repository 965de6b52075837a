#pragma once
// Type trees of live engine objects.

#include <cstdint>

class Object;
class TypeTree;

// Resets tree to a default node, then describes object with TypeTreeTransfer:
// the root is named "Base" with the object's class name as its type, byte
// offsets are taken relative to the object over its class's registered
// instance size. flags: transfer flags (kTransferSkipUnindexedFields...).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);
