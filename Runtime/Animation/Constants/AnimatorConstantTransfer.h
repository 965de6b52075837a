/*
 * Defines how avatar and controller constants are read, written and described, with one Transfer
 * function per record type. TransferAssetConstant is the entry: it puts the asset's allocator in
 * place and transfers the root record, whose Transfer reaches nested records through Pointer,
 * Array and PointerArray. The same function serves reading and writing, so the order of its calls
 * fixes the file layout for both. Mismatched shared counts found deep in a read come back through
 * a per-thread mark, and ValidateAvatarConstant checks an avatar's contents afterwards.
 */
#pragma once
// The file forms of the avatar and controller constants, after the rules of
// ConstantTransfer.h (records below, each with its fields in file order).
//
//   AvatarConstant (node version 3): "m_AvatarSkeleton", "m_AvatarSkeletonPose",
//     "m_DefaultPose" ptr; "m_SkeletonNameIDArray" uint array; "m_Human"
//     ptr; "m_HumanSkeletonIndexArray", "m_HumanSkeletonReverseIndexArray"
//     int arrays; "m_RootMotionBoneIndex" int; "m_RootMotionBoneX" xform;
//     "m_RootMotionSkeleton", "m_RootMotionSkeletonPose" ptr;
//     "m_RootMotionSkeletonIndexArray" int array; align.
//   Skeleton: "m_Node" (Node: "m_ParentId", "m_AxesId"), "m_ID" (one count
//     with "m_Node" in memory), "m_AxesArray" (Axes: "m_PreQ", "m_PostQ",
//     "m_Sgn", "m_Limit" ("m_Min", "m_Max"), "m_Length", "m_Type").
//   SkeletonPose: "m_X" xform array.
//   Human: "m_RootX"; "m_Skeleton", "m_SkeletonPose", "m_LeftHand",
//     "m_RightHand" ptr; "m_Handles", "m_ColliderArray" arrays;
//     "m_HumanBoneIndex", "m_HumanBoneMass", "m_ColliderIndex" staticvector
//     of 24; eight floats; "m_HasLeftHand", "m_HasRightHand"; align.
//   ControllerConstant: "m_LayerArray", "m_StateMachineArray" ptr arrays;
//     "m_Values" ptr ValueArrayConstant; "m_DefaultValues" ptr ValueArray.
//   LayerConstant, StateMachineConstant, StateConstant ("m_BlendTreeConstant
//     IndexArray" and "m_LeafInfoArray" share one count in memory),
//     TransitionConstant, ConditionConstant, LeafInfoConstant,
//     BlendTreeConstant, BlendTreeNodeConstant (version 2; the data node of
//     "m_Blend1dData" is named "Blend2dDataConstant"), ValueArray (the bool
//     array padded to 4 bytes).
//
// Arrays that share one count in memory but differ in a file cannot both be
// kept: the reader keeps the smaller count and marks the read, and the asset
// then refuses the constant (SharedCountsDiffered).

#include "Runtime/Animation/Constants/ClipMuscleTransfer.h"
#include "Runtime/Animation/Memory/ChainedAllocator.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Human/Hand.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"

#include "Runtime/Objects/MathTransfer.h"

namespace ConstantTransfer
{
// The alignment of the four-lane SIMD vectors held in poses and value arrays. The root record is
// allocated with it.
constexpr size_t kVectorAlignment = 16;

// The mark of one read (per thread: reads run on the main or the loading
// thread). The asset clears it before and checks it after its constant.
void ClearSharedCountMismatch();
// Sets the mark and never clears it, so one mismatch at any depth is still known when the
// outermost transfer returns.
void MarkSharedCountMismatch();
bool SharedCountsDiffered();

// Two arrays of one count: each transferred with its own count on reading,
// the smaller kept.
template<class A, class B, class TransferFunction>
void TransferSharedCountArrays(uint32_t& count, vorlix::OffsetPtr<A>& first, const char* firstName,
                               vorlix::OffsetPtr<B>& second, const char* secondName, TransferFunction& transfer,
                               size_t alignment)
{
    // Both copies start from the shared count, so a write stores the same number twice. On a read
    // each copy is replaced by the count stored with its own array.
    uint32_t firstCount = count;
    uint32_t secondCount = count;
    TransferBlobArray(firstCount, first, firstName, transfer, alignment);
    TransferBlobArray(secondCount, second, secondName, transfer, alignment);
    // Outside a read the two counts have nothing new to report, and count is left as it was.
    if constexpr (TransferFunction::IsReading())
    {
        if (firstCount != secondCount)
            MarkSharedCountMismatch();
        // The smaller count keeps an index below count inside both arrays. With 5 nodes and 4 IDs
        // in the file, count becomes 4 and the read is marked; keeping 5 would let a loop run past
        // the IDs.
        count = firstCount < secondCount ? firstCount : secondCount;
    }
}
} // namespace ConstantTransfer

