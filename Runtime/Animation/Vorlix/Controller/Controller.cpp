/*
 * Builds and frees what an Animator needs to run a controller: a clip set shared through the
 * controller, then per-Animator memory, clip memories and workspace. The clip set comes first,
 * because walking the blend trees gives the leaf capacity that sizes the leaf slots, the state
 * machine outputs and the clip infos. Value arrays and masks are shaped by the dynamic values
 * constant passed in, so one blend step can hand its result to the next. Human poses and motion
 * outputs exist just for avatars that use them and are null otherwise. Each create function pairs
 * with a destroy function that accepts null and must get the same allocator.
 */
#include "Runtime/Animation/Vorlix/Controller/Controller.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/BlendTree/BlendTree.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <algorithm>

namespace vorlix
{
namespace
{
// Gives null both for a layer without a machine and for an index past the array, so the caller
// needs a single test before it walks the states.
const StateMachineConstant* LayerStateMachine(const ControllerConstant& controller, const LayerConstant& layer)
{
    if (layer.m_StateMachineIndex == kNoStateMachine || layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return nullptr;
    return controller.m_StateMachineArray[layer.m_StateMachineIndex].Get();
}

// The caller owns the result and releases it with a plain memory::Free. The reset follows
// construction at once, so a motion is in its reset state before any blend reads it.
MotionOutput* CreateMotion(memory::Allocator& allocator)
{
    MotionOutput* motion = memory::Construct<MotionOutput>(allocator, 16);
    ResetMotionOutput(*motion);
    return motion;
}

// The count of a node: itself as a leaf, plus what its children can weigh
// together (all of them in 2D, two neighbours at most in 1D).
uint32_t NodeLeafCount(const BlendTreeConstant& tree, uint32_t index)
{
    const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
    // A node that carries a clip counts as one leaf, so a childless leaf returns 1 and a childless
    // node without a clip returns 0.
    uint32_t count = node.m_ClipID != kBlendTreeNoClip ? 1 : 0;
    // Outside 1D blending any number of children may have weight in the same evaluation, so their
    // counts add up. Children with 1, 3 and 2 leaves give 6.
    if (node.m_BlendType != Simple1D)
    {
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            count += NodeLeafCount(tree, node.m_ChildIndices[c]);
        return count;
    }
    // In 1D the weight lies between two adjacent children, so the largest sum of neighbours is
    // enough. Children with 1, 3 and 2 leaves give sums 1, 4 and 5, so the result is 5 rather than
    // 6. With previous starting at 0, a single child is counted alone.
    uint32_t best = count, previous = 0;
    for (uint32_t c = 0; c < node.m_ChildCount; ++c)
    {
        const uint32_t current = NodeLeafCount(tree, node.m_ChildIndices[c]);
        best = std::max(best, previous + current);
        previous = current;
    }
    return best;
}
} // namespace

// Starts at node 0, the root, and recurses through the child indices, so the tree must not contain
// a cycle. An empty tree gives 0.
uint32_t GetMaxBlendedLeafCount(const BlendTreeConstant& tree)
{
    return tree.m_NodeCount == 0 ? 0 : NodeLeafCount(tree, 0);
}

ControllerClipSet* CreateControllerClipSet(const ControllerConstant& controller, uint32_t clipCount,
                                           memory::Allocator& allocator)
{
    ControllerClipSet* set = memory::Construct<ControllerClipSet>(allocator, 8);
    uint32_t largest = 0;
    // Looks for the largest tree over all layers instead of a sum, because the leaf scratch holds
    // one layer at a time.
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const StateMachineConstant* machine = LayerStateMachine(controller, *controller.m_LayerArray[l]);
        if (machine == nullptr)
            continue;
        for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine->m_StateConstantArray[s];
            // All blend trees of a state are measured, whichever motion set they serve, so the
            // capacity also covers synced layers that play another tree of the same state. Null
            // trees add nothing.
            for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
                if (const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[b].Get())
                    largest = std::max(largest, GetMaxBlendedLeafCount(*tree));
        }
    }
    // During a transition the current and the next state each need their own leaves. A largest
    // tree of 5 leaves gives 10 slots; a controller without any leaf still gets 2, so the scratch
    // is not empty.
    set->m_LeafCapacity = largest == 0 ? 2 : 2 * largest;
    set->m_LayerCount = controller.m_LayerCount;
    set->m_ClipCount = clipCount;
    set->m_Entries = memory::ConstructArray<ClipSetEntry>(allocator, clipCount, 8);
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    set->m_ParameterCount = parameters != nullptr ? parameters->m_Count : 0;
    set->m_ParameterMap = memory::ConstructArray<int32_t>(allocator, set->m_ParameterCount, 4);
    // Index 0 is a valid dynamic value, so an unbound parameter has to be marked with -1 before
    // the binding fills the map.
    std::fill(set->m_ParameterMap, set->m_ParameterMap + set->m_ParameterCount, -1);
    set->m_LayerMasks = memory::ConstructArray<ValueArrayMask*>(allocator, controller.m_LayerCount, 8);
    return set;
}

