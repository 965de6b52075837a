/*
 * Carries evaluated poses and values through the last steps to an avatar skeleton, and back into
 * bound values. For a human, SolveFeetAndGoals fills the workspace's human skeleton poses,
 * HumanPoseToSkeleton applies IK to them, and RetargetToAvatarSkeleton maps the result onto the
 * avatar, so they must run in that order. The foot transforms kept in AvatarMemory link one frame
 * to the next. Generic avatars go through the binding indices instead, three per avatar node, and
 * RootMotionFromValues rewrites the root motion chain inside the values.
 */
#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerEvaluation.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanIK.h"
#include "Runtime/Animation/Vorlix/Human/HumanRetarget.h"
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
// Dividing by w makes q and -q give the same vector. A quarter turn about y, (0, 0.7071, 0,
// 0.7071), gives 2 atan(1) = 1.5708 in y; a half turn has w = 0, and the small substitute brings
// the result close to pi instead of dividing by zero.
float4 AngleVector(float4 q)
{
    const float w = q.w() == 0.0f ? 0.000001f : q.w();
    return float4(2.0f * std::atan(q.x() / w), 2.0f * std::atan(q.y() / w), 2.0f * std::atan(q.z() / w), 0.0f);
}

namespace
{
// A node's local transform from its bound values, the default's where unbound.
xform NodeFromValues(const ValueArray& values, const int32_t* binding, const xform& fallback)
{
    // Each channel falls back separately: with bindings {4, -1, -1} the position comes from value
    // 4, and rotation and scale from the fallback.
    return xform(binding[0] >= 0 ? values.m_PositionValues[binding[0]] : fallback.t,
                 binding[1] >= 0 ? values.m_QuaternionValues[binding[1]] : fallback.q,
                 binding[2] >= 0 ? values.m_ScaleValues[binding[2]] : fallback.s);
}

// The inverse of NodeFromValues, except that an unbound channel is simply dropped.
void NodeToValues(const xform& x, const int32_t* binding, ValueArray& values)
{
    if (binding[0] >= 0)
        values.m_PositionValues[binding[0]] = x.t;
    if (binding[1] >= 0)
        values.m_QuaternionValues[binding[1]] = x.q;
    if (binding[2] >= 0)
        values.m_ScaleValues[binding[2]] = x.s;
}

// Back from an angle vector: half angles clamped below a quarter turn, their
// tangents by a rational fit, normalised.
float4 RotationFromAngleVector(float4 v)
{
    // The clamp keeps the half angle from passing the point where a tangent changes sign. For
    // 1.5708 the half angle is 0.7854 and the fit gives 0.7390 / 0.7390 = 1, so normalising (0, 1,
    // 0, 1) restores the quarter turn that AngleVector took apart.
    auto tangent = [](float x) {
        x = std::clamp(x * 0.5f, -1.5707954f, 1.5707973f);
        const float x2 = x * x;
        return (x - 0.0957823f * x2 * x) / (1.0f - 0.4291162f * x2 + 0.009709937f * x2 * x2);
    };
    return QuatNormalize(float4(tangent(v.x()), tangent(v.y()), tangent(v.z()), 1.0f));
}

// Moves the remembered foot towards the goal no faster than a limit, and makes the result the new
// goal. The limit grows with the distance a and turn b between the memory's and the workspace's
// avatar transforms, plus the foot's own speed.
void StabilizeFoot(const Human& human, const AvatarInput& input, const AvatarMemory& memory,
                   const AvatarWorkspace& workspace, HumanGoal& goal, xform& foot, float speedT, float speedQ,
                   bool right)
{
    const xform& M = memory.m_AvatarX;
    const xform& W = workspace.m_AvatarX;
    const float4 inverse = QuatConj(M.q);
    const float a = Length3(QuatRotate(inverse, W.t - M.t));
    const float b = Length3(AngleVector(QuatMul(inverse, W.q)));
    // Full weights make IKNeeded true in HumanPoseToSkeleton, so the foot goals are solved even
    // when no stabilizing happens below.
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    const float dt = input.m_DeltaTime;
    // The first evaluation has no earlier foot to start from, and a zero time step would be
    // divided by below.
    if (input.m_StabilizeFeet && !memory.m_FirstEval && dt > 0.0f)
    {
        xform& F = foot;
        const xform& G = goal.m_X;
        const float4 footInverse = QuatConj(F.q);
        float4 d = QuatRotate(footInverse, G.t - F.t);
        // With dt 0.02, a 0.004 and speedT 0.3 the limit is 0.5 per second. A goal 0.03 away would
        // need 1.5, so d shrinks to a third and the foot moves 0.01. A limit of 0.1 or less
        // becomes 0, which holds the foot still; one above 1 is doubled, so the foot catches up
        // sooner.
        float limitT = a / dt + speedT;
        limitT = limitT > 0.1f ? limitT : 0.0f;
        limitT = limitT > 1.0f ? limitT * 2.0f : limitT;
        const float lengthT = Length3(d);
        if (lengthT > 0.0f)
            d = d * (std::min(lengthT / dt, limitT) / (lengthT / dt));

        float4 r = AngleVector(QuatNormalize(QuatMul(footInverse, G.q)));
        // The same scheme for turning, in radians per second: no turn up to 0.1745, doubled above
        // 1.745.
        float limitQ = b / dt + speedQ;
        limitQ = limitQ > 0.17453292f ? limitQ : 0.0f;
        limitQ = limitQ > 1.7453293f ? limitQ * 2.0f : limitQ;
        const float lengthQ = Length3(r);
        float4 rotation = QuatIdentity();
        if (lengthQ > 0.0f)
        {
            r = r * (std::min(lengthQ / dt, limitQ) / (lengthQ / dt));
            rotation = RotationFromAngleVector(r);
        }
        // d is expressed in the foot's old frame, so the translation has to be applied before the
        // rotation changes. F refers to the foot in AvatarMemory, so that record moves too.
        F.t = F.t + QuatRotate(F.q, F.s * d);
        F.q = QuatNormalize(QuatMul(F.q, rotation));
        goal.m_X = F;
    }
    // Runs with or without stabilizing. The offset lies along the foot's own z, negative for the
    // left foot and positive for the right; clearing the rotated y keeps the goal's y unchanged.
    const float spacing = human.m_Scale * human.m_FeetSpacing;
    const float4 offset(0.0f, 0.0f, right ? spacing : -spacing, 0.0f);
    const float4 moved = QuatRotate(goal.m_X.q, offset) * float4(1.0f, 0.0f, 1.0f, 0.0f);
    goal.m_X.t += moved * memory.m_AvatarX.s;
}

bool IKNeeded(const HumanPose& pose)
{
    for (int lane = 0; lane < 4; ++lane)
        if (pose.m_LookAtWeight[lane] > 0.0f)
            return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f)
            return true;
    return false;
}

