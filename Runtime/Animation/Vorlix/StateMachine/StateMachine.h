#pragma once
// State machines: the states of a controller layer, each playing one blend
// tree per motion set (motion set 0 for the owning layer, one more per
// synced layer), and the transitions between them that fire when their
// conditions hold.
//
// The constant is one blob (offset pointers) shared read-only; memory (kept
// between frames), workspace (scratch) and output (the weighted clip lists
// of the current and next state) belong to one Animator. Evaluation trusts
// what ValidateStateMachine accepts and allocates nothing.

#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct ControllerClipSet;
struct ValueArray;
struct ValueArrayConstant;

enum ConditionMode : uint32_t
{
    kConditionIfTrue = 1,
    kConditionIfFalse = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionExitTime = 5,
    kConditionEqual = 6,
    kConditionNotEqual = 7,
};

// A running transition is named by one number: an own transition of the
// current state, an any-state transition (base + entry) or a requested one.
inline constexpr uint32_t kAnyStateTransitionBase = 20000;
inline constexpr uint32_t kRequestedTransition = 30000;

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIfTrue;
    uint32_t m_EventID = 0; // parameter name ID
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f; // in the source state's normalized time
    float m_TransitionOffset = 0.0f; // normalized start time of the destination
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;
};

// The clip IDs of one blend tree's leaves in leaf order; leaf k plays clip
// set entry m_IndexOffset + k.
struct LeafInfoConstant
{
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_MotionSetCount = 0; // length of the next two arrays
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // -1: nothing played in that motion set
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 1;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray; // zeroed at creation
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f; // seconds
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f; // carried, not used
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

struct MotionSetBlendTrees
{
    uint32_t m_Count = 0;
    BlendTreeMemory** m_Memories = nullptr;
    BlendTreeOutput** m_Outputs = nullptr;
    BlendTreeWorkspace** m_Workspaces = nullptr;
};

struct StateMachineWorkspace
{
    MotionSetBlendTrees* m_BlendTrees = nullptr;
    uint32_t m_BlendTreeNodeCount = 0; // what the blend tree workspaces were made for
    // Set by the controller before each evaluation.
    const ValueArrayConstant* m_Parameters = nullptr;
    bool* m_TriggerResetFlags = nullptr; // one per value of the parameters' bool slot
};

// The clips of one motion set of a state, at most the leaf capacity.
struct StateClipList
{
    uint32_t m_Count = 0;
    uint32_t* m_ClipIndex = nullptr; // clip set entry
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
};

struct StateOutput
{
    StateClipList* m_ClipLists = nullptr; // one per motion set
    float m_Time = 0.0f; // normalized
    float m_PreviousTime = 0.0f;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_Blend = 0.0f; // next state against current, 0 .. 1
    StateOutput m_Current;
    StateOutput m_Next;
    uint32_t m_MotionSetCount = 0;
    uint32_t m_LeafCapacity = 0;
};

// The request slot of the layer that owns a state machine: written by the
// Animator to request a state, and by the state machine as the pending start
// of the next state (state ID 0) when a transition fires.
struct StateRequest
{
    uint32_t m_StateID = 0; // path or name ID; 0: pending start
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_StartTimeOffset = 0.0f; // seconds
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr; // the controller's parameters
    const float* m_MotionSetWeights = nullptr; // one per motion set
    StateRequest* m_Request = nullptr;
};

// --- Lookups.

// The first state whose path ID, or else whose name ID, is id (both tested
// per state in order); -1 when none.
int32_t StateMachineFindState(const StateMachineConstant& constant, uint32_t id);
// The transition a TransitionIndex names: null above 29999 (a requested
// transition); the index must lie inside the addressed array.
const TransitionConstant* StateMachineGetTransition(const StateMachineConstant& constant, const StateConstant& state,
                                                    uint32_t index);

// --- Creation and destruction; destroyers accept null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// Blend tree scratch for the largest tree of any state and motion set.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// Frees every state, transition, condition, leaf info and blend tree of a
// constant made by the record builder; accepts null.
void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator);

// --- Evaluation.

// One frame: advances the current state, starts a requested or fired
// transition, advances a running one, evaluates the next state and fills the
// output's clip lists, the blend and the memory's motion-set weights.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const ControllerClipSet& clipSet);

struct ConditionResult
{
    bool m_Passed = false;
    float m_Excess = 0.0f; // normalized time past an exit time
};

// Whether every condition of the transition holds at the current state's
// time (previous → current normalized time); a transition without
// conditions never holds.
ConditionResult EvaluateConditions(const TransitionConstant& transition, const ValueArrayConstant* parameters,
                                   const ValueArray& values, float time, float previousTime);
} // namespace vorlix
