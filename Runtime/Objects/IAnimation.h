#pragma once
// IAnimation: what the animation module offers the rest of the engine
// (GetAnimationModule, ModuleInterfaces.h): an Animator's evaluated skeleton
// as bone and skin matrices for skinned renderers. Absent module: null slot,
// callers skip.
//
// Main thread, except SkinMatrixJob, which runs on the job scheduler.

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstdint>

class Object;

// One skinned renderer's skin matrices computed from an Animator's pose:
// output[i] = rootMatrix × TRS(pose node skeletonIndices[i]) × bindPoses[i].
struct SkinMatrixJobData
{
    const void* pose = nullptr;
    const int16_t* skeletonIndices = nullptr;
    Matrix4x4f rootMatrix;
    int32_t count = 0;
    const Matrix4x4f* bindPoses = nullptr; // null: identity
    Matrix4x4f* output = nullptr;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;

    // The Animator's evaluated skeleton pose; null when it has none.
    virtual const void* GetEvaluatedPose(Object& animator) = 0;
    // The world matrices of count skeleton nodes; false without a pose.
    virtual bool ComputeBoneMatrices(Object& animator, const int16_t* skeletonIndices, int count, Matrix4x4f* out) = 0;
    // The job function for SkinMatrixJobData records; null when not offered.
    virtual void (*GetSkinMatrixJob())(SkinMatrixJobData* data) = 0;
    // The skeleton node of each bone name hash; false when the Animator has
    // no evaluated avatar, is optimised, or a hash has no node.
    virtual bool MapBoneHashesToSkeleton(Object& animator, const uint32_t* hashes, int count, int16_t* out) = 0;
};
