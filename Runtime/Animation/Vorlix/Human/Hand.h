#pragma once
// A hand: the map of its 15 finger bones (finger f, phalange p at 3f + p)
// onto skeleton nodes, and the hand pose that moves them (20 finger
// muscles, finger f's muscle part k at 4f + k, plus a grab transform and
// four whole-hand values that only the callers read).

#include "Runtime/Animation/Vorlix/Human/HumanBody.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"

#include <cstdint>

namespace vorlix
{
struct Skeleton;
struct SkeletonPose;

struct Hand
{
    Hand();

    int32_t m_HandBoneIndex[HandBoneCount]; // skeleton node per finger bone, −1 when absent
};

struct HandPose
{
    HandPose();

    xform m_GrabX;
    float m_DoFArray[HandMuscleCount];
    float m_Override;
    float m_CloseOpen;
    float m_InOut;
    float m_Grab;
};

// The 20 finger muscles only; the grab transform and the hand values stay.
void HandPoseCopyMuscles(const HandPose& source, HandPose& destination);

// Writes the local rotation of every finger node the hand maps (entries of
// −1 are skipped) from the hand pose, through each node's axes: the
// proximal phalange takes "Spread" on lane y and "1 Stretched" on lane z,
// the others their stretch on lane z. Translations and scales stay. The
// hand's nodes must lie inside the skeleton and the pose (ValidateHuman).
void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& local);
} // namespace vorlix
