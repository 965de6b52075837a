#pragma once
// One frame of an Animator's controller: the state machines advance
// (EvaluateStateMachines), the layers sample and blend their clips and lie
// over each other into the avatar output (EvaluateController), and the
// frame's root motion is added to the avatar (IntegrateAvatarX). The
// Animator runs its own root-motion step between the last two; the passes
// that make skeleton poses follow (AvatarPasses.h).
//
// Each call touches only the records of one Animator, the constants read
// only, so many Animators evaluate in parallel. Nothing is allocated.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstdint>

namespace vorlix
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerClipMemories;
struct ControllerClipSet;
struct ControllerConstant;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// What the Animator's binding gives the evaluation.
struct EvaluationSet
{
    const ValueArrayConstant* m_DynamicValuesConstant = nullptr; // everything the Animator animates
    const ValueArray* m_DynamicValuesDefault = nullptr;
    const uint8_t* m_GenericRootFlags = nullptr; // per layer; may be null (none set)
    const AvatarConstant* m_AvatarConstant = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr; // null: no controller bound
    const ControllerClipSet* m_ClipSet = nullptr;
    const int32_t* m_SkeletonBindingIndices = nullptr; // 3 per avatar node: position, rotation, scale value, -1 none
};

void EvaluateStateMachines(const EvaluationSet& set, const AvatarInput& input, AvatarMemory& memory,
                           AvatarWorkspace& workspace);
void EvaluateController(const EvaluationSet& set, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, ControllerClipMemories& clipMemories);
void IntegrateAvatarX(const EvaluationSet& set, const AvatarInput& input, AvatarOutput& output,
                      AvatarMemory& memory);

// The values one clip feeds through a clip set entry's maps: every value of
// target in slot order, from the clip output where the entry maps a curve
// (its mask flag set), else from defaults (flag cleared). An integer reads
// the entry's integer table at the sampled value × stride bytes, the default
// beyond the table.
struct ClipSetEntry;
void ValuesFromClip(const ValueArray& defaults, const float* clipValues, const ClipSetEntry& entry,
                    int32_t integerStride, ValueArray& target, ValueArrayMask& clipMask);
} // namespace vorlix
