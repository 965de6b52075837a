/*
 * Turns a human pose into local bone transforms by measuring where the muscles put the body and
 * then moving the hips so that node 0 alone places it. HumanPoseToSkeletonPose sets the order:
 * root and goals go to world space in work, the default skeleton pose is copied in, muscles are
 * folded and applied, and global transforms are computed. The measuring helpers read those
 * globals, so they must run after that step and before the hips are rewritten. A second pose, when
 * given, replaces the muscles afterwards and leaves the hips where the first one put them.
 */
#include "Runtime/Animation/Vorlix/Human/HumanRetarget.h"

#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"

#include <cfloat>

namespace vorlix
{
namespace
{
// Does not test the index for −1, so optional bones need a HumanHasBone check before the call; the
// others rely on the human having been validated.
float4 BonePosition(const Human& human, const SkeletonPose& globalPose, int32_t bone)
{
    return globalPose.m_X[human.m_HumanBoneIndex[bone]].t;
}

float4 Midpoint(float4 a, float4 b) { return (a + b) * 0.5f; }

// Has no guard for a zero vector: HumanBodyRotation compares the squared lengths with FLT_MIN
// before calling it.
float4 Normalize3(float4 v) { return v * RsqrtRefined(float4(Dot3(v, v))); }

// The length in the foot's axes, 0 for a node without axes.
float BoneLength(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes == -1 ? 0.0f : skeleton.m_AxesArray[axes].m_Length;
}

// The rotation whose matrix has the columns right, up and forward (mij: row
// i of column j), unnormalised.
float4 FrameFromColumns(float4 right, float4 up, float4 forward)
{
    const float m00 = right.x(), m10 = right.y(), m20 = right.z();
    const float m01 = up.x(), m11 = up.y(), m21 = up.z();
    const float m02 = forward.x(), m12 = forward.y(), m22 = forward.z();
    // The tests pick the component whose value here is at least 1, so the result can be normalised
    // without dividing by something tiny. A half turn about x (m00 = 1, m11 = m22 = −1) takes the
    // second return and gives (4, 0, 0, 0).
    if (m00 >= 0.0f)
    {
        if (m11 + m22 >= 0.0f)
            return float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
        return float4(1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
    }
    if (m11 - m22 >= 0.0f)
        return float4(m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20);
    return float4(m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01);
}

// Leaves the source muscle unchanged; the caller clears it.
void AddMuscle(HumanPose& pose, int32_t to, int32_t from, float share)
{
    pose.m_DoFArray[to] += share * pose.m_DoFArray[from];
}
} // namespace

// Clearing each source after adding it makes a second call on the same pose change nothing. Sums
// are not clamped here: a neck nod of 0.5 and a head nod of 0.75 leave 1.25 on the head.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* dof = pose.m_DoFArray;
    if (!HumanHasBone(human, kNeck))
        for (int32_t lane = 0; lane < 3; ++lane)
        {
            dof[9 + lane] += dof[6 + lane]; // nod, tilt, turn
            dof[6 + lane] = 0.0f;
        }
    if (!HumanHasBone(human, kChest))
        for (int32_t lane = 0; lane < 3; ++lane)
        {
            dof[0 + lane] += dof[3 + lane];
            dof[3 + lane] = 0.0f;
        }
    // A shoulder's down-up and front-back muscles, partly, onto the arm's.
    const struct
    {
        // First muscle of each pair; the next index is used too, so 34 and 35 feed 36 and 37, and
        // 43 and 44 feed 45 and 46.
        int32_t bone, shoulder, arm;
    } sides[] = {{kLeftShoulder, 34, 36}, {kRightShoulder, 43, 45}};
    for (const auto& side : sides)
    {
        if (HumanHasBone(human, side.bone))
            continue;
        // A shoulder value of 0.4 adds 0.06 to the arm's down-up muscle, or 0.1125 to its
        // front-back muscle.
        AddMuscle(pose, side.arm, side.shoulder, 0.15f);
        AddMuscle(pose, side.arm + 1, side.shoulder + 1, 0.28125f);
        dof[side.shoulder] = 0.0f;
        dof[side.shoulder + 1] = 0.0f;
    }
}

void HumanMusclesToSkeletonPose(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    // Starts past the hips, whose rotation comes from the body frame. This also lets a second call
    // change the muscles without disturbing hips already placed.
    for (int32_t bone = 1; bone < HumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
            continue;
        float lanes[3];
        for (int32_t lane = 0; lane < 3; ++lane)
        {
            const int32_t muscle = HumanBoneMuscle(bone, lane);
            // A lane without a muscle is driven with 0, its neutral value.
            lanes[lane] = muscle < 0 ? 0.0f : pose.m_DoFArray[muscle];
        }
        SkeletonSetDoF(skeleton, localPose, float4(lanes[0], lanes[1], lanes[2], 0.0f), node);
    }
    // Both the flag and the pointer are tested because the hand is dereferenced.
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandPoseToSkeletonPose(*human.m_LeftHand, skeleton, pose.m_LeftHandPose, localPose);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandPoseToSkeletonPose(*human.m_RightHand, skeleton, pose.m_RightHandPose, localPose);
}

float4 BodySegmentCentre(const Human& human, const SkeletonPose& globalPose, int32_t bone)
{
    const auto at = [&](int32_t b) { return BonePosition(human, globalPose, b); };
    const auto has = [&](int32_t b) { return HumanHasBone(human, b); };
    switch (bone)
    {
        case kHips: return (at(kLeftUpperLeg) + at(kRightUpperLeg) + at(kSpine)) * (1.0f / 3.0f);
        case kLeftUpperLeg: return Midpoint(at(kLeftUpperLeg), at(kLeftLowerLeg));
        case kRightUpperLeg: return Midpoint(at(kRightUpperLeg), at(kRightLowerLeg));
        case kLeftLowerLeg: return Midpoint(at(kLeftLowerLeg), at(kLeftFoot));
        case kRightLowerLeg: return Midpoint(at(kRightLowerLeg), at(kRightFoot));
        case kSpine:
            if (has(kChest))
                return Midpoint(at(kSpine), at(kChest));
            // The weights sum to 1 (0.1 + 2 · 0.45), so this stays a mean. With the spine at
            // height 1.0 and both arms at 1.4 the centre is at 1.36, near the arms, because the
            // segment now covers the chest too.
            return at(kSpine) * 0.1f + (at(kLeftUpperArm) + at(kRightUpperArm)) * 0.45f;
        case kChest:
            // If one of the three optional bones is absent, the mean falls back to the upper arms,
            // which need no check.
            if (has(kNeck) && has(kLeftShoulder) && has(kRightShoulder))
                return (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * 0.25f;
            return (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * (1.0f / 3.0f);
        case kNeck: return Midpoint(at(kNeck), at(kHead));
        case kLeftShoulder: return Midpoint(at(kLeftShoulder), at(kLeftUpperArm));
        case kRightShoulder: return Midpoint(at(kRightShoulder), at(kRightUpperArm));
        case kLeftUpperArm: return Midpoint(at(kLeftUpperArm), at(kLeftLowerArm));
        case kRightUpperArm: return Midpoint(at(kRightUpperArm), at(kRightLowerArm));
        case kLeftLowerArm: return Midpoint(at(kLeftLowerArm), at(kLeftHand));
        case kRightLowerArm: return Midpoint(at(kRightLowerArm), at(kRightHand));
        default: return at(bone);
    }
}

float4 HumanCenterOfMass(const Human& human, const SkeletonPose& globalPose)
{
    float4 sum = Zero4();
    float mass = 0.0f;
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
    {
        if (!HumanHasBone(human, bone))
            continue;
        sum += BodySegmentCentre(human, globalPose, bone) * human.m_HumanBoneMass[bone];
        mass += human.m_HumanBoneMass[bone];
    }
    // Dividing by the mass of the present bones keeps absent ones from pulling the centre towards
    // the origin; the total must be above zero.
    return sum * RcpRefined(float4(mass));
}

float4 HumanBodyRotation(const Human& human, const SkeletonPose& globalPose)
{
    const float4 leftLeg = BonePosition(human, globalPose, kLeftUpperLeg);
    const float4 rightLeg = BonePosition(human, globalPose, kRightUpperLeg);
    const float4 leftArm = BonePosition(human, globalPose, kLeftUpperArm);
    const float4 rightArm = BonePosition(human, globalPose, kRightUpperArm);
    const float4 up = Midpoint(leftArm, rightArm) - Midpoint(leftLeg, rightLeg);
    // Adding the leg and arm lines averages the direction of pelvis and shoulders when the two are
    // twisted against each other.
    const float4 right = (rightLeg - leftLeg) + (rightArm - leftArm);
    // A body collapsed to a point or a line has no frame to measure.
    float4 frame = QuatIdentity();
    if (!(Dot3(up, up) < FLT_MIN) && !(Dot3(right, right) < FLT_MIN))
    {
        const float4 upAxis = Normalize3(up);
        const float4 forward = Cross(Normalize3(right), upAxis);
        // A unit forward makes the columns a rotation: then turning the body
        // turns its frame by the same rotation, which the hips' placement in
        // HumanPoseToSkeletonPose relies on.
        if (!(Dot3(forward, forward) < FLT_MIN))
        {
            const float4 forwardAxis = Normalize3(forward);
            // Right is rebuilt from the other two axes, since the measured one need not be
            // perpendicular to up. With up (0, 1, 0) and a measured right leaning in the xy plane,
            // it becomes (1, 0, 0).
            frame = FrameFromColumns(Cross(upAxis, forwardAxis), upAxis, forwardAxis);
        }
    }
    // Multiplying by the conjugate on the right gives the identity when the measured frame equals
    // the human's own root rotation.
    return QuatNormalize(QuatMul(QuatNormalize(frame), QuatConj(human.m_RootX.q)));
}

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* bonePose,
                             const xform& avatarX, HumanPose& work, SkeletonPose& localPose,
                             SkeletonPose& globalPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const float4 scale(human.m_Scale);
    HumanPoseCopy(work, pose, false);
    // Scaled before avatarX is composed, so the avatar's own translation is not multiplied by the
    // human's scale.
    work.m_RootX.t = work.m_RootX.t * scale;
    work.m_RootX = XformMul(avatarX, work.m_RootX);

    const HumanPose& goalSource = bonePose != nullptr ? *bonePose : pose;
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        xform goal = goalSource.m_GoalArray[g].m_X;
        goal.t = goal.t * scale;
        goal = XformMul(avatarX, goal);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            // The goal names the sole's point ahead of the ankle; the IK drives the foot node.
            const int32_t foot = human.m_HumanBoneIndex[g == kLeftFootGoal ? kLeftFoot : kRightFoot];
            const float length = BoneLength(skeleton, foot);
            // Applied after the goal is in world space, so the human's scale does not multiply the
            // length. A length of 0.2 at unit scale moves the goal 0.2 back along its own x axis.
            goal.t += QuatRotate(goal.q, float4(-length * goal.s.x(), 0.0f, 0.0f, 0.0f));
        }
        // The transform alone is written: goal weights in work keep their earlier values, as
        // HumanPoseCopy does not copy them either.
        work.m_GoalArray[g].m_X = goal;
    }

