#pragma once
// Builds state machine constants from plain descriptions: states with one
// blend tree per motion set (leaf infos derived from the trees' leaves),
// their own transitions and the any-state transitions. For the runtime's
// tests, its benchmarks and the data builder; goes with
// DestroyStateMachineConstant. Nothing is checked: ValidateStateMachine does.

#include "Runtime/Animation/Vorlix/Builder/BlendTreeBuilder.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"

#include <vector>

namespace vorlix
{
namespace builder
{
struct ConditionDesc
{
    uint32_t mode = kConditionIfTrue;
    uint32_t parameter = 0; // name ID
    float threshold = 0.0f;
    float exitTime = 0.0f;

    static ConditionDesc ExitTime(float exitTime) { return {kConditionExitTime, 0, 0.0f, exitTime}; }
};

struct TransitionDesc
{
    uint32_t destination = 0;
    std::vector<ConditionDesc> conditions;
    float duration = 0.0f;
    float offset = 0.0f;
    bool atomic = true;
    bool canTransitionToSelf = false;
};

struct MotionSetDesc
{
    std::vector<BlendTreeNodeDesc> tree; // empty: nothing played (index -1)
    uint32_t indexOffset = 0; // clip set entry of the tree's first leaf
};

struct StateDesc
{
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    std::vector<MotionSetDesc> motionSets; // one per motion set of the machine
    std::vector<TransitionDesc> transitions;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    bool ikOnFeet = true;
    bool mirror = false;
};

struct StateMachineDesc
{
    std::vector<StateDesc> states;
    std::vector<TransitionDesc> anyStateTransitions;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

StateMachineConstant* BuildStateMachine(const StateMachineDesc& desc, memory::Allocator& allocator);
} // namespace builder
} // namespace vorlix
