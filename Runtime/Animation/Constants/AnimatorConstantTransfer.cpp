/*
 * Holds the per-thread mark for mismatched shared counts and the check an avatar constant must
 * pass after it is read. ValidateAvatarConstant goes from the skeleton and its poses to the human
 * and then to the root motion skeleton, because the later index checks use node counts taken from
 * the earlier parts. It stops at the first problem and returns false.
 */
#include "Runtime/Animation/Constants/AnimatorConstantTransfer.h"

#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace ConstantTransfer
{
namespace
{
// One mark per thread, so a read on the loading thread cannot disturb one on the main thread.
thread_local bool t_SharedCountMismatch = false;

// Returns false in each case, so a check can log and fail in one statement.
bool RefuseAvatar(int instanceID, const std::string& why)
{
    LogWithMode("Invalid animation data: " + why, kModeError, instanceID, __LINE__);
    return false;
}

bool SkeletonAndPose(const vorlix::Skeleton* skeleton, const vorlix::SkeletonPose* pose, int instanceID)
{
    // An absent skeleton passes, and so does a skeleton without a pose.
    if (skeleton == nullptr)
        return true;
    if (!vorlix::ValidateSkeleton(*skeleton, instanceID))
        return false;
    return pose == nullptr || vorlix::ValidateSkeletonPose(*pose, *skeleton, instanceID);
}

// A missing skeleton counts as 0 nodes, so the range checks need no null test of their own.
uint32_t NodeCount(const vorlix::Skeleton* skeleton) { return skeleton != nullptr ? skeleton->m_Count : 0; }
} // namespace

void ClearSharedCountMismatch() { t_SharedCountMismatch = false; }
void MarkSharedCountMismatch() { t_SharedCountMismatch = true; }
bool SharedCountsDiffered() { return t_SharedCountMismatch; }

bool ValidateAvatarConstant(const vorlix::AvatarConstant& avatar, int instanceID)
{
    const vorlix::Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const uint32_t nodes = NodeCount(skeleton);
    // Both poses belong to the same skeleton, so it is validated once with each.
    if (!SkeletonAndPose(skeleton, avatar.m_AvatarSkeletonPose.Get(), instanceID) ||
        !SkeletonAndPose(skeleton, avatar.m_DefaultPose.Get(), instanceID))
        return false;
    if (avatar.m_SkeletonNameIDCount > nodes)
        return RefuseAvatar(instanceID, FormatString("the avatar names %u nodes of a skeleton of %u.",
                                                     avatar.m_SkeletonNameIDCount, nodes));
    // -1 means no bone. With 3 nodes the accepted values are -1 to 2; the sign is tested before
    // the cast, which would turn a negative index into a huge one.
    if (avatar.m_RootMotionBoneIndex < -1 || (avatar.m_RootMotionBoneIndex >= 0 && uint32_t(avatar.m_RootMotionBoneIndex) >= nodes))
        return RefuseAvatar(instanceID, FormatString("the root motion bone %d is outside the %u nodes.",
                                                     avatar.m_RootMotionBoneIndex, nodes));
    const vorlix::Human* human = avatar.m_Human.Get();
    if (human != nullptr && !vorlix::ValidateHuman(*human, instanceID))
        return false;
    const uint32_t humanNodes = human != nullptr ? NodeCount(human->m_Skeleton.Get()) : 0;
    if (humanNodes > 0)
    {
        // An empty map is filled by CheckConsistency; any other must fit.
        if (avatar.m_HumanSkeletonIndexCount != 0 && avatar.m_HumanSkeletonIndexCount != humanNodes)
            return RefuseAvatar(instanceID, FormatString("the avatar maps %u of the %u human nodes.",
                                                         avatar.m_HumanSkeletonIndexCount, humanNodes));
        // Unlike the forward map, the reverse map may not be empty here: it needs one entry per
        // avatar node.
        if (avatar.m_HumanSkeletonReverseIndexCount != nodes)
            return RefuseAvatar(instanceID, FormatString("the avatar maps %u of its %u nodes to the human.",
                                                         avatar.m_HumanSkeletonReverseIndexCount, nodes));
    }
    // The forward map holds avatar node indices and the reverse map human node indices, so the two
    // limits are swapped.
    if (!vorlix::ValidateIndexMap(avatar.m_HumanSkeletonIndexArray.Get(), avatar.m_HumanSkeletonIndexCount, nodes,
                                  "nodes", instanceID) ||
        !vorlix::ValidateIndexMap(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount,
                                  humanNodes, "nodes", instanceID))
        return false;
    const vorlix::Skeleton* rootMotion = avatar.m_RootMotionSkeleton.Get();
    if (!SkeletonAndPose(rootMotion, avatar.m_RootMotionSkeletonPose.Get(), instanceID))
        return false;
    // Without a root motion skeleton the node count is 0, and only an empty map passes.
    if (avatar.m_RootMotionSkeletonIndexCount != 0 && avatar.m_RootMotionSkeletonIndexCount != NodeCount(rootMotion))
        return RefuseAvatar(instanceID, FormatString("the avatar maps %u of the %u root motion nodes.",
                                                     avatar.m_RootMotionSkeletonIndexCount, NodeCount(rootMotion)));
    // The entries point into the avatar skeleton, so the limit is its node count and not that of
    // the root motion skeleton.
    return vorlix::ValidateIndexMap(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount,
                                    nodes, "nodes", instanceID);
}
} // namespace ConstantTransfer
