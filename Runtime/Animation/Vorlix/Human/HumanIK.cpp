/*
 * Turns a retargeted skeleton pose toward a look-at point and pulls its feet and hands to their
 * goals. HumanSolveIK reads the weights and runs the steps of a short-lived Solver in a fixed
 * order: body, head, eyes, all goal positions, then all goal rotations. The steps share one local
 * and one global pose; a turn updates both for its own bone only, so each step first refreshes the
 * global chain it is about to read. Rotations are compared in axes space, which the two node
 * conversions enter and leave.
 */
#include "Runtime/Animation/Vorlix/Human/HumanIK.h"

#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"

#include <cmath>
#include <initializer_list>

namespace vorlix
{
namespace
{
// LookAtRotation looks along the negated axis, so the head faces −y of its axes frame and an eye
// faces +x. ClampTarget builds its look vector along −y to agree with this.
const float4 kUpAxis(0.0f, 1.0f, 0.0f, 0.0f);
const float4 kEyeAxis(-1.0f, 0.0f, 0.0f, 0.0f);

// [0, 1]; NaN gives 0, so the step is skipped.
float ClampWeight(float w) { return w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f; }

// Positions are tested on three lanes, since their w carries no coordinate; rotations need all
// four.
bool IsFinite(float4 v, int lanes)
{
    for (int i = 0; i < lanes; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

float4 PostRotation(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    return axes == -1 ? QuatIdentity() : skeleton.m_AxesArray[axes].m_PostQ;
}

// Holds references to the caller's poses and a raw pointer into the global one, so it must not
// outlive them. The human's skeleton must be present, as the constructor dereferences it.
class Solver
{
public:
    Solver(const Human& human, SkeletonPose& local, SkeletonPose& global)
        : m_Human(human), m_Skeleton(*human.m_Skeleton), m_G(global.m_X.Get()), m_Local(local), m_Global(global)
    {
    }

    int32_t Node(int32_t bone) const { return m_Human.m_HumanBoneIndex[bone]; }
    bool Has(int32_t bone) const { return Node(bone) != -1; }
    float4 AxesRotation(int32_t bone) const { return NodeAxesRotation(m_Human, m_Global, Node(bone)); }

    // Recomputes the global transforms from bone top down to bone end.
    void Global(int32_t end, int32_t top)
    {
        SkeletonPoseComputeGlobalChain(m_Skeleton, m_Local, m_Global, Node(end), Node(top));
    }

    // Between the eyes when both exist, else the head.
    float4 LookOrigin() const
    {
        const xform& head = m_G[Node(kHead)];
        if (!Has(kLeftEye) || !Has(kRightEye))
            return head.t;
        // The reference translations are local, and their midpoint is used as an offset in the
        // head's space. The origin thus follows the head without needing current global transforms
        // for the eyes.
        const xform* reference = m_Human.m_SkeletonPose->m_X.Get();
        const float4 eyes = (reference[Node(kLeftEye)].t + reference[Node(kRightEye)].t) * 0.5f;
        return head.t + QuatRotate(head.q, head.s * eyes);
    }

    // Turns the bone's global rotation by rotation and takes its local
    // rotation from it.
    void Turn(int32_t bone, float4 rotation)
    {
        const int32_t node = Node(bone);
        // Multiplying on the left applies the turn in global space. Nodes below this one keep
        // their old global transforms until the next chain refresh.
        m_G[node].q = QuatNormalize(QuatMul(rotation, m_G[node].q));
        SkeletonPoseComputeLocalRotation(m_Skeleton, m_Global, m_Local, node, node);
    }

    // A target more than (1 − clamp) × 180° away from the head's current
    // look direction, seen from the look origin, moved back toward it.
    float4 ClampTarget(float4 target, float clamp) const
    {
        const float4 origin = LookOrigin();
        const float4 toTarget = target - origin;
        const float4 look = QuatRotate(AxesRotation(kHead), float4(0.0f, -Length3(toTarget), 0.0f, 0.0f));
        float4 u = QuatArc(look, toTarget);
        // A quaternion and its negative are the same rotation; with w not negative, w is the
        // cosine of half an angle of at most 180°.
        if (u.w() < 0.0f)
            u = -u;
        // For a clamp of 0.5 the limit is 90° and c is cos 45°, about 0.707. A target 120° away
        // has w = 0.5, so t is about 0.29 and the result lies about 75° away, inside the limit. At
        // the limit t is 0 and nothing jumps; directly behind, t is 1 and the target lands
        // straight ahead, so the head does not flip from side to side.
        const float c = std::cos((1.0f - clamp) * 180.0f * 0.017453292f * 0.5f);
        if (c > u.w())
        {
            const float t = (c - u.w()) / c;
            u = float4(u.x() * (1.0f - t), u.y() * (1.0f - t), u.z() * (1.0f - t), c + (1.0f - c) * t);
        }
        return origin + QuatRotate(u, look);
    }

    // With a chest, the spine turns at half weight and the chest then works at full weight on the
    // error that is left. Without one, the spine takes the whole weight.
    void LookWithBody(float4 target, float weight)
    {
        const bool chest = Has(kChest);
        const xform& head = m_G[Node(kHead)];
        Turn(kSpine, LookAtRotation(m_G[Node(kSpine)], head.t, AxesRotation(kHead), kUpAxis, target,
                                    float4(chest ? weight * 0.5f : weight)));
        if (!chest)
            return;
        // The chest must measure from where the spine's turn has carried the head, or it would
        // correct the same error twice.
        Global(kHead, kSpine);
        Turn(kChest, LookAtRotation(m_G[Node(kChest)], m_G[Node(kHead)].t, AxesRotation(kHead), kUpAxis, target,
                                    float4(weight)));
    }

    void LookWithHead(float4 target, float weight)
    {
        Global(kHead, kSpine);
        // The head's global transform is left as it was before the neck
        // turned: the head passes start from there.
        if (Has(kNeck))
            Turn(kNeck, LookAtRotation(m_G[Node(kNeck)], LookOrigin(), AxesRotation(kHead), kUpAxis, target,
                                       float4(weight * 0.5f)));
        const int32_t head = Node(kHead);
        for (int pass = 0; pass < 3; ++pass)
        {
            // The squared weight applies to the remaining error in each pass: at weight 0.5 a pass
            // uses 0.25, so three passes close roughly 1 − 0.75³, or 58%, of it.
            Turn(kHead, LookAtRotation(m_G[head], LookOrigin(), AxesRotation(kHead), kUpAxis, target,
                                       float4(weight * weight)));
            SkeletonPoseComputeGlobalChain(m_Skeleton, m_Local, m_Global, head, head);
        }
    }

    void LookWithEyes(float4 target, float weight)
    {
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            if (!Has(eye))
                continue;
            // Starts at the spine because the body and head steps may have turned any bone above
            // the eye.
            Global(eye, kSpine);
            const xform& x = m_G[Node(eye)];
            Turn(eye, LookAtRotation(x, x.t, AxesRotation(eye), kEyeAxis, target, float4(weight)));
        }
    }

    void ReachGoal(int32_t goal, const xform& goalX, float weight)
    {
        const GoalChain& chain = GetGoalChain(goal);
        const int32_t top = Node(chain.top), middle = Node(chain.middle), end = Node(chain.end);
        // Starts at the hips because the look-at steps may have turned the spine and chest that
        // carry the arms.
        Global(chain.end, kHips);
        // The reach step gets a point already blended by weight, while the limb solver below gets
        // the full goal position with the weight beside it; giving it the blended point would
        // count the weight twice.
        const float4 point = m_G[end].t + (goalX.t - m_G[end].t) * weight;
        const float stretch = weight * (goal < kLeftHandGoal ? m_Human.m_LegStretch : m_Human.m_ArmStretch);
        SkeletonLimbReach(m_Skeleton, top, middle, end, point, float4(stretch), m_Local, m_Global);
        SkeletonPoseComputeGlobalChain(m_Skeleton, m_Local, m_Global, end, top);
        SkeletonSolveLimb(m_Skeleton, top, middle, end, goalX.t, m_Local, m_Global, weight);
    }

    void RotateGoal(int32_t goal, const xform& goalX, float weight, SkeletonPose& scratch)
    {
        const int32_t end = GetGoalChain(goal).end;
        Global(end, kHips);
        float4 a = AxesRotation(end);
        // Aligning the goal's sign with the current rotation makes the blend take the short way
        // round. The blend happens in axes space and is converted back to a node rotation before
        // it is set.
        const float4 g = QuatAlign(goalX.q, a);
        a = QuatNormalize(a + (g - a) * weight);
        SetGoalEndRotation(m_Human, NodeRotationFromAxes(m_Human, a, Node(end)), goal, m_Local, m_Global, scratch);
    }

private:
    const Human& m_Human;
    const Skeleton& m_Skeleton;
    xform* m_G;
    SkeletonPose& m_Local;
    SkeletonPose& m_Global;
};
} // namespace

float4 NodeAxesRotation(const Human& human, const SkeletonPose& global, int32_t node)
{
    return QuatNormalize(QuatMul(global.m_X[node].q, PostRotation(*human.m_Skeleton, node)));
}

float4 NodeRotationFromAxes(const Human& human, float4 rotation, int32_t node)
{
    return QuatNormalize(QuatMul(rotation, QuatConj(PostRotation(*human.m_Skeleton, node))));
}

float4 LookAtRotation(const xform& boneX, float4 origin, float4 axesRotation, float4 axis, float4 target,
                      float4 weight)
{
    const float distance = Length3(target - origin);
    // Both vectors start at the bone: one to the point now looked at, the other to the target.
    // When the viewer sits at the bone, as for an eye, they are equally long and a full-weight
    // turn is exact. Otherwise the arc matches directions only, which is why the head repeats its
    // pass.
    const float4 looked = origin - QuatRotate(axesRotation, axis * distance) - boneX.t;
    const float4 wanted = target - boneX.t;
    return QuatWeight(QuatArc(looked, wanted), weight.z());
}

void SetGoalEndRotation(const Human& human, float4 rotation, int32_t goal, SkeletonPose& local,
                        const SkeletonPose& global, SkeletonPose& scratch)
{
    const GoalChain& chain = GetGoalChain(goal);
    const int32_t end = human.m_HumanBoneIndex[chain.end];
    // This is the end node's direct parent, which need not be the middle bone. Its global rotation
    // must be current, as RotateGoal ensures; the end's own global transform is not updated here.
    const int32_t parent = human.m_Skeleton->m_Node[end].m_ParentId;
    const float4 parentRotation = parent == -1 ? QuatIdentity() : global.m_X[parent].q;
    local.m_X[end].q = QuatNormalize(QuatMul(QuatConj(parentRotation), rotation));
    HumanFixEndTwist(human, local, scratch, chain.middle, chain.end);
}

void HumanSolveIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    Solver solver(human, local, global);