// Each line declares the SerializeTraits specialisation of one record, and its Transfer template
// is defined further down. A new record type needs both, and its line has to come before the
// definition. The quoted name goes with the record, so it is part of the file form and need not
// match the C++ type.
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Node, "Node", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Limit, "Limit", 32)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Axes, "Axes", 88)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Skeleton, "Skeleton", 12)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::SkeletonPose, "SkeletonPose", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Hand, "Hand", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Handle, "Handle", 56)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Collider, "Collider", 80)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Human, "Human", 48 + 8 + 12 + 32 + 2)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::AvatarConstant, "AvatarConstant", 4 * 7 + 4 + 48)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::HumanPoseMask, "HumanPoseMask", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::SkeletonMaskElement, "SkeletonMaskElement", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::SkeletonMask, "SkeletonMask", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::LayerConstant, "LayerConstant", 4 + 4 + 8 + 4 + 4 + 4 + 4 + 2)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ConditionConstant, "ConditionConstant", 16)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::TransitionConstant, "TransitionConstant", 4 + 20 + 2)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::LeafInfoConstant, "LeafInfoConstant", 8)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Blend1dDataConstant, "Blend2dDataConstant", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::MotionNeighborList, "MotionNeighborList", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::Blend2dDataConstant, "Blend2dDataConstant", 20)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::BlendTreeNodeConstant, "BlendTreeNodeConstant", 12 + 4 + 4 + 20 + 16 + 1)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::BlendTreeConstant, "BlendTreeConstant", 4)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::StateConstant, "StateConstant", 16 + 20 + 3)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::StateMachineConstant, "StateMachineConstant", 16)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ValueArray, "ValueArray", 24)
KELTO_CONSTANT_RECORD_TRAITS(vorlix::ControllerConstant, "ControllerConstant", 8 + 4 + 24)
#undef KELTO_ANIMATOR_RECORD_TRAITS

namespace ConstantTransfer
{
// Transfers an array whose count and data are two separate members of a record. On a read both are
// filled in, which is why count is taken by reference.
template<class T, class TransferFunction>
void Array(uint32_t& count, vorlix::OffsetPtr<T>& data, const char* name, TransferFunction& transfer)
{
    // Uses the larger of the element's own alignment and the array minimum. Elements that hold
    // SIMD vectors thus get the stricter alignment without the caller having to ask for it.
    TransferBlobArray(count, data, name, transfer, alignof(T) > kArrayAlignment ? alignof(T) : kArrayAlignment);
}
// Transfers a single nested record behind an OffsetPtr. As in Array, the record's own alignment
// wins when it is larger than the minimum.
template<class T, class TransferFunction>
void Pointer(vorlix::OffsetPtr<T>& pointer, const char* name, TransferFunction& transfer)
{
    TransferOffsetPtr(pointer, name, transfer, alignof(T) > kRecordAlignment ? alignof(T) : kRecordAlignment);
}
// For arrays whose elements are themselves pointers to records, such as layers, states and
// transitions. The alignment is worked out from the record type T, not from the OffsetPtr
// elements.
template<class T, class TransferFunction>
void PointerArray(uint32_t& count, vorlix::OffsetPtr<vorlix::OffsetPtr<T>>& data, const char* name,
                  TransferFunction& transfer)
{
    TransferBlobArrayOfPointers(count, data, name, transfer, alignof(T) > kRecordAlignment ? alignof(T) : kRecordAlignment);
}
} // namespace ConstantTransfer

// A fixed-size record without arrays or pointers, so a skeleton can store its nodes directly in
// one array.
template<class TransferFunction>
void SerializeTraits<vorlix::Node>::Transfer(vorlix::Node& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_ParentId, "m_ParentId");
    transfer.Transfer(data.m_AxesId, "m_AxesId");
}

