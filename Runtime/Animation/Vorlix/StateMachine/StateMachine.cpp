/*
 * Advances a state machine by one time step and reports the clips that play, their weights and
 * times, and how far a transition has blended. A step evaluates the current state, lets a
 * requested state or the first passing transition start a blend, and evaluates the next state
 * while a blend runs. Both states use the same blend trees in the workspace, so leaves are copied
 * into the output's clip lists before the trees run again. Memory carries state indices,
 * normalised times and transition progress from step to step; memory, workspace and output are
 * sized from the constant they are used with.
 */
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"

#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlix
{
namespace
{
const StateConstant& StateAt(const StateMachineConstant& constant, uint32_t index)
{
    return *constant.m_StateConstantArray[index];
}

// Null means the state plays nothing in this motion set; callers skip such a set rather than treat
// it as an error. The motion set itself is not range checked.
const BlendTreeConstant* BlendTreeOf(const StateConstant& state, uint32_t motionSet)
{
    const int32_t k = state.m_BlendTreeConstantIndexArray[motionSet];
    if (k < 0 || uint32_t(k) >= state.m_BlendTreeCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(k)].Get();
}

// Each list holds up to capacity clips. Appending does not check this, so the blend tree outputs
// that feed the lists must not be able to hold more leaves than the lists do.
StateClipList* CreateClipLists(uint32_t motionSets, uint32_t capacity, memory::Allocator& allocator)
{
    StateClipList* lists = memory::ConstructArray<StateClipList>(allocator, motionSets, 8);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        lists[m].m_ClipIndex = memory::ConstructArray<uint32_t>(allocator, capacity, 4);
        lists[m].m_Weight = memory::ConstructArray<float>(allocator, capacity, 4);
        lists[m].m_Reverse = memory::ConstructArray<bool>(allocator, capacity, 1);
        lists[m].m_Mirror = memory::ConstructArray<bool>(allocator, capacity, 1);
        lists[m].m_CycleOffset = memory::ConstructArray<float>(allocator, capacity, 4);
    }
    return lists;
}

// motionSets must be the count the lists were created with, since it decides how many inner arrays
// are freed.
void DestroyClipLists(StateClipList* lists, uint32_t motionSets, memory::Allocator& allocator)
{
    if (lists == nullptr)
        return;
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        memory::Free(allocator, lists[m].m_ClipIndex);
        memory::Free(allocator, lists[m].m_Weight);
        memory::Free(allocator, lists[m].m_Reverse);
        memory::Free(allocator, lists[m].m_Mirror);
        memory::Free(allocator, lists[m].m_CycleOffset);
    }
    memory::Free(allocator, lists);
}

void DestroyTransition(TransitionConstant* transition, memory::Allocator& allocator)
{
    if (transition == nullptr)
        return;
    // Conditions are separate allocations behind an array of pointers, so they go before the
    // array. The null test lets a transition with a count but no array be destroyed.
    for (uint32_t c = 0; c < transition->m_ConditionConstantCount && !transition->m_ConditionConstantArray.IsNull();
         ++c)
        memory::Free(allocator, transition->m_ConditionConstantArray[c].Get());
    memory::Free(allocator, transition->m_ConditionConstantArray.Get());
    memory::Free(allocator, transition);
}

