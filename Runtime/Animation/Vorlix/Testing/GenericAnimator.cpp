/*
 * Builds the records one Animator needs from a controller, its clips and a list of dynamic values,
 * then drives them frame by frame. The constructor maps clip curves and skeleton nodes to slots of
 * the value arrays and collects the shared pointers in m_Set. Evaluate uses that set to run the
 * state machines, the controller and the avatar integration; RunPasses then turns the resulting
 * values into a skeleton pose. RunPasses takes its delta time from the input that Evaluate filled,
 * so Evaluate has to come first in a frame.
 */
#include "Runtime/Animation/Vorlix/Testing/GenericAnimator.h"

#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

namespace vorlix
{
namespace testing
{
namespace
{
// The clip's curve named id, or kNoCurve.
uint16_t CurveOf(const ClipMuscleConstant& clip, uint32_t id)
{
    const ValueArrayConstant* binding = clip.m_Clip.IsNull() ? nullptr : clip.m_Clip->m_Binding.Get();
    const int32_t index = FindValueIndex(binding, id);
    return index < 0 ? kNoCurve : uint16_t(index);
}

// The result has one entry per slot of one value type, holding the clip's curve for that slot. A
// Float value with m_Index 2, for example, puts its curve at map[2]. Slots the clip does not
// animate stay kNoCurve, and count must exceed the largest m_Index of that type.
uint16_t* Map(const ClipMuscleConstant& clip, const ValueArrayConstant& values, ValueType type, uint32_t count,
              memory::Allocator& allocator)
{
    uint16_t* map = memory::ConstructArray<uint16_t>(allocator, count, 4);
    for (uint32_t i = 0; i < count; ++i)
        map[i] = kNoCurve;
    for (uint32_t v = 0; v < values.m_Count; ++v)
        if (values.m_ValueArray[v].m_Type == uint32_t(type))
            map[values.m_ValueArray[v].m_Index] = CurveOf(clip, values.m_ValueArray[v].m_ID);
    return map;
}
} // namespace

// The controller and the clips are kept by address, so they must outlive this object. The steps
// follow their dependencies: the value constant comes before the defaults, whose per-type counts
// size the curve maps, and the clip set is filled before the clip memories and the controller
// workspace are made from it.
GenericAnimator::GenericAnimator(const ControllerConstant& controller,
                                 std::span<const ClipMuscleConstant* const> clips,
                                 std::span<const builder::ValueDesc> dynamicValues, memory::Allocator& allocator,
                                 const AvatarParts& parts)
    : m_Allocator(allocator), m_Controller(controller)
{
    m_Avatar = CreateAvatarConstant(parts.skeleton, parts.pose, parts.pose, parts.human, nullptr, nullptr, -1, xform(),
                                    allocator);
    const uint32_t nodes = parts.skeleton != nullptr ? parts.skeleton->m_Count : 0;
    m_BindingIndices = memory::ConstructArray<int32_t>(allocator, 3 * size_t(nodes), 4);
    for (uint32_t i = 0; i < 3 * nodes; ++i)
        m_BindingIndices[i] = -1;
    m_ClipSet = CreateControllerClipSet(controller, uint32_t(clips.size()), allocator);
    ValueArrayConstant* values = builder::BuildValueArrayConstant(dynamicValues, allocator);
    m_ClipSet->m_DynamicValues = values;
    // Binding reads parts.skeleton, so bindNodesByID needs a skeleton unless there are no dynamic
    // values.
    for (uint32_t v = 0; v < values->m_Count && parts.bindNodesByID; ++v)
    {
        const ValueConstant& value = values->m_ValueArray[v];
        const int32_t node = SkeletonFindNode(*parts.skeleton, value.m_ID);
        const int lane = value.m_Type == uint32_t(ValueType::Position)     ? 0
                         : value.m_Type == uint32_t(ValueType::Quaternion) ? 1
                         : value.m_Type == uint32_t(ValueType::Scale)      ? 2
                                                                           : -1;
        // Each node owns three entries, for position, rotation and scale, so the rotation of node
        // 4 sits at 3 * 4 + 1 = 13. Float and Int values have lane -1, and they are skipped just
        // like values whose ID gives a negative node index.
        if (node >= 0 && lane >= 0)
            m_BindingIndices[3 * node + lane] = int32_t(value.m_Index);
    }
    m_ClipSet->m_IntegerValueStride = 4;
    m_Defaults = CreateValueArray(*values, allocator);
    for (uint32_t e = 0; e < clips.size(); ++e)
    {
        ClipSetEntry& entry = m_ClipSet->m_Entries[e];
        const ClipMuscleConstant& clip = *clips[e];
        entry.m_Clip = &clip;
        entry.m_ClipIndex = int32_t(e);
        entry.m_UsedCurveCount = int32_t(ClipCurveCount(clip));
        entry.m_PositionIndices = Map(clip, *values, ValueType::Position, m_Defaults->m_PositionCount, allocator);
        entry.m_RotationIndices = Map(clip, *values, ValueType::Quaternion, m_Defaults->m_QuaternionCount, allocator);
        entry.m_ScaleIndices = Map(clip, *values, ValueType::Scale, m_Defaults->m_ScaleCount, allocator);
        entry.m_FloatIndices = Map(clip, *values, ValueType::Float, m_Defaults->m_FloatCount, allocator);
        entry.m_IntIndices = Map(clip, *values, ValueType::Int, m_Defaults->m_IntCount, allocator);
    }
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        m_ClipSet->m_LayerMasks[l] = CreateValueArrayMask(*values, allocator);
        SetValueArrayMask(*m_ClipSet->m_LayerMasks[l], true);
    }
    // Parameters animated under their own name are written back.
    const ValueArrayConstant& parameters = *controller.m_Values;
    for (uint32_t p = 0; p < parameters.m_Count; ++p)
    {
        // Both the ID and the type have to match: a Float parameter is not fed from an Int value
        // of the same name.
        const int32_t v = FindValueIndex(values, parameters.m_ValueArray[p].m_ID);
        if (v >= 0 && values->m_ValueArray[v].m_Type == parameters.m_ValueArray[p].m_Type)
            m_ClipSet->m_ParameterMap[p] = v;
    }
    m_ClipMemories = CreateClipMemories(*m_ClipSet, false, allocator);