void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The masks belong to the set, one per layer, so they go before the array that holds them. The
    // null test covers a set without a mask array.
    for (uint32_t l = 0; l < set->m_LayerCount && set->m_LayerMasks != nullptr; ++l)
        DestroyValueArrayMask(set->m_LayerMasks[l], allocator);
    for (uint32_t e = 0; e < set->m_ClipCount; ++e)
    {
        ClipSetEntry& entry = set->m_Entries[e];
        // These five maps are owned by the entry. The clip and the integer value table are only
        // referenced, so they are left alone here.
        for (uint16_t* map : {entry.m_PositionIndices, entry.m_RotationIndices, entry.m_ScaleIndices,
                              entry.m_FloatIndices, entry.m_IntIndices})
            memory::Free(allocator, map);
    }
    memory::Free(allocator, set->m_Entries);
    memory::Free(allocator, set->m_ParameterMap);
    memory::Free(allocator, set->m_LayerMasks);
    DestroyValueArrayConstant(set->m_DynamicValues, allocator);
    memory::Free(allocator, set);
}

ControllerClipMemories* CreateClipMemories(const ControllerClipSet& set, bool useEntryCounts,
                                           memory::Allocator& allocator)
{
    ControllerClipMemories* memories = memory::Construct<ControllerClipMemories>(allocator, 8);
    memories->m_Count = set.m_ClipCount;
    memories->m_Memories = memory::ConstructArray<ClipMemory*>(allocator, set.m_ClipCount, 8);
    uint32_t largest = 0;
    for (uint32_t e = 0; e < set.m_ClipCount; ++e)
    {
        const ClipSetEntry& entry = set.m_Entries[e];
        // A slot without clip data is skipped but keeps its place, so a memory's index stays equal
        // to its entry's index.
        if (entry.m_Clip == nullptr || entry.m_Clip->m_Clip.IsNull())
            continue;
        const Clip& clip = *entry.m_Clip->m_Clip;
        // The used count is signed. Clamping before the cast keeps a negative count from wrapping:
        // -1 would become 4294967295 curves and also inflate the shared output.
        const uint32_t count = useEntryCounts ? uint32_t(std::max(entry.m_UsedCurveCount, 0)) : GetClipCurveCount(clip);
        memories->m_Memories[e] = CreateClipMemory(clip, int32_t(count), allocator);
        largest = std::max(largest, count);
    }
    // One output serves every clip of the set, so it takes the largest count: clips with 12, 40
    // and 7 curves give room for 40. It is created even when no entry has a clip, then with size
    // 0.
    memories->m_Output = CreateClipOutput(largest, allocator);
    return memories;
}