// The state's blend trees into its clip lists; returns the duration before
// speed (the blend trees' weighted durations, shared among motion sets by
// the synced layers' weights).
float EvaluateStateBlendTrees(const StateConstant& state, StateOutput& output, MotionSetBlendTrees& trees,
                              const ValueArrayConstant* parameters, const StateMachineInput& input, float factor,
                              const ControllerClipSet& clipSet)
{
    float duration = 0.0f;
    // The state and the workspace may differ in their number of motion sets; only those present in
    // both are evaluated.
    const uint32_t motionSets = std::min(state.m_MotionSetCount, trees.m_Count);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const BlendTreeConstant* tree = BlendTreeOf(state, m);
        if (tree == nullptr)
            continue;
        const LeafInfoConstant& leafInfo = state.m_LeafInfoArray[m];
        BlendTreeMemory& treeMemory = *trees.m_Memories[m];
        // Set before every evaluation, because the tree memory belongs to the motion set and is
        // used for whichever state is evaluated.
        treeMemory.m_Parameters = parameters;
        treeMemory.m_Values = input.m_Values;
        BlendTreeOutput& treeOutput = *trees.m_Outputs[m];
        EvaluateBlendTree(*tree, treeMemory, treeOutput, *trees.m_Workspaces[m], clipSet, leafInfo.m_IndexOffset);

        StateClipList& list = output.m_ClipLists[m];
        uint32_t cursor = 0;
        for (int32_t l = 0; l < treeOutput.m_Capacity; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput.m_LeafArray[l];
            if (leaf.m_ClipID == -1)
                break;
            // Leaves come in tree order: their IDs are searched forward only.
            uint32_t p = cursor;
            while (p < leafInfo.m_IDCount && leafInfo.m_IDArray[p] != uint32_t(leaf.m_ClipID))
                ++p;
            if (p >= leafInfo.m_IDCount)
            {
                // A leaf whose ID is not found moves the cursor to the end, so the leaves after it
                // are dropped as well. With IDs {5, 9, 5}, two leaves of clip 5 take entries 0 and
                // 2, which is why the cursor moves past each match.
                cursor = leafInfo.m_IDCount;
                continue;
            }
            const uint32_t n = list.m_Count++;
            // The list stores the position in the ID table plus the state's offset, not the clip
            // ID, so two leaves with the same clip keep separate entries.
            list.m_ClipIndex[n] = leafInfo.m_IndexOffset + p;
            list.m_Weight[n] = leaf.m_Weight * factor;
            // State settings combine with those of the leaf instead of replacing them: a negative
            // speed reverses a forward leaf and turns a reversed one forward again. Mirroring
            // works the same way.
            list.m_Reverse[n] = state.m_Speed < 0.0f ? !leaf.m_Reverse : leaf.m_Reverse;
            list.m_Mirror[n] = state.m_Mirror ? !leaf.m_Mirror : leaf.m_Mirror;
            list.m_CycleOffset[n] = leaf.m_CycleOffset + state.m_CycleOffset;
            cursor = p + 1;
        }

        // A synced layer of higher motion set takes its weight's share of the
        // timing from the ones below it.
        float w = 1.0f;
        // Each higher set with a tree leaves 1 - weight of the timing to those below. With weights
        // {1, 0.25} and durations 2 and 1, set 0 adds 0.75 · 2 · 1 = 1.5 and set 1 adds 1 · 0.25 =
        // 0.25, together 1.75.
        for (uint32_t j = motionSets; j-- > m + 1;)
            if (BlendTreeOf(state, j) != nullptr)
                w -= w * input.m_MotionSetWeights[j];
        duration += w * treeOutput.m_Duration * input.m_MotionSetWeights[m];
    }
    return duration;
}

void EvaluateState(const StateConstant& state, const ValueArrayConstant* parameters, const StateMachineInput& input,
                   StateMachineMemory& memory, StateOutput& output, MotionSetBlendTrees& trees, bool next,
                   const ControllerClipSet& clipSet, StateRequest& request)
{
    // Lists are appended to, so they must be emptied first; this also leaves sets without a tree
    // at zero clips.
    for (uint32_t m = 0; m < trees.m_Count; ++m)
        output.m_ClipLists[m].m_Count = 0;
    output.m_IKOnFeet = state.m_IKOnFeet;

    // A speed of 0 stops the state's time (infinite duration).
    const float speed = std::fabs(state.m_Speed);
    // The sign of the speed has no part in the duration, as it has already gone into each clip's
    // reverse flag. A base of 2 at speed 0.5 lasts 4, so a time step of 0.1 advances the state by
    // 0.025.
    const float base = EvaluateStateBlendTrees(state, output, trees, parameters, input, 1.0f, clipSet);
    const float duration = speed == 0.0f ? std::numeric_limits<float>::infinity() : base / speed;
    // A state without any clip length has duration 0; a scale of 1 avoids the division by 0 and
    // lets its time run in input time units.
    const float scale = duration == 0.0f ? 1.0f : duration;
    const float delta = input.m_DeltaTime / scale;

    // A pending start with state ID 0 sets the time of the state being evaluated, and is used up
    // here. A non-zero ID names another state and is left for EvaluateStateMachine. The start
    // offset is in time units, so it is divided by this state's own duration.
    if (memory.m_ActiveGotoState && request.m_StateID == 0)
    {
        const float t = request.m_NormalizedTime + request.m_StartTimeOffset / scale;
        output.m_Time = t;
        // Placing the previous time one step back gives the first step the same time span as any
        // later one.
        output.m_PreviousTime = t - delta;
        memory.m_ActiveGotoState = false;
        request.m_StartTimeOffset = 0.0f;
    }
    else
    {
        const float p = next ? memory.m_NextStatePreviousTime : memory.m_CurrentStatePreviousTime;
        // Time is not wrapped at 1 but keeps counting loops, which exit times above 1 depend on.
        output.m_Time = p + delta;
        output.m_PreviousTime = p;
    }
    // Current and next state keep separate times and durations, so both can advance during a blend
    // and the next one's can be taken over when it ends.
    if (next)
    {
        memory.m_NextStatePreviousTime = output.m_Time;
        memory.m_NextStateDuration = duration;
    }
    else
    {
        memory.m_CurrentStatePreviousTime = output.m_Time;
        memory.m_CurrentStateDuration = duration;
    }
}

