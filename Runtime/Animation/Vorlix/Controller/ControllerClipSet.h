#pragma once
// The controller's table of the clips it plays: one entry per clip of the
// controller's clip list, in the order the blend-tree leaves count them,
// each with the maps that route the clip's curves to the Animator's dynamic
// values. It also fixes the leaf capacity, the most clips one layer blends
// at once (doubled: current and next state), which sizes every Animator's
// leaf scratch. The controller's binding fills entries and maps after
// CreateControllerClipSet.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstdint>

namespace vorlix
{
struct BlendTreeConstant;
struct ClipMemory;
struct ClipMuscleConstant;
struct ClipOutput;
struct ControllerConstant;
struct ValueArrayConstant;
struct ValueArrayMask;

// A curve number of a clip-set map: read unsigned, so up to 65,534 curves.
inline constexpr uint16_t kNoCurve = 0xFFFF;

struct ClipSetEntry
{
    const ClipMuscleConstant* m_Clip = nullptr; // null when the slot holds no clip
    int32_t m_ClipIndex = -1; // position in the controller's clip list
    int32_t m_UsedCurveCount = 0;
    // Per dynamic value of each kind, the clip curve that feeds it (the first
    // of three for positions and scales, of four for rotations) or kNoCurve.
    // Allocated by the binding, freed with the set.
    uint16_t* m_PositionIndices = nullptr;
    uint16_t* m_RotationIndices = nullptr;
    uint16_t* m_ScaleIndices = nullptr;
    uint16_t* m_FloatIndices = nullptr;
    uint16_t* m_IntIndices = nullptr;
    // An integer value's sampled curve value picks entry (value × stride
    // bytes); an entry beyond the table's size reads the default. Not owned.
    const uint8_t* m_IntegerValueTable = nullptr;
    uint32_t m_IntegerValueTableSize = 0; // bytes
};

struct ControllerClipSet
{
    uint32_t m_LeafCapacity = 2; // the most leaves one layer blends at once, doubled
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    ClipSetEntry* m_Entries = nullptr; // m_ClipCount entries
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterMap = nullptr; // per parameter: its dynamic value, -1 none
    ValueArrayConstant* m_DynamicValues = nullptr; // set by the binding, freed with the set
    ValueArrayMask** m_LayerMasks = nullptr; // per layer: the dynamic values it may write
    int32_t m_GravityWeightIndex = -1; // float value of the gravity weight curve
    int32_t m_IntegerValueStride = -1; // bytes between integer table entries
};

// The most leaves one evaluation of the tree can weigh at once (see
// CreateControllerClipSet).
uint32_t GetMaxBlendedLeafCount(const BlendTreeConstant& tree);

// A set of clipCount empty entries for the controller, with the leaf
// capacity of its layers' state machines' blend trees and every map empty.
ControllerClipSet* CreateControllerClipSet(const ControllerConstant& controller, uint32_t clipCount,
                                           memory::Allocator& allocator);
// Frees the entries' maps, the layer masks, the dynamic values constant, the
// parameter map and the set; accepts null.
void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator);

// One Animator's sampling state of the set's clips: a clip memory per entry
// with a clip (null elsewhere) and one output for the largest of them.
struct ControllerClipMemories
{
    uint32_t m_Count = 0;
    ClipMemory** m_Memories = nullptr;
    ClipOutput* m_Output = nullptr;
};

// useEntryCounts: each memory samples the entry's used-curve count instead
// of the clip's full count.
ControllerClipMemories* CreateClipMemories(const ControllerClipSet& set, bool useEntryCounts,
                                           memory::Allocator& allocator);
void DestroyClipMemories(ControllerClipMemories* memories, memory::Allocator& allocator);
} // namespace vorlix
