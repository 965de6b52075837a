// The body vocabulary (bone, muscle and finger names, the bone-lane-muscle
// table, masses, goals), the human constant's defaults, and hands.
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

#include <set>
#include <string>

namespace vorlix
{
namespace
{
// Pins the layout of one name table that all the name lookups share: fingers at 0 to 4, phalanges
// at 5 to 7, finger muscle parts at 8 to 11, bones at 12 to 35 and body muscles from 36. Inserting
// a name anywhere but at the end shifts the bases that the lookups add to their index.
TEST(HumanBody, NamesSitInOneTableAtFixedBases)
{
    const char* words[12] = {"Thumb", "Index", "Middle", "Ring", "Little", "Proximal", "Intermediate", "Distal",
                             "1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_STREQ(BodyName(i), words[i]) << i;
    for (int32_t i = 0; i < kFingerCount; ++i)
        EXPECT_EQ(FingerName(i), BodyName(i));
    // The base is the number of fingers before it: PhalangeName(0) is entry 5, "Proximal", and
    // PhalangeName(2) is entry 7, "Distal".
    for (int32_t i = 0; i < kPhalangeCount; ++i)
        EXPECT_EQ(PhalangeName(i), BodyName(5 + i));
    for (int32_t i = 0; i < kFingerMuscleCount; ++i)
        EXPECT_EQ(FingerMuscleName(i), BodyName(8 + i));
    // EXPECT_EQ on two C strings compares the pointers, not the text, so the lookup has to return
    // the table's own entry; an equal string stored elsewhere would fail.
    for (int32_t i = 0; i < HumanBoneCount; ++i)
        EXPECT_EQ(HumanBoneName(i), BodyName(12 + i));
    for (int32_t i = 0; i < MuscleCount; ++i)
        EXPECT_EQ(MuscleName(i), BodyName(36 + i));

    // The loops above tie the lookups to the table but not to any wording from entry 12 on. These
    // samples fix the text near the ends and the left-right seams of the bone and muscle ranges,
    // so a swapped or shifted block of names is noticed.
    const struct
    {
        const char* (*lookup)(int32_t);
        int32_t index;
        const char* name;
    } samples[] = {
        {HumanBoneName, 0, "Hips"},           {HumanBoneName, 8, "Chest"},
        {HumanBoneName, 13, "LeftUpperArm"},  {HumanBoneName, 19, "LeftToes"},
        {HumanBoneName, 23, "Jaw"},           {MuscleName, 0, "Spine Front-Back"},
        {MuscleName, 17, "Jaw Left-Right"},   {MuscleName, 25, "Left Toes Up-Down"},
        {MuscleName, 26, "Right Upper Leg Front-Back"},
        {MuscleName, 40, "Left Forearm Twist In-Out"},
        {MuscleName, 51, "Right Hand In-Out"},
    };
    for (const auto& s : samples)
        EXPECT_STREQ(s.lookup(s.index), s.name) << s.index;
    // A set drops duplicates, so a name entered twice leaves it smaller than kBodyNameCount.
    std::set<std::string> distinct;
    for (int32_t i = 0; i < kBodyNameCount; ++i)
        distinct.insert(BodyName(i));
    EXPECT_EQ(distinct.size(), size_t(kBodyNameCount));
}

// Each muscle drives exactly one lane of one bone, and its name names that
// bone: the table of lanes and the muscle names agree.
TEST(HumanBody, EveryMuscleDrivesOneLaneOfTheBoneItNames)
{
    // Counting instead of flagging catches both mistakes: a muscle that no lane drives stays at 0,
    // and one that two lanes share reaches 2.
    int32_t driven[MuscleCount] = {};
    std::set<int32_t> laneUse[3];
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
        for (int32_t lane = 0; lane < 3; ++lane)
        {
            const int32_t muscle = HumanBoneMuscle(bone, lane);
            if (muscle < 0)
                continue;
            // ASSERT stops the test here because the muscle indexes driven on the next line; an
            // index past the end would write outside the array.
            ASSERT_LT(muscle, MuscleCount);
            ++driven[muscle];
            laneUse[lane].insert(bone);
            // "LeftUpperArm" muscles read "Left Arm", "LeftLowerArm" ones "Left Forearm".
            std::string bodyPart = HumanBoneName(bone);
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"UpperArm", "Arm"}, {"LowerArm", "Forearm"}})
                if (const size_t at = bodyPart.find(from); at != std::string::npos)
                    bodyPart.replace(at, from.size(), to);
            // Muscle names contain spaces and bone names do not, so the spaces go before the
            // comparison: "Left Forearm Twist In-Out" becomes "LeftForearmTwistIn-Out", which
            // starts with the rewritten bone name "LeftForearm".
            std::string name = MuscleName(muscle);
            std::erase(name, ' ');
            // rfind with position 0 can match only at the very start, so this is a prefix test: 0
            // for a match, npos otherwise.
            EXPECT_EQ(name.rfind(bodyPart, 0), 0u) << MuscleName(muscle) << " on " << HumanBoneName(bone);
        }
    for (int32_t muscle = 0; muscle < MuscleCount; ++muscle)
        EXPECT_EQ(driven[muscle], 1) << MuscleName(muscle);
    // The three lanes hold 12, 17 and 23 bones, 52 in total, one for each muscle. The hips appear
    // in none of the sets: no muscle turns them.
    EXPECT_EQ(laneUse[0], (std::set<int32_t>{1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16}));
    EXPECT_EQ(laneUse[1], (std::set<int32_t>{1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 21, 22, 23}));
    EXPECT_EQ(laneUse[2].size(), size_t(HumanBoneCount - 1));
    EXPECT_EQ(laneUse[2].count(kHips), 0u);
    // Twist lanes are the spine's and the limbs': muscles named "Twist" or "Turn".
    for (int32_t bone : laneUse[0])
    {
        // Every bone in laneUse[0] got there with a muscle that was not negative, so this lookup
        // always yields a valid index for MuscleName.
        const std::string name = MuscleName(HumanBoneMuscle(bone, 0));
        EXPECT_TRUE(name.find("Twist") != std::string::npos || name.find("Turn") != std::string::npos) << name;
    }
}