bool HasClips(const StateOutput& output, uint32_t motionSet) { return output.m_ClipLists[motionSet].m_Count > 0; }

// Tells whether the step from previousTime to time crossed exitTime, and by how much. The interval
// excludes its start and includes its end, so an exit time met exactly at the end of one step is
// not met again at the start of the next.
bool ExitTimePasses(float exitTime, float time, float previousTime, float& excess)
{
    // Above 1 the exit time counts loops and is compared with the unwrapped time, so it is crossed
    // once; up to 1 it is compared within the loop and can be crossed in every loop.
    if (exitTime > 1.0f)
    {
        if (previousTime < exitTime && exitTime <= time)
        {
            excess = time - exitTime;
            return true;
        }
        return false;
    }
    const float a = std::fmod(previousTime, 1.0f);
    const float b = std::fmod(time, 1.0f);
    const bool wrapped = a > b;
    // A step over the loop point is tested against both of its loops. From 0.9 to 1.1, a is 0.9
    // and b is 0.1: exit time 0.95 lies in (0.9, 1.1] with excess 0.15, and 0.05 lies in (-0.1,
    // 0.1] with excess 0.05.
    const float lo = wrapped ? a - 1.0f : a;
    const float hi = wrapped ? b + 1.0f : b;
    if (lo < exitTime && exitTime <= b)
    {
        excess = b - exitTime;
        return true;
    }
    if (a < exitTime && exitTime <= hi)
    {
        excess = hi - exitTime;
        return true;
    }
    return false;
}

// The parameter's constant entry, or null.
const ValueConstant* FindParameter(const ValueArrayConstant* parameters, uint32_t id)
{
    const int32_t index = FindValueIndex(parameters, id);
    return index < 0 ? nullptr : &parameters->m_ValueArray[uint32_t(index)];
}

bool ConditionPasses(const ConditionConstant& condition, const ValueArrayConstant* parameters,
                     const ValueArray& values, float time, float previousTime, float& excess)
{
    const uint32_t mode = condition.m_ConditionMode;
    // Exit times come first because they read no parameter. They are also the only conditions that
    // write excess; the others leave it as it was.
    if (mode == kConditionExitTime)
        return ExitTimePasses(condition.m_ExitTime, time, previousTime, excess);
    if (mode < kConditionIfTrue || mode > kConditionNotEqual)
        return false;
    const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const uint32_t slot = parameter->m_Index;
    const uint32_t type = parameter->m_Type;
    // A parameter outside its slot (values of another constant) never passes.
    if (slot >= ValueArraySlotCount(values, type))
        return false;
    switch (mode)
    {
    case kConditionEqual:
    case kConditionNotEqual: {
        // Equality is offered for integers only. A parameter of an unsuitable type makes a
        // condition fail, here and in the cases below, even for the negated modes.
        if (type != uint32_t(ValueType::Int))
            return false;
        const float x = float(values.m_IntValues[slot]);
        return mode == kConditionEqual ? x == condition.m_EventThreshold : x != condition.m_EventThreshold;
    }
    case kConditionIfTrue:
    case kConditionIfFalse: {
        // Triggers share the bool slots and are only read here; they are flagged for reset when a
        // transition completes.
        if (type != uint32_t(ValueType::Bool) && type != uint32_t(ValueType::Trigger))
            return false;
        const bool b = values.m_BoolValues[slot];
        return mode == kConditionIfTrue ? b : !b;
    }
    default: { // Greater, Less
        float x;
        if (type == uint32_t(ValueType::Int))
            x = float(values.m_IntValues[slot]);
        else if (type == uint32_t(ValueType::Float))
            x = values.m_FloatValues[slot];
        else
            return false;
        return mode == kConditionGreater ? x > condition.m_EventThreshold : x < condition.m_EventThreshold;
    }
    }
}

