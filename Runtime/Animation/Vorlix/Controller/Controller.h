#pragma once
// The controller: its shared constant (layers over state machines, the
// parameters and their defaults) and one Animator's memory (state machine
// memories, the frozen blends of interrupted transitions, layer weights,
// parameter values) and workspace (state machine scratch and outputs, leaf
// slots, the clips evaluated this frame, masks and trigger flags). Every
// value array and mask of memory and workspace is made from the Animator's
// dynamic values constant; nothing is allocated while evaluating.

#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct AvatarConstant;
struct ControllerClipSet;
struct StateMachineConstant;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

enum LayerBlendingMode : int32_t
{
    kLayerOverride = 0,
    kLayerAdditive = 1,
};

inline constexpr uint32_t kNoStateMachine = 0xFFFFFFFFu;

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = kNoStateMachine; // none: the layer is skipped
    uint32_t m_StateMachineMotionSetIndex = 0; // 0: owns the machine; above: a synced layer
    HumanPoseMask m_BodyMask = HumanPoseMask::Full();
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerOverride;
    float m_DefaultWeight = 1.0f;
    bool m_IKPass = false;
    bool m_SyncedLayerAffectsTiming = false;
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values; // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;
};

// The frozen blend of one layer's interrupted transition.
struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending; // human or root motion bone
    OffsetPtr<HumanPose> m_HumanPoseBlending; // human
    float m_BlendFactor = 0.0f;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values; // the parameters
};

// Scratch of the leaves of one layer.
struct LeafSlots
{
    uint32_t m_Count = 0;
    ValueArray** m_Values = nullptr;
    MotionOutput** m_Motions = nullptr; // human or root motion bone
    HumanPose** m_HumanPoses = nullptr; // human
    float* m_Weights = nullptr;
    const ValueArray** m_Inputs = nullptr; // scratch: the leaves' values as one blend reads them
};

struct LayerResult
{
    ValueArray* m_Values = nullptr;
    MotionOutput* m_Motion = nullptr;
    HumanPose* m_HumanPose = nullptr;
};

// One clip evaluated this frame.
struct ClipInfo
{
    int32_t m_ClipIndex = -1; // in the controller's clip list
    int32_t m_LayerIndex = 0;
    float m_Weight = 0.0f; // leaf weight × state weight
    float m_PreviousTime = 0.0f; // clip time at the previous state time (clip's own cycle offset only)
    float m_Time = 0.0f; // clip time now
    bool m_Reverse = false;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr;
    uint32_t m_MotionSetWeightCount = 0;
    LeafSlots* m_LeafSlots = nullptr;
    LayerResult m_LayerResult;
    ClipInfo* m_ClipInfos = nullptr; // layers × leaf capacity
    uint32_t m_ClipInfoCapacity = 0;
    int32_t m_ClipInfoCount = 0;
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_ClipValueMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_PendingMask = nullptr;
    bool* m_TriggerFlags = nullptr; // per value of the parameters' bool slot
    uint32_t m_TriggerFlagCount = 0;
    bool m_HumanPassDue = false;
    bool m_SkeletonPassDue = false;
};

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const ValueArrayConstant& dynamicValues, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const ControllerClipSet& clipSet,
                                               const ValueArrayConstant& dynamicValues,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

LeafSlots* CreateLeafSlots(uint32_t count, bool rootMotionBone, bool human, memory::Allocator& allocator);
void DestroyLeafSlots(LeafSlots* slots, memory::Allocator& allocator);

// Frees every layer, state machine (DestroyStateMachineConstant), the
// parameters and their defaults of a constant made by the record builder;
// accepts null.
void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator);
} // namespace vorlix
