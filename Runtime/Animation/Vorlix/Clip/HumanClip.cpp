#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"

#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
namespace
{
float ClipTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float n, float offset,
               float& normalized)
{
    return ComputeClipTime(constant.m_LoopTime, input.m_Reverse, n, constant.m_StartTime, constant.m_StopTime, offset,
                           normalized);
}

// X with its height lowered to the lowest of itself and its two feet (given
// relative to X) when the clip follows the feet.
xform FromFeet(const ClipMuscleConstant& constant, const xform& X, const xform& leftFoot, const xform& rightFoot)
{
    if (!constant.m_HeightFromFeet)
        return X;
    const float lowest = std::min({X.t.y(), XformMul(X, leftFoot).t.y(), XformMul(X, rightFoot).t.y()});
    xform result = X;
    result.t = float4(X.t.x(), lowest, X.t.z(), X.t.w());
    return result;
}

// The motion of a clip without motion curves at body root X.
xform MotionFromRoot(const ClipMuscleConstant& constant, const xform& reference, const xform& start,
                     const xform& X, const xform& leftFoot, const xform& rightFoot)
{
    return BakeMotionX(constant, start, AdjustMotionX(constant, reference, FromFeet(constant, X, leftFoot, rightFoot)));
}

xform Mirrored(const xform& x)
{
    const float4 flip(-1.0f, 1.0f, 1.0f, 1.0f);
    const float4 flipQ(1.0f, -1.0f, -1.0f, 1.0f);
    return xform(x.t * flip, x.q * flipQ, x.s);
}

// x applied count times (count ≥ 1), by squaring so a far target costs
// little.
xform XformPower(xform x, uint32_t count)
{
    xform result;
    bool first = true;
    while (count != 0)
    {
        if ((count & 1u) != 0)
        {
            result = first ? x : XformMul(result, x);
            first = false;
        }
        count >>= 1;
        if (count != 0)
            x = XformMul(x, x);
    }
    return result;
}

float WholeCycles(float n, float offset)
{
    float whole;
    std::modf(n + offset, &whole);
    return whole;
}
} // namespace

void EvaluateHumanPreviousX(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                            MotionOutput& output, ClipMemory& memory)
{
    float prev;
    const float time = ClipTime(constant, input, input.m_PreviousTime, constant.m_CycleOffset + input.m_CycleOffset,
                                prev);
    output.m_PrevRootX = SampleRootX(constant, memory, time);
    output.m_PrevLeftFootX = SampleGoalX(constant, memory, kLeftFootGoal, time);
    output.m_PrevRightFootX = SampleGoalX(constant, memory, kRightFootGoal, time);
}

