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
    uint32_t m_ValueArrayDeltaCount = 0; // one per curve of the clip, in curve order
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
} // namespace vorlix
