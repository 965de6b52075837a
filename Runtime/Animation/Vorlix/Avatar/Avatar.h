#pragma once
// The avatar records of one Animator: the shared AvatarConstant (skeleton,
// reference and default poses, human, generic root motion chain) and the
// Animator's own input (what a frame asks for), memory (what survives between
// frames), workspace (scratch) and output (what evaluation produces). What a
// record holds follows two properties of the avatar: a human (its skeleton
// has a node) and a root motion bone.

#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct ControllerMemory;
struct ControllerWorkspace;
struct Human;
struct Skeleton;
struct SkeletonPose;
struct StateRequest;
struct ValueArray;

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose; // reference pose, local
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0; // per human skeleton node: the avatar node, -1 none
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0; // per avatar node: the human skeleton node, -1 none
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0; // per root-motion node: the avatar node
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;
};

struct AvatarInput
{
    StateRequest* m_LayerRequests = nullptr; // one per controller layer, set when a controller is bound
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1; // 0 motion, 1 body root, 2-5 goals
    float m_TargetTime = 1.0f;
    float m_PivotWeight = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_Flag = false; // two values of the Animator's own
    int32_t m_Value = 0;
    bool m_PoseToRootPose = false;
};

struct AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot = Zero4();
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_HumanPoses[3] = {}; // human skeleton: local, global, scratch
    SkeletonPose* m_RootMotionPoseA = nullptr; // root-motion skeleton: local
    SkeletonPose* m_RootMotionPoseB = nullptr; // and global
    HumanPose* m_HumanPose = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_AvatarX;
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    bool m_IKOnFeet = false;
};

struct AvatarOutput
{
    ValueArray* m_DynamicValues = nullptr; // set by the Animator from its binding
    SkeletonPose* m_SkeletonPose = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_RootHumanPose = nullptr;
    HumanPose* m_HumanPose = nullptr;
};

// A human whose skeleton has a node; anything else counts as no human.
bool AvatarHasHuman(const AvatarConstant& constant);
bool AvatarHasRootMotionBone(const AvatarConstant& constant);

// Stores the parts (not copied, not freed with the constant) and builds the
// node maps: human skeleton to avatar skeleton and back with a human, else
// root-motion skeleton to avatar skeleton with a root motion bone.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, SkeletonPose* rootMotionPose,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator); // and its layer requests
AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator); // not the controller memory
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator); // not the controller workspace
// The skeleton pose only when the avatar skeleton has nodes and (no
// transform hierarchy, or a human).
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
} // namespace vorlix
