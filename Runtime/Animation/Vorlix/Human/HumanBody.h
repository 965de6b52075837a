#pragma once
// The fixed body vocabulary of every humanoid: 24 human bones, 52 body
// muscles, 4 IK goals, and per hand 5 fingers of 3 phalanges moved by 20
// finger muscles. The numbers are part of the interface (muscle curves,
// masks and poses index by them), and so are the names: one table of 88
// texts that the lookups below index at fixed bases.
//
// The tables are constants: any thread may read them. The lookups do not
// check their index (asserted in debug builds); callers pass valid ones.

#include "Runtime/Animation/Vorlix/Math/float4.h"

#include <cstdint>

namespace vorlix
{
constexpr int32_t HumanBoneCount = 24;
constexpr int32_t MuscleCount = 52;
constexpr int32_t GoalCount = 4;
constexpr int32_t HandBoneCount = 15; // 5 fingers × 3 phalanges
constexpr int32_t HandMuscleCount = 20; // 5 fingers × 4 muscles
constexpr int32_t kFingerCount = 5;
constexpr int32_t kPhalangeCount = 3;
constexpr int32_t kFingerMuscleCount = 4; // per finger
constexpr int32_t kBodyNameCount = 88;

// Human bone numbers.
enum HumanBoneIndex : int32_t
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

// Goal numbers, also the order of a pose's goal array.
enum GoalIndex : int32_t
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

enum FingerIndex : int32_t
{
    kThumb = 0,
    kIndex,
    kMiddle,
    kRing,
    kLittle,
};

enum PhalangeIndex : int32_t
{
    kProximal = 0,
    kIntermediate,
    kDistal,
};

// The three-bone limb a goal drives; end is the goal's end bone.
struct GoalChain
{
    int32_t top;
    int32_t middle;
    int32_t end;
};

// "Hips" .. "Jaw" (index 0 .. 23).
const char* HumanBoneName(int32_t index);
// "Spine Front-Back" .. "Right Hand In-Out" (index 0 .. 51).
const char* MuscleName(int32_t index);
// "Thumb" .. "Little" (0 .. 4).
const char* FingerName(int32_t index);
// "Proximal", "Intermediate", "Distal" (0 .. 2).
const char* PhalangeName(int32_t index);
// "1 Stretched", "Spread", "2 Stretched", "3 Stretched" (0 .. 3).
const char* FingerMuscleName(int32_t index);
// Entry index (0 .. 87) of the one name table: fingers at 0, phalanges at 5,
// finger muscle parts at 8, bones at 12, muscles at 36.
const char* BodyName(int32_t index);

// The muscle that drives a bone's lane (0 x, the twist; 1 y; 2 z), or −1
// when the lane carries 0.
int32_t HumanBoneMuscle(int32_t bone, int32_t lane);
// The finger muscle part (0 .. 3) on a phalange's lane, or −1 (lane x is
// always −1: fingers do not twist).
int32_t PhalangeMuscle(int32_t phalange, int32_t lane);
// Default mass of a bone (the hips 12, the chest 24, eyes and jaw 0; they sum
// to 82.5).
float HumanBoneDefaultMass(int32_t bone);
// The optional bones (Chest, Neck, shoulders, toes, eyes, Jaw) may be absent
// from a skeleton; every other bone must be mapped.
bool HumanBoneIsRequired(int32_t bone);

const GoalChain& GetGoalChain(int32_t goal);
// The goal's fixed rotation offset (x, y, z, w).
float4 GoalRotationOffset(int32_t goal);
} // namespace vorlix