    float4 target = pose.m_LookAtPosition;
    if (IsFinite(target, 3))
    {
        const float4 weights = pose.m_LookAtWeight;
        const float clamp = ClampWeight(weights.x()), body = ClampWeight(weights.y());
        const float head = ClampWeight(weights.z()), eyes = ClampWeight(weights.w());
        // Clamped once, before any bone turns, so that body, head and eyes all chase the same
        // point.
        if (clamp > 0.0f)
            target = solver.ClampTarget(target, clamp);
        if (body > 0.0f)
            solver.LookWithBody(target, body);
        if (head > 0.0f)
            solver.LookWithHead(target, head);
        if (eyes > 0.0f)
            solver.LookWithEyes(target, eyes);
    }

    // A goal whose position or rotation is not finite counts as weight 0.
    bool usable[GoalCount];
    for (int32_t g = 0; g < GoalCount; ++g)
        usable[g] = IsFinite(pose.m_GoalArray[g].m_X.t, 3) && IsFinite(pose.m_GoalArray[g].m_X.q, 4);
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const float weight = ClampWeight(goal.m_WeightT);
        if (weight > 0.0f && usable[g])
            solver.ReachGoal(g, goal.m_X, weight);
    }
    // Runs after every position is reached: moving a limb turns the parents of its end bone and
    // would carry an earlier end rotation away.
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const float weight = ClampWeight(goal.m_WeightR);
        if (weight > 0.0f && usable[g])
            solver.RotateGoal(g, goal.m_X, weight, scratch);
    }
}
} // namespace vorlix
