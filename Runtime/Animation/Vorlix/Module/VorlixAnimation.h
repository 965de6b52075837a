#pragma once
// The animation module object: how code outside the animation modules
// (skinned mesh rendering) reaches an Animator's evaluated skeleton, through
// the IAnimation table registered with SetAnimationModule. It holds no state:
// each call finds the Animator's evaluation records through the resolver the
// Animator class installs, which hands out the narrow view below.
//
// Main thread, except the skin matrix job, which runs on the job scheduler.

#include "Runtime/Objects/IAnimation.h"

#include <cstdint>
#include <string>

namespace vorlix
{
struct AvatarConstant;
struct AvatarMemory;
struct AvatarOutput;

// What the animation runtime reads of an Animator.
class IAnimatorEvaluation
{
public:
    // The Animator's avatar constant, its evaluation records built first when
    // it has none yet; null without usable avatar data.
    virtual const AvatarConstant* GetAvatarConstant() = 0;
    virtual const AvatarMemory* GetAvatarMemory() const = 0;
    virtual const AvatarOutput* GetAvatarOutput() const = 0;
    virtual bool HasTransformHierarchy() const = 0;
    virtual int GetAvatarInstanceID() const = 0;
    virtual std::string GetAvatarName() const = 0;
    // One matrix per listed node from the evaluated pose (before the first
    // evaluation: the avatar's default pose at the Animator's transform).
    virtual bool CalculateSkinMatrices(const int16_t* nodes, int count, Matrix4x4f* out) = 0;

protected:
    ~IAnimatorEvaluation() = default;
};

// Finds an Animator object's evaluation view; null for any other object.
using AnimatorResolver = IAnimatorEvaluation* (*)(Object& animator);
void SetAnimatorResolver(AnimatorResolver resolver);

class VorlixAnimation final : public IAnimation
{
public:
    const void* GetEvaluatedPose(Object& animator) override;
    bool ComputeBoneMatrices(Object& animator, const int16_t* skeletonIndices, int count, Matrix4x4f* out) override;
    void (*GetSkinMatrixJob())(SkinMatrixJobData* data) override;
    bool MapBoneHashesToSkeleton(Object& animator, const uint32_t* hashes, int count, int16_t* out) override;
};

// The slots' work on an Animator's evaluation view (null: none).
const void* GetEvaluatedPose(IAnimatorEvaluation* animator);
// Every hash's avatar skeleton node; false with a transform hierarchy or
// without avatar skeleton, and, logged once, at the first hash without node
// (written as -1; later entries untouched).
bool MapBonesToSkeleton(IAnimatorEvaluation* animator, const uint32_t* hashes, int count, int16_t* out);

// Creates the module object and registers it; Release destroys the registered
// module (if any) and registers none.
void CreateVorlixAnimation();
void ReleaseVorlixAnimation();

struct xform;
struct SkeletonPose;
// TRS of a pose entry, its rotation normalised (a rotation too short to
// normalise gives the identity).
Matrix4x4f BoneMatrixOf(const xform& x);
// One matrix per listed node of the pose; a node outside the pose gets the
// identity, and the call logs one error for all such nodes.
void PoseBoneMatrices(const SkeletonPose& pose, const int16_t* nodes, int count, Matrix4x4f* out);

// The job the module hands out: output[i] = rootMatrix × TRS(node
// skeletonIndices[i] of the global SkeletonPose at data.pose) × bindPoses[i].
void SkinMatrixJob(SkinMatrixJobData* data);
} // namespace vorlix
