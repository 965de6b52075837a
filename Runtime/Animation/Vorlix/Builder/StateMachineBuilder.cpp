/*
 * Turns plain descriptions into a tree of constant records, working from the machine down through
 * its states and transitions to their conditions. Each level allocates its record and a pointer
 * array sized from the description's vector, fills the array by calling the next builder, then
 * links it into the record. Array counts come from those same vectors, so a count and its array
 * agree by construction. Records refer to other states by number and to child records by pointer.
 */
#include "Runtime/Animation/Vorlix/Builder/StateMachineBuilder.h"

namespace vorlix
{
namespace builder
{
namespace
{
// The array comes back unfilled; the callers below assign each element before they link the array
// into its record.
template<class T>
OffsetPtr<T>* PointerArray(size_t count, memory::Allocator& allocator)
{
    return memory::ConstructArray<OffsetPtr<T>>(allocator, count, 8);
}

// Serves both a state's own transitions and the any-state ones. The destination stays a number, so
// a transition can lead to a state that is built later, or to its own.
TransitionConstant* BuildTransition(const TransitionDesc& desc, memory::Allocator& allocator)
{
    TransitionConstant* transition = memory::Construct<TransitionConstant>(allocator, 8);
    transition->m_ConditionConstantCount = uint32_t(desc.conditions.size());
    OffsetPtr<ConditionConstant>* conditions = PointerArray<ConditionConstant>(desc.conditions.size(), allocator);
    for (size_t c = 0; c < desc.conditions.size(); ++c)
    {
        ConditionConstant* condition = memory::Construct<ConditionConstant>(allocator, 4);
        condition->m_ConditionMode = desc.conditions[c].mode;
        condition->m_EventID = desc.conditions[c].parameter;
        condition->m_EventThreshold = desc.conditions[c].threshold;
        condition->m_ExitTime = desc.conditions[c].exitTime;
        conditions[c] = condition;
    }
    transition->m_ConditionConstantArray = conditions;
    transition->m_DestinationState = desc.destination;
    transition->m_TransitionDuration = desc.duration;
    transition->m_TransitionOffset = desc.offset;
    transition->m_Atomic = desc.atomic;
    transition->m_CanTransitionToSelf = desc.canTransitionToSelf;
    return transition;
}

StateConstant* BuildState(const StateDesc& desc, memory::Allocator& allocator)
{
    StateConstant* state = memory::Construct<StateConstant>(allocator, 8);
    state->m_TransitionConstantCount = uint32_t(desc.transitions.size());
    OffsetPtr<TransitionConstant>* transitions = PointerArray<TransitionConstant>(desc.transitions.size(), allocator);
    for (size_t t = 0; t < desc.transitions.size(); ++t)
        transitions[t] = BuildTransition(desc.transitions[t], allocator);
    state->m_TransitionConstantArray = transitions;

    // Indices and leaf infos have one entry per motion set, while the tree array holds just the
    // trees that exist. With motion sets A, empty, B the indices are 0, -1, 1 and the tree count
    // is 2.
    const size_t motionSets = desc.motionSets.size();
    state->m_MotionSetCount = uint32_t(motionSets);
    int32_t* indices = memory::ConstructArray<int32_t>(allocator, motionSets, 4);
    LeafInfoConstant* leafInfos = memory::ConstructArray<LeafInfoConstant>(allocator, motionSets, 8);
    std::vector<BlendTreeConstant*> trees;
    for (size_t m = 0; m < motionSets; ++m)
    {
        const MotionSetDesc& set = desc.motionSets[m];
        leafInfos[m].m_IndexOffset = set.indexOffset;
        if (set.tree.empty())
        {
            // The leaf info of an empty set gets its index offset and no IDs; its entry still has
            // to exist, because leaf infos are found by motion set and not by tree.
            indices[m] = -1;
            continue;
        }
        // Taken before the push, so the size is the position the new tree is about to get.
        indices[m] = int32_t(trees.size());
        trees.push_back(BuildBlendTree(set.tree, allocator));
        // Clip IDs follow node order and duplicates stay: nodes with clips 7, none, 7 give the IDs
        // 7, 7 and a count of 2. Each leaf thus keeps an entry of its own.
        std::vector<uint32_t> ids;
        for (const BlendTreeNodeDesc& node : set.tree)
            if (node.clipID != kBlendTreeNoClip)
                ids.push_back(node.clipID);
        leafInfos[m].m_IDCount = uint32_t(ids.size());
        uint32_t* idArray = memory::ConstructArray<uint32_t>(allocator, ids.size(), 4);
        std::copy(ids.begin(), ids.end(), idArray);
        leafInfos[m].m_IDArray = idArray;
    }
    state->m_BlendTreeConstantIndexArray = indices;
    state->m_LeafInfoArray = leafInfos;
    state->m_BlendTreeCount = uint32_t(trees.size());
    // Allocated after the loop, since the number of trees is known once the empty sets have been
    // passed over.
    OffsetPtr<BlendTreeConstant>* treeArray = PointerArray<BlendTreeConstant>(trees.size(), allocator);
    for (size_t b = 0; b < trees.size(); ++b)
        treeArray[b] = trees[b];
    state->m_BlendTreeConstantArray = treeArray;
    state->m_NameID = desc.nameID;
    state->m_PathID = desc.pathID;
    state->m_Speed = desc.speed;
    state->m_CycleOffset = desc.cycleOffset;
    state->m_IKOnFeet = desc.ikOnFeet;
    state->m_Mirror = desc.mirror;
    return state;
}
} // namespace

StateMachineConstant* BuildStateMachine(const StateMachineDesc& desc, memory::Allocator& allocator)
{
    StateMachineConstant* constant = memory::Construct<StateMachineConstant>(allocator, 8);
    constant->m_StateConstantCount = uint32_t(desc.states.size());
    // Position s in this array is state s of the description; reordering here would break the
    // numbers that refer to states.
    OffsetPtr<StateConstant>* states = PointerArray<StateConstant>(desc.states.size(), allocator);
    for (size_t s = 0; s < desc.states.size(); ++s)
        states[s] = BuildState(desc.states[s], allocator);
    constant->m_StateConstantArray = states;
    constant->m_AnyStateTransitionConstantCount = uint32_t(desc.anyStateTransitions.size());
    OffsetPtr<TransitionConstant>* any = PointerArray<TransitionConstant>(desc.anyStateTransitions.size(), allocator);
    for (size_t t = 0; t < desc.anyStateTransitions.size(); ++t)
        any[t] = BuildTransition(desc.anyStateTransitions[t], allocator);
    constant->m_AnyStateTransitionConstantArray = any;
    constant->m_DefaultState = desc.defaultState;
    // Copied from the description, not counted from the states. Each state stores the size of its
    // own motion set list, so the caller has to keep the two in step.
    constant->m_MotionSetCount = desc.motionSetCount;
    return constant;
}
} // namespace builder
} // namespace vorlix
