/*
 * Answers skinning requests for an Animator by finding its evaluation view through one installed
 * function pointer and reading the avatar records behind that view. Bone hashes are first mapped
 * to skeleton node numbers; those numbers then pick transforms, either in a direct call or in a
 * job that also applies the root matrix and the bind poses. The resolver has to be installed
 * before any of this, because without it the lookups end in null or false.
 */
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace vorlix
{
namespace
{
std::atomic<AnimatorResolver> s_Resolver{nullptr};

IAnimatorEvaluation* Resolve(Object& animator)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread stores a new one in between.
    const AnimatorResolver resolver = s_Resolver.load();
    return resolver != nullptr ? resolver(animator) : nullptr;
}

} // namespace

void SetAnimatorResolver(AnimatorResolver resolver) { s_Resolver.store(resolver); }

Matrix4x4f BoneMatrixOf(const xform& x)
{
    // Unit length cannot be assumed here: SkeletonPoseComputeGlobal copies the root's local
    // rotation unchanged and normalises only the nodes below it.
    const float4 q = QuatNormalize(x.q);
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x(), x.t.y(), x.t.z()), Quaternionf(q.x(), q.y(), q.z(), q.w()),
             Vector3f(x.s.x(), x.s.y(), x.s.z()));
    return m;
}

void PoseBoneMatrices(const SkeletonPose& pose, const int16_t* nodes, int count, Matrix4x4f* out)
{
    int outside = 0;
    for (int i = 0; i < count; ++i)
    {
        const int16_t node = nodes[i];
        // With 40 nodes in the pose, 0 to 39 pass; 40 and −1, the value MapBonesToSkeleton writes
        // for an unmatched hash, take the identity instead of reading outside the array.
        if (node >= 0 && uint32_t(node) < pose.m_Count)
            out[i] = BoneMatrixOf(pose.m_X[node]);
        else
        {
            out[i] = Matrix4x4f::Identity();
            ++outside;
        }
    }
    if (outside > 0)
    {
        char text[128];
        std::snprintf(text, sizeof text, "%d skin bone indices lie outside the skeleton pose of %u nodes", outside,
                      pose.m_Count);
        ErrorString(text);
    }
}

const void* VorlixAnimation::GetEvaluatedPose(Object& animator) { return vorlix::GetEvaluatedPose(Resolve(animator)); }

const void* GetEvaluatedPose(IAnimatorEvaluation* evaluation)
{
    // The constant is asked for first because that call builds the evaluation records when there
    // are none; the memory and output getters below then see the built records.
    if (evaluation == nullptr || evaluation->GetAvatarConstant() == nullptr)
        return nullptr;
    const AvatarMemory* memory = evaluation->GetAvatarMemory();
    const AvatarOutput* output = evaluation->GetAvatarOutput();
    // Until the ready flag is set the result is null, a value SkinMatrixJob accepts as its pose.
    if (memory == nullptr || output == nullptr || !memory->m_SkeletonPoseOutputReady)
        return nullptr;
    return output->m_SkeletonPose;
}

bool VorlixAnimation::ComputeBoneMatrices(Object& animator, const int16_t* skeletonIndices, int count,
                                          Matrix4x4f* out)
{
    IAnimatorEvaluation* evaluation = Resolve(animator);
    return evaluation != nullptr && evaluation->CalculateSkinMatrices(skeletonIndices, count, out);
}

void (*VorlixAnimation::GetSkinMatrixJob())(SkinMatrixJobData* data)
{
    // A plain function pointer carries no state, so all the job reads comes through
    // SkinMatrixJobData; the pose and arrays it points to must stay alive until the job has run.
    return &SkinMatrixJob;
}

bool VorlixAnimation::MapBoneHashesToSkeleton(Object& animator, const uint32_t* hashes, int count, int16_t* out)
{
    return MapBonesToSkeleton(Resolve(animator), hashes, count, out);
}

bool MapBonesToSkeleton(IAnimatorEvaluation* evaluation, const uint32_t* hashes, int count, int16_t* out)
{
    if (evaluation == nullptr || evaluation->HasTransformHierarchy())
        return false;
    const AvatarConstant* avatar = evaluation->GetAvatarConstant();
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return false;
    // Tested after the avatar, so an empty list still fails without a skeleton and succeeds with
    // one.
    if (count <= 0)
        return true;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    for (int i = 0; i < count; ++i)
    {
        // A linear search per hash: 50 bones against 200 nodes cost up to 10,000 comparisons.
        const int32_t node = SkeletonFindNode(skeleton, hashes[i]);
        // 16-bit node numbers: a node beyond them cannot be named either.
        out[i] = node >= 0 && node <= INT16_MAX ? int16_t(node) : int16_t(-1);
        // The first miss ends the mapping. If the third of five hashes is unknown, out[0] and
        // out[1] hold nodes, out[2] is −1, and the last two entries keep their old contents.
        if (out[i] == -1)
        {
            char text[512];
            std::snprintf(text, sizeof text,
                          "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                          "generated in optimized mode, or if the Avatar is valid for the attached "
                          "SkinnedMeshRenderer.",
                          evaluation->GetAvatarName().c_str());
            ErrorStringObject(text, evaluation->GetAvatarInstanceID());
            return false;
        }
    }
    return true;
}

void CreateVorlixAnimation()
{
    // Made twice (the Animator class and a test), the first one goes.
    ReleaseVorlixAnimation();
    SetAnimationModule(new VorlixAnimation());
}

void ReleaseVorlixAnimation()
{
    // Only this module's own object is ours to free.
    if (auto* module = dynamic_cast<VorlixAnimation*>(GetAnimationModule()))
        delete module;
    // Runs whatever the cast gave: a module of another type is unregistered as well, but not
    // deleted.
    SetAnimationModule(nullptr);
}

void SkinMatrixJob(SkinMatrixJobData* data)
{
    const SkeletonPose* pose = static_cast<const SkeletonPose*>(data->pose);
    // Without a pose the node matrices are identities, so the product below reduces to root matrix
    // times bind pose. A negative count is raised to 0 for the fill, since the end of the range
    // would otherwise lie before its start.
    if (pose != nullptr)
        PoseBoneMatrices(*pose, data->skeletonIndices, data->count, data->output);
    else
        std::fill(data->output, data->output + std::max(data->count, 0), Matrix4x4f::Identity());
    // In place, by the product the transform-based skinning uses.
    MultiplyMatrixArrayWithBase4x4(data->rootMatrix, data->output, data->bindPoses, data->output, data->count);
}
} // namespace vorlix
