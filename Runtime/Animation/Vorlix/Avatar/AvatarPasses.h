#pragma once
// The passes after controller evaluation that turn an Animator's avatar
// output into skeleton poses and bound values: feet and goals (retargeting
// the human pose to the human skeleton, speed-limiting the foot goals), IK
// and retargeting into the avatar skeleton, the generic values into the
// avatar pose, and back. Each is a job per Animator touching only its own
// records. Nothing is allocated.

#include "Runtime/Animation/Vorlix/Math/float4.h"

#include <cstdint>

namespace vorlix
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;
struct EvaluationSet;
struct MotionOutput;
struct Skeleton;
struct SkeletonPose;
struct ValueArray;

// A rotation's angle vector (2 atan(x / w), 2 atan(y / w), 2 atan(z / w)),
// w taken as 0.000001 when 0: how far feet turn in a frame.
float4 AngleVector(float4 q);

void SolveFeetAndGoals(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
void HumanPoseToSkeleton(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller);
void RetargetToAvatarSkeleton(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                              AvatarWorkspace& workspace);

// Nodes firstNode .. last from the values through the binding indices (3 per
// node: position, rotation, scale value, -1: the default pose's), skipping a
// node whose skip entry is not -1 (skip may be null). Node 0 is the caller's.
void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const int32_t* bindingIndices, SkeletonPose& pose, const int32_t* skip,
                            uint32_t firstNode);
// Every node's t, q, s into its bound values.
void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose, const int32_t* bindingIndices,
                            ValueArray& values);

// A generic leaf's root motion from its values through the root-motion chain:
// the motion's start, stop and current transforms become the root bone's
// place in the chain, and the chain goes back into the values.
void RootMotionFromValues(const EvaluationSet& set, MotionOutput& motion, ValueArray& leafValues,
                          ValueArray& startValues, ValueArray& stopValues, AvatarWorkspace& workspace);
} // namespace vorlix