void StartTransition(StateMachineMemory& memory, uint32_t destination, uint32_t id, float duration, float offset)
{
    // Must read m_InTransition before the next line sets it, as this is how a transition that
    // replaces a running one is recognised. The current state index stays as it is until the blend
    // completes. The transition time is left to the callers, which start it differently.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_NextStateIndex = destination;
    memory.m_TransitionId = id;
    memory.m_TransitionDuration = duration;
    memory.m_TransitionOffset = offset;
}

// Pass A over any-state transitions [0, anyEnd), pass B over the current
// state's own [0, ownEnd); the first that fires starts. Returns whether one
// fired, with its exit-time excess.
bool SearchTransitions(const StateMachineConstant& constant, const StateConstant& state, uint32_t current,
                       uint32_t anyEnd, uint32_t ownEnd, const ValueArrayConstant* parameters,
                       const ValueArray& values, const StateOutput& output, StateMachineMemory& memory,
                       StateRequest& request, float& excess)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const uint32_t end = pass == 0 ? anyEnd : ownEnd;
        for (uint32_t i = 0; i < end; ++i)
        {
            const TransitionConstant& transition =
                pass == 0 ? *constant.m_AnyStateTransitionConstantArray[i] : *state.m_TransitionConstantArray[i];
            const ConditionResult result =
                EvaluateConditions(transition, parameters, values, output.m_Time, output.m_PreviousTime);
            // Array order is priority, so a transition that may not lead back to the current state
            // is passed over and the search goes on with the next one.
            if (!result.m_Passed ||
                (!transition.m_CanTransitionToSelf && transition.m_DestinationState == current))
                continue;
            // Any-state transitions are stored with a base added to their index, so that one ID
            // tells which array to look in. StateMachineGetTransition undoes this.
            StartTransition(memory, transition.m_DestinationState, pass == 0 ? kAnyStateTransitionBase + i : i,
                            transition.m_TransitionDuration, transition.m_TransitionOffset);
            memory.m_TransitionTime = 0.0f;
            // Hands the start of the next state to EvaluateState, which picks it up later in the
            // same step because the ID is 0. The excess is a fraction of the current state's
            // length and is turned into time: 0.1 of a state lasting 2 becomes 0.2, which is 0.05
            // of a next state lasting 4.
            memory.m_ActiveGotoState = true;
            request.m_StateID = 0;
            request.m_NormalizedTime = memory.m_TransitionOffset;
            request.m_StartTimeOffset = result.m_Excess * memory.m_CurrentStateDuration;
            excess = result.m_Excess;
            return true;
        }
    }
    return false;
}

// Flags the triggers a completed transition consumed.
void FlagConsumedTriggers(const TransitionConstant* transition, const ValueArrayConstant* parameters, bool* flags)
{
    if (transition == nullptr || flags == nullptr)
        return;
    for (uint32_t c = 0; c < transition->m_ConditionConstantCount; ++c)
    {
        const ConditionConstant& condition = *transition->m_ConditionConstantArray[c];
        // Only a trigger required to be true counts as used up; one tested for false stays
        // untouched. The flags are indexed by the parameter's value slot, not by its position in
        // the constant.
        if (condition.m_ConditionMode != kConditionIfTrue)
            continue;
        const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
        if (parameter != nullptr && parameter->m_Type == uint32_t(ValueType::Trigger))
            flags[parameter->m_Index] = true;
    }
}
} // namespace

// Accepts either kind of ID. When several states match, the lowest index wins; -1 means none does.
int32_t StateMachineFindState(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = StateAt(constant, s);
        if (state.m_PathID == id || state.m_NameID == id)
            return int32_t(s);
    }
    return -1;
}

