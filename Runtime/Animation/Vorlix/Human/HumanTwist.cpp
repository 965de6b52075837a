/*
 * Moves twist along a limb by changing a bone's local rotation and then rebuilding its child's, so
 * that the child's rotation under the bone's parent is unchanged. TwistShare and HumanFixEndTwist
 * follow one pattern: record the child's rotation, alter the bone, bring back the bone's
 * direction, then restore the child. L holds the result, while S is overwritten as scratch and
 * carries the parent's identity frame from the recording step to the restoring step.
 */
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"

#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"

namespace vorlix
{
namespace
{
// The local rotation that zero muscles give: normalise(preQ ⊗ conj(postQ)),
// the identity for a node without axes.
float4 NeutralRotation(const Skeleton& skeleton, int32_t node)
{
    const int32_t index = skeleton.m_Node[node].m_AxesId;
    if (index == -1)
        return QuatIdentity();
    const Axes& axes = skeleton.m_AxesArray[index];
    return QuatNormalize(QuatMul(axes.m_PreQ, QuatConj(axes.m_PostQ)));
}

// S's rotations from a down to b, under an identity frame at a's parent:
// b's rotation relative to a's parent.
float4 RotationUnderParent(const Skeleton& skeleton, const SkeletonPose& L, SkeletonPose& S, int32_t a, int32_t b)
{
    const int32_t parent = skeleton.m_Node[a].m_ParentId;
    // Makes the result independent of the pose above a. RestoreRotationUnderParent does not set
    // this frame itself, so it has to run after this function with the same S.
    if (parent != -1)
        S.m_X[parent].q = QuatIdentity();
    SkeletonPoseComputeGlobalRotation(skeleton, L, S, b, a);
    return S.m_X[b].q;
}

// Gives b the rotation r under a's parent again, through its local rotation.
void RestoreRotationUnderParent(const Skeleton& skeleton, SkeletonPose& L, SkeletonPose& S, int32_t a, int32_t b,
                                float4 r)
{
    // The bone's local rotation has changed since r was recorded, so the chain in S is refreshed
    // before b's new local rotation is derived from it.
    SkeletonPoseComputeGlobalRotation(skeleton, L, S, b, a);
    S.m_X[b].q = r;
    SkeletonPoseComputeLocalRotation(skeleton, S, L, b, b);
}
} // namespace

void TwistShare(const Human& human, SkeletonPose& L, SkeletonPose& S, int32_t bone, int32_t child, float share)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t a = human.m_HumanBoneIndex[bone], b = human.m_HumanBoneIndex[child];
    const float4 r = RotationUnderParent(skeleton, L, S, a, b);
    const float4 before = L.m_X[a].q;
    const float4 muscle = SkeletonGetDoF(skeleton, L, a);
    // Only the x lane, the twist, is scaled: a share of 0.5 turns a twist of 0.4 into 0.2 and
    // leaves the other two lanes as read.
    SkeletonSetDoF(skeleton, L, float4(share * muscle.x(), muscle.y(), muscle.z(), 0.0f), a);
    SkeletonKeepBoneAxis(skeleton, before, L.m_X[a].q, a);
    RestoreRotationUnderParent(skeleton, L, S, a, b, r);
}

void HumanTwistDistribution(const Human& human, SkeletonPose& L, SkeletonPose& S)
{
    // The order matters: an upper bone's pass adds twist to the lower bone, and had the lower one
    // not been handled already, it would pass part of that on to the hand or foot.
    const struct
    {
        int32_t bone, child;
        float share;
    } pairs[] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},    {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist},  {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},        {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist},      {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    for (const auto& pair : pairs)
        TwistShare(human, L, S, pair.bone, pair.child, pair.share);
}

void HumanFixEndTwist(const Human& human, SkeletonPose& L, SkeletonPose& S, int32_t middle, int32_t end)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t a = human.m_HumanBoneIndex[middle], b = human.m_HumanBoneIndex[end];
    const float4 r = RotationUnderParent(skeleton, L, S, a, b);
    const float4 before = L.m_X[a].q;
    const float4 neutralA = NeutralRotation(skeleton, a);
    L.m_X[a].q = neutralA;
    // Overwriting the end's rotation loses nothing, since r was recorded above and the last step
    // rebuilds it.
    L.m_X[b].q = NeutralRotation(skeleton, b);
    SkeletonPoseComputeGlobalRotation(skeleton, L, S, b, a);
    const float4 neutralEnd = S.m_X[b].q;
    // r ⊗ conj(neutralEnd) is the turn from the neutral end to the wanted one. Put in front of a's
    // neutral rotation, it would bring a neutral b exactly to r; when r already equals neutralEnd,
    // a simply gets its neutral rotation.
    L.m_X[a].q = QuatNormalize(QuatMul(QuatMul(r, QuatConj(neutralEnd)), neutralA));
    // That turn may also swing the bone, so its earlier direction is brought back, leaving the
    // twist.
    SkeletonKeepBoneAxis(skeleton, before, L.m_X[a].q, a);
    RestoreRotationUnderParent(skeleton, L, S, a, b, r);
}
} // namespace vorlix
