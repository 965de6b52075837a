#pragma once
// The file form of the muscle clip (the animation runtime's
// ClipMuscleConstant, "ClipMuscleConstant" version 2) and of the records
// inside it, after the rules of ConstantTransfer.h:
//
//   ClipMuscleConstant: "m_DeltaPose" HumanPose; "m_StartX",
//     "m_LeftFootStartX", "m_RightFootStartX", "m_MotionStartX",
//     "m_MotionStopX" xform; "m_AverageSpeed" float4; "m_Clip" OffsetPtr to
//     Clip; "m_StartTime", "m_StopTime", "m_OrientationOffsetY", "m_Level",
//     "m_CycleOffset", "m_AverageAngularSpeed" floats; "m_IndexArray"
//     staticvector of 134 int; "m_ValueArrayDelta" vector of ValueDelta
//     ("m_Start", "m_Stop"); ten bools "m_Mirror" .. "m_HeightFromFeet", align.
//   HumanPose: "m_RootX" xform; "m_LookAtPosition", "m_LookAtWeight" float4;
//     "m_GoalArray" staticvector of 4 HumanGoal ("m_X" xform, "m_WeightT",
//     "m_WeightR"); "m_LeftHandPose", "m_RightHandPose" HandPose ("m_GrabX",
//     "m_DoFArray" staticvector of 20 floats, "m_Override", "m_CloseOpen",
//     "m_InOut", "m_Grab"); "m_DoFArray" staticvector of 52 floats.
//   Clip: "m_StreamedClip" ("data" vector of unsigned int, "curveCount");
//     "m_DenseClip" ("m_FrameCount" int, "m_CurveCount", "m_SampleRate",
//     "m_BeginTime", "m_SampleArray" vector of float); "m_ConstantClip"
//     ("data" vector of float); "m_Binding" OffsetPtr to ValueArrayConstant
//     ("m_ValueArray" vector of ValueConstant: "m_ID", "m_TypeID", "m_Type",
//     "m_Index").
//
// Records come from the allocator in the visitor's user field: the Clip and
// the ValueArrayConstant at alignment 8, arrays at 4.

#include "Runtime/Animation/Constants/ConstantTransfer.h"

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

namespace ConstantTransfer
{
constexpr size_t kRecordAlignment = 8;
constexpr size_t kArrayAlignment = 4;
} // namespace ConstantTransfer

// Every record below is a constant's part: nothing to remap, and at least
// the bytes of its fixed part in a stream. The other constants' records
// (AnimatorConstantTransfer.h) are declared the same way.
#define KELTO_CONSTANT_RECORD_TRAITS(Type, name, minimumBytes)                                               \
    template<>                                                                                               \
    struct SerializeTraits<Type>                                                                             \
    {                                                                                                        \
        static const char* GetTypeString() { return name; }                                                  \
        static constexpr bool kMightContainPPtr = false;                                                     \
        static constexpr size_t kMinStreamSize = (minimumBytes);                                             \
        template<class TransferFunction>                                                                     \
        static void Transfer(Type& data, TransferFunction& transfer);                                        \
    };

KELTO_CONSTANT_RECORD_TRAITS(vorlix::ValueConstant, "ValueConstant", 16)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ValueArrayConstant, "ValueArrayConstant", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ValueDelta, "ValueDelta", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::StreamedClip, "StreamedClip", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::DenseClip, "DenseClip", 20)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ConstantClip, "ConstantClip", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Clip, "Clip", 32)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::HumanGoal, "HumanGoal", 56)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::HandPose, "HandPose", 52)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::HumanPose, "HumanPose", 84)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ClipMuscleConstant, "ClipMuscleConstant", 84 + 5 * 48 + 16 + 32 + 24 + 8 + 12)

template<class TransferFunction>
void SerializeTraits<vorlix::ValueConstant>::Transfer(vorlix::ValueConstant& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_ID, "m_ID");
    transfer.Transfer(data.m_TypeID, "m_TypeID");
    transfer.Transfer(data.m_Type, "m_Type");
    transfer.Transfer(data.m_Index, "m_Index");
}

template<class TransferFunction>
void SerializeTraits<vorlix::ValueArrayConstant>::Transfer(vorlix::ValueArrayConstant& data, TransferFunction& transfer)
{
    ConstantTransfer::TransferBlobArray(data.m_Count, data.m_ValueArray, "m_ValueArray", transfer,
                                        ConstantTransfer::kArrayAlignment);
}

template<class TransferFunction>
void SerializeTraits<vorlix::ValueDelta>::Transfer(vorlix::ValueDelta& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_Start, "m_Start");
    transfer.Transfer(data.m_Stop, "m_Stop");
}

