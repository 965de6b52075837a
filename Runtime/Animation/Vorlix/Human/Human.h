#pragma once
// The human constant: a humanoid body mapped onto one skeleton. It holds
// the skeleton and its reference pose (local), the node of each human bone,
// the bones' mass shares, the two hands, the body scale, the twist shares of
// the limbs and the stretch allowances of the limb IK. Handles and body
// colliders are carried for the avatar's users; the evaluation reads
// neither.
//
// A constant loaded from a file is checked by ValidateHuman before use; the
// evaluation then trusts it (required bones mapped inside the skeleton, the
// limb bones with axes, hands inside the skeleton). A human whose skeleton
// is absent or has no node is no human: callers skip it.

#include "Runtime/Animation/Vorlix/Human/Hand.h"
#include "Runtime/Animation/Vorlix/Human/HumanBody.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"
#include "Runtime/Animation/Vorlix/Memory/Allocator.h"
#include "Runtime/Animation/Vorlix/Memory/OffsetPtr.h"

#include <cstdint>

namespace vorlix
{
struct Skeleton;
struct SkeletonPose;

struct Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0; // the human bone it hangs from
    uint32_t m_ID = 0;
};

// A body collider of the avatar (not the physics component).
struct Collider
{
    xform m_X;
    uint32_t m_Type = 0;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;
};

struct Human
{
    // The defaults: identity root, no parts, every bone and collider −1,
    // mass shares = default masses / their sum (82.5), scale 1, twist shares
    // 0.5, stretch 0.05, feet spacing 0, no hands.
    Human();

    xform m_RootX; // the body frame of the reference pose
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose; // reference pose, local
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[HumanBoneCount]; // skeleton node per human bone, −1 when absent
    float m_HumanBoneMass[HumanBoneCount];
    int32_t m_ColliderIndex[HumanBoneCount];
    float m_Scale; // human-pose translations are multiplied by it
    float m_ArmTwist; // share of the upper arm's twist kept on it; the rest goes to the lower arm
    float m_ForeArmTwist; // lower arm to hand
    float m_UpperLegTwist; // upper leg to lower leg
    float m_LegTwist; // lower leg to foot
    float m_ArmStretch; // stretch allowance of the arm IK at full goal weight
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;
};

// A default human with no parts (alignment 16).
Human* CreateHuman(memory::Allocator& allocator);
// Frees the human and every part it points to: skeleton, reference pose,
// hands, handles and colliders (they belong to it). Accepts null.
void DestroyHuman(Human* human, memory::Allocator& allocator);

// The skeleton node of a human bone, −1 when the skeleton lacks it.
inline int32_t HumanBoneNode(const Human& human, int32_t bone) { return human.m_HumanBoneIndex[bone]; }
inline bool HumanHasBone(const Human& human, int32_t bone) { return human.m_HumanBoneIndex[bone] != -1; }
} // namespace vorlix
