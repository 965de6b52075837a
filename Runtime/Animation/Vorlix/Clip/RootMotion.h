#pragma once
// Root motion of a clip for a rig without a human description: its motion
// curves (slots 0-6) sampled at the previous and the current time, with the
// clip's options applied (orientation offset, level, relative to start,
// baked into the pose) and the wrap of a looping clip, give the frame's
// delta "m_DX". The motion adjustment is shared with humanoid clips.

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"

namespace vorlix
{
// The rotation about the vertical (y) axis inside q: normalise(0, q.y, 0,
// q.w). A rotation without vertical part (q.y = q.w = 0) gives the identity.
float4 ProjectOnVerticalAxis(float4 q);

// X with the clip's motion options against reference R: the orientation
// offset ("m_OrientationOffsetY" degrees, half angle clamped just inside
// ±90°, so 360 gives almost a half turn) and "m_Level"; with the keep
// options, rotation, height and horizontal position taken relative to R.
// Only the vertical rotation of X stays; scale 1.
xform AdjustMotionX(const ClipMuscleConstant& constant, const xform& R, const xform& X);
// X with the parts the loop-blend options bake into the pose taken from S.
xform BakeMotionX(const ClipMuscleConstant& constant, const xform& S, const xform& X);

// D without the parts the loop-blend options bake into the pose: height
// ("m_LoopBlendPositionY"), horizontal position ("m_LoopBlendPositionXZ"),
// rotation ("m_LoopBlendOrientation").
void ClearBakedMotionDeltaX(const ClipMuscleConstant& constant, xform& D);

// The delta from motion A (previous) to B (current), S and E the start and
// end motions: identity when the times are equal; A⁻¹·B; across the loop's
// end A⁻¹·E·S⁻¹·B forward, A⁻¹·S·E⁻¹·B backward. Without loop the input
// times (before clamping) decide equality; with loop the used fractions
// (prev, cur), whose jump of more than 0.5 is a wrap.
xform ComputeMotionDeltaX(const xform& A, const xform& B, const xform& S, const xform& E, bool loop,
                          float inputPrev, float inputCur, float prev, float cur);

// Writes "m_DX" (vertical rotation only, w > 0) and "m_MotionX", and, when
// the clip has a "MotionT.x" curve, "m_MotionStartX" and "m_MotionStopX";
// without that curve the delta and motion are the identity. Reads the
// input's times, reverse flag and cycle offset.
void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipMuscleInput& input,
                               MotionOutput& output, ClipMemory& memory);
} // namespace vorlix