const TransitionConstant* StateMachineGetTransition(const StateMachineConstant& constant, const StateConstant& state,
                                                    uint32_t index)
{
    // The tests run from the highest ID range down, since a requested transition would also pass
    // the any-state test. It has no constant, so the result is null. ID 0 is both the first own
    // transition and the idle value, so an ID means something only while m_InTransition is set.
    if (index >= kRequestedTransition)
        return nullptr;
    if (index >= kAnyStateTransitionBase)
        return constant.m_AnyStateTransitionConstantArray[index - kAnyStateTransitionBase].Get();
    return state.m_TransitionConstantArray[index].Get();
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = memory::Construct<StateMachineMemory>(allocator, 8);
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray = memory::ConstructArray<float>(allocator, constant.m_MotionSetCount, 4);
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    memory::Free(allocator, memory->m_MotionSetAutoWeightArray.Get());
    memory::Free(allocator, memory);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator)
{
    // The node workspaces are reused for every state, so they are sized for the largest tree of
    // any state and motion set.
    uint32_t nodeCount = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = StateAt(constant, s);
        for (uint32_t m = 0; m < state.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = BlendTreeOf(state, m))
                nodeCount = std::max(nodeCount, tree->m_NodeCount);
    }
    StateMachineWorkspace* workspace = memory::Construct<StateMachineWorkspace>(allocator, 8);
    workspace->m_BlendTreeNodeCount = nodeCount;
    MotionSetBlendTrees* trees = memory::Construct<MotionSetBlendTrees>(allocator, 8);
    const uint32_t n = constant.m_MotionSetCount;
    trees->m_Count = n;
    trees->m_Memories = memory::ConstructArray<BlendTreeMemory*>(allocator, n, 8);
    trees->m_Outputs = memory::ConstructArray<BlendTreeOutput*>(allocator, n, 8);
    trees->m_Workspaces = memory::ConstructArray<BlendTreeWorkspace*>(allocator, n, 8);
    for (uint32_t m = 0; m < n; ++m)
    {
        trees->m_Memories[m] = CreateBlendTreeMemory(nullptr, allocator);
        // This capacity limits how many leaves are copied into a clip list, so the output must be
        // created with a leafCapacity at least as large.
        trees->m_Outputs[m] = CreateBlendTreeOutput(int32_t(leafCapacity), allocator);
        trees->m_Workspaces[m] = CreateBlendTreeWorkspace(nodeCount, allocator);
    }
    workspace->m_BlendTrees = trees;
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    // The parameters and trigger flags the workspace points to are not freed here, so they must be
    // released elsewhere if they need it.
    if (workspace == nullptr)
        return;
    if (MotionSetBlendTrees* trees = workspace->m_BlendTrees)
    {
        for (uint32_t m = 0; m < trees->m_Count; ++m)
        {
            DestroyBlendTreeMemory(trees->m_Memories[m], allocator);
            DestroyBlendTreeOutput(trees->m_Outputs[m], allocator);
            DestroyBlendTreeWorkspace(trees->m_Workspaces[m], allocator);
        }
        memory::Free(allocator, trees->m_Memories);
        memory::Free(allocator, trees->m_Outputs);
        memory::Free(allocator, trees->m_Workspaces);
        memory::Free(allocator, trees);
    }
    memory::Free(allocator, workspace);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = memory::Construct<StateMachineOutput>(allocator, 8);
    output->m_MotionSetCount = constant.m_MotionSetCount;
    output->m_LeafCapacity = leafCapacity;
    // Current and next state need separate lists, because during a blend both are filled in one
    // step and read together afterwards.
    output->m_Current.m_ClipLists = CreateClipLists(constant.m_MotionSetCount, leafCapacity, allocator);
    output->m_Next.m_ClipLists = CreateClipLists(constant.m_MotionSetCount, leafCapacity, allocator);
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyClipLists(output->m_Next.m_ClipLists, output->m_MotionSetCount, allocator);
    DestroyClipLists(output->m_Current.m_ClipLists, output->m_MotionSetCount, allocator);
    memory::Free(allocator, output);
}

