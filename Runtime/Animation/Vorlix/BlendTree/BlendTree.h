#pragma once
// Blend trees: a state's motion as a tree whose leaves are clips and whose
// inner nodes split their weight among their children by one or two float
// parameters (1D thresholds, simple directional, freeform directional and
// freeform cartesian 2D). Evaluating a tree turns the parameter values into
// weighted leaves (clip, weight, reverse, mirror, cycle offset) and the
// weighted duration of the blend.
//
// Constants are one blob each (offset pointers), shared read-only; the
// workspace, memory and output belong to one Animator. Evaluation trusts
// what ValidateBlendTree accepts and allocates nothing.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>

namespace vorlix
{
struct ControllerClipSet;
struct ValueArray;
struct ValueArrayConstant;

enum BlendType : uint32_t
{
    Simple1D = 0,
    SimpleDirectional2D = 1,
    FreeformDirectional2D = 2,
    FreeformCartesian2D = 3,
};

inline constexpr uint32_t kBlendTreeNoClip = 0xFFFFFFFFu; // "m_ClipID" of an inner node

// One ascending threshold per child.
struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;
};

struct MotionNeighborList
{
    uint32_t m_NeighborCount = 0;
    OffsetPtr<uint32_t> m_NeighborArray; // child indices
};

// For n children: positions, magnitudes and neighbour lists n each; the
// pair tables n × n, pair (i, j) at i + j·n. Freeform cartesian pairs hold
// p_j − p_i and 1 / |p_j − p_i|²; freeform directional pairs hold (signed
// angle from p_i to p_j, (|p_j| − |p_i|) / mean magnitude) and 1 / mean
// magnitude. Each array carries its own count (ValidateBlendTree checks
// they agree with the node's children).
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = Simple1D;
    uint32_t m_BlendEventID = 0; // float parameter (x in 2D)
    uint32_t m_BlendEventYID = 0; // y parameter (2D)
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices; // node indices, in blend order
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kBlendTreeNoClip; // a leaf's clip ID
    uint32_t m_ClipIndex = 0;
    float m_Duration = 1.0f; // time scale; negative with the clip length: plays reversed
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};

// Scratch for a tree of m_Count nodes.
struct BlendTreeWorkspace
{
    uint32_t m_Count = 0;
    OffsetPtr<float> m_NodeWeightArray;
    OffsetPtr<float> m_ChildWeightArray;
    OffsetPtr<int32_t> m_ChildIndexArray;
    OffsetPtr<Vector2f> m_ChildInputVectorArray; // zeroed at creation
};

// Set by the state machine before each evaluation.
struct BlendTreeMemory
{
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeLeaf
{
    float m_Weight = 0.0f;
    int32_t m_ClipID = -1; // -1: empty record
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    OffsetPtr<BlendTreeLeaf> m_LeafArray;
    int32_t m_Capacity = 0;
    float m_Duration = 0.0f; // weighted duration, seconds
};

// --- Creation and destruction; destroyers accept null.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);
BlendTreeMemory* CreateBlendTreeMemory(const ValueArrayConstant* parameters, memory::Allocator& allocator);
void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(int32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
// Frees every node, its children list and blend data, the node array and
// the tree; accepts null. For trees made by the record builder.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);

// --- Evaluation.

// Fills output with the leaves of positive weight (clip set entry
// leafOffset + j for the tree's j-th leaf) and their weighted duration;
// returns their count. With no weighted leaf: 0 and a duration of 1. At
// most the output's capacity of leaves is written. The workspace is one made
// for at least the tree's node count.
int32_t EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeMemory& memory, BlendTreeOutput& output,
                          BlendTreeWorkspace& workspace, const ControllerClipSet& clipSet, uint32_t leafOffset);

// The child weights of an inner node at input (x, y) (y unused in 1D), one
// per child into weights; an unknown blend type writes nothing.
void GetBlendTreeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                         float y);

// The four weightings. 1D weights are not normalised (equal neighbouring
// thresholds give the earlier child 0); the 2D ones sum to 1 unless the
// simple directional input meets two children at the origin (all 0).
void GetWeightsSimple1D(const Blend1dDataConstant& data, float* weights, float x);
void GetWeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y);
// scratch: one Vector2f per child.
void GetWeightsFreeformDirectional2D(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x,
                                     float y);
void GetWeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, Vector2f* scratch, float x,
                                   float y);
} // namespace vorlix