// The chain from node up to (not including) node 0, parents first.
template<class F>
void ForChain(const Skeleton& skeleton, int32_t node, F&& f)
{
    // Collects from the node upwards, then calls back in reverse. With parents 3 -> 2 -> 0,
    // starting at node 3 stores 3, 2 and calls f(2), f(3). The test n > 0 ends the walk at node 0
    // as well as at a parent of -1.
    int32_t chain[64];
    int32_t count = 0;
    for (int32_t n = node; n > 0 && count < 64; n = skeleton.m_Node[n].m_ParentId)
        chain[count++] = n;
    while (count > 0)
        f(chain[--count]);
}

// Re-expresses the chain's last node relative to a root placed at X, so that its place in the
// chain stays the same while X carries the motion. Without rotation, in a two-node chain with the
// root at identity, a last node at x = 5 and X at x = 3 leave a local x of 2.
void RootMotionFromValuesOne(const AvatarConstant& avatar, const int32_t* binding, const xform& X,
                             ValueArray& values, SkeletonPose& A, SkeletonPose& B)
{
    const Skeleton& chain = *avatar.m_RootMotionSkeleton;
    const int32_t k = int32_t(chain.m_Count);
    if (k < 2)
        return;
    const SkeletonPose& reference = *avatar.m_AvatarSkeletonPose;
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    ForChain(chain, k - 1, [&](int32_t node) {
        const int32_t m = map[node];
        if (m < 0)
            return;
        // Bindings and reference pose are laid out by avatar node, hence m; the chain poses are
        // indexed by node.
        A.m_X[node] = NodeFromValues(values, binding + 3 * m, reference.m_X[m]);
    });
    SkeletonPoseComputeGlobal(chain, A, B);
    A.m_X[0] = X;
    // Recomputes the globals only up to the last node's parent. B must keep the last node's global
    // from before X was applied, because the local computed next is the difference between the
    // two.
    if (avatar.m_RootMotionBoneIndex > 0 && k >= 2)
        SkeletonPoseComputeGlobalChain(chain, A, B, k - 2, 0);
    SkeletonPoseComputeLocalChain(chain, B, A, k - 1, k - 1);
    // A is shared by successive calls, and each one computes its first globals from node 0, so X
    // must not remain there.
    A.m_X[0] = xform();
    ForChain(chain, k - 1, [&](int32_t node) {
        const int32_t m = map[node];
        if (m < 0)
            return;
        NodeToValues(A.m_X[node], binding + 3 * m, values);
    });
}
} // namespace

