#pragma once
// The muscle clip: a clip's curves together with where its motion, body
// root, IK goals and muscles lie among them, its time range, its loop and
// mirror options and the reference transforms measured at import. Every
// clip that drives an Animator carries one.
//
// Records are plain data in one blob (offset pointers). A constructed
// ClipMuscleConstant holds the defaults of a new muscle clip: identity
// transforms, default delta pose, stop time 1, every index slot -1, no
// curves, no value deltas, "m_KeepOriginalPositionY" set.

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
// The slots of "m_IndexArray", in the order of the generic binding names.
// Each transform group is seven slots: t.x, t.y, t.z, q.x, q.y, q.z, q.w.
enum ClipCurveIndex : int32_t
{
    kMotionXSlot = 0, // "MotionT.x" .. "MotionQ.w"
    kRootXSlot = 7, // "RootT.x" .. "RootQ.w"
    kGoalXSlot = 14, // goal g (left foot, right foot, left hand, right hand) at 14 + 7g
    kTransformSlotCount = 7,
    kMuscleSlot = 42, // the 52 body muscles in muscle order
    kLeftHandMuscleSlot = 94, // the 20 left finger muscles
    kRightHandMuscleSlot = 114, // the 20 right finger muscles
    kClipCurveIndexCount = 134
};

// A curve's value at the clip start and at its end.
struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};

struct ClipMuscleConstant
{
    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    HumanPose m_DeltaPose; // start pose relative to end pose; body root at the end = m_StartX · Δ⁻¹
    xform m_StartX; // body root at the clip start
    xform m_LeftFootStartX; // relative to m_StartX
    xform m_RightFootStartX; // relative to m_StartX
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed = Zero4();
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f; // clip time of normalized time 0
    float m_StopTime = 1.0f; // clip time of normalized time 1
    float m_OrientationOffsetY = 0.0f; // degrees about the vertical
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipCurveIndexCount]; // curve of each slot, -1 for none
    uint32_t m_ValueArrayDeltaCount = 0; // 0 (no table) or one per curve of the clip, in curve order
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
};

// What each clip evaluation receives for one blend-tree leaf.
struct ClipMuscleInput
{
    float m_Time = 0.0f; // normalized
    float m_PreviousTime = 0.0f; // normalized
    int32_t m_TargetIndex = 0; // 0 motion, 1 body root, 2-5 goal 0-3
    float m_TargetTime = 0.0f; // normalized
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f; // the leaf's own, added to the clip's
};

// --- Readers. They trust what ValidateClipMuscleConstant accepts: every
// slot -1 or a curve of "m_Clip", value deltas absent or one per curve. Any thread may
// read a constant; the clip memory belongs to one Animator.

// The clip time of normalized time n, storing the normalized time used in
// normalized. With loop, n' is the fraction of n + offset with the sign of
// the sum (-0.25 stays -0.25); without, n clamped to [0, 1] (no offset).
// Reverse then gives 1 - n'. Returns start + (stop - start) * n'.
float ComputeClipTime(bool loop, bool reverse, float n, float start, float stop, float offset, float& normalized);

// A transform group at a clip time: a missing component reads 0 (q.w 1);
// the rotation is normalised, t.w = 0, scale 1.
xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
// goal 0-3: left foot, right foot, left hand, right hand; relative to the
// body root.
xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t goal, float time);

// The transform group at firstSlot (kMotionXSlot, kRootXSlot, kGoalXSlot +
// 7g) from one value per curve, read as the samplers above read it.
xform TransformFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstSlot);

// The transform group at firstSlot at a clip time, as the samplers above
// read it, through PeekClipCurves: for a time ahead of the memory's pace (a
// target) the stream position stays where it is.
xform PeekTransformX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t firstSlot, float time);

// Any of the seven motion slots bound.
bool HasMotionCurves(const ClipMuscleConstant& constant);
// Streamed + dense + constant curves of "m_Clip" (0 without a clip).
uint32_t ClipCurveCount(const ClipMuscleConstant& constant);

// The root, the goal transforms, the body and finger muscles of pose from
// one value per curve (a missing slot gives 0, rotations the identity);
// look-at, goal weights and scales, grab transforms and hand values stay.
void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
// The same from each curve's value at the clip start ("m_Start" of
// "m_ValueArrayDelta").
void HumanPoseFromDefaultValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose);

// Frees "m_Clip" (DestroyClip), the value deltas and the record; accepts
// null. For constants made by the record builder (a clip asset's constants
// live in its own allocator).
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator);
} // namespace vorlix
