#pragma once
// Builds blend trees from plain node descriptions, with the 2D pair tables
// and neighbour lists an importer derives from the child positions. For the
// runtime's tests and the data builder; goes with DestroyBlendTreeConstant.

#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"

#include <span>
#include <vector>

namespace vorlix
{
namespace builder
{
struct BlendTreeNodeDesc
{
    // An inner node.
    uint32_t type = Simple1D;
    uint32_t parameterX = 0; // parameter name IDs
    uint32_t parameterY = 0;
    std::vector<uint32_t> children; // node indices
    std::vector<float> thresholds; // 1D: one per child
    std::vector<Vector2f> positions; // 2D: one per child
    // 2D freeform: the children each child is weighed against; empty: every
    // other child.
    std::vector<std::vector<uint32_t>> neighbours;

    // A leaf (clipID not kBlendTreeNoClip).
    uint32_t clipID = kBlendTreeNoClip;
    uint32_t clipIndex = 0;
    float duration = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;

    static BlendTreeNodeDesc Leaf(uint32_t clipID, float duration = 1.0f)
    {
        BlendTreeNodeDesc leaf;
        leaf.clipID = clipID;
        leaf.clipIndex = clipID;
        leaf.duration = duration;
        return leaf;
    }
};

// The nodes as given (node 0 the root); ValidateBlendTree checks them.
// A 2D node gets positions, magnitudes, both pair tables (pair (i, j) at
// i + j·n: for freeform directional (signed angle p_i → p_j, (|p_j| −
// |p_i|) / mean magnitude) and 1 / mean magnitude; otherwise p_j − p_i and
// 1 / |p_j − p_i|², 0 for equal positions) and its neighbour lists.
BlendTreeConstant* BuildBlendTree(std::span<const BlendTreeNodeDesc> nodes, memory::Allocator& allocator);
} // namespace builder
} // namespace vorlix