template<class TransferFunction>
void SerializeTraits<vorlix::StreamedClip>::Transfer(vorlix::StreamedClip& data, TransferFunction& transfer)
{
    ConstantTransfer::TransferBlobArray(data.dataSize, data.data, "data", transfer, ConstantTransfer::kArrayAlignment);
    transfer.Transfer(data.curveCount, "curveCount");
}

template<class TransferFunction>
void SerializeTraits<vorlix::DenseClip>::Transfer(vorlix::DenseClip& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_FrameCount, "m_FrameCount");
    transfer.Transfer(data.m_CurveCount, "m_CurveCount");
    transfer.Transfer(data.m_SampleRate, "m_SampleRate");
    transfer.Transfer(data.m_BeginTime, "m_BeginTime");
    ConstantTransfer::TransferBlobArray(data.m_SampleArraySize, data.m_SampleArray, "m_SampleArray", transfer,
                                        ConstantTransfer::kArrayAlignment);
}

template<class TransferFunction>
void SerializeTraits<vorlix::ConstantClip>::Transfer(vorlix::ConstantClip& data, TransferFunction& transfer)
{
    ConstantTransfer::TransferBlobArray(data.curveCount, data.data, "data", transfer, ConstantTransfer::kArrayAlignment);
}

template<class TransferFunction>
void SerializeTraits<vorlix::Clip>::Transfer(vorlix::Clip& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(data.m_DenseClip, "m_DenseClip");
    transfer.Transfer(data.m_ConstantClip, "m_ConstantClip");
    ConstantTransfer::TransferOffsetPtr(data.m_Binding, "m_Binding", transfer, ConstantTransfer::kRecordAlignment);
}

template<class TransferFunction>
void SerializeTraits<vorlix::HumanGoal>::Transfer(vorlix::HumanGoal& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_WeightT, "m_WeightT");
    transfer.Transfer(data.m_WeightR, "m_WeightR");
}

template<class TransferFunction>
void SerializeTraits<vorlix::HandPose>::Transfer(vorlix::HandPose& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_GrabX, "m_GrabX");
    ConstantTransfer::TransferStaticVector(data.m_DoFArray, "m_DoFArray", transfer);
    transfer.Transfer(data.m_Override, "m_Override");
    transfer.Transfer(data.m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(data.m_InOut, "m_InOut");
    transfer.Transfer(data.m_Grab, "m_Grab");
}

template<class TransferFunction>
void SerializeTraits<vorlix::HumanPose>::Transfer(vorlix::HumanPose& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_RootX, "m_RootX");
    transfer.Transfer(data.m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(data.m_LookAtWeight, "m_LookAtWeight");
    ConstantTransfer::TransferStaticVector(data.m_GoalArray, "m_GoalArray", transfer);
    transfer.Transfer(data.m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(data.m_RightHandPose, "m_RightHandPose");
    ConstantTransfer::TransferStaticVector(data.m_DoFArray, "m_DoFArray", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::ClipMuscleConstant>::Transfer(vorlix::ClipMuscleConstant& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(data.m_StartX, "m_StartX");
    transfer.Transfer(data.m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(data.m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(data.m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(data.m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(data.m_AverageSpeed, "m_AverageSpeed");
    ConstantTransfer::TransferOffsetPtr(data.m_Clip, "m_Clip", transfer, ConstantTransfer::kRecordAlignment);
    transfer.Transfer(data.m_StartTime, "m_StartTime");
    transfer.Transfer(data.m_StopTime, "m_StopTime");
    transfer.Transfer(data.m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(data.m_Level, "m_Level");
    transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(data.m_AverageAngularSpeed, "m_AverageAngularSpeed");
    ConstantTransfer::TransferStaticVector(data.m_IndexArray, "m_IndexArray", transfer);
    ConstantTransfer::TransferBlobArray(data.m_ValueArrayDeltaCount, data.m_ValueArrayDelta, "m_ValueArrayDelta",
                                        transfer, ConstantTransfer::kArrayAlignment);
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    transfer.Transfer(data.m_LoopTime, "m_LoopTime");
    transfer.Transfer(data.m_LoopBlend, "m_LoopBlend");
    transfer.Transfer(data.m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(data.m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(data.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(data.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(data.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(data.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(data.m_HeightFromFeet, "m_HeightFromFeet");
    transfer.Align();
}

namespace ConstantTransfer
{
// Whether a muscle clip read from a file can be evaluated: its curves sound
// (the runtime's clip check, binding included), every index slot −1 or a
// curve of the clip, value deltas absent or one per curve. Logs one error
// tied to instanceID when not.
bool ValidateClipMuscleConstant(const vorlix::ClipMuscleConstant& constant, int instanceID);
} // namespace ConstantTransfer
