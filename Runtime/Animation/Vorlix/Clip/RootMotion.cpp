/*
 * Turns motion transforms into one frame's root motion under the clip's options. AdjustMotionX
 * shifts and turns a transform against a reference, BakeMotionX then pins the baked components to
 * the adjusted start, ComputeMotionDeltaX forms the step from previous to current time, and
 * ClearBakedMotionDeltaX zeroes the baked components of that step. EvaluateGenericRootMotion runs
 * them in this order on the motion curves.
 */
#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
namespace
{
// Just inside ±π/2, so that tan stays finite.
constexpr float kMaxHalfOffset = 1.5707954f;
constexpr float kDegreesToRadians = 0.017453292f;

float4 OffsetRotation(float degrees)
{
    // Normalising (0, tan h, 0, 1) gives (0, sin h, 0, cos h), a turn by 2h: 90 degrees has tan h
    // = 1 and yields about (0, 0.707, 0, 0.707). Offsets beyond 180 degrees stop just short of a
    // half turn instead of wrapping.
    const float half = std::clamp(degrees * kDegreesToRadians / 2.0f, -kMaxHalfOffset, kMaxHalfOffset);
    return QuatNormalize(float4(0.0f, std::tan(half), 0.0f, 1.0f));
}

// Keeps the vertical rotation of d with a positive real part.
float4 VerticalWithPositiveW(float4 q)
{
    float w = q.w();
    if (w == 0.0f)
        w = 0.000001f;
    // Dividing by w gives q and -q the same result: y -0.6 and w -0.8 become 0.75 and 1, then 0.6
    // and 0.8.
    return QuatNormalize(float4(0.0f, q.y() / w, 0.0f, 1.0f));
}
} // namespace

float4 ProjectOnVerticalAxis(float4 q)
{
    // QuatNormalize turns the zero left by a rotation without vertical part into the identity.
    return QuatNormalize(float4(0.0f, q.y(), 0.0f, q.w()));
}

// R is the reference the "keep" options measure from, X the transform to adjust. With
// "m_KeepOriginalPositionY", level 0.1, R at height 1.0 and X at 1.2 give 0.1 - 1.0 + 1.2 = 0.3.
// The translation is only shifted, never turned by the offset rotation, and tilt in X is dropped.
xform AdjustMotionX(const ClipMuscleConstant& constant, const xform& R, const xform& X)
{
    const float4 offsetRotation = OffsetRotation(constant.m_OrientationOffsetY);
    float offset[3] = {0.0f, constant.m_Level, 0.0f};
    if (constant.m_KeepOriginalPositionY)
        offset[1] = constant.m_Level - R.t.y();
    if (constant.m_KeepOriginalPositionXZ)
    {
        offset[0] = -R.t.x();
        offset[2] = -R.t.z();
    }
    float4 rotation = offsetRotation;
    if (constant.m_KeepOriginalOrientation)
        rotation = QuatMul(QuatConj(ProjectOnVerticalAxis(R.q)), offsetRotation);
    return xform(X.t + float4(offset[0], offset[1], offset[2], 0.0f),
                 QuatNormalize(QuatMul(ProjectOnVerticalAxis(X.q), rotation)), float4(1.0f));
}

// S must already be adjusted like X, since its components are taken over unchanged.
xform BakeMotionX(const ClipMuscleConstant& constant, const xform& S, const xform& X)
{
    xform result = X;
    if (constant.m_LoopBlendOrientation)
        result.q = S.q;
    const float y = constant.m_LoopBlendPositionY ? S.t.y() : X.t.y();
    const bool xz = constant.m_LoopBlendPositionXZ;
    result.t = float4(xz ? S.t.x() : X.t.x(), y, xz ? S.t.z() : X.t.z(), X.t.w());
    return result;
}

// Between baked transforms these components differ by rounding at most; this makes them exactly
// zero, and the rotation exactly the identity.
void ClearBakedMotionDeltaX(const ClipMuscleConstant& constant, xform& D)
{
    if (constant.m_LoopBlendPositionY)
        D.t = float4(D.t.x(), 0.0f, D.t.z(), D.t.w());
    if (constant.m_LoopBlendPositionXZ)
        D.t = float4(0.0f, D.t.y(), 0.0f, D.t.w());
    if (constant.m_LoopBlendOrientation)
        D.q = QuatIdentity();
}

xform ComputeMotionDeltaX(const xform& A, const xform& B, const xform& S, const xform& E, bool loop,
                          float inputPrev, float inputCur, float prev, float cur)
{
    if (!loop)
        return inputPrev == inputCur ? xform() : XformInvMulUnitScale(A, B);
    // A change of more than half the range counts as crossing the loop seam, so a frame's step
    // must stay within half a clip. From 0.9 to 0.1 is a forward wrap: the rest from A to E, then
    // S to B.
    if (std::fabs(cur - prev) <= 0.5f)
        return cur == prev ? xform() : XformInvMulUnitScale(A, B);
    if (cur < prev) // forward across the end: on from E, again from S
        return XformInvMulUnitScale(A, XformMul(E, XformInvMulUnitScale(S, B)));
    // Backward across the start: from A back to S, then from E back to B. Reversed playback gets
    // here too, as its normalized time falls.
    return XformInvMulUnitScale(A, XformMul(S, XformInvMulUnitScale(E, B)));
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                               MotionOutput& output, ClipMemory& memory)
{
    output.m_DX = xform();
    output.m_MotionX = xform();
    if (constant.m_IndexArray[kMotionXSlot] == -1)
        return;

    const float offset = constant.m_CycleOffset + input.m_CycleOffset;
    float prev, cur;
    const float prevTime = ComputeClipTime(constant.m_LoopTime, input.m_Reverse, input.m_PreviousTime,
                                           constant.m_StartTime, constant.m_StopTime, offset, prev);
    const float curTime = ComputeClipTime(constant.m_LoopTime, input.m_Reverse, input.m_Time, constant.m_StartTime,
                                          constant.m_StopTime, offset, cur);
    // The previous time is sampled first so that the clip memory ends at the current time, where
    // the next frame's previous time begins.
    const xform Xp = SampleMotionX(constant, memory, prevTime);
    const xform Xc = SampleMotionX(constant, memory, curTime);

    const xform& R = constant.m_MotionStartX;
    const xform S = AdjustMotionX(constant, R, constant.m_MotionStartX);
    const xform E = BakeMotionX(constant, S, AdjustMotionX(constant, R, constant.m_MotionStopX));
    const xform A = BakeMotionX(constant, S, AdjustMotionX(constant, R, Xp));
    const xform B = BakeMotionX(constant, S, AdjustMotionX(constant, R, Xc));
    output.m_MotionX = B;
    output.m_MotionStartX = S;
    output.m_MotionStopX = E;

    xform D = ComputeMotionDeltaX(A, B, S, E, constant.m_LoopTime, input.m_PreviousTime, input.m_Time, prev, cur);
    // Runs before the clearing, which may still replace this rotation with the identity.
    D.q = VerticalWithPositiveW(D.q);
    ClearBakedMotionDeltaX(constant, D);
    D.s = float4(1.0f);
    output.m_DX = D;
}
} // namespace vorlix