void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Children are freed before the array that holds their pointers. The null tests in the loops
    // allow a constant that has counts but lacks some arrays or states.
    for (uint32_t s = 0; s < constant->m_StateConstantCount && !constant->m_StateConstantArray.IsNull(); ++s)
    {
        StateConstant* state = constant->m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t t = 0; t < state->m_TransitionConstantCount && !state->m_TransitionConstantArray.IsNull(); ++t)
            DestroyTransition(state->m_TransitionConstantArray[t].Get(), allocator);
        memory::Free(allocator, state->m_TransitionConstantArray.Get());
        // The leaf infos sit directly in their array, so only their ID tables are freed one by
        // one.
        for (uint32_t m = 0; m < state->m_MotionSetCount && !state->m_LeafInfoArray.IsNull(); ++m)
            memory::Free(allocator, state->m_LeafInfoArray[m].m_IDArray.Get());
        memory::Free(allocator, state->m_LeafInfoArray.Get());
        memory::Free(allocator, state->m_BlendTreeConstantIndexArray.Get());
        for (uint32_t b = 0; b < state->m_BlendTreeCount && !state->m_BlendTreeConstantArray.IsNull(); ++b)
            DestroyBlendTreeConstant(state->m_BlendTreeConstantArray[b].Get(), allocator);
        memory::Free(allocator, state->m_BlendTreeConstantArray.Get());
        memory::Free(allocator, state);
    }
    memory::Free(allocator, constant->m_StateConstantArray.Get());
    for (uint32_t t = 0;
         t < constant->m_AnyStateTransitionConstantCount && !constant->m_AnyStateTransitionConstantArray.IsNull(); ++t)
        DestroyTransition(constant->m_AnyStateTransitionConstantArray[t].Get(), allocator);
    memory::Free(allocator, constant->m_AnyStateTransitionConstantArray.Get());
    memory::Free(allocator, constant);
}