void DestroyClipMemories(ControllerClipMemories* memories, memory::Allocator& allocator)
{
    if (memories == nullptr)
        return;
    // Entries without a clip hold null here, and that null is passed on to DestroyClipMemory.
    for (uint32_t e = 0; e < memories->m_Count; ++e)
        DestroyClipMemory(memories->m_Memories[e], allocator);
    memory::Free(allocator, memories->m_Memories);
    DestroyClipOutput(memories->m_Output, allocator);
    memory::Free(allocator, memories);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant& avatar,
                                         const ValueArrayConstant& dynamicValues, memory::Allocator& allocator)
{
    const bool human = AvatarHasHuman(avatar);
    // Motion is needed for a human avatar as well as for one with a root motion bone.
    // CreateLeafSlots and CreateControllerWorkspace use the same condition, and the three must
    // agree so that a frozen motion has a counterpart in the layer result.
    const bool motion = human || AvatarHasRootMotionBone(avatar);
    ControllerMemory* memory = memory::Construct<ControllerMemory>(allocator, 8);
    const uint32_t layers = controller.m_LayerCount;
    memory->m_LayerCount = layers;
    BlendingState* states = memory::ConstructArray<BlendingState>(allocator, layers, 8);
    float* weights = memory::ConstructArray<float>(allocator, layers, 4);
    memory->m_InteruptedTransitionsBlendingStateArray = states;
    memory->m_LayerWeights = weights;
    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
    {
        ValueArray* values = CreateValueArray(*parameters, allocator);
        // The parameters start from the controller's defaults, copied into this Animator's own
        // array, so setting a parameter later leaves the shared constant unchanged. Both arrays
        // must have the layout of the same parameter constant.
        if (const ValueArray* defaults = controller.m_DefaultValues.Get())
            ValueArrayCopy(*defaults, *values);
        memory->m_Values = values;
    }
    for (uint32_t l = 0; l < layers; ++l)
    {
        weights[l] = controller.m_LayerArray[l]->m_DefaultWeight;
        // Each layer has its own frozen blend, because transitions on several layers can be
        // interrupted independently.
        states[l].m_DynamicValuesBlending = CreateValueArray(dynamicValues, allocator);
        states[l].m_DynamicValuesBlendingMask = CreateValueArrayMask(dynamicValues, allocator);
        if (motion)
            states[l].m_MotionBlending = CreateMotion(allocator);
        if (human)
            states[l].m_HumanPoseBlending = memory::Construct<HumanPose>(allocator, 16);
    }
    memory->m_StateMachineCount = controller.m_StateMachineCount;
    OffsetPtr<StateMachineMemory>* machines =
        memory::ConstructArray<OffsetPtr<StateMachineMemory>>(allocator, controller.m_StateMachineCount, 8);
    // Memories are made per state machine, not per layer: synced layers share the machine of the
    // layer they follow. Three layers over two machines give two memories.
    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
        machines[s] = CreateStateMachineMemory(*controller.m_StateMachineArray[s], allocator);
    memory->m_StateMachineMemory = machines;
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    BlendingState* states = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    // The contents of each blending state are freed first, while the array that holds their
    // pointers still exists; the array itself follows below.
    for (uint32_t l = 0; l < memory->m_LayerCount && states != nullptr; ++l)
    {
        DestroyValueArray(states[l].m_DynamicValuesBlending.Get(), allocator);
        DestroyValueArrayMask(states[l].m_DynamicValuesBlendingMask.Get(), allocator);
        // A motion output and a human pose are single blocks, so Free is enough, while value
        // arrays and masks go through their own destroy functions.
        memory::Free(allocator, states[l].m_MotionBlending.Get());
        memory::Free(allocator, states[l].m_HumanPoseBlending.Get());
    }
    for (uint32_t s = 0; s < memory->m_StateMachineCount; ++s)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[s].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    memory::Free(allocator, memory->m_LayerWeights.Get());
    memory::Free(allocator, states);
    memory::Free(allocator, memory->m_StateMachineMemory.Get());
    memory::Free(allocator, memory);
}

