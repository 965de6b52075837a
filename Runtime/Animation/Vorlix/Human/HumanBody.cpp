/*
 * Holds the constant tables of the humanoid body and the lookups that read them. Names of all
 * kinds share one array, and each name lookup adds its own base to a small index. The remaining
 * tables are indexed directly by bone, phalange or goal number, so their row order must follow the
 * enums in the header. Nothing here changes at run time, and apart from the required-bone test the
 * lookups assert their index and then read without a further check.
 */
#include "Runtime/Animation/Vorlix/Human/HumanBody.h"

#include <cassert>

namespace vorlix
{
namespace
{
// Each base is the previous one plus the size of the group before it: 5 fingers, 3 phalanges, 4
// finger muscle parts and 24 bones give 5, 8, 12 and 36, and the 52 muscles end at 88. Inserting a
// name shifts every later base.
constexpr int32_t kFingerNameBase = 0;
constexpr int32_t kPhalangeNameBase = 5;
constexpr int32_t kFingerMuscleNameBase = 8;
constexpr int32_t kBoneNameBase = 12;
constexpr int32_t kMuscleNameBase = 36;

constexpr const char* kBodyNames[kBodyNameCount] = {
    "Thumb", "Index", "Middle", "Ring", "Little",
    "Proximal", "Intermediate", "Distal",
    "1 Stretched", "Spread", "2 Stretched", "3 Stretched",
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out",
    "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up",
    "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up",
    "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out",
    "Right Hand Down-Up", "Right Hand In-Out",
};

// Per bone, the muscle on lanes x (twist), y and z; −1 where the lane carries 0.
constexpr int8_t kBoneMuscles[HumanBoneCount][3] = {
    {-1, -1, -1}, // Hips
    {20, 19, 18}, {28, 27, 26}, // upper legs
    {22, -1, 21}, {30, -1, 29}, // lower legs
    {-1, 24, 23}, {-1, 32, 31}, // feet
    {2, 1, 0},    {5, 4, 3},   {8, 7, 6},  {11, 10, 9}, // spine, chest, neck, head
    {-1, 35, 34}, {-1, 44, 43}, // shoulders
    {38, 37, 36}, {47, 46, 45}, // upper arms
    {40, -1, 39}, {49, -1, 48}, // lower arms
    {-1, 42, 41}, {-1, 51, 50}, // hands
    {-1, -1, 25}, {-1, -1, 33}, // toes
    {-1, 13, 12}, {-1, 15, 14}, // eyes
    {-1, 17, 16}, // jaw
};

// Per phalange, the finger muscle part on lanes x, y and z.
constexpr int8_t kPhalangeMuscles[kPhalangeCount][3] = {
    {-1, 1, 0}, // proximal: "Spread" on y, "1 Stretched" on z
    {-1, -1, 2},
    {-1, -1, 3},
};

// Rows follow the bone numbers. Only the proportions matter to the Human constructor, which
// divides by the sum; a bone of mass 0 gets a share of 0.
constexpr float kDefaultMass[HumanBoneCount] = {
    12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f,
    0.5f,  2.0f,  2.0f,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f,  0.0f, 0.0f, 0.0f,
};

// Rows follow the goal numbers, feet before hands; HumanIK.cpp relies on that order when it tells
// legs from arms by comparing with the left hand goal.
constexpr GoalChain kGoalChains[GoalCount] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm, kRightHand},
};

// Unit quaternions in x, y, z, w order. Both feet share one offset, while the hands differ: a half
// turn for the left, a quarter turn about y for the right.
constexpr float kGoalOffsets[GoalCount][4] = {
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.707107f, 0.0f, 0.707107f, 0.0f},
    {0.0f, 0.707107f, 0.0f, 0.707107f},
};
} // namespace

const char* BodyName(int32_t index)
{
    assert(index >= 0 && index < kBodyNameCount);
    return kBodyNames[index];
}

const char* HumanBoneName(int32_t index)
{
    assert(index >= 0 && index < HumanBoneCount);
    return kBodyNames[kBoneNameBase + index];
}

const char* MuscleName(int32_t index)
{
    assert(index >= 0 && index < MuscleCount);
    return kBodyNames[kMuscleNameBase + index];
}

const char* FingerName(int32_t index)
{
    assert(index >= 0 && index < kFingerCount);
    return kBodyNames[kFingerNameBase + index];
}

const char* PhalangeName(int32_t index)
{
    assert(index >= 0 && index < kPhalangeCount);
    return kBodyNames[kPhalangeNameBase + index];
}

const char* FingerMuscleName(int32_t index)
{
    assert(index >= 0 && index < kFingerMuscleCount);
    return kBodyNames[kFingerMuscleNameBase + index];
}

// For the left lower leg (bone 3), lane x gives muscle 22, "Left Lower Leg Twist In-Out", lane z
// gives 21, "Left Lower Leg Stretch", and lane y gives −1. Each of the 52 muscles appears on
// exactly one lane of one bone, so callers must test for −1 before using the result as an index.
int32_t HumanBoneMuscle(int32_t bone, int32_t lane)
{
    assert(bone >= 0 && bone < HumanBoneCount && lane >= 0 && lane < 3);
    return kBoneMuscles[bone][lane];
}

int32_t PhalangeMuscle(int32_t phalange, int32_t lane)
{
    assert(phalange >= 0 && phalange < kPhalangeCount && lane >= 0 && lane < 3);
    return kPhalangeMuscles[phalange][lane];
}

float HumanBoneDefaultMass(int32_t bone)
{
    assert(bone >= 0 && bone < HumanBoneCount);
    return kDefaultMass[bone];
}

// Nine bones are optional and the other fifteen fall to the default, so a bone added to the enum
// counts as required until it is listed here.
bool HumanBoneIsRequired(int32_t bone)
{
    switch (bone)
    {
        case kChest:
        case kNeck:
        case kLeftShoulder:
        case kRightShoulder:
        case kLeftToes:
        case kRightToes:
        case kLeftEye:
        case kRightEye:
        case kJaw: return false;
        default: return true;
    }
}

const GoalChain& GetGoalChain(int32_t goal)
{
    assert(goal >= 0 && goal < GoalCount);
    return kGoalChains[goal];
}

float4 GoalRotationOffset(int32_t goal)
{
    assert(goal >= 0 && goal < GoalCount);
    const float* q = kGoalOffsets[goal];
    return float4(q[0], q[1], q[2], q[3]);
}
} // namespace vorlix