TEST(HumanBody, FingerLanesAndTheOptionalBones)
{
    // Phalange × lane (x, y, z): the finger muscle part, or −1.
    const int32_t lanes[3][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};
    // Spreading belongs to the proximal phalanx alone, on lane y, while the three stretches run
    // down the finger on lane z. Nothing drives lane x. PhalangeMuscle(0, 1) is 1, and part 1 is
    // named "Spread".
    for (int32_t p = 0; p < kPhalangeCount; ++p)
        for (int32_t lane = 0; lane < 3; ++lane)
            EXPECT_EQ(PhalangeMuscle(p, lane), lanes[p][lane]) << PhalangeName(p) << " lane " << lane;
    // Nine of the 24 bones may be missing from a rig; the other 15 are required, and the loop
    // checks both sides of that split.
    const std::set<int32_t> optional = {kChest,   kNeck,     kLeftShoulder, kRightShoulder, kLeftToes,
                                        kRightToes, kLeftEye, kRightEye,     kJaw};
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
        EXPECT_EQ(HumanBoneIsRequired(bone), optional.count(bone) == 0) << HumanBoneName(bone);
}

TEST(HumanBody, MassSharesAreTheDefaultMassesOver82Point5)
{
    const Human human;
    float sum = 0.0f;
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
    {
        // Dividing by the total turns masses into shares, which is why they must add up to 1
        // below. A changed default mass needs a new divisor as well.
        EXPECT_FLOAT_EQ(human.m_HumanBoneMass[bone], HumanBoneDefaultMass(bone) / 82.5f) << HumanBoneName(bone);
        sum += human.m_HumanBoneMass[bone];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Worked values that do not depend on HumanBoneDefaultMass: 12 / 82.5 = 0.1454545 for the hips
    // and 24 / 82.5 = 0.2909091 for the chest.
    EXPECT_NEAR(human.m_HumanBoneMass[kHips], 0.1454545f, 1e-6f);
    EXPECT_NEAR(human.m_HumanBoneMass[kChest], 0.2909091f, 1e-6f);
    for (int32_t bone : {kLeftEye, kRightEye, kJaw})
        EXPECT_EQ(human.m_HumanBoneMass[bone], 0.0f);

    // The other defaults.
    EXPECT_TRUE(Near4(human.m_RootX.q, QuatIdentity(), 0.0f));
    EXPECT_TRUE(human.m_Skeleton.IsNull() && human.m_SkeletonPose.IsNull() && human.m_LeftHand.IsNull());
    EXPECT_EQ(human.m_HandlesCount + human.m_ColliderCount, 0u);
    // The unmapped value has to be -1, since 0 would be a real node index.
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
        EXPECT_TRUE(human.m_HumanBoneIndex[bone] == -1 && human.m_ColliderIndex[bone] == -1);
    EXPECT_EQ(human.m_Scale, 1.0f);
    for (float share : {human.m_ArmTwist, human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist})
        EXPECT_EQ(share, 0.5f);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_EQ(human.m_FeetSpacing, 0.0f);
    EXPECT_FALSE(human.m_HasLeftHand || human.m_HasRightHand);
}

TEST(HumanBody, GoalChainsAndRotationOffsets)
{
    const struct
    {
        int32_t goal, top, middle, end;
        float4 offset;
    } goals[] = {
        {kLeftFootGoal, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, float4(0.5f, -0.5f, 0.5f, 0.5f)},
        {kRightFootGoal, kRightUpperLeg, kRightLowerLeg, kRightFoot, float4(0.5f, -0.5f, 0.5f, 0.5f)},
        {kLeftHandGoal, kLeftUpperArm, kLeftLowerArm, kLeftHand, float4(0.707107f, 0, 0.707107f, 0)},
        {kRightHandGoal, kRightUpperArm, kRightLowerArm, kRightHand, float4(0, 0.707107f, 0, 0.707107f)},
    };
    for (const auto& g : goals)
    {
        const GoalChain& chain = GetGoalChain(g.goal);
        EXPECT_EQ(chain.top, g.top) << g.goal;
        EXPECT_EQ(chain.middle, g.middle) << g.goal;
        EXPECT_EQ(chain.end, g.end) << g.goal;
        // Tolerance 0 demands the rounded literal 0.707107 itself; a value computed as the square
        // root of one half differs from it in float. The hand offsets are therefore about 3e-7 too
        // long, which the 1e-6 length check still accepts.
        EXPECT_TRUE(Near4(GoalRotationOffset(g.goal), g.offset, 0.0f));
        // The stored 0.707107 lies slightly above √½.
        EXPECT_NEAR(Length4(GoalRotationOffset(g.goal)), 1.0f, 1e-6f);
    }
    EXPECT_GT(0.707107f, std::sqrt(0.5f));
}

TEST(HumanBody, HandsAndHandPosesStartEmpty)
{
    const Hand hand;
    for (int32_t node : hand.m_HandBoneIndex)
        EXPECT_EQ(node, -1);
    HandPose pose;
    EXPECT_TRUE(Near4(pose.m_GrabX.q, QuatIdentity(), 0.0f) && Near4(pose.m_GrabX.s, float4(1.0f), 0.0f));
    for (float m : pose.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(pose.m_Override + pose.m_CloseOpen + pose.m_InOut + pose.m_Grab, 0.0f);

    // Copying the muscles leaves the destination's grab and hand values.
    HandPose source;
    // Gives every muscle its own value, so a copy to the wrong slot shows. Slot 19 is the last
    // one, part 3 of the little finger (4 * 4 + 3), and a loop that ends early would miss it.
    for (int32_t i = 0; i < HandMuscleCount; ++i)
        source.m_DoFArray[i] = float(i) * 0.1f;
    source.m_Grab = 0.7f;
    source.m_GrabX.t = float4(1, 2, 3, 0);
    // Differs from the source's 0.7 and from the default 0, so both an overwrite and a reset of
    // the destination would be seen.
    pose.m_Grab = 0.25f;
    HandPoseCopyMuscles(source, pose);
    EXPECT_EQ(pose.m_DoFArray[19], source.m_DoFArray[19]);
    EXPECT_EQ(pose.m_Grab, 0.25f);
    EXPECT_TRUE(Near4(pose.m_GrabX.t, Zero4(), 0.0f));
}

class Hands : public HumanTest
{
};

TEST_F(Hands, FingerMusclesTurnOnlyTheirPhalanges)
{
    Build();
    const Hand& hand = *m_Human->m_LeftHand;
    // Three nodes are stored per finger in phalange order: the distal phalanx of the index finger
    // is entry 1 * 3 + 2 = 5.
    const auto fingerNode = [&](int32_t finger, int32_t phalange) { return hand.m_HandBoneIndex[finger * 3 + phalange]; };

    // The default pose gives every finger node the rotation of zero muscles:
    // in this rig, its reference rotation.
    SkeletonPoseCopy(Reference(), *m_Local);
    // Clears every rotation first, so that a finger node which the call fails to write keeps the
    // identity instead of passing with a leftover reference rotation.
    for (uint32_t i = 0; i < NodeCount(); ++i)
        m_Local->m_X[i].q = QuatIdentity();
    HandPoseToSkeletonPose(hand, HumanSkeleton(), HandPose(), *m_Local);
    for (int32_t k = 0; k < HandBoneCount; ++k)
        EXPECT_TRUE(SameRotation(m_Local->m_X[hand.m_HandBoneIndex[k]].q, Reference().m_X[hand.m_HandBoneIndex[k]].q,
                                 2e-6f))
            << k;

    // One muscle at a time: which nodes move.
    const struct
    {
        int32_t finger, part;
        int32_t phalange; // the one node that moves
        int32_t lane;
    } cases[] = {
        {kIndex, 0, kProximal, 2}, {kIndex, 1, kProximal, 1}, {kMiddle, 2, kIntermediate, 2},
        {kLittle, 3, kDistal, 2},  {kThumb, 1, kProximal, 1},
    };
    for (const auto& c : cases)
    {
        HandPose pose;
        // Muscles are stored four per finger: spreading the index finger is slot 1 * 4 + 1 = 5.
        pose.m_DoFArray[c.finger * 4 + c.part] = 0.6f;
        // Starts from the reference again, so that the finger bent in the previous case does not
        // count as moved.
        SkeletonPoseCopy(Reference(), *m_Local);
        HandPoseToSkeletonPose(hand, HumanSkeleton(), pose, *m_Local);
        for (int32_t f = 0; f < kFingerCount; ++f)
            for (int32_t p = 0; p < kPhalangeCount; ++p)
            {
                const int32_t node = fingerNode(f, p);
                const bool moved = !SameRotation(m_Local->m_X[node].q, Reference().m_X[node].q, 1e-5f);
                EXPECT_EQ(moved, f == c.finger && p == c.phalange) << FingerName(f) << " " << PhalangeName(p);
            }
        // Reads the muscle back from the rotation that was just written. Lane x stays 0 in all
        // cases; the middle finger's part 2 must come back as (0, 0, 0.6).
        const float4 expected(0, c.lane == 1 ? 0.6f : 0.0f, c.lane == 2 ? 0.6f : 0.0f, 0);
        EXPECT_TRUE(Near4(SkeletonGetDoF(HumanSkeleton(), *m_Local, fingerNode(c.finger, c.phalange)), expected, 1e-5f));
    }

    // A hand mapping only the proximal phalanges changes five nodes.
    Hand proximal;
    // The other entries keep the default -1, so the call has to skip them rather than use them as
    // node indices. All muscles are set, yet one node per finger may turn.
    for (int32_t f = 0; f < kFingerCount; ++f)
        proximal.m_HandBoneIndex[f * 3] = fingerNode(f, kProximal);
    HandPose curled;
    for (float& m : curled.m_DoFArray)
        m = 0.5f;
    SkeletonPoseCopy(Reference(), *m_Local);
    HandPoseToSkeletonPose(proximal, HumanSkeleton(), curled, *m_Local);
    int changed = 0;
    for (uint32_t i = 0; i < NodeCount(); ++i)
        changed += !SameRotation(m_Local->m_X[i].q, Reference().m_X[i].q, 1e-5f);
    EXPECT_EQ(changed, 5);
}
} // namespace
} // namespace vorlix