LeafSlots* CreateLeafSlots(uint32_t count, bool rootMotionBone, bool human, memory::Allocator& allocator)
{
    LeafSlots* slots = memory::Construct<LeafSlots>(allocator, 8);
    slots->m_Count = count;
    // Only the array of pointers is made here. The caller must fill it with value arrays, as
    // CreateControllerWorkspace does, because this function does not know the dynamic values;
    // DestroyLeafSlots then frees them.
    slots->m_Values = memory::ConstructArray<ValueArray*>(allocator, count, 8);
    if (rootMotionBone || human)
    {
        slots->m_Motions = memory::ConstructArray<MotionOutput*>(allocator, count, 8);
        for (uint32_t i = 0; i < count; ++i)
            slots->m_Motions[i] = CreateMotion(allocator);
    }
    if (human)
    {
        slots->m_HumanPoses = memory::ConstructArray<HumanPose*>(allocator, count, 8);
        for (uint32_t i = 0; i < count; ++i)
            slots->m_HumanPoses[i] = memory::Construct<HumanPose>(allocator, 16);
    }
    slots->m_Weights = memory::ConstructArray<float>(allocator, count, 4);
    // These pointers refer to value arrays owned elsewhere, so on destruction the array is freed
    // but not what it points to.
    slots->m_Inputs = memory::ConstructArray<const ValueArray*>(allocator, count, 8);
    return slots;
}

void DestroyLeafSlots(LeafSlots* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    for (uint32_t i = 0; i < slots->m_Count; ++i)
    {
        DestroyValueArray(slots->m_Values[i], allocator);
        // The motion and pose arrays may be absent as a whole, so they are tested before being
        // indexed.
        if (slots->m_Motions != nullptr)
            memory::Free(allocator, slots->m_Motions[i]);
        if (slots->m_HumanPoses != nullptr)
            memory::Free(allocator, slots->m_HumanPoses[i]);
    }
    memory::Free(allocator, slots->m_Values);
    memory::Free(allocator, slots->m_Motions);
    memory::Free(allocator, slots->m_HumanPoses);
    memory::Free(allocator, slots->m_Weights);
    memory::Free(allocator, slots->m_Inputs);
    memory::Free(allocator, slots);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const ControllerClipSet& clipSet,
                                               const ValueArrayConstant& dynamicValues,
                                               memory::Allocator& allocator)
{
    const bool human = AvatarHasHuman(avatar);
    const bool rootBone = AvatarHasRootMotionBone(avatar);
    // The clip set must have been created from this same controller; otherwise the capacity may be
    // too small for its blend trees.
    const uint32_t capacity = clipSet.m_LeafCapacity;
    ControllerWorkspace* workspace = memory::Construct<ControllerWorkspace>(allocator, 8);
    const uint32_t machines = controller.m_StateMachineCount;
    workspace->m_StateMachineCount = machines;
    workspace->m_StateMachineWorkspaces = memory::ConstructArray<StateMachineWorkspace*>(allocator, machines, 8);
    workspace->m_StateMachineOutputs = memory::ConstructArray<StateMachineOutput*>(allocator, machines, 8);
    uint32_t motionSets = 0;
    for (uint32_t s = 0; s < machines; ++s)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[s];
        // Every machine gets the full leaf capacity, even if its own trees are smaller, so one
        // number bounds the leaves everywhere.
        workspace->m_StateMachineWorkspaces[s] = CreateStateMachineWorkspace(machine, capacity, allocator);
        workspace->m_StateMachineOutputs[s] = CreateStateMachineOutput(machine, capacity, allocator);
        // The weights buffer is shared by all machines, so it takes the largest motion set count:
        // machines with 1 and 3 sets give 3 weights.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
    }
    workspace->m_MotionSetWeightCount = motionSets;
    workspace->m_MotionSetWeights = memory::ConstructArray<float>(allocator, motionSets, 4);

    workspace->m_LeafSlots = CreateLeafSlots(capacity, rootBone, human, allocator);
    // Completes the slots: without this loop their value pointers would have no arrays behind
    // them.
    for (uint32_t i = 0; i < capacity; ++i)
        workspace->m_LeafSlots->m_Values[i] = CreateValueArray(dynamicValues, allocator);
    // There is a single layer result for the whole controller, so each layer's result must be
    // merged before the next layer is evaluated.
    workspace->m_LayerResult.m_Values = CreateValueArray(dynamicValues, allocator);
    if (human || rootBone)
        workspace->m_LayerResult.m_Motion = CreateMotion(allocator);
    if (human)
        workspace->m_LayerResult.m_HumanPose = memory::Construct<HumanPose>(allocator, 16);
    // Each layer can add at most one info per leaf slot, so 3 layers with a capacity of 10 need 30
    // infos.
    workspace->m_ClipInfoCapacity = controller.m_LayerCount * capacity;
    workspace->m_ClipInfos = memory::ConstructArray<ClipInfo>(allocator, workspace->m_ClipInfoCapacity, 4);
    workspace->m_StartValues = CreateValueArray(dynamicValues, allocator);
    workspace->m_StopValues = CreateValueArray(dynamicValues, allocator);
    workspace->m_ClipValueMask = CreateValueArrayMask(dynamicValues, allocator);
    workspace->m_LayerMask = CreateValueArrayMask(dynamicValues, allocator);
    workspace->m_PendingMask = CreateValueArrayMask(dynamicValues, allocator);

    uint32_t triggers = 0;
    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
        for (uint32_t p = 0; p < parameters->m_Count; ++p)
        {
            const uint32_t type = parameters->m_ValueArray[p].m_Type;
            // Bools and triggers are counted together because the flags are indexed by position
            // among the bool-slot values. Two bools, one trigger and four floats give 3 flags.
            if (type == uint32_t(ValueType::Bool) || type == uint32_t(ValueType::Trigger))
                ++triggers;
        }
    workspace->m_TriggerFlagCount = triggers;
    workspace->m_TriggerFlags = memory::ConstructArray<bool>(allocator, triggers, 1);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[s], allocator);
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[s], allocator);
    }
    memory::Free(allocator, workspace->m_StateMachineWorkspaces);
    memory::Free(allocator, workspace->m_StateMachineOutputs);
    memory::Free(allocator, workspace->m_MotionSetWeights);
    // This also frees the value arrays that CreateControllerWorkspace placed in the slots.
    DestroyLeafSlots(workspace->m_LeafSlots, allocator);
    // The layer result is embedded in the workspace, so its three members are freed one by one and
    // the struct goes with the workspace.
    DestroyValueArray(workspace->m_LayerResult.m_Values, allocator);
    memory::Free(allocator, workspace->m_LayerResult.m_Motion);
    memory::Free(allocator, workspace->m_LayerResult.m_HumanPose);
    memory::Free(allocator, workspace->m_ClipInfos);
    DestroyValueArray(workspace->m_StartValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipValueMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_PendingMask, allocator);
    memory::Free(allocator, workspace->m_TriggerFlags);
    memory::Free(allocator, workspace);
}