void SolveFeetAndGoals(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !AvatarHasHuman(avatar) || workspace.m_HumanPoses[0] == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    const HumanPose* bonePose = nullptr;
    // Three cases: the human pose becomes the root pose as well; or, with two or more layers, it
    // is passed separately as the bone pose; or a single layer uses the root pose alone. The
    // layered case passes a copy because output.m_HumanPose itself is also handed to the
    // conversion.
    if (input.m_PoseToRootPose)
        HumanPoseCopy(*output.m_RootHumanPose, *output.m_HumanPose);
    else if (controller->m_LayerCount >= 2)
    {
        HumanPoseCopy(*workspace.m_HumanPose, *output.m_HumanPose);
        bonePose = workspace.m_HumanPose;
    }
    HumanPoseToSkeletonPose(human, *output.m_RootHumanPose, bonePose, memory.m_AvatarX, *output.m_HumanPose,
                            *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
    // Goals 0 and 1 are the left and right foot. Each has its own remembered transform and speeds.
    if (workspace.m_IKOnFeet)
    {
        StabilizeFoot(human, input, memory, workspace, output.m_HumanPose->m_GoalArray[0], memory.m_LeftFootX,
                      workspace.m_LeftFootSpeedT, workspace.m_LeftFootSpeedQ, false);
        StabilizeFoot(human, input, memory, workspace, output.m_HumanPose->m_GoalArray[1], memory.m_RightFootX,
                      workspace.m_RightFootSpeedT, workspace.m_RightFootSpeedQ, true);
    }
}

void HumanPoseToSkeleton(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                         AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    if (controller == nullptr || !AvatarHasHuman(avatar) || workspace.m_HumanPoses[0] == nullptr)
        return;
    const Human& human = *avatar.m_Human;
    HumanPose& pose = *output.m_HumanPose;
    const bool ik = IKNeeded(pose);
    workspace.m_HumanPoses[0]->m_X[0] = pose.m_RootX;
    if (ik)
    {
        // Node 0 has just been replaced, so the globals are recomputed before IK uses them.
        // Without IK they can stay stale, since RetargetToAvatarSkeleton overwrites that pose.
        SkeletonPoseComputeGlobal(*human.m_Skeleton, *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
        HumanSolveIK(human, pose, *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1], *workspace.m_HumanPoses[2]);
    }
    // The next StabilizeFoot starts from these transforms. They are taken whether or not IK ran.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    // Cleared only after the solve, so this frame's weights do not trigger IK again unless they
    // are set anew.
    pose.m_LookAtWeight = Zero4();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = 0.0f;
}

void RetargetToAvatarSkeleton(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory,
                              AvatarWorkspace& workspace)
{
    if (!AvatarHasHuman(avatar) || workspace.m_HumanPoses[0] == nullptr || output.m_SkeletonPose == nullptr ||
        avatar.m_HumanSkeletonIndexCount == 0)
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& pose0 = *workspace.m_HumanPoses[0];
    SkeletonPose& pose1 = *workspace.m_HumanPoses[1];
    SkeletonPose& out = *output.m_SkeletonPose;
    const int32_t b = avatar.m_HumanSkeletonIndexArray[0];
    // SkeletonPoseCopy takes the source first, unlike HumanPoseCopy. Twist and the root adjustment
    // below work on this copy and leave pose0 as it was.
    SkeletonPoseCopy(pose0, pose1);
    HumanTwistDistribution(human, pose1, *workspace.m_HumanPoses[2]);
    // Avatar nodes without a human counterpart keep this reference pose, as the indexed copy at
    // the end does not reach them.
    SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, out);
    out.m_X[0] = memory.m_AvatarX;
    if (b >= 0)
    {
        // Makes human node 1 relative to the avatar node b that stands in for the human root,
        // keeping its global place. Without rotation or scale, a human root at y 0 with node 1 at
        // y 1 and node b at y 0.2 gives node 1 a local y of 0.8. Both skeletons have to be global
        // when the root is swapped, and only then return to local.
        SkeletonPoseComputeGlobalChain(skeleton, out, out, b, 0);
        if (humanSkeleton.m_Count > 1)
            SkeletonPoseComputeGlobalChain(humanSkeleton, pose1, pose1, 1, 1);
        pose1.m_X[0] = out.m_X[b];
        SkeletonPoseComputeLocalChain(skeleton, out, out, b, 0);
        if (humanSkeleton.m_Count > 1)
            SkeletonPoseComputeLocalChain(humanSkeleton, pose1, pose1, 1, 1);
        // Node b is local again here. Storing it as the human root makes the indexed copy write
        // back the value b already has.
        pose1.m_X[0] = out.m_X[b];
    }
    SkeletonPoseCopyIndexed(pose1, out, avatar.m_HumanSkeletonIndexCount, avatar.m_HumanSkeletonIndexArray.Get());
}

