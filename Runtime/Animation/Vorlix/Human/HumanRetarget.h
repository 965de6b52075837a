#pragma once
// Human pose to skeleton pose: muscles become bone rotations through each
// bone's axes, and the body root of the pose becomes the placement of the
// whole body, so that the retargeted skeleton's centre of mass and body
// orientation land where the pose says, whatever its proportions. Muscles
// of absent optional bones (neck, chest, shoulders) pass to their
// neighbours; foot goals are moved back by the foot's length.
//
// The human must have passed ValidateHuman and have a skeleton with nodes;
// poses hold at least as many transforms as its skeleton has nodes. Nothing
// is allocated.

#include "Runtime/Animation/Vorlix/Math/xform.h"

#include <cstdint>

namespace vorlix
{
struct Human;
struct HumanPose;
struct SkeletonPose;

// Retargets pose into localPose (local to each parent; node 0 the skeleton
// root, which carries the body frame in world space). bonePose, when given,
// supplies the muscles and goals that finally drive the bones while pose
// only places the body. avatarX is composed in front of the root and the
// goals. work (scratch, may not be pose or bonePose) holds the world-space
// root and goals on return; globalPose is scratch.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* bonePose,
                             const xform& avatarX, HumanPose& work, SkeletonPose& localPose,
                             SkeletonPose& globalPose);

// Moves the muscles of absent optional bones onto their neighbours: neck
// onto head, chest onto spine (summed, then cleared), each shoulder onto its
// upper arm at 0.15 (down-up) and 0.28125 (front-back).
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
// Local rotations of every present bone but the hips from the pose's
// muscles, then of the finger nodes of each hand the human has.
void HumanMusclesToSkeletonPose(const Human& human, const HumanPose& pose, SkeletonPose& localPose);

// A bone's segment centre in globalPose (the hips the mean of the upper legs
// and the spine, a limb bone the midpoint to its child, ...).
float4 BodySegmentCentre(const Human& human, const SkeletonPose& globalPose, int32_t bone);
// The mass-weighted mean of the segment centres of the present bones.
float4 HumanCenterOfMass(const Human& human, const SkeletonPose& globalPose);
// The body frame from the upper legs and arms (up from the legs' midpoint
// to the arms', right across both pairs; forward = right × up, made unit, and
// right again as up × forward), relative to the human's m_RootX. An up or
// right vector of zero length, or the two parallel, gives the identity
// frame.
float4 HumanBodyRotation(const Human& human, const SkeletonPose& globalPose);
} // namespace vorlix