void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator)
{
    if (controller == nullptr)
        return;
    // The null test on the array guards the indexing when a layer count is set but no array
    // exists; a null layer in the array is skipped.
    for (uint32_t l = 0; l < controller->m_LayerCount && !controller->m_LayerArray.IsNull(); ++l)
        if (LayerConstant* layer = controller->m_LayerArray[l].Get())
        {
            if (SkeletonMask* mask = layer->m_SkeletonMask.Get())
            {
                // The mask's element data is a separate block reached through the mask, so it has
                // to go before the mask, and the mask before its layer.
                memory::Free(allocator, mask->m_Data.Get());
                memory::Free(allocator, mask);
            }
            memory::Free(allocator, layer);
        }
    memory::Free(allocator, controller->m_LayerArray.Get());
    // Animator memories and workspaces were sized from these machines but own separate blocks.
    // Even so, the constant must outlive every Animator that still evaluates with it.
    for (uint32_t s = 0; s < controller->m_StateMachineCount && !controller->m_StateMachineArray.IsNull(); ++s)
        DestroyStateMachineConstant(controller->m_StateMachineArray[s].Get(), allocator);
    memory::Free(allocator, controller->m_StateMachineArray.Get());
    DestroyValueArrayConstant(controller->m_Values.Get(), allocator);
    // The defaults are an array of their own, separate from the parameter constant and from the
    // copies in each controller memory, so freeing them leaves those copies intact.
    DestroyValueArray(controller->m_DefaultValues.Get(), allocator);
    memory::Free(allocator, controller);
}
} // namespace vorlix