void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                            const int32_t* bindingIndices, SkeletonPose& pose, const int32_t* skip,
                            uint32_t firstNode)
{
    // A firstNode of 0 still starts at 1, so the root the caller placed is never overwritten.
    for (uint32_t n = std::max(firstNode, 1u); n < skeleton.m_Count; ++n)
    {
        if (skip != nullptr && skip[n] != -1)
            continue;
        pose.m_X[n] = NodeFromValues(values, bindingIndices + 3 * n, defaultPose.m_X[n]);
    }
}

void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose, const int32_t* bindingIndices,
                            ValueArray& values)
{
    // Starts at node 0, unlike SkeletonPoseFromValues, so a bound root is written too.
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        NodeToValues(pose.m_X[n], bindingIndices + 3 * n, values);
}

void RootMotionFromValues(const EvaluationSet& set, MotionOutput& motion, ValueArray& leafValues,
                          ValueArray& startValues, ValueArray& stopValues, AvatarWorkspace& workspace)
{
    const AvatarConstant* avatar = set.m_AvatarConstant;
    if (avatar == nullptr || set.m_SkeletonBindingIndices == nullptr || avatar->m_RootMotionSkeleton.IsNull() ||
        avatar->m_AvatarSkeletonPose.IsNull() || workspace.m_RootMotionPoseA == nullptr ||
        avatar->m_RootMotionSkeletonIndexArray.IsNull())
        return;
    SkeletonPose& A = *workspace.m_RootMotionPoseA;
    SkeletonPose& B = *workspace.m_RootMotionPoseB;
    // The three runs share A and B as scratch, so they cannot overlap. Each pairs one motion
    // transform with its own value array and rewrites that array in place.
    RootMotionFromValuesOne(*avatar, set.m_SkeletonBindingIndices, motion.m_MotionStartX, startValues, A, B);
    RootMotionFromValuesOne(*avatar, set.m_SkeletonBindingIndices, motion.m_MotionStopX, stopValues, A, B);
    RootMotionFromValuesOne(*avatar, set.m_SkeletonBindingIndices, motion.m_MotionX, leafValues, A, B);
}
} // namespace vorlix