    m_Input = CreateAvatarInput(*m_Avatar, allocator);
    m_Input->m_LayerRequests = memory::ConstructArray<StateRequest>(allocator, controller.m_LayerCount, 8);
    m_Memory = CreateAvatarMemory(*m_Avatar, allocator);
    m_Workspace = CreateAvatarWorkspace(*m_Avatar, allocator);
    m_Output = CreateAvatarOutput(*m_Avatar, parts.hasTransformHierarchy, allocator);
    m_Output->m_DynamicValues = CreateValueArray(*values, allocator);
    m_Memory->m_ControllerMemory = CreateControllerMemory(controller, *m_Avatar, *values, allocator);
    m_Workspace->m_ControllerWorkspace = CreateControllerWorkspace(controller, *m_Avatar, *m_ClipSet, *values, allocator);

    m_Set.m_DynamicValuesConstant = values;
    m_Set.m_DynamicValuesDefault = m_Defaults;
    m_Set.m_AvatarConstant = m_Avatar;
    m_Set.m_ControllerConstant = &controller;
    m_Set.m_ClipSet = m_ClipSet;
    m_Set.m_SkeletonBindingIndices = m_BindingIndices;
}

// The controller records and the dynamic values are reached through the avatar memory, workspace
// and output, so they go before those holders are freed.
GenericAnimator::~GenericAnimator()
{
    DestroyControllerWorkspace(m_Workspace->m_ControllerWorkspace, m_Allocator);
    DestroyControllerMemory(m_Memory->m_ControllerMemory.Get(), m_Allocator);
    DestroyValueArray(m_Output->m_DynamicValues, m_Allocator);
    DestroyAvatarOutput(m_Output, m_Allocator);
    DestroyAvatarWorkspace(m_Workspace, m_Allocator);
    DestroyAvatarMemory(m_Memory, m_Allocator);
    DestroyAvatarInput(m_Input, m_Allocator);
    DestroyClipMemories(m_ClipMemories, m_Allocator);
    DestroyValueArray(m_Defaults, m_Allocator);
    DestroyControllerClipSet(m_ClipSet, m_Allocator);
    DestroyAvatarConstant(m_Avatar, m_Allocator);
    memory::Free(m_Allocator, m_BindingIndices);
}

void GenericAnimator::Step(float deltaTime)
{
    Evaluate(deltaTime);
    RunPasses();
}

void GenericAnimator::Evaluate(float deltaTime)
{
    m_Input->m_DeltaTime = deltaTime;
    EvaluateStateMachines(m_Set, *m_Input, *m_Memory, *m_Workspace);
    EvaluateController(m_Set, *m_Input, *m_Output, *m_Memory, *m_Workspace, *m_ClipMemories);
    IntegrateAvatarX(m_Set, *m_Input, *m_Output, *m_Memory);
}

void GenericAnimator::RunPasses()
{
    const float deltaTime = m_Input->m_DeltaTime;
    const bool human = AvatarHasHuman(*m_Avatar);
    SolveFeetAndGoals(*m_Avatar, *m_Input, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
    if (human)
    {
        HumanPoseToSkeleton(*m_Avatar, *m_Output, *m_Memory, *m_Workspace, &m_Controller);
        RetargetToAvatarSkeleton(*m_Avatar, *m_Output, *m_Memory, *m_Workspace);
    }
    if (SkeletonPose* pose = m_Output->m_SkeletonPose)
    {
        const Skeleton& skeleton = *m_Avatar->m_AvatarSkeleton;
        SkeletonPoseFromValues(skeleton, *m_Avatar->m_AvatarSkeletonPose, *m_Output->m_DynamicValues,
                               m_BindingIndices, *pose, human ? m_Avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr,
                               1);
        // The root has to be placed while the pose is still local, since the next call turns it
        // global in place and carries the root into its children. A human pose keeps the root it
        // already has.
        if (!human)
            pose->m_X[0] = m_Memory->m_AvatarX;
        SkeletonPoseComputeGlobal(skeleton, *pose, *pose);
        m_Memory->m_SkeletonPoseOutputReady = true;
    }
    // A frame of zero length leaves m_FirstEval as it was, so the first frame that advances time
    // can still count as the first.
    if (deltaTime != 0.0f)
        m_Memory->m_FirstEval = false;
}

// Null until RunPasses has built a pose, so callers can ask without knowing whether the avatar has
// a skeleton.
const SkeletonPose* GenericAnimator::EvaluatedPose() const
{
    return m_Memory->m_SkeletonPoseOutputReady ? m_Output->m_SkeletonPose : nullptr;
}
} // namespace testing
} // namespace vorlix
