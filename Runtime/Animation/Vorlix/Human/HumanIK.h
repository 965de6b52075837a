#pragma once
// Look-at and limb IK on a retargeted humanoid: the spine, chest, neck, head
// and eyes turn toward the pose's look-at point, then the feet and hands
// reach for their goals (position, then rotation), editing the local and
// global skeleton poses in place.
//
// Weights are clamped to [0, 1]; a weight of 0 or NaN skips its step. A
// look-at target that is not finite counts as look-at weights 0, and a goal
// whose position or rotation is not finite as goal weights 0, so no NaN from
// them reaches the pose. Absent optional bones are skipped. Nothing is
// allocated.

#include "Runtime/Animation/Vorlix/Math/xform.h"

#include <cstdint>

namespace vorlix
{
struct Human;
struct HumanPose;
struct SkeletonPose;

// The whole pass. local and global must be current on entry (global for
// every node); on return local holds the result and global is current only
// in part: callers recompute it from local. scratch is a pose of the same
// node count (the end-twist step's working space). The human must have
// passed ValidateHuman.
void HumanSolveIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);

// The rotation that turns a bone at boneX about its position so that a
// viewer at origin, looking along axis (in the frame axesRotation) at the
// target's distance, looks at target; weighted by weight.z (all lanes of
// weight equal).
float4 LookAtRotation(const xform& boneX, float4 origin, float4 axesRotation, float4 axis, float4 target,
                      float4 weight);

// Sets the local rotation of the goal's end bone so that its global rotation
// is rotation (under its parent's global one), then shares the twist with
// the middle bone (HumanFixEndTwist).
void SetGoalEndRotation(const Human& human, float4 rotation, int32_t goal, SkeletonPose& local,
                        const SkeletonPose& global, SkeletonPose& scratch);

// normalise(global rotation ⊗ postQ) of a node: its frame in axes space (the
// post-rotation of a node without axes is the identity).
float4 NodeAxesRotation(const Human& human, const SkeletonPose& global, int32_t node);
// The inverse step: normalise(rotation ⊗ conj(postQ)).
float4 NodeRotationFromAxes(const Human& human, float4 rotation, int32_t node);
} // namespace vorlix