ConditionResult EvaluateConditions(const TransitionConstant& transition, const ValueArrayConstant* parameters,
                                   const ValueArray& values, float time, float previousTime)
{
    ConditionResult result;
    // A transition without conditions never passes. Otherwise all must pass, and the first failure
    // ends the loop. The excess may be filled in even when a later condition fails, so it is
    // meaningful only together with m_Passed.
    result.m_Passed = transition.m_ConditionConstantCount > 0;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        result.m_Passed = ConditionPasses(*transition.m_ConditionConstantArray[c], parameters, values, time,
                                          previousTime, result.m_Excess);
        if (!result.m_Passed)
            break;
    }
    return result;
}

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const ControllerClipSet& clipSet)
{
    const uint32_t motionSets = std::min(memory.m_MotionSetCount, output.m_MotionSetCount);
    float* weights = memory.m_MotionSetAutoWeightArray.Get();
    output.m_Blend = 0.0f;
    // Emptied before any early return, so clips of an earlier step cannot remain in the output
    // when there is no state or no transition.
    for (uint32_t m = 0; m < output.m_MotionSetCount; ++m)
    {
        output.m_Current.m_ClipLists[m].m_Count = 0;
        output.m_Next.m_ClipLists[m].m_Count = 0;
    }
    if (constant.m_StateConstantCount == 0)
    {
        std::fill(weights, weights + memory.m_MotionSetCount, 0.0f);
        return;
    }
    // The caller supplies the layer's request slot; without one nothing is requested.
    StateRequest spare;
    StateRequest& request = input.m_Request != nullptr ? *input.m_Request : spare;
    const ValueArrayConstant* parameters = workspace.m_Parameters;
    MotionSetBlendTrees& trees = *workspace.m_BlendTrees;
    // Without values there are no slots, so each condition on a parameter fails its slot test;
    // exit times still work.
    static const ValueArray noValues;
    const ValueArray& values = input.m_Values != nullptr ? *input.m_Values : noValues;

    const uint32_t current = memory.m_CurrentStateIndex;
    const StateConstant& state = StateAt(constant, current);
    // Must run before the transitions are tested, since exit times compare against the times it
    // produces. It also uses up a pending start with ID 0, so any start still pending afterwards
    // names a state.
    EvaluateState(state, parameters, input, memory, output.m_Current, trees, false, clipSet, request);
    // Kept in a local as the length by which the transition's progress is measured below.
    const float currentDuration = memory.m_CurrentStateDuration;

    for (uint32_t m = 0; m < motionSets; ++m)
        weights[m] = HasClips(output.m_Current, m) ? 1.0f : 0.0f;

    bool fired = false;
    float excess = 0.0f;
    // An ID that matches no state gives -1, and the step goes on with the ordinary transitions.
    const int32_t requested = memory.m_ActiveGotoState && request.m_StateID != 0
                                  ? StateMachineFindState(constant, request.m_StateID)
                                  : -1;
    if (requested >= 0)
    {
        // A request starts even over a running transition, atomic or not. Clearing the flag makes
        // EvaluateState continue from the next state's previous time, which is therefore set here.
        memory.m_ActiveGotoState = false;
        StartTransition(memory, uint32_t(requested), kRequestedTransition, request.m_TransitionDuration,
                        request.m_NormalizedTime);
        memory.m_TransitionTime = request.m_TransitionTime;
        memory.m_NextStatePreviousTime = request.m_TransitionTime + request.m_NormalizedTime;
    }
    else if (memory.m_TransitionId != kRequestedTransition)
    {
        uint32_t anyEnd = constant.m_AnyStateTransitionConstantCount;
        uint32_t ownEnd = state.m_TransitionConstantCount;
        // A running transition yields only to those of higher priority. With own transition 2
        // running, all any-state transitions and own 0 and 1 are tested; with any-state transition
        // 2 running, only any-state 0 and 1. An atomic one yields to none.
        if (memory.m_InTransition)
        {
            const TransitionConstant* running = StateMachineGetTransition(constant, state, memory.m_TransitionId);
            if (running != nullptr && running->m_Atomic)
                anyEnd = ownEnd = 0;
            else if (memory.m_TransitionId >= kAnyStateTransitionBase)
            {
                anyEnd = memory.m_TransitionId - kAnyStateTransitionBase;
                ownEnd = 0;
            }
            else
                ownEnd = memory.m_TransitionId;
        }
        fired = SearchTransitions(constant, state, current, anyEnd, ownEnd, parameters, values, output.m_Current,
                                  memory, request, excess);
    }

    if (!memory.m_InTransition)
        return;
    // On the step a transition fires, only the time past the exit point belongs to it, so the
    // excess replaces the full step. Transition durations are fractions of the current state: a
    // step of 0.1 in a state lasting 2 is 0.05, which advances a transition of 0.25 by 0.2.
    const float delta = fired ? 0.0f : input.m_DeltaTime / (currentDuration == 0.0f ? 1.0f : currentDuration);
    // A duration of 0 completes the transition in this same step and avoids the division.
    if (memory.m_TransitionDuration == 0.0f)
        memory.m_TransitionTime += 1.0f;
    else
        memory.m_TransitionTime += (delta + excess) / memory.m_TransitionDuration;
    output.m_Blend = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    // Overwrites the shared blend trees, which is possible because the current state's clips have
    // already been copied to its own lists.
    EvaluateState(StateAt(constant, memory.m_NextStateIndex), parameters, input, memory, output.m_Next, trees, true,
                  clipSet, request);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const bool inCurrent = HasClips(output.m_Current, m);
        const bool inNext = HasClips(output.m_Next, m);
        // A motion set with clips in only one of the two states fades out or in with the blend.
        // With clips in both it keeps the weight 1 set above, and with none it stays 0.
        if (inCurrent && !inNext)
            weights[m] = 1.0f - output.m_Blend;
        else if (!inCurrent && inNext)
            weights[m] = output.m_Blend;
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        // Must come before the reset below, which clears the transition ID, and needs the state
        // the transition started from. Triggers are flagged only now, so they are still set while
        // the blend runs.
        FlagConsumedTriggers(StateMachineGetTransition(constant, state, memory.m_TransitionId), parameters,
                             workspace.m_TriggerResetFlags);
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionId = 0;
        memory.m_TransitionDuration = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        // The next state becomes current together with its time and duration, so the following
        // step continues it without a jump.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_InInterruptedTransition = false;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        // The output lists are not swapped: the old state is still in m_Current for this step, and
        // a blend of 1 gives the whole weight to m_Next.
        output.m_Blend = 1.0f;
    }
}
} // namespace vorlix
