#pragma once
// Limb twist distribution: a limb bone keeps only a share of its twist and
// hands the rest to its child, without moving what the viewer sees at the
// child (its rotation under the bone's parent stays) or the bone's direction.
// Skins deform better with the twist spread over two bones.
//
// Bones are human bone numbers; the human must have passed ValidateHuman
// (the limb bones mapped and with axes). L is a local skeleton pose, S a
// scratch pose of the same node count. Nothing is allocated.

#include <cstdint>

namespace vorlix
{
struct Human;
struct SkeletonPose;

// The eight pairs, each lower limb bone before the upper one of its limb:
// lower arm to hand by m_ForeArmTwist, upper arm to lower arm by m_ArmTwist
// (left, then right), then lower leg to foot by m_LegTwist and upper leg to
// lower leg by m_UpperLegTwist (left, then right).
void HumanTwistDistribution(const Human& human, SkeletonPose& L, SkeletonPose& S);

// Keeps share of bone's twist muscle on bone and passes the rest to child.
void TwistShare(const Human& human, SkeletonPose& L, SkeletonPose& S, int32_t bone, int32_t child, float share);

// After a goal has set the end bone's rotation: the middle bone takes the
// twist that would bring the end there from its neutral rotation, keeping
// its own direction, and the end keeps the rotation the goal gave it.
void HumanFixEndTwist(const Human& human, SkeletonPose& L, SkeletonPose& S, int32_t middle, int32_t end);
} // namespace vorlix
