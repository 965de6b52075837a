// The animator's bone matrices for skinned meshes whose bones are not scene
// transforms: from the evaluated pose, or before any evaluation from the
// avatar's default pose placed at the animator's transform.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

// Takes the evaluated pose when there is one; otherwise builds a temporary default pose, puts the
// animator's world transform into its root, computes global transforms and reads the matrices from
// that. False means no usable skeleton or transform was found, and out has not been written.
bool Animator::CalculateSkinMatrices(const int16_t* nodes, int count, Matrix4x4f* out)
{
    if (const vorlix::SkeletonPose* pose = GetEvaluatedSkeletonPose())
    {
        vorlix::PoseBoneMatrices(*pose, nodes, count, out);
        return true;
    }
    const vorlix::AvatarConstant* constant = GetAvatarConstant();
    // A constant owned by the animator itself is passed over for the avatar asset's, so the
    // fallback rests on the asset's skeleton and default pose.
    if (constant == nullptr || constant == m_OwnedAvatarConstant)
    {
        const Avatar* avatar = GetAvatar();
        constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    }
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_AvatarSkeleton->m_Count == 0 ||
        transform == nullptr)
        return false;
    const vorlix::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    vorlix::memory::VorlixAllocator scratch(kMemTempAlloc);
    vorlix::SkeletonPose* pose = vorlix::CreateSkeletonPose(skeleton, scratch);
    if (!constant->m_DefaultPose.IsNull())
        vorlix::SkeletonPoseCopy(*constant->m_DefaultPose, *pose);
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const Vector3f scale = transform->GetWorldScaleLossy();
    // The root's own local value is replaced, not combined: the global pass below then carries the
    // animator's placement down to the other nodes.
    pose->m_X[0] = vorlix::xform(vorlix::float4(position.x, position.y, position.z, 0.0f),
                                 vorlix::float4(rotation.x, rotation.y, rotation.z, rotation.w),
                                 vorlix::float4(scale.x, scale.y, scale.z, 1.0f));
    vorlix::SkeletonPoseComputeGlobal(skeleton, *pose, *pose);
    vorlix::PoseBoneMatrices(*pose, nodes, count, out);
    // Goes back to the same allocator that made it, after the matrices are out.
    vorlix::DestroySkeletonPose(pose, scratch);
    return true;
}