    // Gives a starting transform to the nodes that no muscle drives, before the muscles are laid
    // over it.
    SkeletonPoseCopy(*human.m_SkeletonPose, localPose);
    FoldMissingBoneMuscles(human, work);
    HumanMusclesToSkeletonPose(human, work, localPose);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose);

    const float4 centre = HumanCenterOfMass(human, globalPose);
    const float4 inverseBody = QuatConj(HumanBodyRotation(human, globalPose));
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    const xform& hipsX = globalPose.m_X[hips];
    // Expresses the hips relative to the measured body frame, so that the centre of mass falls on
    // the parent's origin. With no rotation, a centre at height 1.0 and hips at 0.9 give a local
    // height of −0.1.
    localPose.m_X[hips] = xform(QuatRotate(inverseBody, hipsX.t - centre), QuatNormalize(QuatMul(inverseBody, hipsX.q)),
                                hipsX.s);

    if (bonePose != nullptr)
    {
        // The true argument keeps the world-space root and goals already in work; muscles and
        // fingers alone are replaced, so they must be folded again.
        HumanPoseCopy(work, *bonePose, true);
        FoldMissingBoneMuscles(human, work);
        HumanMusclesToSkeletonPose(human, work, localPose);
    }
    // Set last, after the body was measured under the default node 0. globalPose still holds the
    // measured pose and no longer matches localPose.
    localPose.m_X[0] = work.m_RootX;
}
} // namespace vorlix
