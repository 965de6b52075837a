/*
 * Allocates and frees the records one Animator works with, and decides from the shared constant
 * which optional parts each record gets. CreateAvatarConstant comes first, because the workspace
 * and output creators read the human, skeletons and root motion bone from it. A human takes
 * precedence over a root motion bone wherever scratch poses or node maps are chosen. Parts that do
 * not apply stay null, and the passes test for that before running. Each record goes back through
 * its matching destroy function, with the allocator that made it.
 */
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"

#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"

namespace vorlix
{
namespace
{
// Null both when there is no human and when the human has no skeleton, so callers need one test
// for the two cases.
const Skeleton* HumanSkeleton(const AvatarConstant& constant)
{
    const Human* human = constant.m_Human.Get();
    return human != nullptr ? human->m_Skeleton.Get() : nullptr;
}
} // namespace

bool AvatarHasHuman(const AvatarConstant& constant)
{
    const Skeleton* skeleton = HumanSkeleton(constant);
    return skeleton != nullptr && skeleton->m_Count > 0;
}

bool AvatarHasRootMotionBone(const AvatarConstant& constant) { return constant.m_RootMotionBoneIndex != -1; }

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, SkeletonPose* rootMotionPose,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    AvatarConstant* constant = memory::Construct<AvatarConstant>(allocator, 16);
    constant->m_AvatarSkeleton = skeleton;
    constant->m_AvatarSkeletonPose = skeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionSkeletonPose = rootMotionPose;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // Without an avatar skeleton there is nothing to map onto: the index arrays stay null and
    // their counts 0, while the parts stored above remain set.
    if (skeleton == nullptr)
        return constant;
    if (AvatarHasHuman(*constant))
    {
        // Both dereferences rely on AvatarHasHuman, which has just ruled out a null human and a
        // null skeleton.
        const Skeleton& humanSkeleton = *human->m_Skeleton;
        int32_t* map = memory::ConstructArray<int32_t>(allocator, humanSkeleton.m_Count, 4);
        SkeletonBuildIndexMap(map, humanSkeleton, *skeleton);
        constant->m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
        constant->m_HumanSkeletonIndexArray = map;
        // Sized by the avatar skeleton, not the human one, since it is indexed by avatar node. It
        // is built from the forward map, so that map has to be filled first.
        int32_t* reverse = memory::ConstructArray<int32_t>(allocator, skeleton->m_Count, 4);
        if (reverse != nullptr)
            SkeletonBuildReverseIndexMap(reverse, map, humanSkeleton, *skeleton);
        constant->m_HumanSkeletonReverseIndexCount = skeleton->m_Count;
        constant->m_HumanSkeletonReverseIndexArray = reverse;
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        // Reached only without a human, so an avatar with both a human and a root motion bone gets
        // no root motion map.
        int32_t* map = memory::ConstructArray<int32_t>(allocator, rootMotionSkeleton->m_Count, 4);
        if (map != nullptr)
            SkeletonBuildIndexMap(map, *rootMotionSkeleton, *skeleton);
        // The count is set even if the array could not be allocated. Readers have to test the
        // pointer, as RootMotionFromValues does.
        constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
        constant->m_RootMotionSkeletonIndexArray = map;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The arrays are reached through the constant, so they go before it.
    memory::Free(allocator, constant->m_HumanSkeletonIndexArray.Get());
    memory::Free(allocator, constant->m_HumanSkeletonReverseIndexArray.Get());
    memory::Free(allocator, constant->m_RootMotionSkeletonIndexArray.Get());
    memory::Free(allocator, constant);
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return memory::Construct<AvatarInput>(allocator, 8);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    memory::Free(allocator, input->m_LayerRequests);
    memory::Free(allocator, input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return memory::Construct<AvatarMemory>(allocator, 16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator) { memory::Free(allocator, memory); }

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = memory::Construct<AvatarWorkspace>(allocator, 16);
    if (AvatarHasHuman(constant))
    {
        // Leaves every pose null. SolveFeetAndGoals and the two human passes after it check the
        // first human pose and return early for such an avatar.
        if (constant.m_AvatarSkeleton.IsNull())
            return workspace;
        const Skeleton& skeleton = *constant.m_Human->m_Skeleton;
        for (SkeletonPose*& pose : workspace->m_HumanPoses)
            pose = CreateSkeletonPose(skeleton, allocator);
        workspace->m_HumanPose = memory::Construct<HumanPose>(allocator, 16);
    }
    else if (AvatarHasRootMotionBone(constant) && !constant.m_RootMotionSkeleton.IsNull())
    {
        // Both poses are made together, sized for the root motion chain rather than the whole
        // avatar.
        workspace->m_RootMotionPoseA = CreateSkeletonPose(*constant.m_RootMotionSkeleton, allocator);
        workspace->m_RootMotionPoseB = CreateSkeletonPose(*constant.m_RootMotionSkeleton, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (SkeletonPose* pose : workspace->m_HumanPoses)
        DestroySkeletonPose(pose, allocator);
    DestroySkeletonPose(workspace->m_RootMotionPoseA, allocator);
    DestroySkeletonPose(workspace->m_RootMotionPoseB, allocator);
    memory::Free(allocator, workspace->m_HumanPose);
    memory::Free(allocator, workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy,
                                 memory::Allocator& allocator)
{
    AvatarOutput* output = memory::Construct<AvatarOutput>(allocator, 8);
    const bool human = AvatarHasHuman(constant);
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    // For example, a generic avatar of 30 nodes gets a pose without a transform hierarchy and none
    // with one. A human gets it either way, because RetargetToAvatarSkeleton writes its result
    // there.
    if (skeleton != nullptr && skeleton->m_Count > 0 && (!hasTransformHierarchy || human))
        output->m_SkeletonPose = CreateSkeletonPose(*skeleton, allocator);
    if (human || AvatarHasRootMotionBone(constant))
    {
        output->m_MotionOutput = memory::Construct<MotionOutput>(allocator, 16);
        ResetMotionOutput(*output->m_MotionOutput);
    }
    if (human)
    {
        output->m_RootHumanPose = memory::Construct<HumanPose>(allocator, 16);
        output->m_HumanPose = memory::Construct<HumanPose>(allocator, 16);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // Skeleton poses go back through DestroySkeletonPose, the counterpart of the call that made
    // them. The dynamic values are not freed here, since the Animator sets that pointer from its
    // binding.
    DestroySkeletonPose(output->m_SkeletonPose, allocator);
    memory::Free(allocator, output->m_MotionOutput);
    memory::Free(allocator, output->m_RootHumanPose);
    memory::Free(allocator, output->m_HumanPose);
    memory::Free(allocator, output);
}
} // namespace vorlix