void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values,
                       MotionOutput& output, HumanPose& pose, ClipMemory& memory)
{
    // 1. Times.
    const float offset = constant.m_CycleOffset + input.m_CycleOffset;
    float prev, cur, target;
    const float prevTime = ClipTime(constant, input, input.m_PreviousTime, offset, prev);
    ClipTime(constant, input, input.m_Time, offset, cur); // its clip time is the values'
    const float targetTime = ClipTime(constant, input, input.m_TargetTime, offset, target);
    const bool mirror = constant.m_Mirror != input.m_Mirror;

    // 2. The pose as sampled; R its body root.
    HumanPoseFromValues(constant, values, pose);
    const xform R = pose.m_RootX;

    // 3. Motion at the previous and current time, start and end.
    const xform& delta = constant.m_DeltaPose.m_RootX;
    const xform endRoot = XformMul(constant.m_StartX, XformInverseUnitScale(delta));
    const bool hasMotion = HasMotionCurves(constant);
    xform A, B, S, E;
    xform reference;
    if (hasMotion)
    {
        // Read behind the stream without moving it: it stays at the current
        // time, where the next frame's previous time finds it.
        A = PeekTransformX(constant, memory, kMotionXSlot, prevTime);
        // The motion now is in the values already: no second seek of the stream.
        B = TransformFromValues(constant, values, kMotionXSlot);
        S = constant.m_MotionStartX;
        E = constant.m_MotionStopX;
    }
    else
    {
        reference = FromFeet(constant, constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX);
        S = AdjustMotionX(constant, reference, reference);
        A = MotionFromRoot(constant, reference, S, output.m_PrevRootX, output.m_PrevLeftFootX,
                           output.m_PrevRightFootX);
        B = MotionFromRoot(constant, reference, S, R, pose.m_GoalArray[kLeftFootGoal].m_X,
                           pose.m_GoalArray[kRightFootGoal].m_X);
        const xform endLeft =
            XformMul(constant.m_LeftFootStartX, XformInverseUnitScale(constant.m_DeltaPose.m_GoalArray[0].m_X));
        const xform endRight =
            XformMul(constant.m_RightFootStartX, XformInverseUnitScale(constant.m_DeltaPose.m_GoalArray[1].m_X));
        E = MotionFromRoot(constant, reference, S, endRoot, endLeft, endRight);
    }

    // 4. Target: motion Mt, body root Rt, goal Gt.
    const int32_t targetIndex = input.m_TargetIndex;
    const bool targetsGoal = targetIndex >= 2 && targetIndex <= 5;
    const int32_t goal = targetsGoal ? ((targetIndex - 2) ^ (mirror ? 1 : 0)) : 0;
    const bool atEnd = input.m_TargetTime == 1.0f;
    const float rootTime = atEnd ? constant.m_StopTime : targetTime;
    // The target root only when a target or the motion needs it.
    const bool needsRoot = (targetIndex >= 1 && targetIndex <= 5) || !hasMotion;
    // Targets are read ahead without moving the stream, which stays at the
    // current time for the next frame.
    const xform Rt = atEnd ? endRoot : needsRoot ? PeekTransformX(constant, memory, kRootXSlot, targetTime) : xform();
    xform Mt;
    if (hasMotion)
        Mt = atEnd ? constant.m_MotionStopX : PeekTransformX(constant, memory, kMotionXSlot, targetTime);
    else if (constant.m_HeightFromFeet)
        Mt = MotionFromRoot(constant, reference, S, Rt, PeekTransformX(constant, memory, kGoalXSlot, rootTime),
                            PeekTransformX(constant, memory, kGoalXSlot + kTransformSlotCount, rootTime));
    else
        Mt = MotionFromRoot(constant, reference, S, Rt, xform(), xform());
    const xform Gt =
        targetsGoal ? PeekTransformX(constant, memory, kGoalXSlot + kTransformSlotCount * goal, rootTime) : xform();

    // 5. Loop-pose correction: the pose moves toward its start by the
    // fraction played, so the end meets the start.
    xform Cp, Ct, Cc, FL, FR, FG, W;
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        HumanPose weighted;
        HumanPoseWeight(weighted, constant.m_DeltaPose, cur);
        HumanPoseAdd(pose, pose, weighted);

        const xform L = XformMul(XformMul(delta, XformInverseUnitScale(constant.m_StartX)),
                                 XformMul(E, XformInvMulUnitScale(S, constant.m_StartX)));
        Cp = XformWeight(L, float4(prev));
        Ct = XformWeight(L, float4(target));
        Cc = XformWeight(L, float4(cur));
        FL = XformWeight(constant.m_DeltaPose.m_GoalArray[kLeftFootGoal].m_X, float4(prev));
        FR = XformWeight(constant.m_DeltaPose.m_GoalArray[kRightFootGoal].m_X, float4(prev));
        FG = XformWeight(constant.m_DeltaPose.m_GoalArray[goal].m_X, float4(target));

        // Whole cycles from now to the target; bounded so a far target
        // cannot overflow the count.
        const float cycles = WholeCycles(input.m_TargetTime, offset) - WholeCycles(input.m_Time, offset);
        if (cycles >= 1.0f)
        {
            const uint32_t count = uint32_t(std::min(cycles, 2147483647.0f));
            W = XformMul(XformMul(Mt, XformPower(XformInvMulUnitScale(S, E), count)), XformInverseUnitScale(Mt));
        }
    }

    // 6. Delta: the whole rotation, w > 0.
    xform D = ComputeMotionDeltaX(A, B, S, E, constant.m_LoopTime, input.m_PreviousTime, input.m_Time, prev, cur);
    {
        float w = D.q.w();
        if (w == 0.0f)
            w = 0.000001f;
        D.q = QuatNormalize(float4(D.q.x() / w, D.q.y() / w, D.q.z() / w, 1.0f));
    }
    if (!hasMotion)
        ClearBakedMotionDeltaX(constant, D);

    // 7. Writes, relative to the motion.
    output.m_MotionX = B;
    output.m_DX = D;
    const xform prevRootFromA = XformMul(XformInvMulUnitScale(A, output.m_PrevRootX), Cp);
    output.m_PrevLeftFootX = XformMul(XformMul(prevRootFromA, output.m_PrevLeftFootX), FL);
    output.m_PrevRightFootX = XformMul(XformMul(prevRootFromA, output.m_PrevRightFootX), FR);

    const xform inverseB = XformInverseUnitScale(B);
    const xform fromB = XformMul(inverseB, W);
    if (targetIndex == 0)
        output.m_TargetX = XformMul(fromB, Mt);
    else if (targetIndex == 1)
        output.m_TargetX = XformMul(fromB, XformMul(Rt, Ct));
    else if (targetsGoal)
        output.m_TargetX = XformMul(XformMul(fromB, XformMul(Rt, Ct)), XformMul(Gt, FG));
    else
        output.m_TargetX = xform();

    const xform root = XformMul(XformInvMulUnitScale(B, R), Cc);
    pose.m_RootX = root;
    for (HumanGoal& g : pose.m_GoalArray)
        g.m_X = XformMul(root, g.m_X);

    // 8. Mirror (a mirrored clip played mirrored is not mirrored).
    if (mirror)
    {
        HumanPoseMirror(pose);
        output.m_DX = Mirrored(output.m_DX);
        output.m_TargetX = Mirrored(output.m_TargetX);
    }
}
} // namespace vorlix
