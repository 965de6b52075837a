#pragma once
// The human pose (the skeleton-independent state of a humanoid body: body
// root, look-at target, four IK goals, the 52 body muscles and both hands'
// finger muscles), the mask that selects parts of it, and the pose algebra
// of the evaluation: reset, copies, add, subtract, weight, mirror, weighted
// sum, masked lerp and masked additive.
//
// Every operation works on caller-owned poses and allocates nothing. Poses
// are 16-byte aligned (a pose from an allocator is made with alignment 16).
// Quaternions are normalised by the refined reciprocal square root, so
// results may differ from exact arithmetic in the last bits.

#include "Runtime/Animation/Vorlix/Human/Hand.h"
#include "Runtime/Animation/Vorlix/Human/HumanBody.h"
#include "Runtime/Animation/Vorlix/Math/xform.h"

#include <cstdint>

namespace vorlix
{
struct HumanGoal
{
    xform m_X; // position, rotation, scale
    float m_WeightT = 0.0f; // position weight
    float m_WeightR = 0.0f; // rotation weight
};

struct HumanPose
{
    // Identity root and goals, look-at and all weights 0, default hand poses,
    // muscles 0.
    HumanPose();

    xform m_RootX; // translation in body units (times the human's scale on retargeting)
    float4 m_LookAtPosition;
    float4 m_LookAtWeight; // clamp, body, head, eyes; each clamped to [0, 1] where used
    HumanGoal m_GoalArray[GoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[MuscleCount];
};

// Bit n of the mask is bit n % 32 of word n / 32: bit 0 the root, 1 + m
// muscle m, 53 + g goal g, 57 the left hand's finger muscles, 58 the
// right's.
struct HumanPoseMask
{
    static constexpr uint32_t kRoot = 0;
    static constexpr uint32_t kFirstMuscle = 1;
    static constexpr uint32_t kFirstGoal = 1 + MuscleCount;
    static constexpr uint32_t kLeftHand = kFirstGoal + GoalCount;
    static constexpr uint32_t kRightHand = kLeftHand + 1;
    static constexpr uint32_t kBitCount = kRightHand + 1;

    uint32_t word0 = 0;
    uint32_t word1 = 0;

    // All 59 bits.
    static HumanPoseMask Full() { return HumanPoseMask{0xFFFFFFFFu, (1u << (kBitCount - 32)) - 1}; }
    bool Test(uint32_t bit) const { return (((bit < 32 ? word0 : word1) >> (bit % 32)) & 1u) != 0; }
    void Set(uint32_t bit, bool value)
    {
        uint32_t& word = bit < 32 ? word0 : word1;
        word = value ? word | (1u << (bit % 32)) : word & ~(1u << (bit % 32));
    }
    bool operator==(const HumanPoseMask& other) const { return word0 == other.word0 && word1 == other.word1; }
};

// True when every leg muscle (18 .. 33, bits 19 .. 34) is selected: the foot
// goals then travel with a masked layer.
bool MaskHasAllLegMuscles(const HumanPoseMask& mask);

// Root and goal transforms to identity, muscles and finger muscles to 0;
// look-at, goal weights, grab transforms and hand values stay.
void HumanPoseReset(HumanPose& pose);
// Muscles and finger muscles, and unless keepRootAndGoals the root and goal
// transforms (never the goal weights, look-at, grab transforms or hand
// values).
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool keepRootAndGoals = false);
// With the full mask HumanPoseCopy(dst, src); otherwise each part from src
// when selected, else zero (muscles, fingers) or identity (root, goals).
void HumanPoseMaskedCopy(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask);
// dst = base + add: root and goals base ∘ add, muscles summed. dst may be
// base (or add).
void HumanPoseAdd(HumanPose& dst, const HumanPose& base, const HumanPose& add);
// The pose that added to b gives a (for unit scales). dst may be a or b.
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b);
// k times src: root and goals by the xform weight, muscles scaled; other
// fields of dst stay. dst may be src.
void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float k);
// Left-right mirror about the x = 0 plane, in place. Mirroring twice gives
// the pose back.
void HumanPoseMirror(HumanPose& pose);
// Weighted sum of count poses (count ≥ 1). Rotations are summed sign-aligned
// and topped up with identity by 1 − (sum of weights) before normalising;
// translations and scales are not renormalised. Look-at, goal weights, grab
// transforms and hand values of dst stay. dst must not be one of the poses.
void HumanPoseBlend(HumanPose& dst, const HumanPose* const* poses, const float* weights, uint32_t count);
// dst = blend(dst, src, k) on the selected parts: nothing for k ≤ 0 (or
// NaN), a copy for k ≥ 1 (within 0.000001).
void HumanPoseLerp(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float k);
// dst = dst + k·src on the selected parts: muscles added, root and goals
// composed with src's xform weighted by k. Nothing for k ≤ 0 (or NaN).
void HumanPoseAdditive(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float k);
} // namespace vorlix