// m_Min comes before m_Max. Axes embeds this record by value, so a change here also changes the
// form of each Axes entry.
template<class TransferFunction>
void SerializeTraits<vorlix::Limit>::Transfer(vorlix::Limit& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_Min, "m_Min");
    transfer.Transfer(data.m_Max, "m_Max");
}

// The nested m_Limit is transferred in place through its own traits, between m_Sgn and m_Length.
template<class TransferFunction>
void SerializeTraits<vorlix::Axes>::Transfer(vorlix::Axes& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_PreQ, "m_PreQ");
    transfer.Transfer(data.m_PostQ, "m_PostQ");
    transfer.Transfer(data.m_Sgn, "m_Sgn");
    transfer.Transfer(data.m_Limit, "m_Limit");
    transfer.Transfer(data.m_Length, "m_Length");
    transfer.Transfer(data.m_Type, "m_Type");
}

template<class TransferFunction>
void SerializeTraits<vorlix::Skeleton>::Transfer(vorlix::Skeleton& data, TransferFunction& transfer)
{
    // m_Count is the size of both m_Node and m_ID, so the two go through the shared-count helper.
    // Transferring them with two plain Array calls would let the second count overwrite the first
    // unnoticed.
    ConstantTransfer::TransferSharedCountArrays(data.m_Count, data.m_Node, "m_Node", data.m_ID, "m_ID", transfer,
                                                ConstantTransfer::kArrayAlignment);
    // The axes have a count of their own, which may differ from the number of nodes.
    ConstantTransfer::Array(data.m_AxesCount, data.m_AxesArray, "m_AxesArray", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::SkeletonPose>::Transfer(vorlix::SkeletonPose& data, TransferFunction& transfer)
{
    // The pose stores its own count and knows nothing of its skeleton. For an avatar the two are
    // compared later, in ValidateAvatarConstant.
    ConstantTransfer::Array(data.m_Count, data.m_X, "m_X", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::Hand>::Transfer(vorlix::Hand& data, TransferFunction& transfer)
{
    // The vector lies inside the record and brings its own size, so there is no count member to
    // pass and no OffsetPtr to fill.
    ConstantTransfer::TransferStaticVector(data.m_HandBoneIndex, "m_HandBoneIndex", transfer);
}

// The transform comes first, followed by the two plain fields. The record has no pointers and is
// stored by value in the human's m_Handles array.
template<class TransferFunction>
void SerializeTraits<vorlix::Handle>::Transfer(vorlix::Handle& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(data.m_ID, "m_ID");
}

// Here too the contents are plain values only, so the colliders of a human need no allocation
// beyond their one array.
template<class TransferFunction>
void SerializeTraits<vorlix::Collider>::Transfer(vorlix::Collider& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_Type, "m_Type");
    transfer.Transfer(data.m_XMotionType, "m_XMotionType");
    transfer.Transfer(data.m_YMotionType, "m_YMotionType");
    transfer.Transfer(data.m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(data.m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(data.m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(data.m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(data.m_MaxLimitZ, "m_MaxLimitZ");
}

template<class TransferFunction>
void SerializeTraits<vorlix::Human>::Transfer(vorlix::Human& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_RootX, "m_RootX");
    // These four records are optional in memory. The avatar check, for one, treats a human without
    // a skeleton as having 0 nodes.
    ConstantTransfer::Pointer(data.m_Skeleton, "m_Skeleton", transfer);
    ConstantTransfer::Pointer(data.m_SkeletonPose, "m_SkeletonPose", transfer);
    ConstantTransfer::Pointer(data.m_LeftHand, "m_LeftHand", transfer);
    ConstantTransfer::Pointer(data.m_RightHand, "m_RightHand", transfer);
    // Handles and colliders have separate counts, so neither array limits the other.
    ConstantTransfer::Array(data.m_HandlesCount, data.m_Handles, "m_Handles", transfer);
    ConstantTransfer::Array(data.m_ColliderCount, data.m_ColliderArray, "m_ColliderArray", transfer);
    // Three vectors stored inside the record; unlike the arrays above they have no separate count
    // member.
    ConstantTransfer::TransferStaticVector(data.m_HumanBoneIndex, "m_HumanBoneIndex", transfer);
    ConstantTransfer::TransferStaticVector(data.m_HumanBoneMass, "m_HumanBoneMass", transfer);
    ConstantTransfer::TransferStaticVector(data.m_ColliderIndex, "m_ColliderIndex", transfer);
    transfer.Transfer(data.m_Scale, "m_Scale");
    transfer.Transfer(data.m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(data.m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(data.m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(data.m_LegTwist, "m_LegTwist");
    transfer.Transfer(data.m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(data.m_LegStretch, "m_LegStretch");
    transfer.Transfer(data.m_FeetSpacing, "m_FeetSpacing");
    // The two flags leave the stream at an uneven position, and the Align after them pads it for
    // whatever follows the human.
    transfer.Transfer(data.m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(data.m_HasRightHand, "m_HasRightHand");
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<vorlix::AvatarConstant>::Transfer(vorlix::AvatarConstant& data, TransferFunction& transfer)
{
    // Belongs to the field list below: a change to the fields or their order calls for a new
    // number.
    transfer.SetVersion(3);
    ConstantTransfer::Pointer(data.m_AvatarSkeleton, "m_AvatarSkeleton", transfer);
    ConstantTransfer::Pointer(data.m_AvatarSkeletonPose, "m_AvatarSkeletonPose", transfer);
    ConstantTransfer::Pointer(data.m_DefaultPose, "m_DefaultPose", transfer);
    ConstantTransfer::Array(data.m_SkeletonNameIDCount, data.m_SkeletonNameIDArray, "m_SkeletonNameIDArray", transfer);
    // Calls TransferOffsetPtr directly with an alignment of 16 instead of going through Pointer,
    // so the alignment here does not depend on alignof(Human).
    ConstantTransfer::TransferOffsetPtr(data.m_Human, "m_Human", transfer, ConstantTransfer::kVectorAlignment);
    // The two maps run in opposite directions and have separate counts: the first is sized by the
    // human's nodes, the second by the avatar's. The sizes are not compared here but in
    // ValidateAvatarConstant.
    ConstantTransfer::Array(data.m_HumanSkeletonIndexCount, data.m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray",
                            transfer);
    ConstantTransfer::Array(data.m_HumanSkeletonReverseIndexCount, data.m_HumanSkeletonReverseIndexArray,
                            "m_HumanSkeletonReverseIndexArray", transfer);
    // An index into the avatar skeleton, or -1 for no bone. It is read as it stands, and its range
    // is checked only after the whole constant is in.
    transfer.Transfer(data.m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(data.m_RootMotionBoneX, "m_RootMotionBoneX");
    ConstantTransfer::Pointer(data.m_RootMotionSkeleton, "m_RootMotionSkeleton", transfer);
    ConstantTransfer::Pointer(data.m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose", transfer);
    ConstantTransfer::Array(data.m_RootMotionSkeletonIndexCount, data.m_RootMotionSkeletonIndexArray,
                            "m_RootMotionSkeletonIndexArray", transfer);
    // Pads after the last index array, so the data behind the avatar starts at an aligned
    // position.
    transfer.Align();
}

// The mask is two separate words with their own names, not an array, so no count is stored.
template<class TransferFunction>
void SerializeTraits<vorlix::HumanPoseMask>::Transfer(vorlix::HumanPoseMask& data, TransferFunction& transfer)
{
    transfer.Transfer(data.word0, "word0");
    transfer.Transfer(data.word1, "word1");
}

// An element refers to its node by path hash and not by index, so a mask does not depend on the
// order of nodes in a skeleton.
template<class TransferFunction>
void SerializeTraits<vorlix::SkeletonMaskElement>::Transfer(vorlix::SkeletonMaskElement& data,
                                                            TransferFunction& transfer)
{
    transfer.Transfer(data.m_PathHash, "m_PathHash");
    transfer.Transfer(data.m_Weight, "m_Weight");
}

template<class TransferFunction>
void SerializeTraits<vorlix::SkeletonMask>::Transfer(vorlix::SkeletonMask& data, TransferFunction& transfer)
{
    // The count covers only the elements listed in the mask and is unrelated to the node count of
    // a skeleton.
    ConstantTransfer::Array(data.m_Count, data.m_Data, "m_Data", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::LayerConstant>::Transfer(vorlix::LayerConstant& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(data.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(data.m_BodyMask, "m_BodyMask");
    // The mask is optional: a layer without one has a null pointer here.
    ConstantTransfer::Pointer(data.m_SkeletonMask, "m_SkeletonMask", transfer);
    transfer.Transfer(data.m_Binding, "m_Binding");
    // The cast is part of the field's name in the file form. Tidying the string would change the
    // name under which the field is stored.
    transfer.Transfer(data.m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(data.m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(data.m_IKPass, "m_IKPass");
    transfer.Transfer(data.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    // Pads after the two flags above, so that the next layer starts aligned.
    transfer.Align();
}

// Four plain fields without flags at the end, so no Align is needed here.
template<class TransferFunction>
void SerializeTraits<vorlix::ConditionConstant>::Transfer(vorlix::ConditionConstant& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(data.m_EventID, "m_EventID");
    transfer.Transfer(data.m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(data.m_ExitTime, "m_ExitTime");
}

template<class TransferFunction>
void SerializeTraits<vorlix::TransitionConstant>::Transfer(vorlix::TransitionConstant& data, TransferFunction& transfer)
{
    // The conditions are records behind an array of pointers, so each one is transferred
    // separately, before the transition's own fields.
    ConstantTransfer::PointerArray(data.m_ConditionConstantCount, data.m_ConditionConstantArray,
                                   "m_ConditionConstantArray", transfer);
    transfer.Transfer(data.m_DestinationState, "m_DestinationState");
    transfer.Transfer(data.m_ID, "m_ID");
    transfer.Transfer(data.m_UserID, "m_UserID");
    transfer.Transfer(data.m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(data.m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(data.m_Atomic, "m_Atomic");
    transfer.Transfer(data.m_CanTransitionToSelf, "m_CanTransitionToSelf");
    // Pads after the two flags, as transitions follow one another in the state's array.
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<vorlix::LeafInfoConstant>::Transfer(vorlix::LeafInfoConstant& data, TransferFunction& transfer)
{
    // The ID array is stored before the offset, although the offset has a fixed size. Reading has
    // to follow the same order.
    ConstantTransfer::Array(data.m_IDCount, data.m_IDArray, "m_IDArray", transfer);
    transfer.Transfer(data.m_IndexOffset, "m_IndexOffset");
}

// Holds just the threshold array. The record name given to these traits is that of the 2D data, so
// the field name m_ChildThresholdArray is what tells the two apart.
template<class TransferFunction>
void SerializeTraits<vorlix::Blend1dDataConstant>::Transfer(vorlix::Blend1dDataConstant& data,
                                                            TransferFunction& transfer)
{
    ConstantTransfer::Array(data.m_ChildThresholdCount, data.m_ChildThresholdArray, "m_ChildThresholdArray", transfer);
}

// One list belongs to one child. The lists sit by value in the array of Blend2dDataConstant, so
// each of them brings an inner array with its own count.
template<class TransferFunction>
void SerializeTraits<vorlix::MotionNeighborList>::Transfer(vorlix::MotionNeighborList& data, TransferFunction& transfer)
{
    ConstantTransfer::Array(data.m_NeighborCount, data.m_NeighborArray, "m_NeighborArray", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::Blend2dDataConstant>::Transfer(vorlix::Blend2dDataConstant& data,
                                                            TransferFunction& transfer)
{
    // The five arrays have five independent counts in memory. They are read one by one with Array,
    // so a difference between their lengths does not set the shared-count mark.
    ConstantTransfer::Array(data.m_ChildPositionCount, data.m_ChildPositionArray, "m_ChildPositionArray", transfer);
    ConstantTransfer::Array(data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, "m_ChildMagnitudeArray", transfer);
    ConstantTransfer::Array(data.m_ChildPairVectorCount, data.m_ChildPairVectorArray, "m_ChildPairVectorArray",
                            transfer);
    ConstantTransfer::Array(data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray",
                            transfer);
    // An array of records that hold arrays: reading it allocates the list first and then the
    // neighbours of each entry.
    ConstantTransfer::Array(data.m_ChildNeighborListCount, data.m_ChildNeighborListArray, "m_ChildNeighborListArray",
                            transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::BlendTreeNodeConstant>::Transfer(vorlix::BlendTreeNodeConstant& data,
                                                              TransferFunction& transfer)
{
    // Like the avatar, this record has a version that goes with its field list. It is set before
    // the first field is transferred.
    transfer.SetVersion(2);
    transfer.Transfer(data.m_BlendType, "m_BlendType");
    transfer.Transfer(data.m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(data.m_BlendEventYID, "m_BlendEventYID");
    // Children are given as indices and not as pointers, so this function does not call itself for
    // the nodes below.
    ConstantTransfer::Array(data.m_ChildCount, data.m_ChildIndices, "m_ChildIndices", transfer);
    // Both data pointers are transferred whatever m_BlendType says, so the layout does not depend
    // on the blend type. A node can leave either one null.
    ConstantTransfer::Pointer(data.m_Blend1dData, "m_Blend1dData", transfer);
    ConstantTransfer::Pointer(data.m_Blend2dData, "m_Blend2dData", transfer);
    transfer.Transfer(data.m_ClipID, "m_ClipID");
    transfer.Transfer(data.m_ClipIndex, "m_ClipIndex");
    transfer.Transfer(data.m_Duration, "m_Duration");
    transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    // One flag precedes this; the padding brings the stream back into step for the next node.
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<vorlix::BlendTreeConstant>::Transfer(vorlix::BlendTreeConstant& data, TransferFunction& transfer)
{
    // The nodes lie in one flat array, whatever the depth of the tree. Indices stored in a node
    // count into this array, so the order of the nodes must be kept.
    ConstantTransfer::PointerArray(data.m_NodeCount, data.m_NodeArray, "m_NodeArray", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::StateConstant>::Transfer(vorlix::StateConstant& data, TransferFunction& transfer)
{
    ConstantTransfer::PointerArray(data.m_TransitionConstantCount, data.m_TransitionConstantArray,
                                   "m_TransitionConstantArray", transfer);
    // m_MotionSetCount sizes both arrays, giving one tree index and one leaf record per motion
    // set. If a file holds 2 indices and 3 leaf records, the count becomes 2 and the read is
    // marked.
    ConstantTransfer::TransferSharedCountArrays(data.m_MotionSetCount, data.m_BlendTreeConstantIndexArray,
                                                "m_BlendTreeConstantIndexArray", data.m_LeafInfoArray, "m_LeafInfoArray",
                                                transfer, ConstantTransfer::kRecordAlignment);
    // The blend trees have their own count, separate from the motion sets that refer to them by
    // index.
    ConstantTransfer::PointerArray(data.m_BlendTreeCount, data.m_BlendTreeConstantArray, "m_BlendTreeConstantArray",
                                   transfer);
    transfer.Transfer(data.m_NameID, "m_NameID");
    transfer.Transfer(data.m_PathID, "m_PathID");
    transfer.Transfer(data.m_TagID, "m_TagID");
    transfer.Transfer(data.m_Speed, "m_Speed");
    transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(data.m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(data.m_Loop, "m_Loop");
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    // Pads after the three flags above.
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<vorlix::StateMachineConstant>::Transfer(vorlix::StateMachineConstant& data,
                                                             TransferFunction& transfer)
{
    // Ordinary states and the any-state transitions are separate pointer arrays. The transitions
    // in the second use the same record as those inside a state.
    ConstantTransfer::PointerArray(data.m_StateConstantCount, data.m_StateConstantArray, "m_StateConstantArray",
                                   transfer);
    ConstantTransfer::PointerArray(data.m_AnyStateTransitionConstantCount, data.m_AnyStateTransitionConstantArray,
                                   "m_AnyStateTransitionConstantArray", transfer);
    transfer.Transfer(data.m_DefaultState, "m_DefaultState");
    // Stored as a plain number next to the states, each of which also has a motion set count of
    // its own. No comparison of the two is made here.
    transfer.Transfer(data.m_MotionSetCount, "m_MotionSetCount");
}

template<class TransferFunction>
void SerializeTraits<vorlix::ValueArray>::Transfer(vorlix::ValueArray& data, TransferFunction& transfer)
{
    ConstantTransfer::Array(data.m_BoolCount, data.m_BoolValues, "m_BoolValues", transfer);
    // Five bools, for example, take five bytes and then three of padding, so the int count behind
    // them is aligned.
    transfer.Align();
    ConstantTransfer::Array(data.m_IntCount, data.m_IntValues, "m_IntValues", transfer);
    ConstantTransfer::Array(data.m_FloatCount, data.m_FloatValues, "m_FloatValues", transfer);
    // Positions are four-lane vectors in memory, so Array picks their own alignment when it is
    // above the array minimum.
    ConstantTransfer::Array(data.m_PositionCount, data.m_PositionValues, "m_PositionValues", transfer);
    ConstantTransfer::Array(data.m_QuaternionCount, data.m_QuaternionValues, "m_QuaternionValues", transfer);
    ConstantTransfer::Array(data.m_ScaleCount, data.m_ScaleValues, "m_ScaleValues", transfer);
}

template<class TransferFunction>
void SerializeTraits<vorlix::ControllerConstant>::Transfer(vorlix::ControllerConstant& data, TransferFunction& transfer)
{
    // Layers and state machines have separate counts. A layer names its machine by
    // m_StateMachineIndex and does not own it, so the order of the second array matters.
    ConstantTransfer::PointerArray(data.m_LayerCount, data.m_LayerArray, "m_LayerArray", transfer);
    ConstantTransfer::PointerArray(data.m_StateMachineCount, data.m_StateMachineArray, "m_StateMachineArray", transfer);
    // m_Values describes the layout of the values and m_DefaultValues holds the numbers for it, so
    // the two have to be changed together.
    ConstantTransfer::Pointer(data.m_Values, "m_Values", transfer);
    ConstantTransfer::Pointer(data.m_DefaultValues, "m_DefaultValues", transfer);
}

namespace ConstantTransfer
{
// Transfers an asset's constant T (name) kept in allocator, after the
// asset's size field. Reading an asset without a constant reserves the
// announced size (capped by the stream) and makes a default T first; a
// write completes a missing one. A read reports whether it ended early or
// found arrays of one count stored with different counts (false: the caller
// refuses the constant).
template<class T, class TransferFunction>
bool TransferAssetConstant(T*& constant, uint32_t size, vorlix::memory::ChainedAllocator& allocator,
                           const char* name, TransferFunction& transfer)
{
    // A remapping pass returns before it touches the constant or the allocator. The casts to void
    // only keep the unused parameters from causing warnings.
    if constexpr (TransferFunction::IsRemapping())
    {
        (void)constant, (void)size, (void)allocator, (void)name, (void)transfer;
        return true;
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        // Describing the type needs an object to walk over but no data, so a default T on the
        // stack stands in for a missing constant and nothing is allocated.
        T defaults{};
        transfer.Transfer(constant != nullptr ? *constant : defaults, name);
        return true;
    }
    else
    {
        // Makes allocator the one that nested arrays and records use during the transfer. It has
        // to stay in scope until the Transfer calls below are done.
        AllocatorScope scope(transfer, allocator);
        // An existing constant is kept and transferred in place; memory is reserved only for a new
        // one.
        if (constant == nullptr)
        {
            // On a read the size came out of the file, and a wrong number could ask for far too
            // much memory. On a write it comes from the caller and is used as given.
            if constexpr (TransferFunction::IsReading())
                allocator.Reserve(CapReservation(size, transfer, sizeof(T)));
            else
                allocator.Reserve(size);
            constant = NewRecord<T>(&allocator, kVectorAlignment);
        }
        // Without memory for the constant, its data is still read into a temporary. This moves the
        // stream past it, so the fields behind the constant are read from the right place.
        if (constant == nullptr)
        {
            T dropped{};
            transfer.Transfer(dropped, name);
            return false;
        }
        if constexpr (TransferFunction::IsReading())
        {
            // The mark outlives a read on the same thread. Without this call a mismatch in an
            // earlier asset would make this one fail too.
            ClearSharedCountMismatch();
            transfer.Transfer(*constant, name);
            // The two conditions are independent: a file can be read to its end without an error
            // and still be refused, for example for a skeleton with 5 nodes and 4 IDs.
            return !transfer.GetCachedReader().HasError() && !SharedCountsDiffered();
        }
        else
        {
            transfer.Transfer(*constant, name);
            return true;
        }
    }
}

// Whether an avatar constant read from a file can be used: skeletons, poses
// and human sound, every node index and index map inside what it indexes.
// Logs one error tied to instanceID when not.
bool ValidateAvatarConstant(const vorlix::AvatarConstant& avatar, int instanceID);
} // namespace ConstantTransfer
